/*
 * Data access over ADOHelper for the name-list tables, the DirectLogin setting and login users.
 * Each function that formats a table name into SQL first checks it against Schema's list, reports
 * an unknown name through ShowErrorReport and returns empty, false or nullopt. All other values
 * are bound as parameters. The DirectLogin flag is stored as "-1" or "0" in one tb_Setting row and
 * read back through TextToBool. Passwords are written only as HashPassword output, and CheckLogin
 * compares candidates with VerifyPassword in ID order.
 */
#include "MyHelper.h"

#include "ADOHelper.h"
#include "PasswordHash.h"
#include "Schema.h"
#include "UiHandler.h"

namespace MyHelper {

namespace {
// Table names go into statements as identifiers, so they must be ours.
bool checkTable(const QString& table, const char* function) {
  if (Schema::IsKnownTable(table)) return true;
  // The report carries the name the caller passes, e.g. "ExecSql" for the writers, as the function
  // where the error arose.
  ShowErrorReport(QString::fromLatin1(function), QStringLiteral("EDatabaseError"),
                  QStringLiteral("未知的表: %1").arg(table));
  return false;
}
}  // namespace

QVector<QStringList> NameRows(const QString& table) {
  // Does its own check so that the report reads "GetQuery" and the result is an empty vector.
  if (!Schema::IsKnownTable(table)) {
    ShowErrorReport(QStringLiteral("GetQuery"), QStringLiteral("EDatabaseError"),
                    QStringLiteral("未知的表: %1").arg(table));
    return {};
  }
  DataSet ds;
  ADOHelper::GetQuery(ds, QStringLiteral("select ID, Name from %1 order by ID desc").arg(table));
  QVector<QStringList> rows;
  // The running number follows the query order, so the highest ID gets 1: IDs 7, 5 and 2 give the
  // rows {1, 7, …}, {2, 5, …} and {3, 2, …}.
  for (int n = 1; !ds.Eof(); ds.Next(), ++n)
    rows.push_back({QString::number(n), ds.AsString(0), ds.AsString(1)});
  return rows;
}

bool NameExists(const QString& table, const QString& name) {
  return ADOHelper::Exists(table, QStringLiteral("Name"), name, true);
}

bool InsertName(const QString& table, const QString& name) {
  if (!checkTable(table, "ExecSql")) return false;
  return ADOHelper::InsertSql(QStringLiteral("insert into %1(Name) values(?)").arg(table), {name});
}

bool UpdateName(const QString& table, const QString& id, const QString& name) {
  if (!checkTable(table, "ExecSql")) return false;
  // The ID text is trimmed and read as a number, so " 12 " becomes 12 and text that is not a
  // number becomes 0.
  return ADOHelper::UpdateSql(QStringLiteral("update %1 set Name=? where ID=?").arg(table),
                              {name, id.trimmed().toLongLong()});
}

bool DeleteName(const QString& table, const QString& id) {
  if (!checkTable(table, "ExecSql")) return false;
  return ADOHelper::DeleteSql(QStringLiteral("delete from %1 where ID=?").arg(table),
                              {id.trimmed().toLongLong()});
}

std::optional<QStringList> NameColumn(const QString& table, const QString& field) {
  // Reported as "BindComboBox1". nullopt lets a caller tell a refused table from an empty one.
  if (!checkTable(table, "BindComboBox1")) return std::nullopt;
  return ADOHelper::ColumnValues(QStringLiteral("select ID, Name from %1 order by ID").arg(table),
                                 field);
}

std::optional<bool> TextToBool(const QString& text) {
  const QString t = text.trimmed();
  bool ok = false;
  // Numbers are tried first: "-1" and "2" give true, "0" and "0.0" give false.
  const double n = t.toDouble(&ok);
  if (ok) return n != 0;
  // Only reached when the text is not a number: "TRUE" gives true, "yes" gives nullopt.
  if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) return true;
  if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) return false;
  return std::nullopt;
}

bool GetDirectLogin() {
  DataSet ds;
  ADOHelper::GetQuery(ds, QStringLiteral("select Content from tb_Setting where Item = ?"),
                      {QStringLiteral("DirectLogin")});
  // With no DirectLogin row, direct login is off.
  if (ds.Eof()) return false;
  QString text = ds.AsString(0).trimmed();
  // An empty Content reads as "0", which is false.
  if (text.isEmpty()) text = QStringLiteral("0");
  // A text that is neither a number nor True/False counts as "not set".
  return TextToBool(text).value_or(false);
}

bool SetDirectLogin(bool flag) {
  // True is written as "-1", which TextToBool reads back as a nonzero number.
  return ADOHelper::UpdateSql(
      QStringLiteral("update tb_Setting set Content = ? where Item = ?"),
      {flag ? QStringLiteral("-1") : QStringLiteral("0"), QStringLiteral("DirectLogin")});
}

bool DeferDirectLogin(bool flag) {
  return ADOHelper::ExecDeferred(
      QStringLiteral("update tb_Setting set Content = ? where Item = ?"),
      {flag ? QStringLiteral("-1") : QStringLiteral("0"), QStringLiteral("DirectLogin")});
}

std::optional<LoginUser> CheckLogin(const QString& userName, const QString& password) {
  DataSet ds;
  // Both sides are lowered, so "Admin" finds "admin". Only rows whose Status is the active text
  // are read, and several users may share a name.
  ADOHelper::GetQuery(
      ds,
      QStringLiteral("select ID, UserName, RealName, PWD, Power, Status from tb_User "
                     "where lower(UserName) = lower(?) and Status = ? order by ID"),
      {userName, QStringLiteral("有效")});
  for (; !ds.Eof(); ds.Next()) {
    // The first user in ID order whose stored hash verifies is returned, so users with the same
    // name are told apart by their passwords.
    if (!VerifyPassword(password, ds.AsString("PWD"))) continue;
    return LoginUser{ds.AsInteger("ID"), ds.AsString("UserName"), ds.AsString("RealName"),
                     ds.AsString("Power"), ds.AsString("Status")};
  }
  return std::nullopt;
}

bool SetUserPassword(int userId, const QString& password) {
  const QString hash = HashPassword(password);
  // An empty hash means hashing failed; nothing is written and the result is false.
  if (hash.isEmpty()) return false;
  return ADOHelper::UpdateSql(QStringLiteral("update tb_User set PWD = ? where ID = ?"),
                              {hash, userId});
}

bool InsertUser(const QString& userName, const QString& realName, const QString& password,
                const QString& power, const QString& status) {
  const QString hash = HashPassword(password);
  if (hash.isEmpty()) return false;
  return ADOHelper::InsertSql(
      QStringLiteral(
          "insert into tb_User(UserName, RealName, PWD, Power, Status) values(?,?,?,?,?)"),
      {userName, realName, hash, power, status});
}

}  // namespace MyHelper
