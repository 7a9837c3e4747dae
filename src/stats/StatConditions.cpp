#include "StatConditions.h"

#include "Config.h"
#include "CountedReceipts.h"
#include "Database.h"
#include "Schema.h"
#include "SettingsFile.h"

namespace StatConditions {

namespace {
const QString kDayStart = QStringLiteral(" 00:00:00");
const QString kDayEnd = QStringLiteral(" 23:59:59");

// The database got the sale keys when it opened; one that could not be
// brought up to date is counted on the texts of its lines.
bool saleKeysReady() {
  if (!Database::OpenConnection(3, QString())) return false;
  return Schema::SaleKeysReady(Database::Connection());
}

void addEquals(Clause& c, bool on, const QString& column, const QString& value) {
  if (!on) return;
  c.text += QStringLiteral(" and %1 = ?").arg(column);
  c.params << value.trimmed();
}
}  // namespace

Config::Key FlagKey(Flag flag) {
  switch (flag) {
    case Flag::ReceiptDate:
      return Config::Key::StatReceiptDate;
    case Flag::ReceiptNO:
      return Config::Key::StatReceiptNO;
    case Flag::PayType:
      return Config::Key::StatPayType;
    case Flag::Accountant:
      return Config::Key::StatAccount;
    case Flag::Recheck:
      return Config::Key::StatRecheck;
    case Flag::Cashier:
      return Config::Key::StatCashier;
  }
  return Config::Key::StatReceiptDate;
}

bool ReadFlag(Flag flag) {
  return Config::Bool(FlagKey(flag));
}

void WriteFlag(Flag flag, bool on) {
  Config::Set(FlagKey(flag), on);
}

int ReadShowStyle() {
  return Config::Integer(Config::Key::StatShowStyle);
}

void WriteShowStyle(int index) {
  Config::Set(Config::Key::StatShowStyle, index);
}

QStringList ShowStyles() {
  return {kNumbersStyle,
          QStringLiteral("条型图表"),
          QStringLiteral("饼型图表"),
          QStringLiteral("折线图表"),
          QStringLiteral("区域图表"),
          QStringLiteral("点型图表")};
}

Clause BuildClause(const Values& v, const QString& prefix) {
  Clause c;
  if (v.useDate) {
    c.text += QStringLiteral(" and (%1ReceiptDate between ? and ?)").arg(prefix);
    c.params << v.begin.toString(QStringLiteral("yyyy-MM-dd")) + kDayStart
             << v.end.toString(QStringLiteral("yyyy-MM-dd")) + kDayEnd;
  }
  addEquals(c, v.useReceiptNO, prefix + QStringLiteral("ReceiptNO"), v.receiptNO);
  addEquals(c, v.usePayType, prefix + QStringLiteral("PayType"), v.payType);
  addEquals(c, v.useAccountant, prefix + QStringLiteral("Accountant"), v.accountant);
  addEquals(c, v.useRecheck, prefix + QStringLiteral("Recheck"), v.recheck);
  addEquals(c, v.useCashier, prefix + QStringLiteral("Cashier"), v.cashier);
  return c;
}

Clause ReceiptStatQuery(const Values& values) {
  const Clause where = BuildClause(values);
  Clause q;
  q.text = QStringLiteral(
      "select ReceiptNO, ReceiptDate, Accountant, Recheck, Cashier, PayType, TotalMoney, Remark\n"
      "from tb_ReceiptMain\n");
  q.text += QStringLiteral("where ") + CountedReceipts::Condition() + where.text + '\n';
  // Receipts in the order they were stored, whatever engine holds them.
  q.text += QStringLiteral("order by ID\n");
  q.params = where.params;
  return q;
}

Clause SaleStatQuery(const Values& values) {
  const Clause where = BuildClause(values, QStringLiteral("m."));
  Clause q;
  q.params = where.params;
  if (saleKeysReady()) {
    // The lines of the chosen receipts summed per spelling of item, unit and
    // price on the integer keys, then the spellings that compare equal
    // (letter case aside) summed into one row, as the lines' columns group.
    q.text = QStringLiteral(
                 "select k.Product as Product, k.ProUnit as ProUnit, k.Price as Price,\n"
                 "sum(s.TotalNum) as TotalNum, sum(s.SubTotal) as SubTotal\n"
                 "from (select d.SaleKey as SaleKey, sum(d.Num) as TotalNum, "
                 "sum(d.SubTotal) as SubTotal\n"
                 "from tb_ReceiptMain m, tb_ReceiptDetail d\n"
                 "where m.ID = d.MainID and ") +
             CountedReceipts::Condition(QStringLiteral("m")) + where.text +
             QStringLiteral(
                 "\ngroup by d.SaleKey) s, tb_SaleItem k\n"
                 "where k.ID = s.SaleKey\n"
                 "group by k.Product, k.ProUnit, k.Price\n"
                 "order by k.Product, k.ProUnit, k.Price\n");
    return q;
  }
  q.text = QStringLiteral(
               "select d.Product as Product, d.ProUnit as ProUnit, d.Price as Price,\n"
               "sum(d.Num) as TotalNum, sum(d.SubTotal) as SubTotal\n"
               "from tb_ReceiptMain m, tb_ReceiptDetail d\n"
               "where m.ReceiptNO = d.ReceiptNO and ") +
           CountedReceipts::Condition(QStringLiteral("m")) + where.text +
           QStringLiteral(
               "\ngroup by d.Product, d.ProUnit, d.Price\n"
               "order by d.Product, d.ProUnit, d.Price\n");
  return q;
}

Clause ReceiptDetailQuery(const QString& receiptNO) {
  return {
      QStringLiteral("select * from tb_ReceiptDetail where ReceiptNO = ? order by \"index\", ID"),
      {receiptNO}};
}

QDate DefaultBegin(const QDate& today) {
  return QDate(today.year(), today.month(), 1);
}

QString ExportFileName(const QString& caption, const QDate& day) {
  return caption + QStringLiteral("(统计时间") + day.toString(QStringLiteral("yyyy年MM月dd日")) +
         QLatin1Char(')');
}

}  // namespace StatConditions
