// The plain code under both statistics windows: money rounding, the condition
// clause, the default range, and the runs against a real store.
#include <QLocale>
#include <QtTest>

#include "StatChart.h"
#include "StatConditions.h"
#include "StatFixture.h"
#include "StatMoney.h"
#include "StatRun.h"
#include "StatStore.h"
#include "TestSupport.h"

using StatConditions::Values;

// Qt Test runs each private slot as a test; a slot ending in _data fills the rows that the
// same-named slot reads through QFETCH, once per row. Each test that runs against the store first
// creates TempData and TestUi and ends with VERIFY_NO_REPORTS, so any message the code under test
// would show fails the test.
class TestStatLogic : public QObject {
  Q_OBJECT
 private slots:
  void cents_data();
  void cents();
  void numberText_data();
  void numberText();
  void clause_data();
  void clause();
  void clauseTrimsAndKeepsQuotes();
  void defaultBegin_data();
  void defaultBegin();
  void exportFileName();
  void summarise();
  void receiptRunDateRange_data();
  void receiptRunDateRange();
  void receiptRunConditions_data();
  void receiptRunConditions();
  void receiptRunRoundsEachRow();
  void receiptRunEmpty();
  void receiptRunInStoredOrder();
  void saleRunGroups();
  void saleRunConditionsJoinTheHeader();
  void detailRun();
};

// The rows pin the rounding rule to half away from zero at the cent, also where the double lies
// just under the half: 2.675 is stored as 2.67499999…, yet 268 is expected, while 0.1249, truly
// below the half, gives 12. The value -0.005 gives -1, not 0.
void TestStatLogic::cents_data() {
  QTest::addColumn<double>("value");
  QTest::addColumn<qint64>("cents");
  QTest::addColumn<QString>("text");
  QTest::newRow("whole") << 1200.0 << qint64(120000) << "1200.00";
  QTest::newRow("one decimal") << 20.5 << qint64(2050) << "20.50";
  QTest::newRow("half cent up") << 1.005 << qint64(101) << "1.01";
  QTest::newRow("binary below half") << 2.675 << qint64(268) << "2.68";
  QTest::newRow("just below half") << 0.1249 << qint64(12) << "0.12";
  QTest::newRow("negative half away from zero") << -0.005 << qint64(-1) << "-0.01";
  QTest::newRow("negative") << -12.344 << qint64(-1234) << "-12.34";
  QTest::newRow("zero") << 0.0 << qint64(0) << "0.00";
  // 0.1 + 0.2 is 0.30000000000000004 as a double and must still give exactly 30 cents.
  QTest::newRow("sum noise") << 0.1 + 0.2 << qint64(30) << "0.30";
  QTest::newRow("cents only") << 0.05 << qint64(5) << "0.05";
  QTest::newRow("negative cents only") << -0.07 << qint64(-7) << "-0.07";
  // 1234567890120 cents is far beyond the 32-bit range, which is why the cents column is qint64.
  QTest::newRow("large") << 12345678901.2 << qint64(1234567890120) << "12345678901.20";
}

// QLocale::setDefault changes the process-wide default and is not restored here; ending the list
// with QLocale::c() leaves the C locale in place for the tests that follow.
void TestStatLogic::cents() {
  QFETCH(double, value);
  QFETCH(qint64, cents);
  QFETCH(QString, text);
  // The same text under a locale with a decimal comma: a statistic writes
  // money as the receipt does.
  for (const QLocale& locale : {QLocale(QLocale::German), QLocale(QLocale::French), QLocale::c()}) {
    QLocale::setDefault(locale);
    // The integer from ToCents, the text made straight from the double and the text made from the
    // cents must all agree, so a shown total and a summed total can never differ by a cent.
    QCOMPARE(StatMoney::ToCents(value), cents);
    QCOMPARE(StatMoney::MoneyText(value), text);
    QCOMPARE(StatMoney::CentsText(cents), text);
  }
}

