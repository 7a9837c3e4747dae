/*
 * Reads and changes the marks kept on a receipt's tb_ReceiptMain row: how many times it was
 * printed and whether it was voided. Of only reads them. Void and CountPrint each update the row
 * and write an audit row inside one Database::Transaction, and commit only after both steps
 * succeed. ReprintMark and VoidStamp give the texts a printout carries.
 */
#include "ReceiptMarks.h"

#include "AuditLog.h"
#include "Clock.h"
#include "Database.h"
#include "LoginState.h"
#include "ReceiptRights.h"

namespace ReceiptMarks {

Marks Of(const QString& receiptNo) {
  Marks m;
  DataSet ds;
  Database::GetQuery(ds,
                     QStringLiteral("select PrintCount, Voided, VoidReason, VoidBy, VoidTime "
                                    "from tb_ReceiptMain where ReceiptNO = ?"),
                     {receiptNo});
  // An unknown number answers a Marks with found false and every field at its default.
  if (ds.Eof()) return m;
  m.found = true;
  m.printCount = ds.Value(0).toInt();
  m.voided = ds.Value(1).toInt() != 0;
  m.voidReason = ds.AsString(2);
  m.voidBy = ds.AsString(3);
  m.voidTime = ds.AsString(4);
  return m;
}

QString Void(const QString& receiptNo, const QString& reason) {
  if (!ReceiptRights::MayChange()) return ReceiptRights::Refusal();
  const QString why = reason.trimmed();
  if (why.isEmpty()) return QStringLiteral("请填写作废原因！");
  const QString failed = QStringLiteral("作废收据失败，收据保持不变！");
  Database::Transaction tx;
  if (!tx.ok()) return failed;
  DataSet ds;
  Database::GetQuery(
      ds, QStringLiteral("select TotalMoney, Voided from tb_ReceiptMain where ReceiptNO = ?"),
      {receiptNo});
  // A query that did not run is reported as a plain failure, apart from a missing row, which gets
  // its own message.
  if (!ds.Active()) return failed;
  if (ds.Eof()) return QStringLiteral("找不到收据“%1”！").arg(receiptNo);
  if (ds.Value(1).toInt() != 0) return QStringLiteral("收据“%1”已经作废！").arg(receiptNo);
  // The total is read before the data set closes and goes into the log row as the old total.
  const double total = ds.AsFloat(0);
  ds.Close();
  if (!Database::ExecSql(QStringLiteral("update tb_ReceiptMain set Voided = 1, VoidReason = ?, "
                                        "VoidBy = ?, VoidTime = ? where ReceiptNO = ?"),
                         {why, LoginState::CurrentLoginName(),
                          Clock::now().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")), receiptNo}))
    return failed;
  AuditLog::Entry e;
  e.action = AuditLog::kVoid;
  e.receiptNo = receiptNo;
  e.oldTotal = total;
  e.detail = why;
  if (!AuditLog::Record(e)) return failed;
  return tx.Commit() ? QString() : failed;
}

// printCountBefore is the count before this print: 0 gives an empty mark, 1 gives the mark with 2
// (the second print), 3 gives 4.
QString ReprintMark(int printCountBefore) {
  return printCountBefore >= 1 ? QStringLiteral("补打（第%1次打印）").arg(printCountBefore + 1)
                               : QString();
}

QString VoidStamp() {
  return QStringLiteral("作废");
}

bool CountPrint(const QString& receiptNo, bool pdf) {
  Database::Transaction tx;
  if (!tx.ok()) return false;
  // The row is locked by the update: two desks printing at once count twice.
  if (!Database::ExecSql(
          QStringLiteral(
              "update tb_ReceiptMain set PrintCount = PrintCount + 1 where ReceiptNO = ?"),
          {receiptNo}))
    return false;
  DataSet ds;
  Database::GetQuery(
      ds, QStringLiteral("select PrintCount from tb_ReceiptMain where ReceiptNO = ?"), {receiptNo});
  // A missing row is caught here, before anything is committed.
  if (ds.Eof()) return false;
  const int count = ds.Value(0).toInt();
  ds.Close();
  // count is the value after the increment. A PDF is always logged as kPdf; otherwise a count of 1
  // logs kPrint and 2 or more logs kReprint.
  const QString action = pdf ? AuditLog::kPdf : count > 1 ? AuditLog::kReprint : AuditLog::kPrint;
  if (!AuditLog::Record(action, receiptNo, QStringLiteral("第%1次打印").arg(count))) return false;
  return tx.Commit();
}

}  // namespace ReceiptMarks
