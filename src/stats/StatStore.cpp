/*
 * Builds the SQL text and the bound parameters of the statistics queries and opens them into a
 * DataSet. The optional conditions become a fragment in which each condition starts with " and ".
 * That fragment follows the counted-receipts condition from CountedReceipts. Every value is bound
 * as a ? parameter, in the same order as the fragment writes them. Sale statistics use a query
 * over integer sale keys when the schema reports them ready, and a query over the line texts when
 * it does not.
 */
#include "StatStore.h"

#include "CountedReceipts.h"
#include "Database.h"
#include "Schema.h"

namespace StatStore {

namespace {
const QString kDayStart = QStringLiteral(" 00:00:00");
const QString kDayEnd = QStringLiteral(" 23:59:59");

// Gives two parameters for a between: the begin day with 00:00:00 and the end day with 23:59:59,
// so both end days count in full. They are compared in the form yyyy-MM-dd hh:mm:ss.
QVariantList dayRange(const QDate& begin, const QDate& end) {
  return {begin.toString(QStringLiteral("yyyy-MM-dd")) + kDayStart,
          end.toString(QStringLiteral("yyyy-MM-dd")) + kDayEnd};
}

// The database got the sale keys when it opened; one that could not be
// brought up to date is counted on the texts of its lines.
bool saleKeysReady() {
  // Opens or reuses the connection before asking the schema. A failed open counts as keys not
  // ready, so the query over line texts is used.
  if (!Database::OpenConnection(3, QString())) return false;
  return Schema::SaleKeysReady(Database::Connection());
}

// A condition that is switched off adds nothing. One that is switched on compares the column
// exactly with the trimmed value.
void addEquals(Clause& c, bool on, const QString& column, const QString& value) {
  if (!on) return;
  // Only the column name is written into the text; the value is always bound.
  c.text += QStringLiteral(" and %1 = ?").arg(column);
  c.params << value.trimmed();
}

// Whether GetQuery succeeded is judged only by whether the DataSet became active.
bool open(DataSet& ds, const Clause& q) {
  Database::GetQuery(ds, q.text, q.params);
  return ds.Active();
}
}  // namespace

// The prefix qualifies each column, so "m." gives m.PayType. The date pair is bound first, then
// the equality values in the order of the switches.
Clause BuildClause(const StatConditions::Values& v, const QString& prefix) {
  Clause c;
  if (v.useDate) {
    // between includes both ends, so a receipt at exactly 23:59:59 of the end day counts.
    c.text += QStringLiteral(" and (%1ReceiptDate between ? and ?)").arg(prefix);
    c.params << dayRange(v.begin, v.end);
  }
  addEquals(c, v.useReceiptNO, prefix + QStringLiteral("ReceiptNO"), v.receiptNO);
  addEquals(c, v.usePayType, prefix + QStringLiteral("PayType"), v.payType);
  addEquals(c, v.useAccountant, prefix + QStringLiteral("Accountant"), v.accountant);
  addEquals(c, v.useRecheck, prefix + QStringLiteral("Recheck"), v.recheck);
  addEquals(c, v.useCashier, prefix + QStringLiteral("Cashier"), v.cashier);
  return c;
}

Clause ReceiptStatQuery(const StatConditions::Values& values) {
  const Clause where = BuildClause(values);
  Clause q;
  // Receipts in the order they were stored, whatever engine holds them. A
  // server sends them as they come and the desk puts them in order (see
  // OpenReceiptStat): sorting a year of them spills to the server's disk.
  const bool server = Database::CurrentKind() == Database::kPgsql;
  q.text = QStringLiteral(
      "select ReceiptNO, ReceiptDate, Accountant, Recheck, Cashier, PayType, TotalMoney, Remark");
  // Only the server query selects ID, so that OpenReceiptStat can put the rows in order after
  // reading them.
  q.text += server ? QStringLiteral(", ID\n") : QStringLiteral("\n");
  q.text += QStringLiteral("from tb_ReceiptMain\n");
  // The counted-receipts condition comes first so that the fragment's leading " and " can join
  // onto it.
  q.text += QStringLiteral("where ") + CountedReceipts::Condition() + where.text + '\n';
  if (!server) q.text += QStringLiteral("order by ID\n");
  q.params = where.params;
  return q;
}

Clause SaleStatQuery(const StatConditions::Values& values) {
  const Clause where = BuildClause(values, QStringLiteral("m."));
  Clause q;
  q.params = where.params;
  // Keys ready: the query over keys. Otherwise the fallback below joins the lines by receipt
  // number.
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
  // Fallback: lines are joined on ReceiptNO and grouped by their item, unit and price texts as the
  // lines store them.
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

// All columns of one receipt's lines, ordered by their "index" column with ID breaking ties; index
// is quoted because it is an SQL keyword.
Clause ReceiptDetailQuery(const QString& receiptNO) {
  return {
      QStringLiteral("select * from tb_ReceiptDetail where ReceiptNO = ? order by \"index\", ID"),
      {receiptNO}};
}

// Sorts after reading only when an ID column came back, which is the server case. The local query
// already orders by ID and selects no ID, so FieldIndex finds none and nothing is sorted here.
bool OpenReceiptStat(DataSet& ds, const StatConditions::Values& values) {
  if (!open(ds, ReceiptStatQuery(values))) return false;
  const int id = ds.FieldIndex(QStringLiteral("ID"));
  if (id >= 0) ds.OrderByInteger(id);
  return true;
}

bool OpenSaleStat(DataSet& ds, const StatConditions::Values& values) {
  return open(ds, SaleStatQuery(values));
}

bool OpenReceiptDetail(DataSet& ds, const QString& receiptNO) {
  return open(ds, ReceiptDetailQuery(receiptNO));
}

// Reads every receipt in the days, voided ones included along with their reason, without the
// counted-receipts condition.
bool OpenDayReceipts(DataSet& ds, const QDate& begin, const QDate& end) {
  return open(ds, {QStringLiteral("select ReceiptNO, PayType, Cashier, TotalMoney, Voided, "
                                  "VoidReason "
                                  "from tb_ReceiptMain where ReceiptDate between ? and ? "
                                  "order by ID"),
                   dayRange(begin, end)});
}

// Lines of the counted receipts in the days. An empty cashier adds no filter, so all cashiers are
// read.
bool OpenDayLines(DataSet& ds, const QDate& begin, const QDate& end, const QString& cashier) {
  Clause q{
      QStringLiteral(
          "select d.Product as Product, d.ProUnit as ProUnit, d.Num as Num, d.SubTotal as SubTotal "
          "from tb_ReceiptMain m, tb_ReceiptDetail d "
          "where m.ReceiptNO = d.ReceiptNO and m.ReceiptDate between ? and ? and ") +
          CountedReceipts::Condition(QStringLiteral("m")),
      dayRange(begin, end)};
  if (!cashier.isEmpty()) {
    q.text += QStringLiteral(" and m.Cashier = ?");
    q.params << cashier;
  }
  return open(ds, q);
}

// ok reports whether the query ran and may be null. An empty name comes back both when the query
// failed and when no student has the card.
QString StudentName(const QString& cardNo, bool* ok) {
  DataSet ds;
  const bool read = open(
      ds, {QStringLiteral("select StudentName from tb_Student where StudentCardNo = ?"), {cardNo}});
  if (ok) *ok = read;
  // Takes the name from the first row only.
  return read && !ds.Eof() ? ds.AsString(0) : QString();
}

// The left join keeps receipts that have no lines, with null line columns. Rows come by date, then
// receipt, then line order, so the lines of each receipt are next to each other.
bool OpenStudentPayments(DataSet& ds, const QString& cardNo) {
  return open(
      ds, {QStringLiteral(
               "select m.ID as MainID, m.ReceiptNO as ReceiptNO, m.ReceiptDate as ReceiptDate, "
               "m.PayType as PayType, m.Cashier as Cashier, m.TotalMoney as TotalMoney, "
               "d.Product as Product, d.ProUnit as ProUnit, d.Num as Num, d.Price as Price, "
               "d.SubTotal as SubTotal, d.Remark as LineRemark, d.ID as LineID "
               "from tb_ReceiptMain m left join tb_ReceiptDetail d on d.ReceiptNO = m.ReceiptNO "
               "where m.CardNo = ? and %1 "
               "order by m.ReceiptDate, m.ID, d.\"index\", d.ID")
               .arg(CountedReceipts::Condition(QStringLiteral("m"))),
           {cardNo}});
}

}  // namespace StatStore
