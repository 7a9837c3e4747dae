// Round trips of the program's own actions on the server kind, counted by the
// benchmarks' delaying proxy: at a distance each one costs the whole way
// there and back, so their number, not the data or the number of lines,
// decides how long an action takes.
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>
#include <functional>
#include <limits>

#include "../receipts/ReceiptFixtures.h"
#include "AuditLog.h"
#include "Clock.h"
#include "DataSet.h"
#include "Database.h"
#include "DelayProxy.h"
#include "LoginState.h"
#include "LoginUsers.h"
#include "LoginWindow.h"
#include "MainWindow.h"
#include "Money.h"
#include "PgTestServer.h"
#include "ReceiptStore.h"

using namespace ReceiptStore;
using namespace Fixtures;

class RoundTripTests : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void actions_data();
  void actions();
  // A login whose log row another desk followed between the read and the
  // commit: nothing half written, the chain whole.
  void loginAfterAnotherDesk();
  // What someone listening between a desk and the server sees of a receipt:
  // nothing readable over TLS (and, to show the capture would find it, the
  // receipt's words on a link without it).
  void receiptTextOnTheWire_data();
  void receiptTextOnTheWire();

 private:
  DelayProxy proxy_;
};

namespace {

QVector<ReceiptDetail> lines(int n) {
  QVector<GridLine> rows;
  for (int k = 1; k <= n; ++k)
    rows.append({QStringLiteral("课程%1").arg(k), QStringLiteral("课时"), "2", "10", "20.00", ""});
  QVector<ReceiptDetail> out;
  CollectLines(rows, &out);
  return out;
}

ReceiptMain header(const QString& no, int lineCount) {
  ReceiptMain m;
  m.receiptNo = no;
  m.receiptDate = "2026-05-01 09:00:01";
  m.cardNo = "S1";
  m.payType = QStringLiteral("现金");
  m.totalMoney = Money::FormatMoney(20.0 * lineCount);
  return m;
}

}  // namespace

void RoundTripTests::initTestCase() {
  REQUIRE_PG_SERVER();
  const PgServer& s = PgServer::shared();
  std::string error;
  QVERIFY2(proxy_.Start(s.host.toStdString(), s.port, &error), error.c_str());
  // Edits and deletes are the administrator's.
  LoginState::Set("admin", "管理员", "管理员");
}

void RoundTripTests::actions_data() {
  QTest::addColumn<QString>("action");
  QTest::addColumn<int>("lines");
  QTest::addColumn<int>("most");
  // Storing and editing do not grow with the lines.
  QTest::newRow("store 1 line") << "store" << 1 << 3;
  QTest::newRow("store 40 lines") << "store" << 40 << 3;
  QTest::newRow("store 120 lines") << "store" << 120 << 3;
  QTest::newRow("edit 40 lines") << "edit" << 40 << 3;
  // The header with the server's clock, the lines, the log's last row, then
  // the bin's copy, the log row, the deletes and the commit in one flight.
  QTest::newRow("delete 40 lines") << "delete" << 40 << 4;
  QTest::newRow("student by number") << "student number" << 0 << 1;
  QTest::newRow("student by name") << "student name" << 0 << 1;
  QTest::newRow("picker search") << "picker" << 0 << 1;
  QTest::newRow("list first screen") << "list" << 0 << 2;
  // The next free number with 12 of the next numbers taken by other desks.
  QTest::newRow("next free number") << "next number" << 0 << 1;
  // Connecting (6: the SSL request, the TLS hello twice, since PostgreSQL 15
  // offers only the P-256 curve and asks a client that first offers X25519
  // to say hello again, the start-up and two password messages) and one
  // question to the catalog for every check of the schema. Statements pay
  // nothing for TLS: it is negotiated once per connection. On the encrypted
  // link the proxy sees flights only, and on a loaded machine one of the
  // handshake's flights may reach it in two parts: 7 or 8 are counted.
  QTest::newRow("open the connection") << "open" << 0 << 8;
  // The connection, then the main window with its login window made: the
  // login window's user names and the "direct login" flag (the target is 10).
  QTest::newRow("start to the main window") << "start" << 0 << 10;
  // The users and the log's last row in one read; the log row, the direct
  // login flag and the commit in one flight.
  QTest::newRow("log in") << "login" << 0 << 2;
  QTest::newRow("failed login") << "failed login" << 0 << 2;
}

