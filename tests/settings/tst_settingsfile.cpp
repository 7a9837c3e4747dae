/*
 * Tests the SettingsFile INI helpers against a config file that lives inside a fresh TempData for
 * each case. The cases cover defaults for a missing file or key, how integers and booleans are
 * parsed, case-insensitive section and key matching, keeping other content on a write, and Chinese
 * text stored as UTF-8 or GB18030. They also cover writes that fail and any path passed in place
 * of kConfigIni. Each test writes raw bytes first where it needs them, then reads through the
 * public functions.
 */
#include <QFile>
#include <QStringEncoder>
#include <QtTest>

#include "AppPaths.h"
#include "SettingsFile.h"
#include "TestSupport.h"

using namespace SettingsFile;

class TestSettingsFile : public QObject {
  Q_OBJECT
 private slots:
  void missingFileGivesDefaults();
  void integers_data();
  void integers();
  void booleans_data();
  void booleans();
  void writesKeepOtherKeysAndIgnoreCase();
  void chineseRoundTrip();
  void readsGb18030File();
  void failedWrite();
  void otherFileNamesUsedAsTheyStand();
};

// Every caller creates its TempData first, so the bytes land at that case's config path. On
// failure QVERIFY returns only from this helper, and the test keeps running after being marked
// failed.
static void writeRaw(const QByteArray& bytes) {
  QFile f(AppPaths::configIniPath());
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

void TestSettingsFile::missingFileGivesDefaults() {
  TempData data;
  QVERIFY(!QFile::exists(AppPaths::configIniPath()));
  QCOMPARE(ReadIniInteger("Main", "ReceiptListFilter", 0, kConfigIni), 0);
  QCOMPARE(ReadIniBool("Main", "StatReceiptDate", true, kConfigIni), true);
  QCOMPARE(ReadIniString("Main", "ReceiptNOBeginNum", "", kConfigIni), QString());
}

// Anything that is not an integer falls back to the default of 7, and so does an empty value. For
// example, "abc" reads as 7, while "-2" keeps its sign.
void TestSettingsFile::integers_data() {
  QTest::addColumn<QByteArray>("value");
  QTest::addColumn<int>("expected");
  QTest::newRow("number") << QByteArray("3") << 3;
  QTest::newRow("negative") << QByteArray("-2") << -2;
  QTest::newRow("not a number") << QByteArray("abc") << 7;
  QTest::newRow("empty") << QByteArray("") << 7;
}

void TestSettingsFile::integers() {
  QFETCH(QByteArray, value);
  QFETCH(int, expected);
  TempData data;
  writeRaw("[Main]\nReceiptListFilter=" + value + "\n");
  QCOMPARE(ReadIniInteger("Main", "ReceiptListFilter", 7, kConfigIni), expected);
}

// Any nonzero integer reads as true and 0 reads as false. Non-numeric text such as "yes" gives
// whatever default was passed, so both defaults are checked.
void TestSettingsFile::booleans_data() {
  QTest::addColumn<QByteArray>("value");
  QTest::addColumn<bool>("def");
  QTest::addColumn<bool>("expected");
  QTest::newRow("2 is true") << QByteArray("2") << false << true;
  QTest::newRow("0 is false") << QByteArray("0") << true << false;
  QTest::newRow("-1 is true") << QByteArray("-1") << false << true;
  QTest::newRow("text gives the default") << QByteArray("yes") << true << true;
  QTest::newRow("text gives the default, false") << QByteArray("yes") << false << false;
}

void TestSettingsFile::booleans() {
  QFETCH(QByteArray, value);
  QFETCH(bool, def);
  QFETCH(bool, expected);
  TempData data;
  writeRaw("[Main]\nStatPayType=" + value + "\n");
  QCOMPARE(ReadIniBool("Main", "StatPayType", def, kConfigIni), expected);
}

void TestSettingsFile::writesKeepOtherKeysAndIgnoreCase() {
  TempData data;
  // The starting file holds a comment line, a Main section with one key and an mssql section. The
  // writes below must leave all of them readable.
  writeRaw("; kept comment\n[Main]\nReceiptTemplateIndex=2\n[mssql]\nDataSource=srv\n");
  // The section and key are given in different letter case from the stored ones, yet they match.
  // Booleans are stored as the text "0" or "1", as the string reads show.
  QVERIFY(WriteIniBool("MAIN", "statcashier", false, kConfigIni));
  QVERIFY(WriteIniInteger("main", "ReceiptListFilter", -3, kConfigIni));
  QCOMPARE(ReadIniString("Main", "StatCashier", "", kConfigIni), QString("0"));
  QVERIFY(WriteIniBool("Main", "StatCashier", true, kConfigIni));
  QCOMPARE(ReadIniString("main", "STATCASHIER", "", kConfigIni), QString("1"));
  QCOMPARE(ReadIniInteger("Main", "receiptlistfilter", 0, kConfigIni), -3);
  QCOMPARE(ReadIniInteger("Main", "ReceiptTemplateIndex", 0, kConfigIni), 2);
  QCOMPARE(ReadIniString("MSSQL", "datasource", "", kConfigIni), QString("srv"));
  QFile f(AppPaths::configIniPath());
  QVERIFY(f.open(QIODevice::ReadOnly));
  // The leading comment line survives two rewrites of the file.
  QVERIFY(f.readAll().contains("; kept comment"));
}

void TestSettingsFile::chineseRoundTrip() {
  TempData data;
  QVERIFY(WriteIniString("Main", "ReceiptNOPreCustom", "收据-A", kConfigIni));
  QCOMPARE(ReadIniString("Main", "ReceiptNOPreCustom", "", kConfigIni), QString("收据-A"));
}

void TestSettingsFile::readsGb18030File() {
  TempData data;
  QStringEncoder gb("GB18030");
  QVERIFY(gb.isValid());
  // GB18030 bytes with CRLF line endings, with no UTF-8 marking, must still read back as the same
  // Chinese text.
  const QByteArray bytes = gb.encode(QString("[Main]\r\nReceiptNOPreCustom=培训收据\r\n"));
  writeRaw(bytes);
  QCOMPARE(ReadIniString("Main", "ReceiptNOPreCustom", "", kConfigIni), QString("培训收据"));
  // a write keeps the value readable (the file is UTF-8 from then on)
  QVERIFY(WriteIniInteger("Main", "StatShowStyle", 2, kConfigIni));
  QCOMPARE(ReadIniString("Main", "ReceiptNOPreCustom", "", kConfigIni), QString("培训收据"));
}

void TestSettingsFile::failedWrite() {
  TempData data;
  // The folders in this path do not exist, so every write returns false and the read gives back
  // its default "d".
  const QString missing = data.root() + "/no/such/folder/Config.ini";
  QVERIFY(!WriteIniString("Main", "x", "1", missing));
  QVERIFY(!WriteIniBool("Main", "x", true, missing));
  QCOMPARE(ReadIniString("Main", "x", "d", missing), QString("d"));
}

// A full path is used exactly as given. Writing to it creates that file and leaves the config file
// absent, and lookups there also ignore case.
void TestSettingsFile::otherFileNamesUsedAsTheyStand() {
  TempData data;
  const QString other = data.root() + "/other.ini";
  QVERIFY(WriteIniString("A", "k", "v", other));
  QVERIFY(QFile::exists(other));
  QVERIFY(!QFile::exists(AppPaths::configIniPath()));
  QCOMPARE(ReadIniString("a", "K", "", other), QString("v"));
}

QTEST_MAIN(TestSettingsFile)
#include "tst_settingsfile.moc"
