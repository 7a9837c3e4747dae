/*
 * Keeps receipts in two tables linked by the receipt number: a header row in tb_ReceiptMain and
 * its lines in tb_ReceiptDetail. CollectLines turns the entry grid's rows into lines, and
 * CheckReceipt must pass before any write. AddReceipt and StoreReceipt then write header, lines
 * and an audit row in one Database::Transaction; AddReceipt moves to NextFreeReceiptNO when the
 * number is taken. Edits and deletions first ask ReceiptRights. The reading side builds the list,
 * its count and single rows from ListRange's date window, and looks up students and products.
 */
#include "ReceiptStore.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>

#include <QSet>
#include "AuditLog.h"
#include "Clock.h"
#include "Config.h"
#include "Database.h"
#include "Money.h"
#include "ReceiptNumber.h"
#include "ReceiptRights.h"
#include "RecycleBin.h"
#include "SettingsFile.h"
#include "TextLimits.h"
#include "TextRules.h"
#include "UiHandler.h"
#include "ValueText.h"

namespace ReceiptStore {

using namespace Money;
using namespace ReceiptNumber;

// ListRange tells the filters apart by these exact texts, so the two must change together. The
// first filter sets no date range.
QStringList ListFilters() {
  return {QStringLiteral("全部单据"), QStringLiteral("当天单据"), QStringLiteral("当月单据"),
          QStringLiteral("最近一个月单据")};
}

// Any text it does not know, the first filter included, yields nullopt, which the callers read as
// no date condition.
std::optional<std::pair<QString, QString>> ListRange(const QString& filter, const QDateTime& now) {
  const QDate today = now.date();
  QDate from, to;
  if (filter == QStringLiteral("当天单据")) {
    from = to = today;
  } else if (filter == QStringLiteral("当月单据")) {
    from = QDate(today.year(), today.month(), 1);
    to = QDate(today.year(), today.month(), today.daysInMonth());
  } else if (filter == QStringLiteral("最近一个月单据")) {
    // 360 hours is 15 days on either side of now, cut to dates. At day 20 of a 30-day month this
    // spans day 5 to day 5 of the next month.
    from = now.addSecs(-360 * 3600).date();
    to = now.addSecs(360 * 3600).date();
  } else {
    return std::nullopt;
  }
  // The range covers whole days as text, from "00:00:00" on the first date to "23:59:59" on the
  // last, compared with ReceiptDate by between.
  return std::make_pair(from.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00"),
                        to.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 23:59:59"));
}

// Walks the rows in order and stops at the first bad one, returning its message; lines then holds
// only the rows accepted before it. On success lines holds every kept line and nullopt is
// returned.
std::optional<QString> CollectLines(const QVector<GridLine>& rows, QVector<ReceiptDetail>* lines) {
  lines->clear();
  for (int i = 0; i < rows.size(); ++i) {
    const GridLine& r = rows.at(i);
    // Row numbers in messages count from 1.
    const int row = i + 1;
    const QString amountText = r.subTotal.trimmed();
    // A blank amount skips the row without looking at quantity or price, so an unused row never
    // causes an error.
    if (amountText.isEmpty()) continue;
    const auto amount = ParseMoney(amountText);
    if (!amount) {
      return QStringLiteral("第%1行的金额“%2”不是有效的数字，请修改后再保存！")
          .arg(row)
          .arg(amountText);
    }
    const QString a = FormatMoney(*amount);
    // An amount that formats to zero is dropped too. Quantity and price are checked only for lines
    // that are kept.
    if (*ParseMoney(a) == 0) continue;
    const auto num = ParseMoney(r.num);
    if (!num) {
      return QStringLiteral("第%1行的数量“%2”不是有效的数字，请修改后再保存！")
          .arg(row)
          .arg(r.num.trimmed());
    }
    const auto price = ParseMoney(r.price);
    if (!price) {
      return QStringLiteral("第%1行的单价“%2”不是有效的数字，请修改后再保存！")
          .arg(row)
          .arg(r.price.trimmed());
    }
    // The integer part must fit the money columns, and a negative amount gets one digit less. With
    // a limit of n, a positive amount may have n integer digits and a negative one n - 1.
    if (MoneyIntDigits(*amount) > kMoneyDigitMaxIntDigits) {
      return QStringLiteral("第%1行的金额%2超出收据金额栏的位数（整数最多%3位），请修改后再保存！")
          .arg(row)
          .arg(a)
          .arg(kMoneyDigitMaxIntDigits);
    }
    // A negative amount needs one column more, for its sign.
    if (*amount < 0 && MoneyIntDigits(*amount) > kMoneyDigitMaxIntDigits - 1) {
      return QStringLiteral(
                 "第%1行的金额%2是负数，收据金额栏没有位置写它的负号（负数整数最多%3位），"
                 "请修改后再保存！")
          .arg(row)
          .arg(a)
          .arg(kMoneyDigitMaxIntDigits - 1);
    }
    ReceiptDetail d;
    d.index = int(lines->size()) + 1;
    d.product = r.product.trimmed();
    d.unit = r.unit.trimmed();
    d.remark = r.remark.trimmed();
    // Quantity and price are stored as typed, so a loaded line multiplies
    // out to its amount again; the amount is the two-decimal one shown.
    d.num = *num;
    d.price = *price;
    // The amount, its text and its money cells all come from the formatted text, so CheckReceipt's
    // comparison of cells and amount holds for every collected line.
    d.subTotal = *ParseMoney(a);
    d.subTotalText = a;
    d.money = MoneyDigits(a);
    lines->append(d);
  }
  return std::nullopt;
}

// Nine cells, from GetMoneyDigit positions 10 down to 1 with 3 left out, in the order of the
// Money9 to Money1 columns.
QStringList MoneyDigits(const QString& amountText) {
  QStringList money;
  for (int index : {10, 9, 8, 7, 6, 5, 4, 2, 1}) money << GetMoneyDigit(amountText, index);
  return money;
}

// Returns the first broken rule as a message, or nullopt, and writes nothing. A receipt needs at
// least one line. Each line's cells must equal MoneyDigits of its amount, and its texts must be
// well formed and short enough. The header total must equal the sum of the lines.
std::optional<QString> CheckReceipt(const ReceiptMain& m, const QVector<ReceiptDetail>& lines) {
  const QString no = m.receiptNo;
  if (lines.isEmpty()) return QStringLiteral("收据 %1 没有明细，不能保存！").arg(no);
  // Compared in cents: the amounts are two-decimal values.
  auto cents = [](double v) { return qint64(std::llround(v * 100.0)); };
  // Amounts are summed in cents. Lines of 0.10 and 0.20 add to 30 cents and match a total of
  // "0.30", even though the doubles sum to 0.30000000000000004.
  qint64 sum = 0;
  for (const ReceiptDetail& d : lines) {
    sum += cents(d.subTotal);
    const QString a = FormatMoney(d.subTotal);
    if (d.money != MoneyDigits(a))
      return QStringLiteral("收据 %1 第%2行的金额栏与金额%3不符，不能保存！")
          .arg(no)
          .arg(d.index)
          .arg(a);
    if (!TextRules::IsWellFormed(d.product) || !TextRules::IsWellFormed(d.unit) ||
        !TextRules::IsWellFormed(d.remark))
      return TextRules::BrokenTextMessage();
    for (const auto& [text, column, label] :
         {std::tuple{&d.product, "Product", "课程项目"}, std::tuple{&d.unit, "ProUnit", "单位"}}) {
      const int max = TextLimits::MaxLength(QLatin1String(column));
      if (text->size() > max)
        return QStringLiteral("收据 %1 第%2行的%3过长（最多 %4 个字符），不能保存！")
            .arg(no)
            .arg(d.index)
            .arg(QString::fromUtf8(label))
            .arg(max);
    }
  }
  const auto total = ParseMoney(m.totalMoney);
  // An unreadable total is refused just like a wrong one.
  if (!total || cents(*total) != sum)
    return QStringLiteral("收据 %1 的合计金额%2与明细金额之和%3不符，不能保存！")
        .arg(no, m.totalMoney.trimmed(), FormatMoney(double(sum) / 100.0));
  if (m.receiptNo.size() > TextLimits::MaxLength(QStringLiteral("ReceiptNO")) ||
      m.cardNo.size() > TextLimits::MaxLength(QStringLiteral("CardNo")))
    return QStringLiteral("收据编号或学生编号过长（最多 %1 个字符），不能保存！")
        .arg(TextLimits::MaxLength(QStringLiteral("ReceiptNO")));
  for (const QString* t : {&m.receiptNo, &m.receiptDate, &m.cardNo, &m.payType, &m.accountant,
                           &m.recheck, &m.cashier, &m.totalMoneyBig, &m.remark})
    if (!TextRules::IsWellFormed(*t)) return TextRules::BrokenTextMessage();
  return std::nullopt;
}

namespace {

// Refuses a receipt that breaks the rules, with its message.
bool refused(const ReceiptMain& m, const QVector<ReceiptDetail>& lines) {
  // Shows the message itself, so callers only return false.
  const auto why = CheckReceipt(m, lines);
  if (why) ShowErrorMsg(*why);
  return why.has_value();
}

// Text columns hold '' rather than NULL.
QVariant text(const QString& s) {
  // A null string is turned into an empty one; any other text passes unchanged.
  return s.isNull() ? QStringLiteral("") : s;
}

}  // namespace

namespace {

// A header's and a line's columns and values, as every insert stores them.
const QStringList kMainColumns{"ReceiptNO",     "ReceiptDate", "CardNo",  "PayType",
                               "Accountant",    "Recheck",     "Cashier", "TotalMoney",
                               "TotalMoneyBig", "Remark"};
// This order must match appendLineValues value for value: seventeen columns, eight plain ones and
// then nine money cells. index is quoted because it is an SQL keyword.
const QStringList kLineColumns{"\"index\"", "ReceiptNO", "Product", "ProUnit", "Price",  "Num",
                               "SubTotal",  "Remark",    "Money9",  "Money8",  "Money7", "Money6",
                               "Money5",    "Money4",    "Money3",  "Money2",  "Money1"};

// Same order as kMainColumns. A total that cannot be parsed is stored as 0.
QVariantList mainValues(const ReceiptMain& m) {
  return {text(m.receiptNo),     text(m.receiptDate),
          text(m.cardNo),        text(m.payType),
          text(m.accountant),    text(m.recheck),
          text(m.cashier),       ParseMoney(m.totalMoney).value_or(0),
          text(m.totalMoneyBig), text(m.remark)};
}

void appendLineValues(const QString& receiptNo, const ReceiptDetail& d, QVariantList& values) {
  values << d.index << text(receiptNo) << text(d.product) << text(d.unit) << d.price << d.num
         << d.subTotal << text(d.remark);
  // One value per money cell. For checked receipts, CheckReceipt's cell test makes these the nine
  // values the column list expects.
  for (const QString& m : d.money) values << text(m);
}

// "(?, ?, …)" for a row of `columns`.
QString rowMarks(int columns) {
  // For example, rowMarks(3) gives "(?, ?, ?)".
  QString marks = QStringLiteral("(");
  for (int i = 0; i < columns; ++i) marks += i == 0 ? QStringLiteral("?") : QStringLiteral(", ?");
  return marks + QLatin1Char(')');
}

}  // namespace

bool InsertReceiptMain(const ReceiptMain& m) {
  // Inserts one row of the ten header columns, with values bound in kMainColumns order.
  return Database::ExecDeferred(
      QStringLiteral("insert into tb_ReceiptMain (%1) values %2")
          .arg(kMainColumns.join(QStringLiteral(", ")), rowMarks(int(kMainColumns.size()))),
      mainValues(m));
}

namespace {

// Lines per insert statement: a whole receipt of the entry window in one.
constexpr int kLinesPerInsert = 50;

// Inserts lines [from, from + count) in one statement, in their order (their
// IDs keep it).
bool insertLines(const QString& receiptNo, const QVector<ReceiptDetail>& lines, int from,
                 int count) {
  // Builds one statement with a values group per line. Three lines give "values (?…),(?…),(?…)"
  // and 3 × 17 bound values.
  QString sql = QStringLiteral("insert into tb_ReceiptDetail (%1) values ")
                    .arg(kLineColumns.join(QStringLiteral(", ")));
  const QString marks = rowMarks(int(kLineColumns.size()));
  QVariantList values;
  values.reserve(count * kLineColumns.size());
  for (int i = from; i < from + count; ++i) {
    if (i > from) sql += QLatin1Char(',');
    sql += marks;
    appendLineValues(receiptNo, lines.at(i), values);
  }
  return Database::ExecDeferred(sql, values);
}

// Deletes within the caller's transaction; a receipt that is gone already is fine.
bool deleteRows(const QString& receiptNo) {
  // Deletes the header first, then the lines, both by number. The second statement runs only when
  // the first succeeds.
  return Database::ExecDeferred(QStringLiteral(" delete from tb_ReceiptMain   where ReceiptNO=?"),
                                {receiptNo}) &&
         Database::ExecDeferred(QStringLiteral(" delete from tb_ReceiptDetail where ReceiptNO=?"),
                                {receiptNo});
}

}  // namespace

bool InsertReceiptDetail(const QString& receiptNo, const QVector<ReceiptDetail>& lines) {
  for (int from = 0; from < lines.size(); from += kLinesPerInsert)
    if (!insertLines(receiptNo, lines, from, std::min(kLinesPerInsert, int(lines.size()) - from)))
      return false;
  return true;
}

// The loader is tied to the header table and its column list once; Add supplies values in that
// order.
HeaderLoader::HeaderLoader() : insert_(QStringLiteral("tb_ReceiptMain"), kMainColumns) {}

bool HeaderLoader::Add(const ReceiptMain& m) {
  return insert_.Add(mainValues(m));
}

// Same for lines; Add builds each row with appendLineValues.
LineLoader::LineLoader() : insert_(QStringLiteral("tb_ReceiptDetail"), kLineColumns) {}

bool LineLoader::Add(const QString& receiptNo, const ReceiptDetail& d) {
  QVariantList values;
  values.reserve(kLineColumns.size());
  appendLineValues(receiptNo, d, values);
  return insert_.Add(values);
}

namespace {

// The log row of a new receipt, in its transaction.
bool logStored(const ReceiptMain& main, const QVector<ReceiptDetail>& lines) {
  // Records a store action with the new total and line count; no old values are set.
  AuditLog::Entry e;
  e.action = AuditLog::kStore;
  e.receiptNo = main.receiptNo;
  e.newTotal = ParseMoney(main.totalMoney).value_or(0);
  e.newLines = int(lines.size());
  return AuditLog::Record(e);
}

// What an edit keeps of the receipt it replaces.
struct Before {
  bool found = false;
  double total = 0;
  int lines = 0;
  int printCount = 0;
  bool voided = false;
};
// One query reads the receipt's total, print count, voided flag and line count. An unknown number
// leaves found false and every value zero.
Before before(const QString& receiptNo) {
  Before b;
  DataSet ds;
  Database::GetQuery(ds,
                     QStringLiteral("select TotalMoney, PrintCount, Voided, (select count(*) from "
                                    "tb_ReceiptDetail d where d.ReceiptNO = m.ReceiptNO) "
                                    "from tb_ReceiptMain m where m.ReceiptNO = ?"),
                     {receiptNo});
  if (ds.Eof()) return b;
  b.found = true;
  b.total = ds.AsFloat(0);
  b.printCount = ds.Value(1).toInt();
  b.voided = ds.Value(2).toInt() != 0;
  b.lines = ds.Value(3).toInt();
  return b;
}

}  // namespace

// With replaceNo empty this stores a new receipt; otherwise it replaces receipt replaceNo, which
// needs the right to change receipts. The rules are checked before the transaction opens, and
// every step below must succeed before Commit is reached.
bool StoreReceipt(const ReceiptMain& main, const QVector<ReceiptDetail>& lines,
                  const QString& replaceNo) {
  if (!replaceNo.isEmpty() && !ReceiptRights::MayChange()) return false;
  if (refused(main, lines)) return false;
  Database::Transaction tx;
  if (!tx.ok()) return false;
  if (replaceNo.isEmpty()) {
    if (!InsertReceiptMain(main) || !InsertReceiptDetail(main.receiptNo, lines) ||
        !logStored(main, lines))
      return false;
    return tx.Commit();
  }
  // The old values are read before the delete, the only point at which they still exist.
  const Before old = before(replaceNo);
  // A voided receipt stays as it was voided.
  if (old.voided) return false;
  // The old number's rows go first, so a replacement under the same number does not collide with
  // itself.
  if (!deleteRows(replaceNo)) return false;
  if (!InsertReceiptMain(main)) return false;
  if (!InsertReceiptDetail(main.receiptNo, lines)) return false;
  // The edited receipt was printed as often as the one it replaces.
  if (old.printCount > 0 &&
      !Database::ExecDeferred(
          QStringLiteral("update tb_ReceiptMain set PrintCount = ? where ReceiptNO = ?"),
          {old.printCount, main.receiptNo}))
    return false;
  AuditLog::Entry e;
  e.action = AuditLog::kEdit;
  e.receiptNo = main.receiptNo;
  // A replaced number that was not found logs no old total or line count.
  if (old.found) {
    e.oldTotal = old.total;
    e.oldLines = old.lines;
  }
  e.newTotal = ParseMoney(main.totalMoney).value_or(0);
  e.newLines = int(lines.size());
  // The old number is noted only when it differs by more than letter case.
  if (main.receiptNo.compare(replaceNo, Qt::CaseInsensitive) != 0)
    e.detail = QStringLiteral("原编号 %1").arg(replaceNo);
  if (!AuditLog::Record(e)) return false;
  return tx.Commit();
}

bool IsVoided(const QString& receiptNo) {
  DataSet ds;
  Database::GetQuery(ds, QStringLiteral("select Voided from tb_ReceiptMain where ReceiptNO = ?"),
                     {receiptNo});
  // An unknown number counts as not voided.
  return !ds.Eof() && ds.Value(0).toInt() != 0;
}

namespace {

// 1 when the header is stored, 0 when the number is taken (by a receipt
// stored already, or by one another desk is storing right now: the insert
// waits for that desk and changes no row if it keeps the number), -1 when the
// statement fails.
int insertMainUnlessTaken(const ReceiptMain& m) {
  // Binds the same ten values as mainValues, in its column order.
  return Database::ExecSqlCount(
      QStringLiteral(" insert into tb_ReceiptMain "
                     "(ReceiptNO, ReceiptDate, CardNo, PayType, Accountant, "
                     " Recheck, Cashier, TotalMoney, TotalMoneyBig, Remark ) "
                     " values(?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"
                     " on conflict (ReceiptNO) do nothing"),
      {text(m.receiptNo), text(m.receiptDate), text(m.cardNo), text(m.payType), text(m.accountant),
       text(m.recheck), text(m.cashier), ParseMoney(m.totalMoney).value_or(0),
       text(m.totalMoneyBig), text(m.remark)});
}

}  // namespace

// main is both input and output. When its number is taken, the receipt is tried again under the
// next free number, and main keeps the number finally used. Each try opens its own transaction,
// which ends at the closing brace before NextFreeReceiptNO reads and rewrites the settings.
bool AddReceipt(ReceiptMain* main, const QVector<ReceiptDetail>& lines) {
  if (refused(*main, lines)) return false;
  for (int attempt = 0; attempt < kAddReceiptTries; ++attempt) {
    {
      Database::Transaction tx;
      if (!tx.ok()) return false;
      const int stored = insertMainUnlessTaken(*main);
      // A failed statement ends the attempts at once; only a taken number leads to another try.
      if (stored < 0) return false;
      if (stored > 0)
        return InsertReceiptDetail(main->receiptNo, lines) && logStored(*main, lines) &&
               tx.Commit();
    }  // taken: nothing of this receipt is kept
    const QString next = NextFreeReceiptNO();
    // The same number again means the running part cannot move on.
    if (next.isEmpty() || next.compare(main->receiptNo, Qt::CaseInsensitive) == 0) return false;
    main->receiptNo = next;
  }
  return false;
}

// Copies the receipt to the recycle bin and deletes its rows in one transaction, only for users
// who may change receipts.
bool DeleteReceipt(const QString& receiptNo) {
  if (!ReceiptRights::MayChange()) return false;
  Database::Transaction tx;
  if (!tx.ok()) return false;
  // The copy goes to the recycle bin in the same transaction.
  if (!RecycleBin::Keep(receiptNo) || !deleteRows(receiptNo)) return false;
  return tx.Commit();
}

bool DeleteReceipts(const QStringList& receiptNos) {
  if (!ReceiptRights::MayChange()) return false;
  Database::Transaction tx;
  if (!tx.ok()) return false;
  // Blank numbers are skipped. One failing receipt returns before Commit for the whole batch.
  for (const QString& no : receiptNos)
    if (!no.trimmed().isEmpty() && (!RecycleBin::Keep(no) || !deleteRows(no))) return false;
  return tx.Commit();
}

QString NextFreeReceiptNO() {
  // The running part may have been set back, or other desks have stored the
  // next numbers meanwhile: the candidates are checked a window at a time in
  // one statement (one round trip however many are taken).
  constexpr int kWindow = 16;
  const QString prefix = Config::String(Config::Key::ReceiptNOPreCustom);
  const QString preDate = Config::String(Config::Key::ReceiptNOPreDate);
  const QDate today = Clock::today();
  for (;;) {
    const QString no = GetReceiptNO();
    // begins holds the running parts of the window, each one above the last at the same width.
    // candidates holds the numbers composed from them with today's date.
    QStringList begins{UsableBeginNum(GetReceiptNOBeginNum())};
    QStringList candidates;
    QVariantList params;
    QString marks;
    for (int i = 0; i < kWindow; ++i) {
      if (i > 0) begins << NextBeginNum(begins.last());
      candidates << ComposeReceiptNO(prefix, preDate, begins.last(), today);
      params << candidates.last();
      marks += i ? QStringLiteral(", ?") : QStringLiteral("?");
    }
    DataSet ds;
    Database::GetQuery(
        ds,
        QStringLiteral("select ReceiptNO from tb_ReceiptMain where ReceiptNO in (%1)").arg(marks),
        params);
    // If the lookup fails, the current number is returned unchecked.
    if (!ds.Active()) return no;
    QSet<QString> taken;
    // Numbers are lowered on both sides, so letter case never tells two numbers apart.
    for (; !ds.Eof(); ds.Next()) taken.insert(ds.AsString(0).toLower());
    // free counts the leading taken candidates. With running part 0099, and 0099 and 0100 stored,
    // free is 2, so 0101 is saved and its number returned. With free at 0, the current number is
    // returned without touching the settings.
    int free = 0;
    while (free < kWindow && taken.contains(candidates.at(free).toLower())) ++free;
    if (free == 0) return no;
    // The running part moves on to the free number (or past the window).
    const QString begin = free < kWindow ? begins.at(free) : NextBeginNum(begins.last());
    Config::Set(Config::Key::ReceiptNOBeginNum, begin);
    const QString next = GetReceiptNO();
    if (next == no) return no;  // the settings file cannot be written
    // When all sixteen candidates were taken, the running part has been moved past the window, and
    // the loop checks the next sixteen.
    if (free < kWindow) return next;
  }
}

namespace {

// The list's statement for a display range, with `extra` conditions.
std::pair<QString, QVariantList> listQuery(const QString& columns, const QString& filter,
                                           const QDateTime& now, const QString& extra = {}) {
  // Only receipts whose card matches a student row are listed. The range parameters come first, so
  // callers add the parameters of extra after them, in extra's order.
  QString sql = QStringLiteral(" select ") + columns +
                QStringLiteral(" from tb_ReceiptMain a, tb_Student b ") +
                QStringLiteral(" where a.CardNo = b.StudentCardNo ");
  QVariantList params;
  if (const auto range = ListRange(filter, now)) {
    sql += QStringLiteral(" and (a.ReceiptDate between ? and ?)");
    params << range->first << range->second;
  }
  sql += extra;
  return {sql, params};
}

// Thirteen columns, read by listRow at indexes 0 to 12; the paged reader adds a.ID as index 13.
const QString kListColumns = QStringLiteral(
    "a.ReceiptNO, a.ReceiptDate, a.TotalMoney, b.StudentCardNo, b.StudentName, "
    " a.PayType, a.Accountant, a.Recheck, a.Cashier, a.Remark, a.Voided, a.VoidReason, "
    " a.PrintCount ");

QStringList listRow(const DataSet& ds, int number) {
  // A running number, eleven columns as text with the total formatted, and one state cell built
  // from Voided, VoidReason and PrintCount.
  return {QString::number(number),
          ds.AsString(0),
          ds.AsString(1),
          FormatMoney(ds.AsFloat(2)),
          ds.AsString(3),
          ds.AsString(4),
          ds.AsString(5),
          ds.AsString(6),
          ds.AsString(7),
          ds.AsString(8),
          ds.AsString(9),
          ListState(ds.Value(10).toInt() != 0, ds.AsString(11), ds.Value(12).toInt())};
}

}  // namespace

QString ListState(bool voided, const QString& reason, int printCount) {
  // Voided wins over printing: a voided receipt shows only its reason. Otherwise a receipt printed
  // twice shows the print-count text with 2, and one never printed shows nothing.
  if (voided) return QStringLiteral("作废：") + reason;
  return printCount > 0 ? QStringLiteral("已打印%1次").arg(printCount) : QString();
}

ReceiptListReader::ReceiptListReader(const QString& filter, const QDateTime& now)
    : paged_(Database::CurrentKind() == Database::kPgsql), filter_(filter), now_(now) {
  // On PostgreSQL each Read runs its own page query, so nothing is opened here. On other databases
  // the whole list query is opened now, and Read takes rows from it.
  if (paged_) return;
  const auto [sql, params] =
      listQuery(kListColumns, filter, now, QStringLiteral(" order by a.ID desc "));
  Database::GetQuery(ds_, sql, params);
}

QVector<QStringList> ReceiptListReader::Read(int maxRows) {
  QVector<QStringList> rows;
  if (paged_) {
    if (end_ || maxRows <= 0) return rows;
    // Keyset paging: each page continues below the lowest ID read so far, newest first. With
    // lastId_ negative, the page starts at the top.
    QString extra = lastId_ >= 0 ? QStringLiteral(" and a.ID < ?") : QString();
    extra += QStringLiteral(" order by a.ID desc ");
    // A maxRows equal to the int maximum, as ReceiptList passes, means no limit clause and a
    // single page to the end.
    const bool limited = maxRows < std::numeric_limits<int>::max();
    if (limited) extra += QStringLiteral(" limit ?");
    auto [sql, params] = listQuery(kListColumns + QStringLiteral(", a.ID "), filter_, now_, extra);
    // Parameters are appended in the order their conditions stand in extra, after the range
    // parameters.
    if (lastId_ >= 0) params << lastId_;
    if (limited) params << maxRows;
    Database::GetQuery(ds_, sql, params);
    for (; !ds_.Eof(); ds_.Next()) {
      rows.append(listRow(ds_, next_++));
      lastId_ = ds_.Value(13).toLongLong();
    }
    ds_.Close();
    // A short page ends the list. For example, 250 rows read 100 at a time end on the third call,
    // which returns 50.
    end_ = !limited || rows.size() < maxRows;
    return rows;
  }
  // next_ keeps the running numbers going across calls.
  for (; rows.size() < maxRows && !ds_.Eof(); ds_.Next()) rows.append(listRow(ds_, next_++));
  return rows;
}

QVector<QStringList> ReceiptList(const QString& filter, const QDateTime& now) {
  return ReceiptListReader(filter, now).Read(std::numeric_limits<int>::max());
}

int ReceiptListCount(const QString& filter, const QDateTime& now) {
  // The database keeps each card's receipts per day and in all: the caption
  // adds up a few rows of those (the students' cards that still exist, as
  // the list joins them) instead of counting every receipt.
  QString sql;
  QVariantList params;
  // With a range, the per-day counts between its two dates are summed, the dates taken as their
  // first ten characters, "yyyy-MM-dd". Without a range, the per-card totals are summed.
  if (const auto range = ListRange(filter, now)) {
    sql = QStringLiteral(
        "select coalesce(sum(c.Receipts), 0) from tb_ReceiptCount c, tb_Student b "
        "where c.CardNo = b.StudentCardNo and c.ReceiptDay between ? and ?");
    params << range->first.left(10) << range->second.left(10);
  } else {
    sql = QStringLiteral(
        "select coalesce(sum(c.Receipts), 0) from tb_ReceiptCardCount c, tb_Student b "
        "where c.CardNo = b.StudentCardNo");
  }
  DataSet ds;
  Database::GetQuery(ds, sql, params);
  // A failed or empty query gives 0.
  return ds.Eof() ? 0 : ds.Value(0).toInt();
}

std::optional<QStringList> ReceiptListRow(const QString& receiptNo, const QString& filter,
                                          const QDateTime& now) {
  // Uses the same join and date window as the list, so a receipt outside the filter's range is not
  // found. The row found gets running number 1.
  auto [sql, params] = listQuery(kListColumns, filter, now, QStringLiteral(" and a.ReceiptNO = ?"));
  params << receiptNo;
  DataSet ds;
  Database::GetQuery(ds, sql, params);
  if (ds.Eof()) return std::nullopt;
  return listRow(ds, 1);
}

QVector<QStringList> ReceiptLines(const QString& receiptNo, bool* ok) {
  QVector<QStringList> rows;
  DataSet ds;
  Database::GetQuery(ds,
                     QStringLiteral(" select Product, ProUnit, Num, Price, SubTotal, Remark "
                                    " from tb_ReceiptDetail "
                                    " where ReceiptNO=?"
                                    " order by ID asc "),
                     {receiptNo});
  // ok tells a failed query apart from a receipt with no lines.
  if (ok) *ok = ds.Active();
  for (; !ds.Eof(); ds.Next()) {
    // Quantity is formatted with 0 decimals, price with 2, and the amount as money text, in stored
    // line order.
    rows.append({ds.AsString(0), ds.AsString(1), FormatDecimal(ds.Value(2).toDouble(), 0),
                 FormatDecimal(ds.Value(3).toDouble(), 2), FormatMoney(ds.Value(4).toDouble()),
                 ds.AsString(5)});
  }
  return rows;
}

std::optional<ReceiptMain> ReadHeader(const QString& receiptNo, bool* ok) {
  DataSet ds;
  Database::GetQuery(ds,
                     QStringLiteral("select ReceiptNO, ReceiptDate, CardNo, PayType, Accountant, "
                                    "Recheck, Cashier, TotalMoney, TotalMoneyBig, Remark "
                                    "from tb_ReceiptMain where ReceiptNO = ?"),
                     {receiptNo});
  if (ok) *ok = ds.Active();
  if (ds.Eof()) return std::nullopt;
  ReceiptMain m;
  m.receiptNo = ds.AsString(0);
  // Keeps the first 19 characters, "yyyy-MM-dd hh:mm:ss", whatever the database adds after them.
  m.receiptDate = ValueText(ds.Value(1)).left(19);
  m.cardNo = ds.AsString(2);
  m.payType = ds.AsString(3);
  m.accountant = ds.AsString(4);
  m.recheck = ds.AsString(5);
  m.cashier = ds.AsString(6);
  // The stored total comes back as money text, the form ParseMoney reads when storing.
  m.totalMoney = FormatMoney(ds.AsFloat(7));
  m.totalMoneyBig = ds.AsString(8);
  m.remark = ds.AsString(9);
  return m;
}

std::optional<Student> FindStudent(const QString& text) {
  // One statement over both indexed columns (one round trip to a server):
  // the student of that number first, else the first entered of that name.
  DataSet ds;
  Database::GetQuery(ds,
                     QStringLiteral(" select * from vb_Student a "
                                    "  where a.StudentCardNo = ? or a.StudentName = ? "
                                    "  order by case when a.StudentCardNo = ? then 0 else 1 end, "
                                    "           a.aID limit 1"),
                     {text, text, text});
  if (ds.Eof()) return std::nullopt;
  return Student{
      ds.AsString("StudentCardNo"), ds.AsString("StudentName"), ds.AsString("SchoolName"),
      ds.AsString("MajorName"),     ds.AsString("TeacherName"), ds.AsString("StudyTimeName"),
      ds.AsString("Phone"),         ds.AsString("QQ"),          ds.AsString("Addr")};
}

namespace {
Student studentOf(const DataSet& ds) {
  return Student{
      ds.AsString("StudentCardNo"), ds.AsString("StudentName"), ds.AsString("SchoolName"),
      ds.AsString("MajorName"),     ds.AsString("TeacherName"), ds.AsString("StudyTimeName"),
      ds.AsString("Phone"),         ds.AsString("QQ"),          ds.AsString("Addr")};
}

// Reads the dataset to its end.
QVector<Student> studentsOf(DataSet& ds) {
  QVector<Student> out;
  for (; !ds.Eof(); ds.Next()) out.append(studentOf(ds));
  return out;
}

// A typed text as the start of a LIKE pattern: its own % and _ match themselves.
QString startsWithPattern(const QString& text) {
  // Backslashes are doubled first, so the escapes added for % and _ are not doubled again: "5_%"
  // becomes 5\_\%%.
  QString t = text;
  t.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
  t.replace(QLatin1Char('%'), QLatin1String("\\%"));
  t.replace(QLatin1Char('_'), QLatin1String("\\_"));
  return t + QLatin1Char('%');
}
}  // namespace

QVector<Student> FindStudents(const QString& typed, int limit) {
  const QString text = typed.trimmed();
  // A blank text finds no one and runs no query. Otherwise three lookups run in turn, each only
  // when the one before finds nobody: exact student number, exact name up to limit, then start of
  // number, name or phone up to limit.
  if (text.isEmpty()) return {};
  // A student number names one student.
  DataSet ds;
  Database::GetQuery(ds, QStringLiteral(" select * from vb_Student a where a.StudentCardNo = ? "),
                     {text});
  if (!ds.Eof()) return {studentOf(ds)};
  DataSet byName;
  Database::GetQuery(byName,
                     QStringLiteral(" select * from vb_Student a where a.StudentName = ? "
                                    " order by a.StudentCardNo limit ?"),
                     {text, limit});
  QVector<Student> named = studentsOf(byName);
  if (!named.isEmpty()) return named;
  const QString pattern = startsWithPattern(text);
  DataSet started;
  Database::GetQuery(started,
                     QStringLiteral(" select * from vb_Student a "
                                    "  where a.StudentCardNo like ? escape '\\' "
                                    "     or a.StudentName like ? escape '\\' "
                                    "     or a.Phone like ? escape '\\' "
                                    "  order by a.StudentCardNo limit ?"),
                     {pattern, pattern, pattern, limit});
  return studentsOf(started);
}

QVector<QStringList> SearchProduct(const QString& text, int limit) {
  const QString t = text.trimmed();
  QString sql = QStringLiteral(" select Code, Name, Unit, Price, Remark from tb_Product ");
  QVariantList params;
  // Without text, this lists the newest products up to limit. With text, it lists codes or names
  // that contain it anywhere.
  if (!t.isEmpty()) {
    sql += QStringLiteral(" where Code like ? or    Name like ? ");
    const QString pattern = QLatin1Char('%') + t + QLatin1Char('%');
    params << pattern << pattern;
  }
  sql += QStringLiteral(" order by ID desc limit ?");
  params << limit;
  QVector<QStringList> rows;
  DataSet ds;
  Database::GetQuery(ds, sql, params);
  for (; !ds.Eof(); ds.Next())
    rows.append({ds.AsString(0), ds.AsString(1), ds.AsString(2),
                 FormatDecimal(ds.Value(3).toDouble(), 2), ds.AsString(4)});
  return rows;
}

QStringList GetProductUnitList() {
  return Database::GetStringList(QStringLiteral(" select Name  from tb_ProductUnit order by ID"));
}

QStringList GetRemarkList() {
  return Database::GetStringList(QStringLiteral(" select Name  from tb_Remark  order by ID"));
}

bool OpenPrintMain(DataSet& ds, const QString& receiptNo) {
  // Receipt columns are followed by the student view's. A receipt whose card has no student yields
  // no row, and true only means the query ran.
  Database::GetQuery(ds,
                     QStringLiteral("select a.*, b.* from tb_ReceiptMain a, vb_Student b "
                                    "where a.CardNo = b.StudentCardNo and a.ReceiptNO = ?"),
                     {receiptNo});
  return ds.Active();
}

bool OpenPrintLines(DataSet& ds, const QString& receiptNo) {
  // Lines come in ID order, the order insertLines inserted them in.
  Database::GetQuery(
      ds, QStringLiteral("select * from tb_ReceiptDetail where ReceiptNO = ? order by ID"),
      {receiptNo});
  return ds.Active();
}

bool IsStored(const QString& receiptNo) {
  return Database::Exists(QStringLiteral("tb_ReceiptMain"), QStringLiteral("ReceiptNO"), receiptNo,
                          false);
}

}  // namespace ReceiptStore
