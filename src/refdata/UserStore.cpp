/*
 * Holds the account rules and storage for login users. RightsForRow takes the logged-in user's
 * power and name and the clicked row's user name, and decides which edit controls a row click
 * enables. AddUser, UpdateUser and DeleteUser each open a Database::Transaction, write tb_User and
 * record an AuditLog entry. They reach Commit only when every step succeeded; any failed step
 * returns false first.
 */
#include "UserStore.h"

#include "AuditLog.h"
#include "Database.h"
#include "LoginUsers.h"

namespace UserStore {

bool IsSuperUser(const QString& userName) {
  return userName.compare(QLatin1String("admin"), Qt::CaseInsensitive) == 0;
}

RowRights RightsForRow(const QString& power, const QString& loginName, const QString& rowUser) {
  // Traced cases: an admin-power user named "Admin" who clicks "admin" gets {false, true, false}.
  // A different admin-power user who clicks "admin" gets nothing. That same user clicking any
  // other row, his own included, gets all three.
  if (power == kAdminPower) {
    if (IsSuperUser(loginName)) {
      // admin manages every account; his own rights and status stay, and he
      // cannot delete himself.
      if (IsSuperUser(rowUser)) return {false, true, false};
      return {true, true, true};
    }
    if (IsSuperUser(rowUser)) return {false, false, false};
    return {true, true, true};
  }
  // A plain user may change only his own row, matched by exact, case-sensitive name, and never his
  // rights, status or deletion.
  if (power == kUserPower) {
    if (rowUser == loginName) return {false, true, false};
    return {false, false, false};
  }
  // Any other power, an empty one included, enables nothing.
  return {false, false, false};
}

QVector<QStringList> UserRows() {
  DataSet ds;
  Database::GetQuery(
      ds, QStringLiteral("select ID, UserName, RealName, Power, Status from tb_User order by ID"));
  QVector<QStringList> rows;
  for (int n = 1; !ds.Eof(); ds.Next(), ++n) {
    QStringList row{QString::number(n)};
    for (int c = 0; c < 5; ++c) row << ds.AsString(c);
    rows.push_back(row);
  }
  return rows;
}

QStringList ActiveUserNames() {
  DataSet ds;
  // Only accounts whose Status is exactly 有效 are listed.
  Database::GetQuery(ds, QStringLiteral("select UserName from tb_User where Status = ?"),
                     {QStringLiteral("有效")});
  QStringList names;
  for (; !ds.Eof(); ds.Next()) names << ds.AsString(0);
  return names;
}

bool UserNameExists(const QString& userName) {
  return Database::Exists(QStringLiteral("tb_User"), QStringLiteral("UserName"), userName, true);
}

bool RealNameExists(const QString& realName) {
  return Database::Exists(QStringLiteral("tb_User"), QStringLiteral("RealName"), realName, true);
}

bool AddUser(const QString& userName, const QString& realName, const QString& password,
             const QString& power, const QString& status) {
  Database::Transaction tx;
  if (!tx.ok()) return false;
  if (!LoginUsers::InsertUser(userName, realName, password, power, status)) return false;
  // The insert and its audit entry share one transaction, so a failed audit write returns before
  // Commit.
  if (!AuditLog::Record(AuditLog::kUserChange, QString(),
                        QStringLiteral("添加用户 %1（%2，%3）").arg(userName, power, status)))
    return false;
  return tx.Commit();
}

bool UpdateUser(const QString& id, const QString& userName, const QString& realName,
                const std::optional<QString>& password, const QString& power,
                const QString& status) {
  const qlonglong key = id.trimmed().toLongLong();
  Database::Transaction tx;
  if (!tx.ok()) return false;
  if (!Database::UpdateSql(QStringLiteral("update tb_User set UserName=?, RealName=?, Power=?, "
                                          "Status=? where ID=?"),
                           {userName, realName, power, status, key}))
    return false;
  if (!AuditLog::Record(AuditLog::kUserChange, QString(),
                        QStringLiteral("修改用户 %1（%2，%3）").arg(userName, power, status)))
    return false;
  // The password is set only when one is given. Setting it and writing its audit entry are two
  // more steps that can stop the commit, and int(key) narrows the 64-bit ID.
  if (password && (!LoginUsers::SetUserPassword(int(key), *password) ||
                   !AuditLog::Record(AuditLog::kPasswordChange, QString(),
                                     QStringLiteral("用户 %1").arg(userName))))
    return false;
  return tx.Commit();
}

bool DeleteUser(const QString& id) {
  const qlonglong key = id.trimmed().toLongLong();
  Database::Transaction tx;
  if (!tx.ok()) return false;
  // The name is read before the delete so that the audit text can name the removed account; with
  // no matching row, value(0) gives an empty string.
  const QStringList name =
      Database::GetStringList(QStringLiteral("select UserName from tb_User where ID=?"), {key});
  if (!Database::DeleteSql(QStringLiteral("delete from tb_User where ID=?"), {key})) return false;
  if (!AuditLog::Record(AuditLog::kUserChange, QString(),
                        QStringLiteral("删除用户 %1").arg(name.value(0))))
    return false;
  return tx.Commit();
}

}  // namespace UserStore
