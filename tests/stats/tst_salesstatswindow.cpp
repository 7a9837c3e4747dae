// 销量统计 driven headless over a real store in a temporary folder.
#include <QChart>
#include <QHeaderView>
#include <QtTest>

#include "Clock.h"
#include "ExportReader.h"
#include "SalesStatsWindow.h"
#include "SettingsFile.h"
#include "StatFixture.h"
#include "TestSupport.h"
#include "WindowHelpers.h"

// Each test slot gets a fresh temporary store, test UI and window, because Qt Test calls init
// before every slot and cleanup after it.
class TestSalesStatsWindow : public QObject {
  Q_OBJECT
 private slots:
  void init();
  void cleanup();
  void firstShowing();
  void groupsAndTotals();
  void oneGroupRoundsEachLine();
  void conditionsJoinTheReceipt();
  void chartFollowsGridSort_data();
  void chartFollowsGridSort();
  void exportXlsx();

 private:
  void addSample();
  // Owned by the fixture: created in init and deleted in cleanup, the window first so it never
  // outlives the UI or the store.
  TempData* data_ = nullptr;
  TestUi* ui_ = nullptr;
  SalesStatsWindow* w_ = nullptr;
  StringGrid* sg1() { return Find<StringGrid>(w_, "sg1"); }
  QString resultTitle() { return Find<QGroupBox>(w_, "gbResult")->title(); }
};

void TestSalesStatsWindow::init() {
  data_ = new TempData;
  ui_ = new TestUi;
  // The clock is pinned to 2015-03-31, so the default begin date in firstShowing is predictable:
  // 2015-03-01, the first of that month.
  Clock::setNow(QDateTime(QDate(2015, 3, 31), QTime(9, 30)));
  // Staff names go into the store before the window is built, so the window is created over a
  // store that already holds them.
  AddStaffNames();
  w_ = new SalesStatsWindow;
}

void TestSalesStatsWindow::cleanup() {
  // Checked before anything is deleted: any message the window raised during the slot fails the
  // test.
  VERIFY_NO_REPORTS(*ui_);
  delete w_;
  delete ui_;
  delete data_;
}

// Two receipts with these totals: S1 has 钢琴 by 课时 at 100 and at 120, plus 2 学期 at 100 (200); S2,
// paid by 微信, has 2 课时 at 100. The sales total is 100 + 120 + 200 + 200 = 620.
void TestSalesStatsWindow::addSample() {
  Receipt a{"S1", "2015-03-01 10:00:00", 0};
  a.lines = {
      {"钢琴", "课时", 100, 1, 100}, {"钢琴", "课时", 120, 1, 120}, {"钢琴", "学期", 100, 2, 200}};
  Receipt b{"S2", "2015-03-02 10:00:00", 0};
  b.payType = "微信";
  b.lines = {{"钢琴", "课时", 100, 2, 200}};
  QVERIFY(AddReceipt(a));
  QVERIFY(AddReceipt(b));
}

void TestSalesStatsWindow::firstShowing() {
  QCOMPARE(w_->windowTitle(), QString("销量统计"));
  ShowWindow(w_);
  QCOMPARE(sg1()->RowTexts(0),
           (QStringList{"序号", "产品名称", "产品单位", "数量", "单价", "金额"}));
  QCOMPARE(sg1()->ColWidth(1), 250);
  QCOMPARE(sg1()->ColWidth(5), 120);
  QCOMPARE(Find<QDateEdit>(w_, "deBegein")->date(), QDate(2015, 3, 1));
  QVERIFY(!Find<QCheckBox>(w_, "chkReceiptNO")->isChecked());
  QCOMPARE(Find<QComboBox>(w_, "cbRecheck")->currentText(), QString("复核甲"));
  // A single result grid: no detail grid exists on first showing.
  QVERIFY(w_->findChild<QWidget*>("sgDetail") == nullptr);
}

