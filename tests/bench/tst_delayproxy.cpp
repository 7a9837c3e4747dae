// The delaying proxy of the benchmarks: it passes every byte on, waits its
// delay each way and counts the round trips the client makes.
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

#include "DelayProxy.h"
#include "PgTestServer.h"

class DelayProxyTests : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void cleanup();
  void countsConnectAndStatements_data();
  void countsConnectAndStatements();
  void passesLargeResultsWhole();
  void waitsTheDelayEachWay();
  void refusesATargetBeyondLoopback();

 private:
  QSqlDatabase open(const QString& sslMode = QStringLiteral("prefer"));
  // Lives for the whole run. cleanup() clears only its delay, so the counters carry over between
  // test functions unless Reset() is called, as countsConnectAndStatements does.
  DelayProxy proxy_;
};

void DelayProxyTests::initTestCase() {
  REQUIRE_PG_SERVER();
  const PgServer& s = PgServer::shared();
  std::string error;
  // When Start returns false, the text it wrote to error becomes the failure message.
  QVERIFY2(proxy_.Start(s.host.toStdString(), s.port, &error), error.c_str());
}

void DelayProxyTests::cleanup() {
  // Dropping the name lets the next test function call addDatabase with it afresh. The
  // QSqlDatabase handles of the finished function are out of scope by then. Clearing the delay
  // keeps the 40 ms of waitsTheDelayEachWay out of later tests.
  QSqlDatabase::removeDatabase(QStringLiteral("through_proxy"));
  proxy_.SetDelay(std::chrono::microseconds(0));
}

// Builds the connection but does not open it. The QPSQL connection is named through_proxy, points
// at the proxy's loopback port and uses the shared server's credentials. sslMode goes unchanged
// into the sslmode option, for example disable or require.
QSqlDatabase DelayProxyTests::open(const QString& sslMode) {
  const PgServer& s = PgServer::shared();
  QSqlDatabase db =
      QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("through_proxy"));
  db.setHostName(QStringLiteral("127.0.0.1"));
  db.setPort(proxy_.Port());
  db.setUserName(s.user);
  db.setPassword(s.password);
  db.setDatabaseName(s.database);
  db.setConnectOptions(QStringLiteral("sslmode=") + sslMode);
  return db;
}

// In the clear the proxy reads the messages; over TLS it sees the flights.
void DelayProxyTests::countsConnectAndStatements_data() {
  QTest::addColumn<QString>("sslMode");
  QTest::newRow("in the clear") << "disable";
  QTest::newRow("over TLS") << "require";
}

void DelayProxyTests::countsConnectAndStatements() {
  QFETCH(QString, sslMode);
  // Zeroes the counters so the connect handshake below is counted from its first byte.
  proxy_.Reset();
  {
    QSqlDatabase db = open(sslMode);
    QVERIFY(db.open());
    QCOMPARE(proxy_.Connections(), 1);
    // The start-up message and at least one password message (SCRAM takes two).
    QVERIFY2(proxy_.ConnectRoundTrips() >= 2,
             qPrintable(QString::number(proxy_.ConnectRoundTrips())));
    // Resets again, so from here on only statement traffic is counted.
    proxy_.Reset();
    QSqlQuery q(db);
    QVERIFY(q.exec(QStringLiteral("select 1")));
    QVERIFY(q.next());
    QCOMPARE(proxy_.StatementRoundTrips(), 1);
    QCOMPARE(proxy_.ConnectRoundTrips(), 0);
    // One simple query is one round trip, so three more queries give RoundTrips() of 4 in all.
    for (int i = 0; i < 3; ++i) QVERIFY(q.exec(QStringLiteral("select %1").arg(i)));
    QCOMPARE(proxy_.RoundTrips(), 4);
    db.close();
  }
}

void DelayProxyTests::passesLargeResultsWhole() {
  QSqlDatabase db = open();
  QVERIFY(db.open());
  QSqlQuery q(db);
  // Some megabytes each way, in many pieces.
  const QString big(200000, QLatin1Char('x'));
  QVERIFY(q.prepare(QStringLiteral("select length(?::text)")));
  q.addBindValue(big);
  QVERIFY(q.exec());
  QVERIFY(q.next());
  QCOMPARE(q.value(0).toInt(), 200000);
  QVERIFY(q.exec(QStringLiteral(
      "select sum(length(repeat('y', g % 100))), count(*) from generate_series(1, 100000) g")));
  QVERIFY(q.next());
  // Over 1..100000 each block of 100 values of g % 100 adds 0+1+…+99 = 4950 characters. With 1000
  // blocks that gives 4950000, the total checked below.
  QVERIFY(q.exec(QStringLiteral("select repeat('y', g % 100) from generate_series(1, 100000) g")));
  qint64 total = 0, rows = 0;
  while (q.next()) {
    total += q.value(0).toString().size();
    ++rows;
  }
  QCOMPARE(rows, 100000);
  QCOMPARE(total, qint64(4950000));
}

void DelayProxyTests::waitsTheDelayEachWay() {
  QSqlDatabase db = open();
  QVERIFY(db.open());
  // Set after opening, so the handshake runs without delay and only the query pays it.
  proxy_.SetDelay(std::chrono::milliseconds(40));
  QSqlQuery q(db);
  QElapsedTimer t;
  t.start();
  QVERIFY(q.exec(QStringLiteral("select 1")));
  // There and back: at least twice the delay.
  QVERIFY2(t.elapsed() >= 80, qPrintable(QString::number(t.elapsed())));
}

void DelayProxyTests::refusesATargetBeyondLoopback() {
  // A proxy of its own, so the shared proxy_ keeps running for the other tests.
  DelayProxy other;
  std::string error;
  // A target off the loopback address must make Start fail and fill in error.
  QVERIFY(!other.Start("192.0.2.1", 5432, &error));
  QVERIFY(!error.empty());
}

// A QCoreApplication is enough, since these tests open no windows.
int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  DelayProxyTests t;
  return QTest::qExec(&t, argc, argv);
}

#include "tst_delayproxy.moc"
