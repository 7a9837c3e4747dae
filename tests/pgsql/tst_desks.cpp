// Two front desks composing the same receipt number from their own settings:
// both receipts are kept under different numbers, without a message, and the
// next number the desk offers is free. Run on the SQLite file (two
// connections to one file) and on a fresh server database.
#include <QLineEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>
#include <QtTest>
#include <atomic>

#include "../receipts/ReceiptFixtures.h"
#include "AppPaths.h"
#include "Clock.h"
#include "Database.h"
#include "PgTestServer.h"
#include "ReceiptEntryWindow.h"
#include "ReceiptNumber.h"
#include "ReceiptStore.h"
#include "ServerConnection.h"
#include "SettingsFile.h"
#include "StringGrid.h"

using namespace ReceiptStore;

class DeskTests : public QObject {
  Q_OBJECT
 public:
  explicit DeskTests(Engine engine) : engine_(engine) {}

 private slots:
  void initTestCase();
  void twoDesksAddOneNumber_data();
  void twoDesksAddOneNumber();
  void typedNumberTakenMeanwhile();
  void entryWindowAddsWhileAnotherDeskStores();

 private:
  Engine engine_;
};

#define ENGINE_DATA(var)   \
  EngineData var(engine_); \
  QVERIFY2(var.ok(), qPrintable(var.error()))

namespace {

void setNumbering(const QString& prefix, const QString& begin) {
  SettingsFile::WriteIniString("Main", "ReceiptNOPreCustom", prefix, kConfigIni);
  SettingsFile::WriteIniString("Main", "ReceiptNOPreDate", "0", kConfigIni);
  SettingsFile::WriteIniString("Main", "ReceiptNOBeginNum", begin, kConfigIni);
}

ReceiptMain header(const QString& no) {
  ReceiptMain m;
  m.receiptNo = no;
  m.receiptDate = "2026-05-01 09:00:01";
  m.cardNo = "desk B";
  m.payType = QStringLiteral("现金");
  m.totalMoney = "30.00";
  return m;
}

QVector<ReceiptDetail> twoLines() {
  QVector<GridLine> rows(2);
  rows[0] = {QStringLiteral("英语"), QStringLiteral("课时"), "2", "10", "20.00", ""};
  rows[1] = {QStringLiteral("书本"), QStringLiteral("套"), "1", "10", "10.00", ""};
  QVector<ReceiptDetail> out;
  CollectLines(rows, &out);
  return out;
}

// The other desk: its own connection to the same database, opened the way the
// settings file of this data folder describes it.
class OtherDesk {
 public:
  OtherDesk() : name_(QStringLiteral("other_desk_%1").arg(quintptr(QThread::currentThreadId()))) {
    QSqlDatabase db;
    if (Database::CurrentKind() == Database::kPgsql) {
      db = QSqlDatabase::addDatabase("QPSQL", name_);
      ServerConnection::Configure(db, ServerConnection::ReadSettings(), 5);
    } else {
      db = QSqlDatabase::addDatabase("QSQLITE", name_);
      db.setDatabaseName(AppPaths::databasePath());
      db.setConnectOptions("QSQLITE_BUSY_TIMEOUT=5000");
    }
    db.open();
  }
  ~OtherDesk() {
    { QSqlDatabase::database(name_, false).close(); }
    QSqlDatabase::removeDatabase(name_);
  }
  QSqlDatabase db() const { return QSqlDatabase::database(name_, false); }
  bool exec(const QString& sql) {
    QSqlQuery q(db());
    return q.exec(sql);
  }
  // True once this program's own connection waits for a lock (server only).
  bool otherWaits() {
    QSqlQuery q(db());
    return q.exec(
               "select count(*) from pg_stat_activity where datname = current_database() "
               "and wait_event_type = 'Lock'") &&
           q.next() && q.value(0).toInt() > 0;
  }

