/*
 * Reads and writes the login users and the DirectLogin setting through Database with bound
 * parameters. Passwords are checked with VerifyPassword against the stored hash, and new or
 * changed passwords are stored only as HashPassword's result. The flag is written either at once
 * or deferred to the enclosing transaction's commit.
 */
#include "LoginUsers.h"

#include "Database.h"
#include "PasswordHash.h"
#include "TextRules.h"

namespace LoginUsers {

bool GetDirectLogin() {
  DataSet ds;
  Database::GetQuery(ds, QStringLiteral("select Content from tb_Setting where Item = ?"),
                     {QStringLiteral("DirectLogin")});
  // A missing DirectLogin row reads as off, and an empty Content is treated as "0".
  if (ds.Eof()) return false;
  QString text = ds.AsString(0).trimmed();
  if (text.isEmpty()) text = QStringLiteral("0");
  // A text that is neither a number nor True/False counts as "not set".
  return TextRules::TextToBool(text).value_or(false);
}

// On is stored as -1, off as 0.
bool SetDirectLogin(bool flag) {
  return Database::UpdateSql(
      QStringLiteral("update tb_Setting set Content = ? where Item = ?"),
      {flag ? QStringLiteral("-1") : QStringLiteral("0"), QStringLiteral("DirectLogin")});
}

// This is the same update as SetDirectLogin, handed to ExecDeferred so that it goes with the
// commit.
bool DeferDirectLogin(bool flag) {
  return Database::ExecDeferred(
      QStringLiteral("update tb_Setting set Content = ? where Item = ?"),
      {flag ? QStringLiteral("-1") : QStringLiteral("0"), QStringLiteral("DirectLogin")});
}

std::optional<LoginUser> CheckLogin(const QString& userName, const QString& password) {
  DataSet ds;
  Database::GetQuery(
      ds,
      QStringLiteral("select ID, UserName, RealName, PWD, Power, Status from tb_User "
                     "where lower(UserName) = lower(?) and Status = ? order by ID"),
      {userName, QStringLiteral("有效")});
  // Several active rows may match the name up to letter case; they are tried in ID order, and the
  // first whose hash matches the password wins.
  for (; !ds.Eof(); ds.Next()) {
    if (!VerifyPassword(password, ds.AsString("PWD"))) continue;
    return LoginUser{ds.AsInteger("ID"), ds.AsString("UserName"), ds.AsString("RealName"),
                     ds.AsString("Power"), ds.AsString("Status")};
  }
  return std::nullopt;
}

bool SetUserPassword(int userId, const QString& password) {
  const QString hash = HashPassword(password);
  // An empty hash means hashing failed, so nothing is written and false comes back, as in
  // InsertUser.
  if (hash.isEmpty()) return false;
  return Database::UpdateSql(QStringLiteral("update tb_User set PWD = ? where ID = ?"),
                             {hash, userId});
}

bool InsertUser(const QString& userName, const QString& realName, const QString& password,
                const QString& power, const QString& status) {
  const QString hash = HashPassword(password);
  if (hash.isEmpty()) return false;
  return Database::InsertSql(
      QStringLiteral(
          "insert into tb_User(UserName, RealName, PWD, Power, Status) values(?,?,?,?,?)"),
      {userName, realName, hash, power, status});
}

}  // namespace LoginUsers
