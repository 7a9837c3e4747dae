/*
 * Tests the receipt-number rules: composing a number from a custom prefix, an optional yyMMdd date
 * part and a running part; advancing the stored running part; reading the three numbering
 * settings; telling whether a number is taken; and finding a running part above the numbers in a
 * list. The tests that use settings or the database run inside a TempData. Dates come from
 * Clock::setNow, so results do not hang on the real day.
 */
#include <QtTest>

#include "Clock.h"
#include "Database.h"
#include "ReceiptNumber.h"
#include "SettingsFile.h"
#include "TestSupport.h"

using namespace ReceiptNumber;

class TestReceiptNumber : public QObject {
  Q_OBJECT
 private slots:
  void compose_data();
  void compose();
  void advance_data();
  void advance();
  void fromSettingsFile();
  void exists();
  void runningPartAboveBroughtInNumbers_data();
  void runningPartAboveBroughtInNumbers();
};

// Writes the three numbering keys of the "Main" section of kConfigIni together; preDate is the
// flag text, "-1" turning the date part on and "0" turning it off in the rows below.
static void setNumbering(const QString& prefix, const QString& preDate, const QString& begin) {
  SettingsFile::WriteIniString("Main", "ReceiptNOPreCustom", prefix, kConfigIni);
  SettingsFile::WriteIniString("Main", "ReceiptNOPreDate", preDate, kConfigIni);
  SettingsFile::WriteIniString("Main", "ReceiptNOBeginNum", begin, kConfigIni);
}

void TestReceiptNumber::compose_data() {
  QTest::addColumn<QString>("prefix");
  QTest::addColumn<QString>("preDate");
  QTest::addColumn<QString>("begin");
  QTest::addColumn<QDate>("date");
  QTest::addColumn<QString>("number");
  // Each expected number is prefix + date + running part: "A", 24 July 2015 as 150724 and
  // "0000001" give "A1507240000001".
  const QDate jul24(2015, 7, 24);
  QTest::newRow("prefix and date") << "A"
                                   << "-1"
                                   << "0000001" << jul24 << "A1507240000001";
  QTest::newRow("running part alone") << ""
                                      << "0"
                                      << "0000001" << jul24 << "0000001";
  // Month and day keep two digits each, so 1 March 2016 becomes 160301.
  QTest::newRow("1 March") << "NO"
                           << "-1"
                           << "0001" << QDate(2016, 3, 1) << "NO1603010001";
  // Only some flag texts turn the date on: "-1" and "true" do, while "FALSE", "yes" and an empty
  // flag leave it off, as the expected numbers show.
  QTest::newRow("True word") << ""
                             << "true"
                             << "5" << jul24 << "1507245";
  QTest::newRow("FALSE word") << ""
                              << "FALSE"
                              << "5" << jul24 << "5";
  QTest::newRow("unreadable flag is off") << "X"
                                          << "yes"
                                          << "5" << jul24 << "X5";
  QTest::newRow("empty flag is off") << "X"
                                     << ""
                                     << "5" << jul24 << "X5";
  // A running part that is empty or not all digits is replaced by "0000001" rather than refused.
  QTest::newRow("empty running part") << "A"
                                      << "0"
                                      << "" << jul24 << "A0000001";
  QTest::newRow("non-numeric running part") << "A"
                                            << "0"
                                            << "12b" << jul24 << "A0000001";
  // Blanks around the running part are trimmed, but its leading zeros stay.
  QTest::newRow("blanks around running part") << ""
                                              << "0"
                                              << " 042 " << jul24 << "042";
}

void TestReceiptNumber::compose() {
  QFETCH(QString, prefix);
  QFETCH(QString, preDate);
  QFETCH(QString, begin);
  QFETCH(QDate, date);
  QFETCH(QString, number);
  // ComposeReceiptNO takes the date as an argument, unlike GetReceiptNO, which reads the clock.
  QCOMPARE(ComposeReceiptNO(prefix, preDate, begin, date), number);
}

void TestReceiptNumber::advance_data() {
  QTest::addColumn<QString>("before");
  QTest::addColumn<QString>("after");
  // Advancing keeps the width of the running part by padding with zeros, and it adds a digit on a
  // carry: "0099" becomes "0100" and "9999999" becomes "10000000".
  QTest::newRow("0000001") << "0000001"
                           << "0000002";
  QTest::newRow("0000009") << "0000009"
                           << "0000010";
  QTest::newRow("0099") << "0099"
                        << "0100";
  QTest::newRow("9") << "9"
                     << "10";
  QTest::newRow("999") << "999"
                       << "1000";
  QTest::newRow("9999999") << "9999999"
                           << "10000000";
  // Twenty-three nines carry into a 1 followed by twenty-three zeros, so no 64-bit range may limit
  // the increment.
  QTest::newRow("beyond 64 bits") << "99999999999999999999999"
                                  << "100000000000000000000000";
  // An empty or non-numeric stored value counts as the default "0000001" and so advances to
  // "0000002".
  QTest::newRow("empty") << ""
                         << "0000002";
  QTest::newRow("letters") << "abc"
                           << "0000002";
}