// NumberText, used for quantities, writes only the decimals it needs and no thousands separators,
// under a decimal-comma locale too; 0.1 + 0.2 must print as 0.3, not with its binary tail.
void TestStatLogic::numberText_data() {
  QTest::addColumn<double>("value");
  QTest::addColumn<QString>("text");
  QTest::newRow("whole") << 3.0 << "3";
  QTest::newRow("half") << 2.5 << "2.5";
  QTest::newRow("float noise") << 0.1 + 0.2 << "0.3";
  QTest::newRow("large, no separators") << 1234567.0 << "1234567";
}

void TestStatLogic::numberText() {
  QFETCH(double, value);
  QFETCH(QString, text);
  for (const QLocale& locale : {QLocale(QLocale::German), QLocale::c()}) {
    QLocale::setDefault(locale);
    QCOMPARE(StatMoney::NumberText(value), text);
  }
}

// A flag from 0 to 5 switches on exactly the matching condition in clause(). Each expected text
// begins with " and ", so the clause can be appended to a query's existing where. The date
// condition covers whole days, from 00:00:00 on the first day to 23:59:59 on the last.
void TestStatLogic::clause_data() {
  QTest::addColumn<int>("flag");  // -1: none checked, -2: all checked
  QTest::addColumn<QString>("text");
  QTest::addColumn<QVariantList>("params");
  QTest::newRow("none") << -1 << QString() << QVariantList();
  QTest::newRow("date") << 0 << " and (ReceiptDate between ? and ?)"
                        << QVariantList{"2015-02-28 00:00:00", "2015-03-31 23:59:59"};
  QTest::newRow("receipt no") << 1 << " and ReceiptNO = ?" << QVariantList{"A001"};
  QTest::newRow("pay type") << 2 << " and PayType = ?" << QVariantList{"现金"};
  QTest::newRow("accountant") << 3 << " and Accountant = ?" << QVariantList{"会计甲"};
  QTest::newRow("recheck") << 4 << " and Recheck = ?" << QVariantList{"复核甲"};
  QTest::newRow("cashier") << 5 << " and Cashier = ?" << QVariantList{"出纳甲"};
  QTest::newRow("all, in order")
      << -2
      << " and (ReceiptDate between ? and ?) and ReceiptNO = ? and PayType = ? and Accountant = ? "
         "and Recheck = ? and Cashier = ?"
      << QVariantList{"2015-02-28 00:00:00",
                      "2015-03-31 23:59:59",
                      "A001",
                      "现金",
                      "会计甲",
                      "复核甲",
                      "出纳甲"};
}

void TestStatLogic::clause() {
  QFETCH(int, flag);
  QFETCH(QString, text);
  QFETCH(QVariantList, params);
  Values v;
  v.begin = QDate(2015, 2, 28);
  v.end = QDate(2015, 3, 31);
  v.receiptNO = "A001";
  v.payType = "现金";
  v.accountant = "会计甲";
  v.recheck = "复核甲";
  v.cashier = "出纳甲";
  // The order of this array must match the flag numbers used in clause_data: index 0 is the date
  // and index 5 the cashier.
  bool* flags[] = {&v.useDate,       &v.useReceiptNO, &v.usePayType,
                   &v.useAccountant, &v.useRecheck,   &v.useCashier};
  // -2 switches every condition on; -1 equals no index, so it leaves them all off.
  for (int i = 0; i < 6; ++i) *flags[i] = flag == -2 || flag == i;
  const StatStore::Clause c = StatStore::BuildClause(v);
  QCOMPARE(c.text, text);
  QCOMPARE(c.params, params);
  // The sales join qualifies every header column.
  const StatStore::Clause joined = StatStore::BuildClause(v, "m.");
  QCOMPARE(joined.params, params);
  // An empty clause names no column, so the prefix check is skipped for the "none" row.
  if (flag != -1) QVERIFY(joined.text.contains("m.") && !joined.text.contains(" Receipt"));
}

// Values are trimmed before they are bound, and the quotes travel only in the bound parameters,
// never in the clause text, so an apostrophe as in O'Brien cannot end a string in the SQL.
void TestStatLogic::clauseTrimsAndKeepsQuotes() {
  Values v;
  v.useReceiptNO = true;
  v.receiptNO = "  A'001 ";
  v.useCashier = true;
  v.cashier = " O'Brien";
  const StatStore::Clause c = StatStore::BuildClause(v);
  QVERIFY(!c.text.contains('\''));
  QCOMPARE(c.params, (QVariantList{"A'001", "O'Brien"}));
}

