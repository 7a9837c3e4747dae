#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QtTest>

#include "AppPaths.h"
#include "Database.h"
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

 private:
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

void TestCommandLine::checkData() {
  TempData data(TempData::Where::LocalFile);
  TestUi ui;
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
  QVERIFY(
      Database::ExecSql("insert into tb_ReceiptMain (ReceiptNO, ReceiptDate, CardNo, TotalMoney) "
                        "values ('OFF', '2024-01-01 10:00:00', 'S1', 20)"));
  QVERIFY(Database::ExecSql(
      "insert into tb_ReceiptDetail (\"index\", ReceiptNO, Product, Num, Price, SubTotal, Money9, "
      "Money8, Money7, Money6, Money5, Money4, Money3, Money2, Money1) values "
      "(1, 'OFF', 'x', 1, 10, 10, '', '', '', '', '', '￥', '1', '0', '0')"));
  Database::CloseAll();
  r = run({"--check-data", "--data", data.dir()});
  QCOMPARE(r.code, 1);
  QVERIFY2(r.out.contains(QStringLiteral("收据 NOLINES 没有明细")), qPrintable(r.out));
  QVERIFY2(r.out.contains(QStringLiteral("收据 OFF 的合计金额 20.00 与明细金额之和 10.00 不符")),
           qPrintable(r.out));
  QVERIFY2(r.out.contains(QStringLiteral("收据 OFF 第1行的金额栏")), qPrintable(r.out));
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

void TestCommandLine::badSettingsStopWithAMessage() {
  QFETCH(QString, section);
  QFETCH(QString, key);
  QFETCH(QString, value);
  QFETCH(QString, says);
  TempData data(TempData::Where::LocalFile);
  const QString ini = data.dir() + "/Config.ini";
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
    QVERIFY2(!r.err.contains("ok   "), qPrintable(r.err));
  }
}

void TestCommandLine::leftoversGoAtStart() {
  TempData data(TempData::Where::LocalFile);
  QVERIFY(Database::OpenConnection(3, QString()));
  Database::CloseAll();
  for (const QString& s : QStringList{".restore", ".restore-wal", ".restore-shm"}) {
    QFile f(AppPaths::databasePath() + s);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(1 << 16, 'x'));
  }
  const Run r = run({"--self-test", "--data", data.dir()});
  QCOMPARE(r.code, 0);
  QVERIFY2(r.err.contains(QStringLiteral("临时文件已删除")), qPrintable(r.err));
  QVERIFY(r.err.contains("Data.mdb.restore-wal"));
  QVERIFY(!QFileInfo::exists(AppPaths::databasePath() + ".restore"));
  QVERIFY(!QFileInfo::exists(AppPaths::databasePath() + ".restore-wal"));
}

QTEST_MAIN(TestCommandLine)
#include "tst_commandline.moc"
