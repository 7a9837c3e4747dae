/*
 * Runs the built program as a child process on temporary data folders and checks its command-line
 * tools. It covers --check-data reporting bad receipts with exit 1, and bad settings stopping
 * --self-test and --check-data with a readable message. It also covers restore leftovers removed
 * at start, and --import-old bringing in an old Access file with a report, refusal of duplicate
 * numbers, and nothing kept when the import is killed. Each test prepares rows in-process through
 * Database, calls CloseAll before run() so the child works on the file alone, and reopens the
 * database afterwards to inspect it. run() collects the exit code, both outputs and the elapsed
 * time.
 */
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QtTest>

#include "AppPaths.h"
#include "Database.h"
#include "DbMaintenance.h"
#include "SettingsFile.h"
#include "TestSupport.h"

// The program started from the command line on a data folder: the data check,
// bad settings, and the clean-up of what a killed restore left.
class TestCommandLine : public QObject {
  Q_OBJECT
 private slots:
  void checkData();
  void badSettingsStopWithAMessage_data();
  void badSettingsStopWithAMessage();
  void leftoversGoAtStart();
  void importOld();
  void importKilledHalfwayWritesNothing();

 private:
  // code keeps -1 when the child did not finish within a minute and becomes -2 when it crashed, so
  // neither case can match a real exit code.
  struct Run {
    int code = -1;
    QString out, err;
    qint64 ms = 0;
  };
  static Run run(const QStringList& args) {
    QProcess p;
    QElapsedTimer t;
    t.start();
    p.start(QStringLiteral(VESMOR_EXE), args);
    Run r;
    // On timeout the child is killed and waited for, and the default Run is returned, so any
    // exit-code check then fails.
    if (!p.waitForFinished(60000)) {
      p.kill();
      p.waitForFinished();
      return r;
    }
    r.ms = t.elapsed();
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
  }
};

// Starts from a clean database, which must pass with exit 0, then writes rows directly with SQL,
// bypassing the receipt store, and expects each fault to be named.
void TestCommandLine::checkData() {
  TempData data(TempData::Where::LocalFile);
  TestUi ui;
  // The database is opened here and then closed, so the child process opens it alone.
  QVERIFY(Database::OpenConnection(3, QString()));
  Database::CloseAll();
  Run r = run({"--check-data", "--data", data.dir()});
  QCOMPARE(r.code, 0);
  QVERIFY2(r.out.contains(QStringLiteral("没有发现问题")), qPrintable(r.out + r.err));

  // Receipts written around the store: one without lines, one whose total is
  // not its lines, one whose digit columns are wrong.
  QVERIFY(
      Database::ExecSql("insert into tb_ReceiptMain (ReceiptNO, ReceiptDate, CardNo, TotalMoney) "
                        "values ('NOLINES', '2024-01-01 10:00:00', 'S1', 13110)"));
  // OFF has a total of 20 but a single line of 10, which gives the sum mismatch. Its digit columns
  // are filled so that they do not agree with that line, which gives the third message.
  QVERIFY(
      Database::ExecSql("insert into tb_ReceiptMain (ReceiptNO, ReceiptDate, CardNo, TotalMoney) "
                        "values ('OFF', '2024-01-01 10:00:00', 'S1', 20)"));
  QVERIFY(Database::ExecSql(
      "insert into tb_ReceiptDetail (\"index\", ReceiptNO, Product, Num, Price, SubTotal, Money9, "
      "Money8, Money7, Money6, Money5, Money4, Money3, Money2, Money1) values "
      "(1, 'OFF', 'x', 1, 10, 10, '', '', '', '', '', '￥', '1', '0', '0')"));
  Database::CloseAll();
  r = run({"--check-data", "--data", data.dir()});
  // Exit code 1 means problems were found. The messages quote the receipt number, and amounts
  // appear with two decimals, as 20.00 and 10.00.
  QCOMPARE(r.code, 1);
  QVERIFY2(r.out.contains(QStringLiteral("收据 NOLINES 没有明细")), qPrintable(r.out));
  QVERIFY2(r.out.contains(QStringLiteral("收据 OFF 的合计金额 20.00 与明细金额之和 10.00 不符")),
           qPrintable(r.out));
  QVERIFY2(r.out.contains(QStringLiteral("收据 OFF 第1行的金额栏")), qPrintable(r.out));
  // The checker reports on stdout only, never through the UI.
  VERIFY_NO_REPORTS(ui);
}

void TestCommandLine::badSettingsStopWithAMessage_data() {
  QTest::addColumn<QString>("section");
  QTest::addColumn<QString>("key");
  QTest::addColumn<QString>("value");
  QTest::addColumn<QString>("says");
  QTest::newRow("password not encrypted") << "pgsql"
                                          << "Password"
                                          << "secret"
                                          << "不是加密后的形式";
  QTest::newRow("unknown database kind") << "Main"
                                         << "DatabaseKind"
                                         << "nonsense"
                                         << "不受支持";
}