 private:
  QString name_;
};

// Desk A storing receipt NO0005 on its own connection in a thread of its
// own. With `hold`, its transaction stays open until this program's
// connection waits for it (on the server; the local file gives no way to see
// that, so there it commits after a moment, while this desk waits for the
// lock).
class DeskA {
 public:
  explicit DeskA(bool hold) {
    thread_ = QThread::create([this, hold] {
      OtherDesk a;
      if (!a.db().transaction() ||
          !a.exec("insert into tb_ReceiptMain(ReceiptNO, ReceiptDate, CardNo, TotalMoney) "
                  "values('NO0005', '2026-05-01 09:00:00', 'desk A', 10)")) {
        stage_ = 2;
        return;
      }
      stage_ = 1;
      if (hold) {
        const bool server = a.db().driverName() == QLatin1String("QPSQL");
        for (int i = 0; i < 6000 && server && !a.otherWaits(); ++i) QThread::msleep(10);
        if (!server) QThread::msleep(300);
      }
      ok_ = a.db().commit();
      stage_ = 2;
    });
    thread_->start();
    // Desk A's insert is in (hold) or committed (no hold).
    while (stage_.load() < (hold ? 1 : 2)) QThread::msleep(5);
  }
  ~DeskA() {
    thread_->wait();
    delete thread_;
  }
  // Waits for desk A; true when its receipt is stored.
  bool finished() { return thread_->wait(120000) && ok_.load(); }

 private:
  QThread* thread_ = nullptr;
  std::atomic<int> stage_{0};
  std::atomic<bool> ok_{false};
};

}  // namespace

void DeskTests::initTestCase() {
  if (engine_ == Engine::Pgsql) REQUIRE_PG_SERVER();
}

void DeskTests::twoDesksAddOneNumber_data() {
  QTest::addColumn<bool>("aStillStoring");
  QTest::newRow("desk A stores at the same moment") << true;
  QTest::newRow("desk A stored a moment before") << false;
}

// Desk B's number box shows NO0005 (free when composed) while desk A stores
// NO0005 too. B's add then waits for A if A is still storing, finds the
// number taken, and stores under NO0006.
void DeskTests::twoDesksAddOneNumber() {
  QFETCH(bool, aStillStoring);
  ENGINE_DATA(data);
  TestUi ui;
  setNumbering("NO", "0005");
  QVERIFY(Database::OpenConnection(3, QString()));
  const QString composed = NextFreeReceiptNO();
  QCOMPARE(composed, QString("NO0005"));

  DeskA deskA(aStillStoring);
  ReceiptMain m = header(composed);
  QVERIFY(AddReceipt(&m, twoLines()));
  QVERIFY(deskA.finished());
  QCOMPARE(m.receiptNo, QString("NO0006"));
  QCOMPARE(Database::GetStringList("select ReceiptNO || ' ' || CardNo from tb_ReceiptMain "
                                   "order by ReceiptNO"),
           (QStringList{"NO0005 desk A", "NO0006 desk B"}));
  QCOMPARE(Database::GetStringList("select ReceiptNO || ' ' || Product from tb_ReceiptDetail "
                                   "order by ID"),
           (QStringList{QStringLiteral("NO0006 英语"), QStringLiteral("NO0006 书本")}));
  // The running part stands at the number used; the desk moves on past it and
  // offers a free number.
  QCOMPARE(ReceiptNumber::GetReceiptNOBeginNum(), QString("0006"));
  ReceiptNumber::IncReceiptNOBeginNum();
  const QString next = NextFreeReceiptNO();
  QCOMPARE(next, QString("NO0007"));
  QVERIFY(!ReceiptNumber::ReceiptNOExists(next));
  QCOMPARE(ui.shown().size(), 0);
}

