/*
 * Prepares a PostgreSQL server database for the desks from the command line. Run checks the
 * [pgsql] settings, reads the owner's password and then the desk role's password, connects as the
 * owner on its own named connection and hands over to Prepare. Prepare first brings the tables,
 * the sale keys and the audit tables up to date before it opens its own transaction. It then
 * computes the desk password's verifier on the client and, in one transaction, stores the role
 * name and the verifier as transaction-local settings that the role and grants DO blocks read
 * back, so a failure in either leaves the role and the rights as they were.
 */
#include "ServerSetup.h"

#include <termios.h>
#include <unistd.h>
#include <QSqlError>
#include <QSqlQuery>

#include "AuditSchema.h"
#include "PgDriver.h"
#include "PgLink.h"
#include "Schema.h"
#include "ServerConnection.h"

namespace ServerSetup {

namespace {

// Run adds this named connection and removes it at its end, so the program's default connection is
// left alone.
const QString kConnection = QStringLiteral("setup_owner");

// The role's name and its password's verifier travel as bound values; the
// statements that need them as names read them back on the server, where
// format() quotes them.
const char kRole[] = R"(DO $$
DECLARE
  r text := current_setting('vesmor.desk_role');
  v text := current_setting('vesmor.desk_verifier');
BEGIN
  IF NOT EXISTS (SELECT 1 FROM pg_catalog.pg_roles WHERE rolname = r) THEN
    IF v = '' THEN
      RAISE EXCEPTION 'no password for the new role' USING ERRCODE = 'invalid_password';
    END IF;
    EXECUTE format('CREATE ROLE %I LOGIN NOSUPERUSER NOCREATEDB NOCREATEROLE NOINHERIT '
                   'NOREPLICATION PASSWORD %L', r, v);
  ELSIF v <> '' THEN
    EXECUTE format('ALTER ROLE %I PASSWORD %L', r, v);
  END IF;
END $$)";

// Rights on every table and sequence of the schema, now and for those the
// owner adds later; none to create anything; the log only grows, and the
// recycle bin only takes receipts in.
const char kGrants[] = R"(DO $$
DECLARE
  r text := current_setting('vesmor.desk_role');
  s text := current_schema();
BEGIN
  EXECUTE format('REVOKE CREATE ON SCHEMA %I FROM PUBLIC', s);
  EXECUTE format('GRANT USAGE ON SCHEMA %I TO %I', s, r);
  EXECUTE format('GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA %I TO %I', s, r);
  EXECUTE format('GRANT USAGE, SELECT ON ALL SEQUENCES IN SCHEMA %I TO %I', s, r);
  EXECUTE format('ALTER DEFAULT PRIVILEGES IN SCHEMA %I GRANT SELECT, INSERT, UPDATE, DELETE '
                 'ON TABLES TO %I', s, r);
  EXECUTE format('ALTER DEFAULT PRIVILEGES IN SCHEMA %I GRANT USAGE, SELECT ON SEQUENCES TO %I',
                 s, r);
  EXECUTE format('REVOKE UPDATE, DELETE, TRUNCATE ON tb_AuditLog FROM %I', r);
  EXECUTE format('REVOKE UPDATE, DELETE, TRUNCATE ON tb_RecycleBin FROM %I', r);
END $$)";

// Binds values by position, so a statement without values takes an empty list. A failed prepare
// skips exec. The error prefers the server's own text and falls back to the driver's general text
// only when the server gave none.
bool exec(QSqlDatabase& db, const QString& sql, const QVariantList& values, QString* error) {
  QSqlQuery q(db);
  bool ok = q.prepare(sql);
  for (const QVariant& v : values) q.addBindValue(v);
  ok = ok && q.exec();
  if (!ok && error) *error = q.lastError().databaseText().trimmed();
  if (!ok && error && error->isEmpty()) *error = q.lastError().text().trimmed();
  return ok;
}

// One line of `in`; typed at a terminal, asked for and not shown.
QString readSecret(QTextStream& in, QTextStream& err, const QString& prompt) {
  // Only a terminal gets the prompt and the echo turned off. With piped input, the two lines are
  // read as they come and no prompt is written.
  const bool tty = ::isatty(STDIN_FILENO) == 1;
  termios old{};
  if (tty && ::tcgetattr(STDIN_FILENO, &old) == 0) {
    err << prompt;
    err.flush();
    termios quiet = old;
    // Clears only ECHO, so line editing stays on and readLine still receives one whole line.
    quiet.c_lflag &= ~tcflag_t(ECHO);
    ::tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
  }
  // At the end of the input this is empty, which the callers treat as no password given.
  const QString line = in.readLine();
  if (tty) {
    ::tcsetattr(STDIN_FILENO, TCSANOW, &old);
    // Writes the newline the hidden Enter did not echo, so the next output starts on its own line.
    err << "\n";
    err.flush();
  }
  return line;
}

// Matches the exception text kRole raises and the server's refusal text. Any other error is passed
// on unchanged.
QString roleProblem(const QString& error, const QString& deskRole) {
  if (error.contains(QLatin1String("no password for the new role")))
    return QStringLiteral("收据台的角色 %1 还不存在：请输入它的密码，以便建立这个角色")
        .arg(deskRole);
  if (error.contains(QLatin1String("permission denied")))
    return QStringLiteral(
               "所有者角色无权建立或修改角色 %1（需要 CREATEROLE）：请数据库服务器管理员先建立"
               "这个角色，再运行本命令。\r（%2）")
        .arg(deskRole, error);
  return error;
}

}  // namespace