// The default begin is the first day of the given date's month; a date that is already the 1st
// stays as it is, and 29 February of a leap year gives 1 February.
void TestStatLogic::defaultBegin_data() {
  QTest::addColumn<QDate>("today");
  QTest::addColumn<QDate>("begin");
  QTest::newRow("31 March") << QDate(2015, 3, 31) << QDate(2015, 3, 1);
  QTest::newRow("15 March") << QDate(2015, 3, 15) << QDate(2015, 3, 1);
  QTest::newRow("first of the month") << QDate(2015, 5, 1) << QDate(2015, 5, 1);
  QTest::newRow("29 February") << QDate(2016, 2, 29) << QDate(2016, 2, 1);
}

void TestStatLogic::defaultBegin() {
  QFETCH(QDate, today);
  QFETCH(QDate, begin);
  QCOMPARE(StatConditions::DefaultBegin(today), begin);
}

// Month and day are zero-padded, so 5 January 2016 becomes 01月05日.
void TestStatLogic::exportFileName() {
  QCOMPARE(StatConditions::ExportFileName("收据统计", QDate(2015, 7, 24)),
           QString("收据统计(统计时间2015年07月24日)"));
  QCOMPARE(StatConditions::ExportFileName("销量统计", QDate(2016, 1, 5)),
           QString("销量统计(统计时间2016年01月05日)"));
}

// Values 1 to 10 with a limit of 4: the three largest (8, 9, 10) stay in the rows' order, and the
// other seven fold into one last point of 1+…+7 = 28, labelled with their count. With the limit
// equal to the number of points, nothing is folded.
void TestStatLogic::summarise() {
  QStringList labels;
  QVector<double> values;
  for (int i = 1; i <= 10; ++i) {
    labels << QString("p%1").arg(i);
    values << i;
  }
  const StatChart::Points all = StatChart::Summarise(labels, values, 10);
  QCOMPARE(all.labels, labels);
  const StatChart::Points few = StatChart::Summarise(labels, values, 4);
  // The largest stay, in the rows' order; the smallest make up 其他.
  QCOMPARE(few.labels, (QStringList{"p8", "p9", "p10", "其他(共7项)"}));
  QCOMPARE(few.values, (QVector<double>{8, 9, 10, 1 + 2 + 3 + 4 + 5 + 6 + 7}));
}

// A ends one second before 1 March and D starts at midnight on 2 March, so the rows show that a
// one-day range takes both ends of that day and nothing of its neighbours. A begin after the end
// finds nothing rather than having the two dates swapped.
void TestStatLogic::receiptRunDateRange_data() {
  QTest::addColumn<QDate>("begin");
  QTest::addColumn<QDate>("end");
  QTest::addColumn<QStringList>("found");
  QTest::newRow("one day covers it whole")
      << QDate(2015, 3, 1) << QDate(2015, 3, 1) << QStringList{"B", "C"};
  QTest::newRow("month end to month start")
      << QDate(2015, 2, 28) << QDate(2015, 3, 1) << QStringList{"A", "B", "C"};
  QTest::newRow("begin after end") << QDate(2015, 3, 2) << QDate(2015, 3, 1) << QStringList{};
  QTest::newRow("next day only") << QDate(2015, 3, 2) << QDate(2015, 3, 31) << QStringList{"D"};
}

void TestStatLogic::receiptRunDateRange() {
  QFETCH(QDate, begin);
  QFETCH(QDate, end);
  QFETCH(QStringList, found);
  TempData data;
  TestUi ui;
  QVERIFY(AddReceipt({"A", "2015-02-28 23:59:59", 1}));
  QVERIFY(AddReceipt({"B", "2015-03-01 00:00:00", 2}));
  QVERIFY(AddReceipt({"C", "2015-03-01 23:59:59", 3}));
  QVERIFY(AddReceipt({"D", "2015-03-02 00:00:00", 4}));
  Values v;
  v.useDate = true;
  v.begin = begin;
  v.end = end;
  const StatRun::Result r = StatRun::RunReceiptStat(v, StatRun::Want::Rows);
  QVERIFY(r.ok);
  QStringList nos;
  // Column 1 of a receipt row is the receipt number; column 0 is the running 序号.
  for (const QStringList& row : r.rowTexts()) nos << row[1];
  QCOMPARE(nos, found);
  VERIFY_NO_REPORTS(ui);
}

