/*
 * Provides PostgreSQL servers and databases for tests. PgServer::shared settles on a server once
 * per process, either from the VESMOR_PG_* environment or by starting a cluster with the
 * pg-cluster script in a temporary folder, and that cluster is destroyed at exit. ServerDatabase
 * creates a randomly named database over a short-lived admin connection and force-drops it when
 * destroyed. The Use* functions write the [pgsql] settings, and UseServerForDesks first runs the
 * server setup as owner and then switches to the desk role. EngineData puts these together per
 * test, and RequirePgServer fails under CI or otherwise exits the program with 77.
 */
#include "PgTestServer.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <cstdio>
#include <cstdlib>

#include "Database.h"
#include "PgDriver.h"
#include "ServerConnection.h"
#include "ServerSetup.h"
#include "SettingsFile.h"

namespace {

QString clusterScript() {
  return QStringLiteral(VESMOR_SOURCE_DIR "/scripts/pg-cluster");
}

bool runCluster(const QString& command, const QString& dir, QString* output,
                const QStringList& flags = {}) {
  QProcess p;
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(clusterScript(), QStringList{command, dir} + flags);
  const bool done = p.waitForStarted() && p.waitForFinished(120000);
  if (output) *output = QString::fromLocal8Bit(p.readAll()).trimmed();
  return done && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Reads the `export NAME=value` lines the cluster script writes.
PgServer readEnvFile(const QString& path) {
  // Unknown keys are ignored and missing ones keep their defaults; a missing port stays 0, so
  // available() is false. The value is everything after the first '=', so "export
  // VESMOR_PG_PORT=5433" gives port 5433.
  PgServer s;
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) {
    s.reason = "cannot read " + path;
    return s;
  }
  QTextStream in(&f);
  while (!in.atEnd()) {
    QString line = in.readLine().trimmed();
    if (line.startsWith("export ")) line = line.mid(7);
    const QString key = line.section('=', 0, 0);
    const QString value = line.section('=', 1);
    if (key == "VESMOR_PG_HOST") s.host = value;
    if (key == "VESMOR_PG_PORT") s.port = value.toInt();
    if (key == "VESMOR_PG_USER") s.user = value;
    if (key == "VESMOR_PG_PASSWORD") s.password = value;
    if (key == "VESMOR_PG_DATABASE") s.database = value;
    if (key == "VESMOR_PG_SSLMODE") s.sslMode = value;
    if (key == "VESMOR_PG_SSLROOTCERT") s.sslRootCert = value;
    if (key == "VESMOR_PG_DESK_USER") s.deskUser = value;
    if (key == "VESMOR_PG_DESK_PASSWORD") s.deskPassword = value;
  }
  return s;
}

PgServer startShared() {
  PgServer s;
  // A set VESMOR_PG_HOST wins without any driver check. The port falls back to 5432 when the
  // variable is unset or not a number, since qEnvironmentVariableIntValue then gives 0.
  if (!qEnvironmentVariableIsEmpty("VESMOR_PG_HOST")) {
    s.host = qEnvironmentVariable("VESMOR_PG_HOST");
    s.port = qEnvironmentVariableIntValue("VESMOR_PG_PORT");
    if (s.port == 0) s.port = 5432;
    s.user = qEnvironmentVariable("VESMOR_PG_USER");
    s.password = qEnvironmentVariable("VESMOR_PG_PASSWORD");
    s.database = qEnvironmentVariable("VESMOR_PG_DATABASE");
    s.sslMode = qEnvironmentVariable("VESMOR_PG_SSLMODE");
    s.sslRootCert = qEnvironmentVariable("VESMOR_PG_SSLROOTCERT");
    s.deskUser = qEnvironmentVariable("VESMOR_PG_DESK_USER");
    s.deskPassword = qEnvironmentVariable("VESMOR_PG_DESK_PASSWORD");
    return s;
  }
  if (!QSqlDatabase::isDriverAvailable("QPSQL")) {
    s.reason = "the Qt PostgreSQL driver (libqt6sql6-psql) is not installed";
    return s;
  }
  QTemporaryDir dir(QDir::tempPath() + "/vesmor-pgtest-XXXXXX");
  // Auto-removal is off so the folder outlives this function; the cluster lives there until the
  // exit handler destroys it.
  dir.setAutoRemove(false);
  QString out;
  if (!dir.isValid() || !runCluster("start", dir.path(), &out)) {
    s.reason = "VESMOR_PG_HOST is not set and scripts/pg-cluster failed: " + out;
    // Destroys whatever part of the cluster did start.
    runCluster("destroy", dir.path(), nullptr);
    return s;
  }
  s = readEnvFile(dir.path() + "/env");
  s.clusterDir = dir.path();
  // Removed when the test program ends.
  static const QByteArray destroy =
      ("'" + clusterScript() + "' destroy '" + dir.path() + "' >/dev/null 2>&1").toLocal8Bit();
  std::atexit([] { (void)std::system(destroy.constData()); });
  return s;
}

QString adminConnectionName() {
  // QSqlDatabase connections are keyed by name, so the counter gives each admin connection its own
  // name: pgtest_admin_0, pgtest_admin_1 and so on.
  static QAtomicInt n;
  return QStringLiteral("pgtest_admin_%1").arg(n.fetchAndAddRelaxed(1));
}

// Runs one statement outside a transaction on the maintenance connection.
bool adminExec(const PgServer& server, const QString& sql, QString* error) {
  const QString name = adminConnectionName();
  bool ok = false;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase("QPSQL", name);
    db.setHostName(server.host);
    db.setPort(server.port);
    db.setUserName(server.user);
    db.setPassword(server.password);
    db.setDatabaseName(server.database);
    // Options are joined with ';'; with sslmode require this gives
    // "connect_timeout=5;sslmode=require".
    QString options = "connect_timeout=5";
    if (!server.sslMode.isEmpty()) options += ";sslmode=" + server.sslMode;
    if (!server.sslRootCert.isEmpty()) options += ";sslrootcert='" + server.sslRootCert + "'";
    db.setConnectOptions(options);
    if (db.open()) {
      QSqlQuery q(db);
      ok = q.exec(sql);
      if (!ok && error) *error = q.lastError().text();
    } else if (error) {
      *error = db.lastError().text();
    }
    db.close();
  }
  QSqlDatabase::removeDatabase(name);
  return ok;
}

}  // namespace