bool Prepare(QSqlDatabase& db, const QString& deskRole, const QString& deskPassword,
             QString* error) {
  // The tables first, as a desk's first start made them before.
  if (!Schema::PrepareServer(db, error) || !Schema::Upgrade(db, error) ||
      !AuditSchema::Ensure(db, error))
    return false;
  // An empty verifier makes kRole keep an existing role's password and refuse to create a missing
  // role.
  QString verifier;
  if (!deskPassword.isEmpty()) {
    // The verifier comes from the role name and the password on the open connection, so the
    // statements carry only the verifier and never the typed password.
    verifier = PgLink::PasswordVerifier(PgLink::Handle(db), deskPassword, deskRole);
    if (verifier.isEmpty()) {
      if (error) *error = QStringLiteral("无法为收据台的角色生成密码摘要");
      return false;
    }
  }
  // The true third argument of set_config makes both settings local to this transaction, so they
  // are gone after the commit or the rollback.
  if (!db.transaction()) {
    if (error) *error = db.lastError().text();
    return false;
  }
  QString why;
  bool ok = exec(db,
                 QStringLiteral("SELECT set_config('vesmor.desk_role', ?, true), "
                                "set_config('vesmor.desk_verifier', ?, true)"),
                 {deskRole, verifier}, &why);
  // Only the role step's error is turned into the program's words; a grants error is shown as the
  // server gave it.
  if (ok && !exec(db, QString::fromLatin1(kRole), {}, &why)) {
    ok = false;
    why = roleProblem(why, deskRole);
  }
  ok = ok && exec(db, QString::fromLatin1(kGrants), {}, &why);
  ok = ok && db.commit();
  if (!ok) {
    // A failed commit leaves `why` empty, so the connection's own error is taken instead.
    if (why.isEmpty()) why = db.lastError().text();
    db.rollback();
    if (error) *error = why;
  }
  return ok;
}

int Run(const QString& owner, QTextStream& in, QTextStream& out, QTextStream& err) {
  auto fail = [&](const QString& text, int code) {
    err << text << "\n";
    err.flush();
    return code;
  };
  if (owner.trimmed().isEmpty())
    return fail(QStringLiteral("用法: --setup-server 所有者角色（密码从标准输入读: 第一行所有者"
                               "的密码，第二行收据台角色的密码）"),
                2);
  ServerConnection::Settings s = ServerConnection::ReadSettings();
  if (s.database.isEmpty())
    return fail(QStringLiteral("设置文件 Data\\Config.ini 的 [pgsql] 节未填写数据库名 Database"),
                1);
  const QString deskRole = s.user;
  if (deskRole.isEmpty())
    return fail(QStringLiteral("设置文件 Data\\Config.ini 的 [pgsql] 节未填写收据台的角色 UserID"),
                1);
  if (deskRole == owner.trimmed())
    return fail(QStringLiteral("[pgsql] 节的 UserID 是收据台的角色，不能与所有者角色 %1 相同：请为"
                               "收据台另起一个角色名")
                    .arg(deskRole),
                1);
  // Only an sslmode problem stops the setup. A Password in the file that is not in encrypted form
  // does not matter here, because the typed owner password replaces it below.
  if (!s.problem.isEmpty() && s.problem.contains(QLatin1String("sslmode")))
    return fail(s.problem, 1);
  // Order of the input: the owner's line first, then the desk role's line, as the usage text says.
  const QString ownerPassword = readSecret(
      in, err, QStringLiteral("所有者角色 %1 的密码（空行: 用 ~/.pgpass）: ").arg(owner));
  const QString deskPassword = readSecret(
      in, err, QStringLiteral("收据台角色 %1 的密码（空行: 不改已有角色的密码）: ").arg(deskRole));
  // Host, port, database and TLS settings stay as they are; only the user and the password switch
  // to the owner.
  s.user = owner.trimmed();
  s.password = ownerPassword;
  PgDriver::Register();
  int rc = 1;
  {
    // The inner block ends db's handle before removeDatabase is called for the connection.
    QSqlDatabase db = QSqlDatabase::addDatabase(PgDriver::kName, kConnection);
    // Five seconds becomes a connect_timeout of four in Configure.
    ServerConnection::Configure(db, s, 5);
    QString error;
    if (!db.open()) {
      err << "无法以所有者角色 " << s.user << " 连接数据库服务器 " << s.display() << ": "
          << ServerConnection::ConnectError(db.lastError().text(), s) << "\n";
    } else if (!Prepare(db, deskRole, deskPassword, &error)) {
      // Sanitized removes the owner's password from Prepare's error text before it is printed.
      err << "设置服务器数据库 " << s.display()
          << " 失败: " << ServerConnection::Sanitized(error, s) << "\n";
    } else {
      out << "服务器数据库 " << s.display() << " 已就绪: 所有者 " << s.user << "，收据台角色 "
          << deskRole << "（可读写收据和基础资料，操作日志只能添加）\n";
      rc = 0;
    }
    db.close();
  }
  QSqlDatabase::removeDatabase(kConnection);
  out.flush();
  err.flush();
  return rc;
}

}  // namespace ServerSetup