void RoundTripTests::actions() {
  QFETCH(QString, action);
  QFETCH(int, lines);
  QFETCH(int, most);
  TempData temp(TempData::Where::LocalFile);
  TestUi ui;
  ServerDatabase db(PgServer::shared());
  QVERIFY2(db.ok(), qPrintable(db.error));
  PgServer via = PgServer::shared();
  via.host = QStringLiteral("127.0.0.1");
  via.port = proxy_.Port();
  QCOMPARE(UseServerForDesks(via, db.name()), QString());
  QVERIFY(Database::OpenConnection(3, QString()));
  addStudent("S1", QStringLiteral("张三"));
  addStudent("S2", QStringLiteral("李四"));
  addProduct("P1", QStringLiteral("钢琴"), QStringLiteral("课时"), 150);
  for (int i = 0; i < 250; ++i)
    addReceipt(QStringLiteral("L%1").arg(i), "2026-05-01 09:00:00", "S1");
  QVector<ReceiptDetail> ls = ::lines(qMax(1, lines));
  ReceiptMain m = header("R1", int(ls.size()));
  if (action == "edit" || action == "delete") QVERIFY(AddReceipt(&m, ls));

  proxy_.Reset();
  bool ok = false;
  if (action == "store") {
    ok = AddReceipt(&m, ls);
  } else if (action == "edit") {
    m.remark = QStringLiteral("改");
    ok = StoreReceipt(m, ls, "R1");
  } else if (action == "delete") {
    ok = DeleteReceipt("R1");
  } else if (action == "student number") {
    ok = FindStudent("S2").has_value();
  } else if (action == "student name") {
    ok = FindStudent(QStringLiteral("李四")).has_value();
  } else if (action == "picker") {
    ok = SearchProduct(QStringLiteral("钢")).size() == 1;
  } else if (action == "next number") {
    setNumbering("N", "0", "0001");
    for (int i = 1; i <= 12; ++i)
      addReceipt(QStringLiteral("N%1").arg(i, 4, 10, QLatin1Char('0')), "2026-05-01 09:00:00",
                 "S1");
    proxy_.Reset();
    ok = NextFreeReceiptNO() == QLatin1String("N0013");
  } else if (action == "list") {
    ReceiptListReader r(QStringLiteral("全部单据"), Clock::now());
    ok = r.Read(200).size() == 200 &&
         ReceiptListCount(QStringLiteral("全部单据"), Clock::now()) == 250;
  } else if (action == "open" || action == "start") {
    Database::CloseAll();
    proxy_.Reset();
    ok = Database::OpenConnection(3, QString());
    if (action == "start") {
      MainWindow::SetLoginRunner([](LoginWindow&) {});
      MainWindow w;
      w.show();
      QApplication::processEvents();
      ok = ok && w.isVisible();
      MainWindow::SetLoginRunner(nullptr);
    }
  } else if (action == "login") {
    ok = AttemptLogin(QStringLiteral("admin"), QString(), true).has_value();
  } else if (action == "failed login") {
    ok = !AttemptLogin(QStringLiteral("admin"), QStringLiteral("wrong"), false).has_value();
  }
  const qint64 trips = proxy_.RoundTrips();
  qInfo("%s: %lld round trips", QTest::currentDataTag(), qlonglong(trips));
  QVERIFY(ok);
  QVERIFY2(trips <= most,
           qPrintable(QStringLiteral("%1 round trips (%2 connecting, %3 connections)")
                          .arg(trips)
                          .arg(proxy_.ConnectRoundTrips())
                          .arg(proxy_.Connections())));
  if (action == "list") {
    // The rest of the list in one more piece, numbered on, newest first.
    ReceiptListReader r(QStringLiteral("全部单据"), Clock::now());
    const auto first = r.Read(200);
    QVERIFY(!r.AtEnd());
    const auto rest = r.Read(std::numeric_limits<int>::max());
    QVERIFY(r.AtEnd());
    QCOMPARE(rest.size(), 50);
    QCOMPARE(rest.first().value(0), QString("201"));
    QCOMPARE(first.first().value(1), QString("L249"));
    QCOMPARE(rest.last().value(1), QString("L0"));
  }
  if (action == "login" || action == "failed login") {
    // The log row and the flag both landed, the chain whole.
    QCOMPARE(Database::GetStringList("select Action from tb_AuditLog order by Seq desc limit 1"),
             QStringList{action == "login" ? AuditLog::kLogin : AuditLog::kLoginFailed});
    QCOMPARE(Database::GetStringList("select Content from tb_Setting where Item = 'DirectLogin'"),
             QStringList{action == "login" ? "-1" : "0"});
    QVERIFY(AuditLog::Verify().ok);
  }
  if (action == "store" || action == "edit") {
    // Whole, in the order entered, with its log row.
    QCOMPARE(count("select count(*) from tb_ReceiptDetail where ReceiptNO = 'R1'"), ls.size());
    QCOMPARE(count("select min(ID) from tb_ReceiptDetail where ReceiptNO = 'R1' and \"index\" = 1"),
             count("select min(ID) from tb_ReceiptDetail where ReceiptNO = 'R1'"));
    QCOMPARE(count("select count(*) from tb_AuditLog where ReceiptNO = 'R1'"),
             action == "edit" ? 2 : 1);
  }
  if (action == "delete") {
    // Gone, whole in the bin with the server's time, the log row after it.
    QCOMPARE(count("select count(*) from tb_ReceiptMain where ReceiptNO = 'R1'"), 0);
    QCOMPARE(count("select count(*) from tb_ReceiptDetail where ReceiptNO = 'R1'"), 0);
    QCOMPARE(count("select LineCount from tb_RecycleBin where ReceiptNO = 'R1'"), ls.size());
    const QStringList when =
        Database::GetStringList("select DeletedTime from tb_RecycleBin where ReceiptNO = 'R1'");
    QCOMPARE(when.size(), 1);
    QVERIFY2(QDateTime::fromString(when.first(), "yyyy-MM-dd hh:mm:ss").isValid(),
             qPrintable(when.first()));
    QVERIFY2(!when.first().contains('T') && !when.first().contains('.'), qPrintable(when.first()));
    // The kept header holds the receipt's columns only, not the clock read with it.
    const QJsonObject kept =
        QJsonDocument::fromJson(
            Database::GetStringList("select MainData from tb_RecycleBin where ReceiptNO = 'R1'")
                .value(0)
                .toUtf8())
            .object();
    QCOMPARE(kept.value("receiptno").toString(), QString("R1"));
    QVERIFY(!kept.contains("to_char"));
    QCOMPARE(kept.size(), count("select count(*) from information_schema.columns where "
                                "table_schema = current_schema() and table_name = "
                                "'tb_receiptmain' and column_name not in ('id', 'mainid', "
                                "'salekey')"));
    QCOMPARE(Database::GetStringList("select Action from tb_AuditLog order by Seq desc limit 1"),
             QStringList{AuditLog::kDelete});
    QVERIFY(AuditLog::Verify().ok);
  }
  VERIFY_NO_REPORTS(ui);
}