void TestStatLogic::receiptRunConditions_data() {
  QTest::addColumn<QString>("field");
  QTest::addColumn<QString>("value");
  QTest::addColumn<QStringList>("found");
  // The spaces around "  O'1 " are trimmed before matching. A switched-on receipt number with an
  // empty box matches no receipt; it is not treated as if there were no condition. The accountant
  // "ann" finds "Ann", and the cashier row finds both receipts because each carries the fixture's
  // default cashier.
  QTest::newRow("receipt no with quote") << "no"
                                         << "  O'1 " << QStringList{"O'1"};
  QTest::newRow("empty receipt no finds none") << "no"
                                               << "" << QStringList{};
  QTest::newRow("pay type") << "pay"
                            << "微信" << QStringList{"O'1"};
  QTest::newRow("accountant, letter case ignored") << "acc"
                                                   << "ann" << QStringList{"N2"};
  QTest::newRow("recheck with quote") << "rec"
                                      << "D'Arcy" << QStringList{"N2"};
  QTest::newRow("cashier") << "cash"
                           << "出纳甲" << QStringList{"O'1", "N2"};
}

void TestStatLogic::receiptRunConditions() {
  QFETCH(QString, field);
  QFETCH(QString, value);
  QFETCH(QStringList, found);
  TempData data;
  TestUi ui;
  Receipt a{"O'1", "2015-03-01 10:00:00", 5};
  a.payType = "微信";
  Receipt b{"N2", "2015-03-01 11:00:00", 6};
  b.accountant = "Ann";
  b.recheck = "D'Arcy";
  QVERIFY(AddReceipt(a));
  QVERIFY(AddReceipt(b));
  Values v;
  // The comma operator lets one if both switch the condition on and set its value.
  if (field == "no") v.useReceiptNO = true, v.receiptNO = value;
  if (field == "pay") v.usePayType = true, v.payType = value;
  if (field == "acc") v.useAccountant = true, v.accountant = value;
  if (field == "rec") v.useRecheck = true, v.recheck = value;
  if (field == "cash") v.useCashier = true, v.cashier = value;
  const StatRun::Result r = StatRun::RunReceiptStat(v, StatRun::Want::Rows);
  QVERIFY(r.ok);
  QStringList nos;
  for (const QStringList& row : r.rowTexts()) nos << row[1];
  QCOMPARE(nos, found);
  VERIFY_NO_REPORTS(ui);
}

// Rows hold 序号, number, date, pay type, accountant, recheck, cashier, total and remark; the staff
// names and pay type here are the fixture's defaults.
void TestStatLogic::receiptRunRoundsEachRow() {
  TempData data;
  TestUi ui;
  Receipt a{"R1", "2015-03-01 10:00:00", 10};
  a.remark = "首付";
  QVERIFY(AddReceipt(a));
  QVERIFY(AddReceipt({"R2", "2015-03-01 11:00:00", 20.5}));
  // Each total is rounded to cents before it is added: 0.005 twice gives 0.02.
  QVERIFY(AddReceipt({"R3", "2015-03-02 11:00:00", 0.005}));
  QVERIFY(AddReceipt({"R4", "2015-03-02 12:00:00", 0.005}));
  const StatRun::Result r = StatRun::RunReceiptStat(Values{}, StatRun::Want::Rows);
  QCOMPARE(r.count, 4);
  QCOMPARE(r.rowTexts()[0], (QStringList{"1", "R1", "2015-03-01 10:00:00", "现金", "会计甲",
                                         "复核甲", "出纳甲", "10.00", "首付"}));
  QCOMPARE(r.rowTexts()[1][7], QString("20.50"));
  QCOMPARE(r.rowTexts()[3][0], QString("4"));
  QCOMPARE(StatMoney::CentsText(r.totalCents), QString("30.52"));
  // The chart gets one point per receipt: its date and its total.
  const StatRun::Result p = StatRun::RunReceiptStat(Values{}, StatRun::Want::Points);
  QCOMPARE(p.labels.first(), QString("2015-03-01 10:00:00"));
  QCOMPARE(p.values, (QVector<double>{10, 20.5, 0.01, 0.01}));
  QVERIFY(p.rows.isEmpty());
  VERIFY_NO_REPORTS(ui);
}