// A number typed by hand that another desk took meanwhile: the receipt goes
// under the composed free number; letter case does not make a number free.
void DeskTests::typedNumberTakenMeanwhile() {
  ENGINE_DATA(data);
  TestUi ui;
  setNumbering("NO", "0001");
  QVERIFY(
      Database::InsertSql("insert into tb_ReceiptMain(ReceiptNO, ReceiptDate, CardNo, "
                          "TotalMoney) values(?, ?, ?, ?)",
                          {"X-7", "2026-05-01 09:00:00", "desk A", "10"}));
  QVERIFY(
      Database::InsertSql("insert into tb_ReceiptMain(ReceiptNO, ReceiptDate, CardNo, "
                          "TotalMoney) values(?, ?, ?, ?)",
                          {"NO0001", "2026-05-01 09:00:00", "desk A", "10"}));
  ReceiptMain m = header("x-7");
  QVERIFY(AddReceipt(&m, twoLines()));
  QCOMPARE(m.receiptNo, QString("NO0002"));
  QCOMPARE(Database::GetStringList("select count(*) from tb_ReceiptDetail where ReceiptNO = ?",
                                   {"NO0002"}),
           QStringList{"2"});
  QCOMPARE(Database::GetStringList("select count(*) from tb_ReceiptMain"), QStringList{"3"});
  // A free number is stored as it is, the settings untouched.
  m = header("Y-1");
  QVERIFY(AddReceipt(&m, twoLines()));
  QCOMPARE(m.receiptNo, QString("Y-1"));
  QCOMPARE(ReceiptNumber::GetReceiptNOBeginNum(), QString("0002"));
  QCOMPARE(ui.shown().size(), 0);
}

// The entry window of desk B shows NO0005, free when it looked; desk A stores
// NO0005 as B saves. B's receipt goes under NO0006 without a message, and the
// number box skips NO0007, which a third desk holds, to offer a free number.
void DeskTests::entryWindowAddsWhileAnotherDeskStores() {
  ENGINE_DATA(data);
  TestUi ui;
  Clock::setNow(QDateTime(QDate(2026, 5, 1), QTime(9, 0, 1)));
  setNumbering("NO", "0005");
  Fixtures::addStudent("S1", QStringLiteral("张三"));
  Fixtures::addProduct("YW", QStringLiteral("语文"), QStringLiteral("课时"), 150);
  ReceiptEntryWindow form;
  form.resize(1200, 800);
  form.show();
  QTest::qWait(0);
  QLineEdit* number = form.findChild<QLineEdit*>("edtReceiptNO");
  QVERIFY(number);
  QCOMPARE(number->text(), QString("NO0005"));
  form.findChild<QLineEdit*>("edtCardNo")->setText("S1");
  StringGrid* grid = form.findChild<StringGrid*>("sgAdd");
  grid->SetCurrentCell(1, 1);
  grid->setFocus();
  // Typed as a clerk types: the first key opens the cell's editor, the rest go there.
  for (const char c : {'y', 'w'})
    QTest::keyClick(grid->CurrentEditor() ? grid->CurrentEditor() : grid, c);
  QTest::keyClick(grid->CurrentEditor() ? grid->CurrentEditor() : grid, Qt::Key_Return);
  QCoreApplication::processEvents();
  QCOMPARE(grid->Cell(1, 1), QStringLiteral("语文"));
  Fixtures::addReceipt("NO0007", "2026-05-01 08:00:00", "desk C");

  DeskA deskA(true);
  form.findChild<QPushButton*>("btnAdd")->click();
  QVERIFY(deskA.finished());
  QCOMPARE(Database::GetStringList("select ReceiptNO || ' ' || CardNo from tb_ReceiptMain "
                                   "order by ReceiptNO"),
           (QStringList{"NO0005 desk A", "NO0006 S1", "NO0007 desk C"}));
  QCOMPARE(Fixtures::count("select count(*) from tb_ReceiptDetail where ReceiptNO = 'NO0006'"), 1);
  QCOMPARE(number->text(), QString("NO0008"));
  QCOMPARE(grid->Cell(1, 1), QString());
  QCOMPARE(ui.shown().size(), 0);
}

class SqliteDesks : public DeskTests {
  Q_OBJECT
 public:
  SqliteDesks() : DeskTests(Engine::Sqlite) {}
};

class PgsqlDesks : public DeskTests {
  Q_OBJECT
 public:
  PgsqlDesks() : DeskTests(Engine::Pgsql) {}
};

int main(int argc, char** argv) {
  return RunOnBothEngines<SqliteDesks, PgsqlDesks>(argc, argv);
}

#include "tst_desks.moc"
