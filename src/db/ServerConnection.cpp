#include "ServerConnection.h"

#include <QDir>
#include <cctype>

#include "AppPaths.h"
#include "Config.h"
#include "DataFile.h"
#include "Database.h"
#include "ServerTls.h"
#include "SettingsFile.h"

namespace ServerConnection {

namespace {
// Per sort or hash of a statement, not per connection.
constexpr int kSessionWorkMemMb = 32;

// The TLS settings for the connect options; quoted, so a path may hold
// spaces. The handshake is part of the connect: statements cost no more.
QString tlsOptions(const Settings& s) {
  QString o;
  if (!s.sslMode.isEmpty()) o += QStringLiteral(";sslmode=") + s.sslMode;
  if (!s.sslRootCert.isEmpty())
    o += QStringLiteral(";sslrootcert='") + s.sslRootCert + QLatin1Char('\'');
  return o;
}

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
  s.sslMode = Config::String(Config::Key::ServerSslMode).trimmed().toLower();
  s.problem = ServerTls::ModeProblem(s.sslMode);
  const QString rootCert = Config::String(Config::Key::ServerSslRootCert).trimmed();
  // A relative path is the data folder's, where Config.ini is.
  if (!rootCert.isEmpty())
    s.sslRootCert = QDir::cleanPath(QDir(AppPaths::dataDir()).absoluteFilePath(rootCert));
  if (!s.problem.isEmpty()) return s;
  const QString cipher = Config::String(Config::Key::ServerPassword).trimmed();
  if (cipher.isEmpty()) return s;
  if (!IsEncryptedForm(cipher)) {
    s.problem = QStringLiteral(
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
                                      "options='-c DateStyle=ISO -c work_mem=%2MB'%3")
                           .arg(qMax(2, timeoutSeconds - 1))
                           .arg(kSessionWorkMemMb)
                           .arg(tlsOptions(s)));
}

QString OwnerNeededText(const Settings& s) {
  return QStringLiteral(
             "服务器数据库 %1 还没有本系统的数据表，或需要升级；设置文件中的角色 %2 "
             "是收据台的角色，无权建立或修改数据表。\r请服务器管理员用数据库的所有者角色运行: "
             "vesmor-receipts --setup-server 所有者角色")
      .arg(s.display(), s.user);
}

QString StartNote() {
  if (Database::CurrentKind() != Database::kPgsql) return QString();
  const Settings s = ReadSettings();
  if (!s.problem.isEmpty()) return QString();
  return ServerTls::UnverifiedNote(s.sslMode);
}

QString ConnectError(const QString& text, const Settings& s) {
  const QString plain = Sanitized(text, s);
  const QString why = ServerTls::Explain(plain, s.host, s.sslRootCert);
  return why.isEmpty() ? plain : why + QStringLiteral("\r\r（") + plain + QStringLiteral("）");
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
  if (!s.problem.isEmpty()) return s.problem;
  if (OpenConnection(3, kind)) return QString();
  QString why = ServerConnection::LastError();
  if (why.isEmpty()) why = QStringLiteral("未知原因");
  return QStringLiteral("无法连接数据库服务器 %1:%2（数据库 %3，用户 %4）\r\r%5")
      .arg(s.host)
      .arg(s.port)
      .arg(s.database, s.user.isEmpty() ? QStringLiteral("（未填写）") : s.user, why);
}

}  // namespace Database