void TestSalesStatsWindow::groupsAndTotals() {
  addSample();
  ShowWindow(w_);
  // Unticking every condition lets both sample receipts count.
  UncheckAll(w_);
  Stat(w_);
  // The same item at two prices, and with two units: separate rows.
  QCOMPARE(sg1()->RowCount(), 4);
  QCOMPARE(sg1()->RowTexts(1), (QStringList{"1", "钢琴", "学期", "2", "100.00", "200.00"}));
  // S1's single 课时 at 100 and S2's two merge into one row: quantity 3, amount 300.
  QCOMPARE(sg1()->RowTexts(2), (QStringList{"2", "钢琴", "课时", "3", "100.00", "300.00"}));
  QCOMPARE(sg1()->RowTexts(3), (QStringList{"3", "钢琴", "课时", "1", "120.00", "120.00"}));
  // The record count is the number of grouped rows (3), not the number of receipts (2).
  QCOMPARE(resultTitle(), QString("统计结果 - 记录总数: 3    销售总额: 620.00"));
}

void TestSalesStatsWindow::oneGroupRoundsEachLine() {
  Receipt a{"S1", "2015-03-01 10:00:00", 0};
  // Same item, unit and price, so one group. The quantity is 1.5 + 1 = 2.5 and the amount is the
  // sum of the stored line amounts, 10.5 + 20.25 = 30.75, not price × quantity (25).
  a.lines = {{"书法", "月", 10, 1.5, 10.5}, {"书法", "月", 10, 1, 20.25}};
  QVERIFY(AddReceipt(a));
  ShowWindow(w_);
  UncheckAll(w_);
  Stat(w_);
  QCOMPARE(sg1()->RowTexts(1), (QStringList{"1", "书法", "月", "2.5", "10.00", "30.75"}));
  QCOMPARE(resultTitle(), QString("统计结果 - 记录总数: 1    销售总额: 30.75"));
}

void TestSalesStatsWindow::conditionsJoinTheReceipt() {
  addSample();
  ShowWindow(w_);
  UncheckAll(w_);
  QCheckBox* pay = Find<QCheckBox>(w_, "chkPayType");
  // The click lands at x 6, halfway down, at the left end where the check box's indicator sits.
  QTest::mouseClick(pay, Qt::LeftButton, {}, QPoint(6, pay->height() / 2));
  Find<QComboBox>(w_, "cbPayType")->setCurrentText("微信");
  Stat(w_);
  // Only S2 is paid by 微信, so one data row follows the heading row.
  QCOMPARE(sg1()->RowCount(), 2);
  QCOMPARE(sg1()->RowTexts(1), (QStringList{"1", "钢琴", "课时", "2", "100.00", "200.00"}));
  QTest::mouseClick(pay, Qt::LeftButton, {}, QPoint(6, pay->height() / 2));
  QCheckBox* no = Find<QCheckBox>(w_, "chkReceiptNO");
  QTest::mouseClick(no, Qt::LeftButton, {}, QPoint(6, no->height() / 2));
  // The number is typed with surrounding spaces, yet S1 still matches. Its three lines give 100 +
  // 120 + 200 = 420.
  QTest::keyClicks(Find<QLineEdit>(w_, "edtReceiptNO"), " S1 ");
  Stat(w_);
  QCOMPARE(resultTitle(), QString("统计结果 - 记录总数: 3    销售总额: 420.00"));
  QCheckBox* date = Find<QCheckBox>(w_, "chkReceiptDate");
  QTest::mouseClick(date, Qt::LeftButton, {}, QPoint(6, date->height() / 2));
  // An end date before both receipts leaves no rows, and the total shows as 0.00.
  Find<QDateEdit>(w_, "deEnd")->setDate(QDate(2015, 2, 28));
  Stat(w_);
  QCOMPARE(resultTitle(), QString("统计结果 - 记录总数: 0    销售总额: 0.00"));
}

// Sample amounts are 书法 50, 英语 200, 钢琴 300 and 舞蹈 1000, so ascending order is 书法, 英语, 钢琴, 舞蹈.
void TestSalesStatsWindow::chartFollowsGridSort_data() {
  QTest::addColumn<QString>("style");
  QTest::addColumn<int>("titleClicks");  // on 金额: 1 ascending, 2 descending
  QTest::addColumn<QStringList>("labels");
  const QStringList up{"书法", "英语", "钢琴", "舞蹈"};
  const QStringList down{"舞蹈", "钢琴", "英语", "书法"};
  QTest::newRow("bar, ascending") << "条型图表" << 1 << up;
  QTest::newRow("bar, descending") << "条型图表" << 2 << down;
  QTest::newRow("line, ascending") << "折线图表" << 1 << up;
  // A pie has no axis: always the largest first.
  QTest::newRow("pie, ascending") << "饼型图表" << 1 << down;
}

