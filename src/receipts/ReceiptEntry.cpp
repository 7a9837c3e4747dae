/*
 * Turns the entry window's box texts into a receipt and drives adding, loading and editing it
 * through ReceiptStore. Collect is the gate that both Add and Edit call first, and they store
 * nothing when it returns a message. Add chooses a free number when needed and advances the
 * running number only after a successful store. Edit checks rights, the voided state and number
 * clashes before it replaces the loaded receipt. Load reads the lines before the header, so a
 * receipt without lines is never offered for editing.
 */
#include "ReceiptEntry.h"

#include "ReceiptRights.h"
#include "ServerConnection.h"

#include "Money.h"

#include "ReceiptNumber.h"

namespace ReceiptEntry {

using namespace Money;
using namespace ReceiptNumber;

std::optional<QString> Collect(const Input& in, Receipt* out) {
  // An unparsable total counts as 0, and the formatted text is parsed again, so a total whose
  // formatted form reads back as 0 is refused as well.
  const double total = ParseMoney(in.totalMoney).value_or(0);
  const QString t = FormatMoney(total);
  if (ParseMoney(t).value_or(0) == 0)
    return QStringLiteral("总金额不能为: ") + t + QStringLiteral("\n\n无收据内容可保存！");
  if (in.cardNo.trimmed().isEmpty() || in.cardNo.trimmed() == QLatin1String("0"))
    return QStringLiteral("学生编号不正确！");
  Receipt r;
  // Row errors are reported before the digit-count check, so a bad row is named even when the
  // total is also too large.
  if (auto error = ReceiptStore::CollectLines(in.rows, &r.lines)) return error;
  if (MoneyIntDigits(total) > kMoneyBigMaxIntDigits)
    return QStringLiteral("总金额%1超出大写金额的位数（整数最多%2位），无法保存！")
        .arg(t)
        .arg(kMoneyBigMaxIntDigits);
  ReceiptStore::ReceiptMain& m = r.main;
  m.receiptNo = in.receiptNo.trimmed();
  m.receiptDate = in.receiptDate;
  m.cardNo = in.cardNo.trimmed();
  m.payType = in.payType;
  m.accountant = in.accountant;
  m.recheck = in.recheck;
  m.cashier = in.cashier;
  // The header stores the formatted text t rather than the box text, so it holds the same spelling
  // the checks above used.
  m.totalMoney = t;
  m.totalMoneyBig = in.totalMoneyBig;
  m.remark = in.remark;
  // The store holds the same rules; asking first keeps it to one message.
  if (auto why = ReceiptStore::CheckReceipt(m, r.lines)) return why;
  *out = std::move(r);
  return std::nullopt;
}

Outcome Add(const Input& in) {
  Outcome o;
  Receipt r;
  if (auto why = Collect(in, &r)) {
    o.message = *why;
    return o;
  }
  // A number that is already taken is replaced by the next free one instead of being refused,
  // unlike Edit, which refuses a number that another receipt uses.
  if (r.main.receiptNo.isEmpty() || ReceiptNOExists(r.main.receiptNo))
    r.main.receiptNo = ReceiptStore::NextFreeReceiptNO();
  o.receiptNo = r.main.receiptNo;
  // On failure o.receiptNo still names the number that was tried, and the window writes it back
  // into the number box.
  if (!ReceiptStore::AddReceipt(&r.main, r.lines)) {
    o.message = QStringLiteral("收据保存失败，未保存任何内容！");
    return o;
  }
  o.stored = true;
  o.receiptNo = r.main.receiptNo;
  // The running number moves on only after a successful store, so a failed store uses up no
  // number.
  IncReceiptNOBeginNum();
  o.nextNo = ReceiptStore::NextFreeReceiptNO();
  return o;
}

ReceiptStore::GridLine PickedLine(const QString& item, const QString& unit,
                                  const QString& priceText, const QString& remark) {
  const double price = ParseMoney(priceText).value_or(0);
  // Quantity is always "1", so the amount is the price itself. A price text of 12.5 gives price
  // FormatDecimal(12.5, 2) and amount FormatMoney(12.5).
  return {item, unit, QStringLiteral("1"), FormatDecimal(price, 2), FormatMoney(price), remark};
}

QString ProposedNumber() {
  return ReceiptStore::NextFreeReceiptNO();
}

Loaded Load(const QString& receiptNo) {
  Loaded l;
  const QString no = receiptNo.trimmed();
  // Rights are checked before any read, so a refused user causes no database access.
  if (!ReceiptRights::MayChange()) {
    l.message = ReceiptRights::Refusal();
    return l;
  }
  // The lines first: a header shown without its lines could be stored as a
  // receipt without lines.
  bool read = false;
  l.lines = ReceiptStore::ReceiptLines(no, &read);
  std::optional<ReceiptStore::ReceiptMain> header;
  // The header is read only when the lines were read and there are some. The same flag is reused,
  // so a failed header read is reported like a failed line read.
  if (read && !l.lines.isEmpty()) header = ReceiptStore::ReadHeader(no, &read);
  if (!read) {
    l.message = QStringLiteral("读取收据 %1 的明细失败，未载入。").arg(no);
    if (!ServerConnection::LastError().isEmpty())
      l.message += QStringLiteral("\r\r") + ServerConnection::LastError();
    return l;
  }
  // A missing header while the read itself succeeded is treated like a receipt without lines.
  if (l.lines.isEmpty() || !header) {
    l.message = QStringLiteral("收据 %1 没有明细（可能已被删除），未载入。").arg(no);
    return l;
  }
  l.main = *header;
  l.ok = true;
  return l;
}

Outcome Edit(const Input& in, const QString& loadedNo) {
  Outcome o;
  if (!ReceiptRights::MayChange()) {
    o.message = ReceiptRights::Refusal();
    return o;
  }
  const QString loaded = loadedNo.trimmed();
  // "0" is what the window's CleanInput writes into its loaded-number label, and here it means
  // nothing is loaded.
  if (loaded.isEmpty() || loaded == QLatin1String("0")) {
    o.message = QStringLiteral("没有要修改的收据！\n\n请先在收据列表中双击要修改的收据。");
    return o;
  }
  Receipt r;
  if (auto why = Collect(in, &r)) {
    o.message = *why;
    return o;
  }
  const QString no = r.main.receiptNo;
  o.receiptNo = no;
  if (no.isEmpty()) {
    o.message = QStringLiteral("收据编号不能为空！");
    return o;
  }
  // The voided check uses the loaded number, not the number typed in the box.
  if (ReceiptStore::IsVoided(loaded)) {
    o.message = QStringLiteral("收据 %1 已作废，不能修改！").arg(loaded);
    return o;
  }
  // Keeping the same number in any letter case skips the clash check, so a receipt saved under its
  // own number is not refused.
  if (no.compare(loaded, Qt::CaseInsensitive) != 0 && ReceiptNOExists(no)) {
    o.message = QStringLiteral("收据编号 %1 已被其他收据使用，不能保存修改！").arg(no);
    return o;
  }
  if (!ReceiptStore::StoreReceipt(r.main, r.lines, loaded)) {
    o.message = QStringLiteral("收据修改失败，原收据保持不变！");
    return o;
  }
  o.stored = true;
  // Nothing is advanced here. nextNo is the composed number from GetReceiptNO, for the number box.
  o.nextNo = GetReceiptNO();
  return o;
}

}  // namespace ReceiptEntry