// Each row spoils one setting in Config.ini, then both --self-test and --check-data must stop with
// a positive exit code and a message that names the fault.
void TestCommandLine::badSettingsStopWithAMessage() {
  QFETCH(QString, section);
  QFETCH(QString, key);
  QFETCH(QString, value);
  QFETCH(QString, says);
  TempData data(TempData::Where::LocalFile);
  const QString ini = data.dir() + "/Config.ini";
  // For the password row, a complete pgsql section is written first, so that the plain password is
  // the only thing wrong with the settings.
  if (section == "pgsql") {
    QVERIFY(SettingsFile::WriteIniString("Main", "DatabaseKind", "pgsql", ini));
    QVERIFY(SettingsFile::WriteIniString("pgsql", "DataSource", "127.0.0.1:1", ini));
    QVERIFY(SettingsFile::WriteIniString("pgsql", "Database", "vesmor", ini));
    QVERIFY(SettingsFile::WriteIniString("pgsql", "UserID", "vesmor", ini));
  }
  QVERIFY(SettingsFile::WriteIniString(section, key, value, ini));
  for (const char* option : {"--self-test", "--check-data"}) {
    const Run r = run({option, "--data", data.dir()});
    QVERIFY2(r.code > 0, qPrintable(QString("%1: exit %2").arg(option).arg(r.code)));
    QVERIFY2(r.err.contains(says), qPrintable(r.err));
    // No internals of the decryption, and no main window.
    QVERIFY2(!r.err.contains("EConvertError") && !r.err.contains("DecryptString"),
             qPrintable(r.err));
    // No "ok   " line may appear, so the run stops before its checks begin.
    QVERIFY2(!r.err.contains("ok   "), qPrintable(r.err));
  }
}

// Files that a killed restore leaves beside the database must be removed by the next start, which
// still exits 0.
void TestCommandLine::leftoversGoAtStart() {
  TempData data(TempData::Where::LocalFile);
  QVERIFY(Database::OpenConnection(3, QString()));
  Database::CloseAll();
  // Three 64 KiB files take the database path plus the restore suffixes for the main file, WAL and
  // shared memory.
  for (const QString& s : QStringList{".restore", ".restore-wal", ".restore-shm"}) {
    QFile f(AppPaths::databasePath() + s);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(1 << 16, 'x'));
  }
  const Run r = run({"--self-test", "--data", data.dir()});
  QCOMPARE(r.code, 0);
  // The removal is announced on stderr, and each removed file is named.
  QVERIFY2(r.err.contains(QStringLiteral("临时文件已删除")), qPrintable(r.err));
  QVERIFY(r.err.contains("Data.mdb.restore-wal"));
  QVERIFY(!QFileInfo::exists(AppPaths::databasePath() + ".restore"));
  QVERIFY(!QFileInfo::exists(AppPaths::databasePath() + ".restore-wal"));
}