// A title click sorts the grid; a chart with an axis then draws its points in
// that order, also on a new run.
void TestSalesStatsWindow::chartFollowsGridSort() {
  QFETCH(QString, style);
  QFETCH(int, titleClicks);
  QFETCH(QStringList, labels);
  Receipt a{"S1", "2015-03-01 10:00:00", 0};
  a.lines = {{"钢琴", "课时", 100, 3, 300}, {"书法", "课时", 50, 1, 50}};
  Receipt b{"S2", "2015-03-02 10:00:00", 0};
  b.lines = {{"舞蹈", "学期", 1000, 1, 1000}, {"英语", "课时", 100, 2, 200}};
  QVERIFY(AddReceipt(a));
  QVERIFY(AddReceipt(b));
  ShowWindow(w_);
  UncheckAll(w_);
  Stat(w_);
  QCOMPARE(sg1()->RowCount(), 5);
  QHeaderView* titles = sg1()->horizontalHeader();
  for (int i = 0; i < titleClicks; ++i)
    QTest::mouseClick(titles->viewport(), Qt::LeftButton, {},
                      QPoint(titles->sectionViewportPosition(5) + 10, titles->height() / 2));
  const QStringList up{"书法", "英语", "钢琴", "舞蹈"};
  const QStringList down{"舞蹈", "钢琴", "英语", "书法"};
  // The grid itself is re-sorted before any chart is drawn.
  QCOMPARE(GridCol(sg1(), 1), titleClicks == 1 ? up : down);

  ChooseStyle(w_, style);
  // A fresh run after the style change draws the chart from the grid as sorted.
  Stat(w_);
  auto* chart = Find<StatChartPanel>(w_, "dbcht1");
  QVERIFY(chart->isVisible());
  QCOMPARE(chart->pointLabels(), labels);
  // Amounts stay with their labels.
  QMap<QString, double> amount{{"书法", 50}, {"英语", 200}, {"钢琴", 300}, {"舞蹈", 1000}};
  QVector<double> values;
  // Expected values follow the expected label order, so a label paired with the wrong amount
  // fails.
  for (const QString& l : labels) values << amount.value(l);
  QCOMPARE(chart->pointValues(), values);
  // A second run keeps the order.
  Stat(w_);
  QCOMPARE(chart->pointLabels(), labels);
}

void TestSalesStatsWindow::exportXlsx() {
  addSample();
  ShowWindow(w_);
  UncheckAll(w_);
  Stat(w_);
  QTemporaryDir dir;
  // Queued answer for the save dialog, given without an extension. The file is then read back as
  // 销量.xlsx.
  ui_->fileNames << dir.filePath("销量");
  QTest::mouseClick(Find<QPushButton>(w_, "btnExportExcel"), Qt::LeftButton);
  QCOMPARE(ui_->texts(TestUi::Kind::Done), QStringList{"导出成功！"});
  const XlsxSheet s = ReadXlsx(dir.filePath("销量.xlsx"));
  // Row 1 holds the column titles, and the title cells are bold.
  QCOMPARE(s.at("C1").text, QString("产品单位"));
  QVERIFY(s.at("F1").bold);
  QCOMPARE(s.at("B3").text, QString("钢琴"));
  // Row 3 is the second data row, 钢琴 课时 with quantity 3. It is stored as a number, not text.
  QVERIFY(s.at("D3").number);
  QCOMPARE(s.at("D3").text.toDouble(), 3.0);
  QCOMPARE(s.at("F4").text.toDouble(), 120.0);
  // F4 is the 120.00 amount of the third data row, kept numeric with a two-decimal format.
  QCOMPARE(s.at("F4").format, QString("0.00"));
  // Only a heading row and three data rows are written, so row 5 is empty.
  QVERIFY(!s.cells.contains("A5"));
}

QTEST_MAIN(TestSalesStatsWindow)
#include "tst_salesstatswindow.moc"