// Both runs, with and without the date condition, must return A, B, C, D in the order they were
// stored, although their dates would sort them C, B, D, A.
void TestStatLogic::receiptRunInStoredOrder() {
  TempData data;
  TestUi ui;
  // Stored first, dated last: neither the date index nor a changed row (which
  // a server keeps at its table's end) may bring the rows out of that order.
  QVERIFY(AddReceipt({"A", "2015-03-09 10:00:00", 1}));
  QVERIFY(AddReceipt({"B", "2015-03-05 10:00:00", 2}));
  QVERIFY(AddReceipt({"C", "2015-03-01 10:00:00", 3}));
  QVERIFY(AddReceipt({"D", "2015-03-07 10:00:00", 4}));
  // Changing A after it is stored checks that an update does not move it to the end.
  QVERIFY(Database::UpdateSql("update tb_ReceiptMain set Remark = ? where ReceiptNO = ?",
                              {"改过", "A"}));
  for (const bool byDate : {false, true}) {
    Values v;
    v.useDate = byDate;
    v.begin = QDate(2015, 3, 1);
    v.end = QDate(2015, 3, 31);
    const StatRun::Result r = StatRun::RunReceiptStat(v, StatRun::Want::Rows);
    QVERIFY(r.ok);
    QStringList nos, numbers, dates;
    for (const QStringList& row : r.rowTexts()) {
      numbers << row[0];
      nos << row[1];
      dates << row[2];
    }
    QCOMPARE(nos, QStringList({"A", "B", "C", "D"}));
    QCOMPARE(numbers, QStringList({"1", "2", "3", "4"}));
    // The first row is dated the 9th and the last the 7th, which proves the rows were not sorted
    // by date.
    QVERIFY(dates[0].startsWith("2015-03-09") && dates[3].startsWith("2015-03-07"));
    // The chart's points in the same order.
    QCOMPARE(StatRun::RunReceiptStat(v, StatRun::Want::Points).labels, dates);
  }
  VERIFY_NO_REPORTS(ui);
}

// An empty store is not an error: ok stays true, the count is 0 and the total prints as 0.00; the
// sales run returns no points.
void TestStatLogic::receiptRunEmpty() {
  TempData data;
  TestUi ui;
  const StatRun::Result r = StatRun::RunReceiptStat(Values{}, StatRun::Want::Rows);
  QVERIFY(r.ok);
  QCOMPARE(r.count, 0);
  QCOMPARE(StatMoney::CentsText(r.totalCents), QString("0.00"));
  const StatRun::Result s = StatRun::RunSaleStat(Values{}, StatRun::Want::Points);
  QVERIFY(s.ok);
  QVERIFY(s.labels.isEmpty());
  VERIFY_NO_REPORTS(ui);
}

