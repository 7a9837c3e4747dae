#include "ServerConnection.h"

#include <cctype>

#include "AppPaths.h"
#include "Config.h"
#include "DataFile.h"
#include "Database.h"
#include "SettingsFile.h"

namespace ServerConnection {

namespace {
// Per sort or hash of a statement, not per connection.
constexpr int kSessionWorkMemMb = 32;

QString& lastError() {
  static QString e;
  return e;
}
}  // namespace

QString Settings::display() const {
  return QStringLiteral("%1:%2/%3").arg(host).arg(port).arg(database);
}

Settings ReadSettings() {
  Settings s;
  const QString source = Config::String(Config::Key::ServerDataSource).trimmed();
  s.host = source.section(':', 0, 0).trimmed();
  if (s.host.isEmpty()) s.host = QStringLiteral("localhost");
  bool ok = false;
  const int port = source.section(':', 1, 1).trimmed().toInt(&ok);
  if (ok && port > 0) s.port = port;
  s.database = Config::String(Config::Key::ServerDatabase).trimmed();
  s.user = Config::String(Config::Key::ServerUserID).trimmed();
  const QString cipher = Config::String(Config::Key::ServerPassword).trimmed();
  if (cipher.isEmpty()) return s;
  if (!IsEncryptedForm(cipher)) {
    s.passwordProblem = QStringLiteral(
        "设置文件 Data\\Config.ini 中 [pgsql] 节的 Password 不是加密后的形式。\r\r"
        "请在命令行运行本程序并加上 --encrypt-password（例如 vesmor-receipts "
        "--encrypt-password），输入数据库密码，把得到的一行加密文字填为 Password。");
    return s;
  }
  Database::DecryptString(cipher, Database::DecryptKey(), s.password);
  return s;
}

bool IsEncryptedForm(const QString& cipher) {
  if (cipher.size() < 2 || cipher.size() % 2 != 0) return false;
  for (const QChar c : cipher)
    if (!isxdigit(c.unicode() < 128 ? c.toLatin1() : 'x')) return false;
  return true;
}

void Configure(QSqlDatabase& db, const Settings& s, int timeoutSeconds) {
  db.setHostName(s.host);
  db.setPort(s.port);
  db.setDatabaseName(s.database);
  db.setUserName(s.user);
  db.setPassword(s.password);
  // libpq waits at least two seconds for a connect; an action has three
  // seconds in all for its one try. Keep-alives and the TCP
  // user time-out end a statement whose server vanished from the network.
  // The session's settings go with the connect packet, not a statement each:
  // dates as ISO text, and room for sorting a year of receipts in memory (at
  // the server's default of 4 MB the sort of one year's 52,000 headers went to
  // disk).
  db.setConnectOptions(QStringLiteral("connect_timeout=%1;keepalives=1;keepalives_idle=10;"
                                      "keepalives_interval=3;keepalives_count=3;"
                                      "tcp_user_timeout=15000;application_name=vesmor-receipts;"
                                      "client_encoding=UTF8;"
                                      "options='-c DateStyle=ISO -c work_mem=%2MB'")
                           .arg(qMax(2, timeoutSeconds - 1))
                           .arg(kSessionWorkMemMb));
}

QString LastError() {
  return lastError();
}
void SetLastError(const QString& error) {
  lastError() = error;
}

QString Sanitized(const QString& text, const Settings& s) {
  QString t = text.trimmed();
  if (s.password.size() >= 3) t.replace(s.password, QStringLiteral("******"));
  return t;
}

}  // namespace ServerConnection

namespace Database {

QString DescribeConnectionProblem() {
  const QString kind = CurrentKind();
  if (kind == kAccess) {
    if (OpenConnection(3, kind)) return QString();
    const QString why = DataFile::LastProblem();
    return why.isEmpty() ? QStringLiteral("无法打开数据库文件 %1").arg(AppPaths::databasePath())
                         : why;
  }
  if (kind != kPgsql)
    return QStringLiteral(
               "设置文件 Data\\Config.ini 中的数据库类型 %1 不受支持（可用 access 或 pgsql）")
        .arg(kind);
  const ServerConnection::Settings s = ServerConnection::ReadSettings();
  if (s.database.isEmpty())
    return QStringLiteral("设置文件 Data\\Config.ini 的 [pgsql] 节未填写数据库名 Database");
  if (!s.passwordProblem.isEmpty()) return s.passwordProblem;
  if (OpenConnection(3, kind)) return QString();
  QString why = ServerConnection::LastError();
  if (why.isEmpty()) why = QStringLiteral("未知原因");
  return QStringLiteral("无法连接数据库服务器 %1:%2（数据库 %3，用户 %4）\r\r%5")
      .arg(s.host)
      .arg(s.port)
      .arg(s.database, s.user.isEmpty() ? QStringLiteral("（未填写）") : s.user, why);
}

}  // namespace Database