void RoundTripTests::loginAfterAnotherDesk() {
  TempData temp(TempData::Where::LocalFile);
  TestUi ui;
  ServerDatabase db(PgServer::shared());
  QVERIFY2(db.ok(), qPrintable(db.error));
  QCOMPARE(UseServerForDesks(PgServer::shared(), db.name()), QString());
  QVERIFY(AuditLog::Record(AuditLog::kBackup));
  // This desk reads the last row ...
  DataSet ds;
  Database::GetQuery(
      ds, QStringLiteral("select %1 from %2").arg(AuditLog::TailColumns(), AuditLog::TailSource()));
  const AuditLog::Tail tail = AuditLog::TailOf(ds);
  ds.Close();
  QVERIFY(tail.read);
  QCOMPARE(tail.seq, 1LL);
  // ... another desk appends after it ...
  QVERIFY(AuditLog::Record(AuditLog::kPrint, QStringLiteral("R9")));
  // ... and this desk's row after the old last row is refused as a whole,
  // without a message: the flag written with it is not written either.
  AuditLog::Entry e;
  e.action = AuditLog::kLogin;
  e.user = QStringLiteral("admin");
  {
    Database::Transaction tx;
    QVERIFY(tx.ok());
    QVERIFY(LoginUsers::DeferDirectLogin(true));
    QVERIFY(AuditLog::RecordAfter(tail, e));
    QVERIFY(!tx.CommitQuietly());
  }
  QCOMPARE(Database::GetStringList("select Action from tb_AuditLog order by Seq"),
           (QStringList{AuditLog::kBackup, AuditLog::kPrint}));
  QCOMPARE(Database::GetStringList("select Content from tb_Setting where Item = 'DirectLogin'"),
           QStringList{"0"});
  // The login itself then takes the usual way.
  QVERIFY(AttemptLogin(QStringLiteral("admin"), QString(), true).has_value());
  QCOMPARE(Database::GetStringList("select Action from tb_AuditLog order by Seq"),
           (QStringList{AuditLog::kBackup, AuditLog::kPrint, AuditLog::kLogin}));
  QVERIFY(AuditLog::Verify().ok);
  VERIFY_NO_REPORTS(ui);
}