const PgServer& PgServer::shared() {
  // Set up at the first call. Later calls reuse the result, a failed one and its reason included.
  static const PgServer s = startShared();
  return s;
}

PrivateCluster::PrivateCluster(const QStringList& flags) : flags_(flags) {
  // Only reserves the folder; the cluster is started by start() and destroyed by the destructor.
  QTemporaryDir dir(QDir::tempPath() + "/vesmor-pgown-XXXXXX");
  dir.setAutoRemove(false);
  dir_ = dir.path();
}

PrivateCluster::~PrivateCluster() {
  runCluster("destroy", dir_, nullptr);
}

bool PrivateCluster::start() {
  QString out;
  if (!runCluster("start", dir_, &out, flags_)) {
    // On failure only the reason changes, and it holds the script's output.
    server_.reason = out;
    return false;
  }
  server_ = readEnvFile(dir_ + "/env");
  server_.clusterDir = dir_;
  // True only when the env file gave a port.
  return server_.available();
}

bool PrivateCluster::stop() {
  return runCluster("stop", dir_, nullptr);
}

ServerDatabase::ServerDatabase(const PgServer& server) : server_(server) {
  // The name is made of the pid and a random number below 2^30, for example vt_4242_123456. If
  // CREATE fails, name_ stays empty, so ok() is false and error holds the reason.
  const QString name = QStringLiteral("vt_%1_%2")
                           .arg(QCoreApplication::applicationPid())
                           .arg(QRandomGenerator::global()->bounded(1u << 30));
  if (adminExec(server_, QStringLiteral("CREATE DATABASE %1").arg(name), &error)) name_ = name;
}

ServerDatabase::~ServerDatabase() {
  // Nothing was created, so nothing is dropped.
  if (name_.isEmpty()) return;
  // The program's own connections are closed first; FORCE ends any other session still on the
  // database.
  Database::CloseAll();
  adminExec(server_, QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name_), nullptr);
}

