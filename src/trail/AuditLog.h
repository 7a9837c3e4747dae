#pragma once
#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

class DataSet;

// The operation log: one row for every store, edit, delete, void, print and
// PDF of a receipt, every login and failed login, every change of a login
// user or password, every backup and restore. Rows are only ever added. Each
// row carries a hash over its content and the hash of the row before it, so
// a row altered or taken out afterwards shows in Verify().
namespace AuditLog {

// What a row records (the Action column).
inline const QString kStore = QStringLiteral("保存收据");
inline const QString kEdit = QStringLiteral("修改收据");
inline const QString kDelete = QStringLiteral("删除收据");
inline const QString kVoid = QStringLiteral("作废收据");
inline const QString kPrint = QStringLiteral("打印收据");
inline const QString kReprint = QStringLiteral("补打收据");
inline const QString kPdf = QStringLiteral("导出PDF");
inline const QString kRestoreReceipt = QStringLiteral("恢复已删除收据");
inline const QString kEmptyBin = QStringLiteral("清空已删除收据");
inline const QString kLogin = QStringLiteral("登录");
inline const QString kLoginFailed = QStringLiteral("登录失败");
inline const QString kUserChange = QStringLiteral("修改登录用户");
inline const QString kPasswordChange = QStringLiteral("修改密码");
inline const QString kBackup = QStringLiteral("备份数据库");
inline const QString kAutoBackup = QStringLiteral("自动备份");
inline const QString kRestore = QStringLiteral("还原数据库");
inline const QString kImportOld = QStringLiteral("导入旧版数据");
// A receipt the old version stored against today's rules, brought over as it
// was; the data check names it as such.
inline const QString kImportedAsItWas = QStringLiteral("旧版收据按原样导入");
// Every action, in the order the log window offers them.
QStringList Actions();

struct Entry {
  QString action;
  QString receiptNo;
  QString detail;
  std::optional<double> oldTotal, newTotal;
  std::optional<int> oldLines, newLines;
  // Empty: the user logged in now.
  QString user;
};

// Writes one row. Inside an open Database::Transaction the row belongs to
// that transaction (it lands with the change it records, or not at all);
// otherwise it is written in a transaction of its own. False when a
// statement fails (an error report was shown).
bool Record(const Entry& entry);
// Shorthand for the common case.
bool Record(const QString& action, const QString& receiptNo = QString(),
            const QString& detail = QString());

// The log's last row and the server's clock, read ahead of the transaction
// that appends after them, together with other rows (a login reads them with
// the user's rows: one round trip instead of two).
struct Tail {
  bool read = false;
  qlonglong seq = 0;  // 0: the log is empty
  QString hash, now;
};
// On a server, for a select: the columns LogSeq, LogHash and LogNow, and the
// one-row source that holds them (to join the other rows to, `on true`).
QString TailColumns();
QString TailSource();
// The tail from the current row of a select that has those columns.
Tail TailOf(const DataSet& ds);
// Inside an open server Transaction: the row after `tail`, with the desks'
// lock, both going out with the commit. Should another desk have appended
// meanwhile, the row's number is taken and the commit fails: nothing is
// written, and the caller records the usual way.
bool RecordAfter(const Tail& tail, const Entry& entry);

// This desk's name as the log shows it (the host name).
QString Desk();
// "Now" as the log and the recycle bin write it: the server's clock on a
// server, so that the rows of all desks share one clock.
QString Now();
// On a server, Now() as a column of a select, to read the clock together
// with other rows.
QString NowExpression();

// The hash of a row: BLAKE2b over the fields and the previous row's hash, hex.
QString RowHash(const QStringList& fields, const QString& prevHash);

// The check of the whole log, oldest row first.
struct Check {
  bool ok = true;
  int rows = 0;       // rows read
  qlonglong seq = 0;  // the first row found wrong (its Seq), 0 when none
  QString message;    // what was found, in the words the window shows
};
Check Verify();

// Rows of the log window, newest first: time, user, desk, action, receipt
// number, old total, new total, old lines, new lines, detail.
struct Filter {
  QString from, to;  // "yyyy-MM-dd"; empty: no limit
  QString user, action, receiptNo;
};
QVector<QStringList> Rows(const Filter& filter);
// Users who appear in the log.
QStringList Users();

}  // namespace AuditLog