void TestReceiptNumber::advance() {
  QFETCH(QString, before);
  QFETCH(QString, after);
  TempData data;
  // With an empty prefix and the date off, the composed number equals the running part, so both
  // checks below expect the same text.
  setNumbering("", "0", before);
  // IncReceiptNOBeginNum writes the advanced value back to the settings, where
  // GetReceiptNOBeginNum then reads it.
  IncReceiptNOBeginNum();
  QCOMPARE(GetReceiptNOBeginNum(), after);
  QCOMPARE(GetReceiptNO(), after);
}

void TestReceiptNumber::runningPartAboveBroughtInNumbers_data() {
  QTest::addColumn<QStringList>("numbers");
  QTest::addColumn<QString>("prefix");
  QTest::addColumn<QString>("preDate");
  QTest::addColumn<QString>("current");
  QTest::addColumn<QString>("next");
  // Adjacent string literals join, so the last entry is the single string "NO2412310100" and the
  // list holds six entries.
  const QStringList old{"NO0007",
                        "no0042",
                        "NO0009",
                        "X0999",
                        "NOabc",
                        "NO241231"
                        "0100"};
  // With the date off, everything after "NO", in any letter case, is the running part. "X0999" has
  // another prefix and "NOabc" has no digits, so the highest is 2412310100 and the next is
  // 2412310101.
  QTest::newRow("above the highest of the prefix, any case") << old << "NO"
                                                             << "0"
                                                             << "0001"
                                                             << "2412310101";
  // With the date on, the six digits after the prefix are a date of any day and are not compared.
  // Only "NO2412310100" is long enough to hold one, so its running part 0100 gives 0101.
  QTest::newRow("a date part of any day") << old << "NO"
                                          << "-1"
                                          << "0001"
                                          << "0101";
  // The result takes the width of the current running part: 5 + 1 = 6, padded to four digits as
  // "0006".
  QTest::newRow("as wide as the current running part") << QStringList{"NO5"} << "NO"
                                                       << "0"
                                                       << "0001"
                                                       << "0006";
  // When the current running part is already above every number of the series, it is returned
  // unchanged.
  QTest::newRow("the current one when it is higher") << QStringList{"NO0005"} << "NO"
                                                     << "0"
                                                     << "0100"
                                                     << "0100";
  // "AB0005" has another prefix and a bare "NO" has no running part, so nothing in the list counts
  // and the current part is kept.
  QTest::newRow("the current one when none is of the series") << QStringList{"AB0005", "NO"} << "NO"
                                                              << "0"
                                                              << "0001"
                                                              << "0001";
  // With an empty prefix every entry counts; 999 + 1 carries into 1000, wider than the three-digit
  // current part.
  QTest::newRow("carries over into a wider number") << QStringList{"999"} << ""
                                                    << "0"
                                                    << "001"
                                                    << "1000";
}

void TestReceiptNumber::runningPartAboveBroughtInNumbers() {
  QFETCH(QStringList, numbers);
  QFETCH(QString, prefix);
  QFETCH(QString, preDate);
  QFETCH(QString, current);
  QFETCH(QString, next);
  QCOMPARE(RunningPartAbove(numbers, prefix, preDate, current), next);
}

void TestReceiptNumber::fromSettingsFile() {
  TempData data;
  // No settings at all: a usable number all the same.
  QCOMPARE(GetReceiptNO(), QString("0000001"));
  QCOMPARE(GetReceiptNOBeginNum(), QString());
  setNumbering("A", "-1", "0000001");
  // One second before midnight, so that the next reading shows the new day being picked up.
  Clock::setNow(QDateTime(QDate(2016, 3, 1), QTime(23, 59, 59)));
  const QString before = GetReceiptNO();
  QCOMPARE(before, QString("A1603010000001"));
  // The date is taken at the moment of composing.
  Clock::setNow(QDateTime(QDate(2016, 3, 2), QTime(0, 0, 1)));
  QCOMPARE(GetReceiptNO(), QString("A1603020000001"));
  // Composing changes nothing.
  QCOMPARE(GetReceiptNOBeginNum(), QString("0000001"));
}

void TestReceiptNumber::exists() {
  TempData data;
  TestUi ui;
  // The number is stored in lower case, so the look-ups below check that matching ignores letter
  // case.
  QVERIFY(Database::ExecSql("insert into tb_ReceiptMain (ReceiptNO, CardNo) values (?, ?)",
                            {"a0005", "S1"}));
  QVERIFY(ReceiptNOExists("a0005"));
  QVERIFY(ReceiptNOExists("A0005"));
  QVERIFY(!ReceiptNOExists("A0006"));
  // A number with a trailing quote is simply not found, and the final check makes sure it raised
  // no report.
  QVERIFY(!ReceiptNOExists("a0005'"));
  VERIFY_NO_REPORTS(ui);
}

QTEST_GUILESS_MAIN(TestReceiptNumber)
#include "tst_receiptnumber.moc"