namespace {
void writeServerSettings(const PgServer& server, const QString& database, const QString& user,
                         const QString& password) {
  // Connections are closed before and after writing, so the next open goes by the new settings.
  Database::CloseAll();
  SettingsFile::WriteIniString("Main", "DatabaseKind", "pgsql", kConfigIni);
  SettingsFile::WriteIniString("pgsql", "DataSource",
                               server.host + ":" + QString::number(server.port), kConfigIni);
  SettingsFile::WriteIniString("pgsql", "Database", database, kConfigIni);
  SettingsFile::WriteIniString("pgsql", "UserID", user, kConfigIni);
  SettingsFile::WriteIniString(
      "pgsql", "Password",
      Database::EncryptString(password, Database::DecryptKey(),
                              int(QRandomGenerator::global()->bounded(256))),
      kConfigIni);
  if (!server.sslMode.isEmpty())
    SettingsFile::WriteIniString("pgsql", "sslmode", server.sslMode, kConfigIni);
  if (!server.sslRootCert.isEmpty())
    SettingsFile::WriteIniString("pgsql", "sslrootcert", server.sslRootCert, kConfigIni);
  Database::CloseAll();
}
}  // namespace

void UseServer(const PgServer& server, const QString& database) {
  writeServerSettings(server, database, server.user, server.password);
}

void UseServerAsDesk(const PgServer& server, const QString& database) {
  writeServerSettings(server, database, server.deskUser, server.deskPassword);
}

void UseServerAsOwner(const TempData& data) {
  if (data.onServer()) UseServer(PgServer::shared(), data.serverDatabase());
}

QString UseServerForDesks(const PgServer& server, const QString& database) {
  UseServer(server, database);
  // With no desk role the owner settings stay in place and the result is empty.
  if (server.deskUser.isEmpty()) return QString();
  QString error;
  {
    PgDriver::Register();
    // The setup runs as owner on its own named connection, which is removed once the scope has
    // ended the handle.
    QSqlDatabase db = QSqlDatabase::addDatabase(PgDriver::kName, QStringLiteral("pgtest_setup"));
    ServerConnection::Configure(db, ServerConnection::ReadSettings(), 5);
    if (!db.open())
      error = db.lastError().text();
    else if (!ServerSetup::Prepare(db, server.deskUser, QString(), &error) && error.isEmpty())
      error = QStringLiteral("the setup failed");
    db.close();
  }
  QSqlDatabase::removeDatabase(QStringLiteral("pgtest_setup"));
  // Switches to the desk role only after a successful setup.
  if (error.isEmpty()) UseServerAsDesk(server, database);
  return error;
}

EngineData::EngineData(Engine engine) : engine_(engine), temp_(TempData::Where::LocalFile) {
  // The SQLite engine needs nothing more: the local-file data folder is ready and ok_ stays true.
  if (engine_ == Engine::Sqlite) return;
  const PgServer& server = PgServer::shared();
  if (!server.available()) {
    ok_ = false;
    error_ = server.why();
    return;
  }
  db_ = std::make_unique<ServerDatabase>(server);
  if (!db_->ok()) {
    ok_ = false;
    error_ = db_->error;
    return;
  }
  // ok only when the desk setup reported no error.
  error_ = UseServerForDesks(server, db_->name());
  ok_ = error_.isEmpty();
}

EngineData::~EngineData() {
  Database::CloseAll();
  db_.reset();
}

bool RequirePgServer() {
  const PgServer& server = PgServer::shared();
  if (server.available()) return true;
  const QByteArray why = server.why().toLocal8Bit();
  // Only the exact value "true" counts; qFail marks the test failed, and returning false lets the
  // macro return from the test.
  if (qEnvironmentVariable("CI") == QLatin1String("true")) {
    QTest::qFail(("CI=true needs a PostgreSQL server: " + why).constData(), __FILE__, __LINE__);
    return false;
  }
  std::printf("SKIP: no PostgreSQL server could be started: %s\n", why.constData());
  // The flush comes first because _Exit ends the program at once without flushing stdio.
  std::fflush(stdout);
  std::_Exit(77);
}
