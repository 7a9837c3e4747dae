/*
 * Runs the read-only queries behind the receipt checks. Each returns nothing, or false, when the
 * connection or the query fails, so the caller can tell an empty result from an unreadable store.
 * Every function opens the connection itself before querying, and results come back ordered by
 * receipt number, or by day and card, so the findings keep the same order from run to run.
 */
#include "ReceiptCheckStore.h"

#include "AuditLog.h"
#include "DataSet.h"
#include "Database.h"
#include "Dialect.h"
#include "ReceiptCountSchema.h"

namespace ReceiptCheckStore {

namespace {
bool open(DataSet& ds, const QString& sql) {
  // False when the connection cannot be opened or the query leaves the dataset inactive.
  if (!Database::OpenConnection(3, QString())) return false;
  Database::GetQuery(ds, sql);
  return ds.Active();
}
}  // namespace

std::optional<QStringList> FileIntegrity() {
  if (!Database::OpenConnection(3, QString())) return std::nullopt;
  // For any kind but Database::kAccess the answer is an empty list, which FindProblems treats as
  // nothing to report.
  if (Database::CurrentKind() != Database::kAccess) return QStringList();
  DataSet ds;
  if (!open(ds, QStringLiteral("PRAGMA integrity_check(20)"))) return std::nullopt;
  QStringList said;
  for (; !ds.Eof(); ds.Next()) said << ds.AsString(0);
  return said;
}

std::optional<QStringList> ReceiptsWithoutLines() {
  DataSet ds;
  if (!open(ds,
            QStringLiteral(" select m.ReceiptNO from tb_ReceiptMain m where not exists "
                           " (select 1 from tb_ReceiptDetail d where d.ReceiptNO = m.ReceiptNO) "
                           " order by m.ReceiptNO")))
    return std::nullopt;
  QStringList out;
  for (; !ds.Eof(); ds.Next()) out << ds.AsString(0);
  return out;
}

std::optional<QVector<TotalApart>> TotalsApartFromLines() {
  DataSet ds;
  // The inner join leaves out receipts with no lines (ReceiptsWithoutLines reports those); a
  // difference of half a cent or more counts, e.g. a total of 100.00 against lines summing to
  // 99.99 is reported.
  if (!open(ds, QStringLiteral(
                    " select m.ReceiptNO, m.TotalMoney, sum(d.SubTotal) "
                    " from tb_ReceiptMain m join tb_ReceiptDetail d on d.ReceiptNO = m.ReceiptNO "
                    " group by m.ReceiptNO, m.TotalMoney "
                    " having abs(m.TotalMoney - sum(d.SubTotal)) >= 0.005 "
                    " order by m.ReceiptNO")))
    return std::nullopt;
  QVector<TotalApart> out;
  for (; !ds.Eof(); ds.Next())
    out << TotalApart{ds.AsString(0), ds.Value(1).toDouble(), ds.Value(2).toDouble()};
  return out;
}

bool ForEachLineDigits(const std::function<void(const LineDigits&)>& take) {
  DataSet ds;
  if (!open(ds, QStringLiteral(
                    " select ReceiptNO, \"index\", SubTotal, Money9, Money8, Money7, Money6, "
                    " Money5, Money4, Money3, Money2, Money1 from tb_ReceiptDetail "
                    " order by ReceiptNO, \"index\"")))
    return false;
  // One LineDigits is reused for every row; its digit list is cleared before the nine columns,
  // Money9 down to Money1, are appended.
  LineDigits line;
  for (; !ds.Eof(); ds.Next()) {
    line.receiptNo = ds.AsString(0);
    line.index = ds.AsString(1);
    line.amount = ds.Value(2).toDouble();
    line.digits.clear();
    for (int c = 3; c < 12; ++c) line.digits << ds.AsString(c);
    take(line);
  }
  return true;
}

std::optional<QVector<std::pair<QString, int>>> NumbersStoredTwice() {
  DataSet ds;
  // Grouping by lower() finds numbers that differ only in letter case; e.g. "A001" and "a001" come
  // back as ("a001", 2).
  if (!open(ds, QStringLiteral(" select lower(ReceiptNO), count(*) from tb_ReceiptMain "
                               " group by lower(ReceiptNO) having count(*) > 1 "
                               " order by lower(ReceiptNO)")))
    return std::nullopt;
  QVector<std::pair<QString, int>> out;
  for (; !ds.Eof(); ds.Next()) out.append({ds.AsString(0), ds.Value(1).toInt()});
  return out;
}

std::optional<QVector<CountApart>> CountsApartFromReceipts() {
  if (!Database::OpenConnection(3, QString())) return std::nullopt;
  const bool server = Database::CurrentKind() == Database::kPgsql;
  const Dialect& d = DialectFor(server ? QStringLiteral("QPSQL") : QStringLiteral("QSQLITE"));
  const QString day = ReceiptCountSchema::DayOf(d, QStringLiteral("ReceiptDate"));
  // The kept rows beside a full count, grouped by card as the kept rows are
  // keyed (letter case aside); a day of '' stands for a card's total.
  const QString card = server ? QStringLiteral("c") : QStringLiteral("c collate nocase");
  // On the server the day keys are cast to text so that all four union branches agree in type; the
  // embedded file compares cards without regard to case.
  const QString dayText = server ? QStringLiteral("cast(%1 as text)") : QStringLiteral("%1");
  // Kept counts and real counts meet in one union and are summed per key: e.g. a kept 3 for card C
  // on a day that has 2 receipts gives the row (day, C, 3, 2), while a card whose kept total
  // matches its receipts sums to equal values and drops out.
  const QString sql =
      QStringLiteral(
          " select k, c, sum(kept), sum(counted) from ( "
          " select %1 as k, CardNo as c, Receipts as kept, 0 as counted from tb_ReceiptCount "
          " union all select %2, CardNo, 0, count(*) from tb_ReceiptMain group by %3, CardNo "
          " union all select '', CardNo, Receipts, 0 from tb_ReceiptCardCount "
          " union all select '', CardNo, 0, count(*) from tb_ReceiptMain group by CardNo "
          " ) t group by k, %4 having sum(kept) <> sum(counted) order by k, %4")
          .arg(dayText.arg(QStringLiteral("ReceiptDay")), dayText.arg(day), day, card);
  DataSet ds;
  if (!open(ds, sql)) return std::nullopt;
  QVector<CountApart> out;
  for (; !ds.Eof(); ds.Next())
    out << CountApart{ds.AsString(0), ds.AsString(1), ds.Value(2).toInt(), ds.Value(3).toInt()};
  return out;
}

std::optional<QSet<QString>> ImportedAsTheyWere() {
  if (!Database::OpenConnection(3, QString())) return std::nullopt;
  DataSet ds;
  Database::GetQuery(ds, QStringLiteral("select ReceiptNO from tb_AuditLog where Action = ?"),
                     {AuditLog::kImportedAsItWas});
  if (!ds.Active()) return std::nullopt;
  QSet<QString> out;
  // Lowercased so that FindProblems matches numbers in any letter case.
  for (; !ds.Eof(); ds.Next()) out.insert(ds.AsString(0).toLower());
  return out;
}

}  // namespace ReceiptCheckStore
