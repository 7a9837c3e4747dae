// The link between a desk and the server: TLS that checks the server's
// certificate and name, the refusals in the program's words, a setting from
// before TLS that keeps working with a note, and the password kept out of
// the settings file (~/.pgpass) or the file kept to its owner.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QtTest>

#include "AppPaths.h"
#include "Database.h"
#include "PgTestServer.h"
#include "ServerConnection.h"
#include "SettingsFile.h"

class TestServerLink : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void verifiedLink_data();
  void verifiedLink();
  void settingWithoutSslModeKeepsWorking();
  void unknownSslModeIsNamed();
  void passwordFromPgpass();
  void settingsFileWithPasswordIsTheOwnersAlone();
};

namespace {

// A CA of its own that signed nothing the server has.
QString otherCa(const QString& dir) {
  const QString crt = dir + "/other-ca.crt";
  QProcess p;
  p.start("openssl", {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                      "-nodes", "-days", "30", "-subj", "/CN=another CA", "-keyout",
                      dir + "/other-ca.key", "-out", crt});
  return p.waitForFinished(60000) && p.exitCode() == 0 ? crt : QString();
}

}  // namespace

void TestServerLink::initTestCase() {
  REQUIRE_PG_SERVER();
  QVERIFY2(!PgServer::shared().sslRootCert.isEmpty(), "scripts/pg-cluster serves TLS");
}

void TestServerLink::verifiedLink_data() {
  QTest::addColumn<QString>("host");     // empty: the server's own
  QTest::addColumn<QString>("ca");       // "school", "other" or "missing"
  QTest::addColumn<bool>("plain");       // a server without TLS
  QTest::addColumn<QString>("refusal");  // empty: it connects
  QTest::newRow("the school's CA") << ""
                                   << "school" << false << "";
  QTest::newRow("the name localhost") << "localhost"
                                      << "school" << false << "";
  QTest::newRow("another CA") << ""
                              << "other" << false << "证书颁发机构";
  QTest::newRow("a name not on the certificate") << "127.0.0.2"
                                                 << "school" << false << "不符";
  QTest::newRow("no CA file") << ""
                              << "missing" << false << "找不到";
  QTest::newRow("a server without TLS") << ""
                                        << "school" << true << "不提供加密连接";
}

void TestServerLink::verifiedLink() {
  QFETCH(QString, host);
  QFETCH(QString, ca);
  QFETCH(bool, plain);
  QFETCH(QString, refusal);
  TempData temp(TempData::Where::LocalFile);
  PgServer server = PgServer::shared();
  std::unique_ptr<PrivateCluster> plainCluster;
  if (plain) {
    plainCluster = std::make_unique<PrivateCluster>(QStringList{"--plain"});
    QVERIFY2(plainCluster->start(), qPrintable(plainCluster->server().why()));
    const PgServer& p = plainCluster->server();
    QVERIFY(p.sslRootCert.isEmpty());
    server.port = p.port;
    server.user = p.user;
    server.password = p.password;
  }
  if (!host.isEmpty()) server.host = host;
  if (ca == "other") server.sslRootCert = otherCa(temp.root());
  if (ca == "missing") server.sslRootCert = temp.root() + "/no-such-ca.crt";
  QVERIFY(!server.sslRootCert.isEmpty());
  server.sslMode = "verify-full";
  UseServer(server, server.database);
  const QString problem = Database::DescribeConnectionProblem();
  if (refusal.isEmpty()) {
    QCOMPARE(problem, QString());
    QCOMPARE(ServerConnection::StartNote(), QString());
    return;
  }
  QVERIFY2(problem.contains(refusal), qPrintable(problem));
  QVERIFY(!problem.contains(server.password));
}

// A Config.ini written before the link was encrypted has no sslmode: it
// connects as before, and the start says once that the link is not checked.
void TestServerLink::settingWithoutSslModeKeepsWorking() {
  TempData temp(TempData::Where::LocalFile);
  PgServer server = PgServer::shared();
  server.sslMode.clear();
  server.sslRootCert.clear();
  UseServer(server, server.database);
  QCOMPARE(Database::DescribeConnectionProblem(), QString());
  QVERIFY(ServerConnection::StartNote().contains("sslmode=verify-full"));
  QCOMPARE(ServerConnection::ReadSettings().sslMode, QString());
}

void TestServerLink::unknownSslModeIsNamed() {
  TempData temp(TempData::Where::LocalFile);
  UseServer(PgServer::shared(), PgServer::shared().database);
  SettingsFile::WriteIniString("pgsql", "sslmode", "verify-ful", kConfigIni);
  const QString problem = Database::DescribeConnectionProblem();
  QVERIFY2(problem.contains("sslmode 值 verify-ful 无效"), qPrintable(problem));
}

// No Password in the settings: libpq finds it in ~/.pgpass, which only its
// owner may read.
void TestServerLink::passwordFromPgpass() {
  TempData temp(TempData::Where::LocalFile);
  const PgServer& s = PgServer::shared();
  UseServer(s, s.database);
  SettingsFile::WriteIniString("pgsql", "Password", "", kConfigIni);
  QVERIFY(!Database::DescribeConnectionProblem().isEmpty());
  QFile pgpass(QDir::homePath() + "/.pgpass");
  QVERIFY(pgpass.open(QIODevice::WriteOnly));
  pgpass.write(QStringLiteral("%1:%2:%3:%4:%5\n")
                   .arg(s.host)
                   .arg(s.port)
                   .arg(s.database, s.user, s.password)
                   .toUtf8());
  pgpass.close();
  QVERIFY(pgpass.setPermissions(QFile::ReadOwner | QFile::WriteOwner));
  Database::CloseAll();
  QCOMPARE(Database::DescribeConnectionProblem(), QString());
}

void TestServerLink::settingsFileWithPasswordIsTheOwnersAlone() {
  TempData temp(TempData::Where::LocalFile);
  const QString ini = AppPaths::dataDir() + "/Config.ini";
  SettingsFile::WriteIniString("Main", "BackupLevel", "3", kConfigIni);
  QVERIFY(QFile::permissions(ini) & QFile::ReadOther);
  UseServer(PgServer::shared(), PgServer::shared().database);
  QCOMPARE(QFile::permissions(ini) &
               (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
           QFile::Permissions());
  QVERIFY(QFile::permissions(ini) & QFile::ReadOwner);
}

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  TestServerLink t;
  return QTest::qExec(&t, argc, argv);
}

#include "tst_serverlink.moc"
