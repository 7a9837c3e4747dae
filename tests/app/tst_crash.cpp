#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QtTest>

#include "AppPaths.h"
#include "BackupCopy.h"
#include "Clock.h"
#include "DataFile.h"
#include "Database.h"
#include "DbMaintenance.h"
#include "ReceiptCheck.h"
#include "ReceiptStore.h"
#include "TestSupport.h"

// A worker killed (SIGKILL) at random points while it stores receipts, backs
// up or restores: afterwards the database passes the data check, every file
// named like a backup is a whole database, and the next start cleans up what
// the worker left half done.
class TestCrash : public QObject {
  Q_OBJECT
 private slots:
  void init();
  void cleanup();
  void receiptsSurviveKills();
  void backupsSurviveKills();
  void restoreSurvivesKills();

 private:
  // Starts the worker, lets it run for a random time up to `maxMs` after it
  // is ready, then kills it. True when it was killed (not finished by itself).
  bool runAndKill(const QStringList& args, int maxMs);
  void verifyDatabase(const char* where, int round);
  QString backupDir() const { return data_->home() + "/Vesmor教育培训学校收据打印数据库备份"; }

  TempData* data_ = nullptr;
  TestUi* ui_ = nullptr;
};

void TestCrash::init() {
  data_ = new TempData(TempData::Where::LocalFile);
  ui_ = new TestUi;
  QVERIFY(Database::OpenConnection(3, QString()));
  // Enough receipts that a copy takes a while.
  Database::Transaction tx;
  for (int r = 1; r <= 1500; ++r) {
    const QString no = QString("S%1").arg(r, 6, 10, QChar('0'));
    QVERIFY(
        Database::ExecSql("insert into tb_ReceiptMain (ReceiptNO, ReceiptDate, CardNo, "
                          "TotalMoney) values (?, '2024-01-01 10:00:00', 'S1', 100)",
                          {no}));
    for (int i = 1; i <= 10; ++i) {
      QVariantList values{i, no};
      for (const QString& d : ReceiptStore::MoneyDigits("10.00")) values << d;
      QVERIFY(Database::ExecSql(
          "insert into tb_ReceiptDetail (\"index\", ReceiptNO, Product, Num, Price, SubTotal, "
          "Money9, Money8, Money7, Money6, Money5, Money4, Money3, Money2, Money1) "
          "values (?, ?, '课程名称比较长的一门课', 1, 10, 10, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
          values));
    }
  }
  QVERIFY(tx.Commit());
  Database::CloseAll();
}

void TestCrash::cleanup() {
  VERIFY_NO_REPORTS(*ui_);
  delete ui_;
  delete data_;
}

bool TestCrash::runAndKill(const QStringList& args, int maxMs) {
  QProcess p;
  p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  p.start(QStringLiteral(VESMOR_CRASHCHILD), args);
  if (!p.waitForStarted(20000)) return false;
  // "ready" once the database is open.
  while (!p.canReadLine() && p.state() == QProcess::Running) p.waitForReadyRead(20000);
  QThread::msleep(QRandomGenerator::global()->bounded(maxMs + 1));
  const bool killed = p.state() == QProcess::Running;
  p.kill();
  p.waitForFinished(20000);
  return killed;
}

void TestCrash::verifyDatabase(const char* where, int round) {
  Database::CloseAll();
  bool read = false;
  const QStringList problems = ReceiptCheck::FindProblems(&read);
  QVERIFY2(read && problems.isEmpty(),
           qPrintable(QString("%1, kill %2: %3").arg(where).arg(round).arg(problems.join("; "))));
  Database::CloseAll();
}

void TestCrash::receiptsSurviveKills() {
  int killed = 0;
  for (int round = 0; round < 150; ++round) {
    killed += runAndKill({"receipts", AppPaths::dataDir()}, 120);
    verifyDatabase("receipts", round);
  }
  QVERIFY(killed > 100);
}

void TestCrash::backupsSurviveKills() {
  int killed = 0;
  QSet<QString> checked;
  for (int round = 0; round < 60; ++round) {
    // Long enough now and then for whole copies to be made.
    killed += runAndKill({"backup", AppPaths::dataDir()}, 1500);
    // Whatever carries a backup's name is a whole database.
    for (const QString& name : QDir(backupDir()).entryList({"*.bak"}, QDir::Files)) {
      if (checked.contains(name)) continue;
      const QString problem = BackupCopy::CheckFile(backupDir() + "/" + name);
      QVERIFY2(problem.isEmpty(), qPrintable(name + ": " + problem));
      checked.insert(name);
    }
  }
  QVERIFY(killed > 50);
  QVERIFY(!checked.isEmpty());
  DbMaintenance::CleanLeftovers();
  QCOMPARE(QDir(backupDir()).entryList({"*.part*"}, QDir::Files), QStringList());
  verifyDatabase("backup", 100);
}

void TestCrash::restoreSurvivesKills() {
  QVERIFY(Database::OpenConnection(3, QString()));
  Clock::setNow(QDateTime(QDate(2020, 1, 1), QTime(0, 0, 0)));
  const QString backup = DbMaintenance::BackupDatabase();
  QVERIFY(!backup.isEmpty());
  Database::CloseAll();
  for (int round = 0; round < 40; ++round) {
    runAndKill({"restore", AppPaths::dataDir(), backup}, 300);
    // The next start: leftovers go, the database in place is whole.
    DbMaintenance::CleanLeftovers();
    QVERIFY(!QFileInfo::exists(AppPaths::databasePath() + ".restore"));
    QCOMPARE(DataFile::Inspect(AppPaths::databasePath()).kind, DataFile::Verdict::Ours);
    verifyDatabase("restore", round);
    for (const QString& name : QDir(backupDir()).entryList({"*.bak"}, QDir::Files)) {
      const QString problem = BackupCopy::CheckFile(backupDir() + "/" + name);
      QVERIFY2(problem.isEmpty(), qPrintable(name + ": " + problem));
    }
  }
}

QTEST_MAIN(TestCrash)
#include "tst_crash.moc"
