#include "LoginCheck.h"

#include "AuditLog.h"
#include "DataSet.h"
#include "Database.h"
#include "PasswordHash.h"

namespace LoginCheck {

namespace {

// CheckLogin's rows with the log's last row and clock beside them. The log
// row comes first, so a name nobody has still reads it.
std::optional<LoginUsers::LoginUser> checkWithTail(const QString& userName, const QString& password,
                                                   AuditLog::Tail* tail) {
  DataSet ds;
  Database::GetQuery(
      ds,
      QStringLiteral("select u.ID, u.UserName, u.RealName, u.PWD, u.Power, u.Status, %1 from %2 "
                     "left join (select ID, UserName, RealName, PWD, Power, Status from tb_User "
                     "where lower(UserName) = lower(?) and Status = ?) u on true order by u.ID")
          .arg(AuditLog::TailColumns(), AuditLog::TailSource()),
      {userName, QStringLiteral("有效")});
  *tail = AuditLog::TailOf(ds);
  for (; !ds.Eof(); ds.Next()) {
    if (ds.Value(0).isNull() || !VerifyPassword(password, ds.AsString("PWD"))) continue;
    return LoginUsers::LoginUser{ds.AsInteger("ID"), ds.AsString("UserName"),
                                 ds.AsString("RealName"), ds.AsString("Power"),
                                 ds.AsString("Status")};
  }
  return std::nullopt;
}

}  // namespace

std::optional<LoginUsers::LoginUser> Attempt(const QString& userName, const QString& password,
                                             bool directLogin) {
  AuditLog::Tail tail;
  const std::optional<LoginUsers::LoginUser> user =
      Database::CurrentKind() == Database::kPgsql ? checkWithTail(userName, password, &tail)
                                                  : LoginUsers::CheckLogin(userName, password);
  AuditLog::Entry e;
  if (user) {
    e.action = AuditLog::kLogin;
    e.user = user->userName;
  } else {
    e.action = AuditLog::kLoginFailed;
    e.user = userName.trimmed().isEmpty() ? QStringLiteral("（空）") : userName.trimmed();
  }
  if (tail.read) {
    // The row after the last one read, the flag with it, one commit.
    Database::Transaction tx;
    if (tx.ok() && (!user || LoginUsers::DeferDirectLogin(directLogin)) &&
        AuditLog::RecordAfter(tail, e) && tx.CommitQuietly())
      return user;
  }
  // The file, or another desk logged something after the row read: the usual way.
  AuditLog::Record(e);
  if (user) LoginUsers::SetDirectLogin(directLogin);
  return user;
}

}  // namespace LoginCheck