// Imports an old Access database into fresh local data. It then checks the per-table counts, the
// total amount, the saved report, and the refusals on a second run, on a non-Access file and on a
// missing argument.
void TestCommandLine::importOld() {
  // The old version's folder as the school copied it: Data/Data.mdb inside.
  TempData data(TempData::Where::LocalFile);
  TestUi ui;
  QVERIFY(Database::OpenConnection(3, QString()));
  // The backup folder is read while the database is open; the import's report is looked for there
  // afterwards.
  const QString backups = DbMaintenance::BackupDir();
  Database::CloseAll();
  const QString oldFolder = data.root() + "/old";
  QVERIFY(QDir().mkpath(oldFolder + "/Data"));
  // A Python script writes the old-format fixture file at the path given, with the --without-twins
  // flag.
  QProcess writer;
  writer.start("/usr/bin/python3", {QStringLiteral(VESMOR_SOURCE_DIR "/tests/jet/make_fixture.py"),
                                    oldFolder + "/Data/Data.mdb", "--without-twins"});
  QVERIFY(writer.waitForFinished(60000) && writer.exitCode() == 0);

  // A folder is accepted as well as a file; the old database is found at Data/Data.mdb inside it.
  Run r = run({"--import-old", oldFolder, "--data", data.dir()});
  QCOMPARE(r.code, 0);
  // stdout has one tab-separated line per table; tb_ReceiptMain must show 6 and 6.
  QVERIFY2(r.out.contains("tb_ReceiptMain\t6\t6"), qPrintable(r.out + r.err));
  QVERIFY2(r.out.contains("收据金额合计（导入后）：1265.75"), qPrintable(r.out));
  QVERIFY2(r.err.contains("收据"), qPrintable(r.err));
  // Exactly one import report is saved in the backup folder, and it names the source file it read.
  const QStringList saved = QDir(backups).entryList({"旧版数据导入报告_*.txt"}, QDir::Files);
  QCOMPARE(saved.size(), 1);
  QFile report(QDir(backups).filePath(saved.first()));
  QVERIFY(report.open(QIODevice::ReadOnly));
  QVERIFY(QString::fromUtf8(report.readAll()).contains(oldFolder + "/Data/Data.mdb"));

  // Again: every number is taken now, so nothing is written and it says why.
  r = run({"--import-old", oldFolder + "/Data/Data.mdb", "--data", data.dir()});
  // On the second run, given the file path directly, every receipt number already exists. The run
  // exits 1, writes nothing, and names a clashing number.
  QCOMPARE(r.code, 1);
  QVERIFY2(r.err.contains("已有") && r.err.contains("NO20240101001"), qPrintable(r.err));
  // A file that is no Access file at all.
  r = run({"--import-old", QStringLiteral(VESMOR_SOURCE_DIR "/README.md"), "--data", data.dir()});
  // A file that is not an Access database is refused with exit 1.
  QCOMPARE(r.code, 1);
  QVERIFY2(r.err.contains("不是 Access 数据文件"), qPrintable(r.err));
  // Without the argument (and without --data) the run is a usage error: exit 2, with a message
  // that names the option.
  r = run({"--import-old"});
  QCOMPARE(r.code, 2);
  QVERIFY2(r.err.contains("--import-old"), qPrintable(r.err));
  VERIFY_NO_REPORTS(ui);
}

// Kills an import during its receipts phase and checks that none of its rows remain; a second,
// unkilled import of the same file then succeeds.
void TestCommandLine::importKilledHalfwayWritesNothing() {
  TempData data(TempData::Where::LocalFile);
  TestUi ui;
  QVERIFY(Database::OpenConnection(3, QString()));
  // The student count before the import, to compare after the killed run.
  const int studentsBefore =
      Database::GetStringList("select count(*) from tb_Student").value(0).toInt();
  Database::CloseAll();
  const QString old = data.root() + "/Data.mdb";
  QProcess writer;
  // Five thousand receipts make the receipts phase long enough that the kill lands while it runs.
  writer.start("/usr/bin/python3", {QStringLiteral(VESMOR_SOURCE_DIR "/tests/jet/make_fixture.py"),
                                    old, "--without-twins", "--receipts", "5000"});
  QVERIFY(writer.waitForFinished(120000) && writer.exitCode() == 0);

  // Killed as soon as it says it stores receipts (five thousand of them
  // are still to come): the students and name lists before them are in the
  // same transaction and go with it.
  QProcess p;
  p.start(QStringLiteral(VESMOR_EXE), {"--import-old", old, "--data", data.dir()});
  // With stderr as the read channel, waitForReadyRead wakes up for the progress text.
  p.setReadChannel(QProcess::StandardError);  // where it tells its progress
  QByteArray said;
  // The loop stops when the receipts marker appears, when the child exits, or after 30 seconds
  // with no output; the next check tells these cases apart.
  while (!said.contains("收据：") && p.state() != QProcess::NotRunning && p.waitForReadyRead(30000))
    said += p.readAllStandardError();
  QVERIFY2(said.contains("收据："), said.constData());
  // QProcess::kill sends SIGKILL on Unix, so the child gets no chance to clean up; CrashExit
  // confirms the kill, not a normal finish.
  p.kill();
  QVERIFY(p.waitForFinished(30000));
  QCOMPARE(p.exitStatus(), QProcess::CrashExit);

  // After reopening, the students are back to the earlier count, there are no receipts, and the
  // imported login user is absent, so the whole transaction was dropped.
  QVERIFY(Database::OpenConnection(3, QString()));
  QCOMPARE(Database::GetStringList("select count(*) from tb_Student").value(0).toInt(),
           studentsBefore);
  QCOMPARE(Database::GetStringList("select count(*) from tb_ReceiptMain"), QStringList{"0"});
  QCOMPARE(Database::GetStringList("select count(*) from tb_User where UserName = ?", {"wang"}),
           QStringList{"0"});
  // And the same file then comes over whole.
  Database::CloseAll();
  // A full import on the same data then exits 0, so the killed run left nothing behind that blocks
  // it.
  const Run r = run({"--import-old", old, "--data", data.dir()});
  QCOMPARE(r.code, 0);
  VERIFY_NO_REPORTS(ui);
}

QTEST_MAIN(TestCommandLine)
#include "tst_commandline.moc"