// The fields of a line are item, unit, price, quantity and amount, as the row texts below show.
void TestStatLogic::saleRunGroups() {
  TempData data;
  TestUi ui;
  Receipt a{"S1", "2015-03-01 10:00:00", 0};
  a.lines = {{"钢琴", "课时", 100, 1, 100},
             {"钢琴", "课时", 120, 2, 240},
             {"书法", "学期", 10.5, 1.5, 10.5},
             {"书法", "月", 10.5, 1, 10.5}};
  Receipt b{"S2", "2015-03-02 10:00:00", 0};
  b.lines = {{"钢琴", "课时", 100, 2, 200}, {"书法", "学期", 10.5, 1, 20.25}};
  QVERIFY(AddReceipt(a));
  QVERIFY(AddReceipt(b));
  const StatRun::Result r = StatRun::RunSaleStat(Values{}, StatRun::Want::Rows);
  QVERIFY(r.ok);
  // One row per item, unit and price.
  QCOMPARE(r.rowTexts(), (QVector<QStringList>{{"1", "书法", "学期", "2.5", "10.50", "30.75"},
                                               {"2", "书法", "月", "1", "10.50", "10.50"},
                                               {"3", "钢琴", "课时", "3", "100.00", "300.00"},
                                               {"4", "钢琴", "课时", "2", "120.00", "240.00"}}));
  // 30.75 + 10.50 + 300 + 240 = 581.25.
  QCOMPARE(StatMoney::CentsText(r.totalCents), QString("581.25"));
  const StatRun::Result p = StatRun::RunSaleStat(Values{}, StatRun::Want::Points);
  // A chart point is labelled by the item alone, so one item name appears once for each of its
  // groups.
  QCOMPARE(p.labels, (QStringList{"书法", "书法", "钢琴", "钢琴"}));
  QCOMPARE(p.values, (QVector<double>{30.75, 10.5, 300, 240}));
  VERIFY_NO_REPORTS(ui);
}

// The sales run takes its conditions from the receipt header: S2, dated April, drops out of the
// March range. Neither the header remark nor the line remark appears in a sale row.
void TestStatLogic::saleRunConditionsJoinTheHeader() {
  TempData data;
  TestUi ui;
  Receipt a{"S1", "2015-03-01 10:00:00", 0};
  a.lines = {{"钢琴", "课时", 100, 1, 100}};
  Receipt b{"S2", "2015-04-01 10:00:00", 0};
  b.payType = "微信";
  b.remark = "不是明细备注";
  b.lines = {{"钢琴", "课时", 100, 2, 200, "明细"}};
  QVERIFY(AddReceipt(a));
  QVERIFY(AddReceipt(b));
  Values v;
  v.useDate = true;
  v.begin = QDate(2015, 3, 1);
  v.end = QDate(2015, 3, 31);
  StatRun::Result r = StatRun::RunSaleStat(v, StatRun::Want::Rows);
  QCOMPARE(r.rowTexts(), (QVector<QStringList>{{"1", "钢琴", "课时", "1", "100.00", "100.00"}}));
  v = Values{};
  v.useReceiptNO = true;
  v.receiptNO = "s2";  // receipt numbers compare without regard to letter case
  v.usePayType = true;
  v.payType = "微信";
  r = StatRun::RunSaleStat(v, StatRun::Want::Rows);
  QCOMPARE(r.rowTexts(), (QVector<QStringList>{{"1", "钢琴", "课时", "2", "100.00", "200.00"}}));
  VERIFY_NO_REPORTS(ui);
}

// A line without a remark shows an empty text. The price 20.255 prints as 20.26, while the amount
// keeps its stored 40.51.
void TestStatLogic::detailRun() {
  TempData data;
  TestUi ui;
  Receipt a{"D'1", "2015-03-01 10:00:00", 0};
  a.lines = {{"钢琴", "课时", 100, 1.5, 150, "备注一"}, {"书法", "月", 20.255, 2, 40.51}};
  Receipt b{"D2", "2015-03-01 10:00:00", 0};
  b.lines = {{"舞蹈", "次", 1, 1, 1}};
  QVERIFY(AddReceipt(a));
  QVERIFY(AddReceipt(b));
  const StatRun::Result r = StatRun::RunReceiptDetail("D'1");
  QCOMPARE(r.count, 2);
  QCOMPARE(r.rowTexts()[0],
           (QStringList{"1", "D'1", "钢琴", "课时", "1.5", "100.00", "150.00", "备注一"}));
  QCOMPARE(r.rowTexts()[1], (QStringList{"2", "D'1", "书法", "月", "2", "20.26", "40.51", ""}));
  // The receipt number must match exactly: "D'" is only the beginning of D'1, so it finds no
  // lines.
  QCOMPARE(StatRun::RunReceiptDetail("D'").count, 0);
  VERIFY_NO_REPORTS(ui);
}

// QTEST_MAIN supplies main() and the application object. The .moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestStatLogic)
#include "tst_statlogic.moc"