void RoundTripTests::receiptTextOnTheWire_data() {
  QTest::addColumn<QString>("sslMode");
  QTest::addColumn<bool>("readable");
  QTest::newRow("verify-full") << "verify-full" << false;
  QTest::newRow("disable") << "disable" << true;
}

void RoundTripTests::receiptTextOnTheWire() {
  QFETCH(QString, sslMode);
  QFETCH(bool, readable);
  TempData temp(TempData::Where::LocalFile);
  TestUi ui;
  ServerDatabase db(PgServer::shared());
  QVERIFY2(db.ok(), qPrintable(db.error));
  PgServer via = PgServer::shared();
  QVERIFY2(!via.sslRootCert.isEmpty(), "scripts/pg-cluster serves TLS");
  via.host = QStringLiteral("127.0.0.1");
  via.port = proxy_.Port();
  via.sslMode = sslMode;
  QCOMPARE(UseServerForDesks(via, db.name()), QString());
  proxy_.Reset();
  proxy_.SetCapture(true);
  QVERIFY(Database::OpenConnection(3, QString()));
  addStudent("S1", QStringLiteral("欧阳明月"));
  QVector<GridLine> rows{
      {QStringLiteral("钢琴陪练"), QStringLiteral("课时"), "2", "10", "20.00", ""}};
  QVector<ReceiptDetail> ls;
  CollectLines(rows, &ls);
  ReceiptMain m = header("R1", 1);
  QVERIFY(AddReceipt(&m, ls));
  QCOMPARE(Database::GetStringList("select Product from tb_ReceiptDetail"),
           QStringList{QStringLiteral("钢琴陪练")});
  proxy_.SetCapture(false);
  const std::string wire = proxy_.Captured();
  QVERIFY(wire.size() > 1000);
  for (const QString& words : {QStringLiteral("钢琴陪练"), QStringLiteral("欧阳明月")}) {
    const bool found = wire.find(words.toUtf8().toStdString()) != std::string::npos;
    QVERIFY2(found == readable, qPrintable(words));
  }
  Database::CloseAll();
  VERIFY_NO_REPORTS(ui);
}

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  RoundTripTests t;
  return QTest::qExec(&t, argc, argv);
}

#include "tst_roundtrips.moc"
