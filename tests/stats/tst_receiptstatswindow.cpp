// 收据统计 driven headless over a real store in a temporary folder.
#include <QAbstractSeries>
#include <QChart>
#include <QSqlQuery>
#include <QtTest>

#include "Clock.h"
#include "ExportReader.h"
#include "ReceiptStatsWindow.h"
#include "SalesStatsWindow.h"
#include "SettingsFile.h"
#include "StatFixture.h"
#include "PgTestServer.h"
#include "TestSupport.h"
#include "WindowHelpers.h"

class TestReceiptStatsWindow : public QObject {
  Q_OBJECT
 private slots:
  void init();
  void cleanup();
  void firstShowing();
  void rememberedConditions();
  void flagsSharedWithSalesWindow();
  void dateRangeAtMonthEnd_data();
  void dateRangeAtMonthEnd();
  void firstRunShowsThisMonth();
  void listAndTotals();
  void conditionsFromTheControls();
  void refreshNameLists();
  void detailOnClick();
  void styleSwitchesExports();
  void rememberedChartStyleKeepsExports();
  void badStoredStyle();
  void exports_data();
  void exports();
  void exportCancelledOrFailing();
  void largeExportWithProgress();
  void failingQueryLeavesTheList();
  void enterOnFocusedExportExports();

 private:
  void addSample();
  TempData* data_ = nullptr;
  TestUi* ui_ = nullptr;
  ReceiptStatsWindow* w_ = nullptr;
  StringGrid* sgMain() { return Find<StringGrid>(w_, "sgMain"); }
  StringGrid* sgDetail() { return Find<StringGrid>(w_, "sgDetail"); }
  QString resultTitle() { return Find<QGroupBox>(w_, "gbResult")->title(); }
};

// The clock fixed at 2015-03-31 makes this month run from 1 to 31 March. The window is built here
// but shown only inside each test, after that test has written its settings.
void TestReceiptStatsWindow::init() {
  data_ = new TempData;
  ui_ = new TestUi;
  Clock::setNow(QDateTime(QDate(2015, 3, 31), QTime(9, 30)));
  AddStaffNames();
  w_ = new ReceiptStatsWindow;
}

// The window is deleted before the store it reads from.
void TestReceiptStatsWindow::cleanup() {
  VERIFY_NO_REPORTS(*ui_);
  delete w_;
  delete ui_;
  delete data_;
}

void TestReceiptStatsWindow::addSample() {
  // The two receipts fall on 1 and 2 March and add up to 10 + 20.50 = 30.50. Only R002 has the pay
  // type 微信 and a remark.
  Receipt a{"R001", "2015-03-01 08:00:00", 10};
  a.lines = {{"钢琴", "课时", 5, 2, 10, "第一行"}};
  Receipt b{"R002", "2015-03-02 09:15:00", 20.5};
  b.payType = "微信";
  b.remark = "分期";
  // Two lines of 10.25 each make up R002's 20.50.
  b.lines = {{"书法", "月", 10.25, 1, 10.25}, {"舞蹈", "次", 10.25, 1, 10.25}};
  QVERIFY(AddReceipt(a));
  QVERIFY(AddReceipt(b));
}

void TestReceiptStatsWindow::firstShowing() {
  QCOMPARE(w_->windowTitle(), QString("收据统计"));
  ShowWindow(w_);
  // With nothing remembered only the date range is on: this month.
  QVERIFY(Find<QCheckBox>(w_, "chkReceiptDate")->isChecked());
  for (const char* name :
       {"chkReceiptNO", "chkAccountant", "chkRecheck", "chkCashier", "chkPayType"})
    QVERIFY2(!Find<QCheckBox>(w_, name)->isChecked(), name);
  QVERIFY(!Find<QLineEdit>(w_, "edtReceiptNO")->isEnabled());
  QCOMPARE(Find<QDateEdit>(w_, "deBegein")->date(), QDate(2015, 3, 1));
  QCOMPARE(Find<QDateEdit>(w_, "deEnd")->date(), QDate(2015, 3, 31));
  QCOMPARE(Find<QComboBox>(w_, "cbPayType")->currentText(), QString("现金"));
  // The two accountants come from AddStaffNames, and the first is selected.
  QCOMPARE(Find<QComboBox>(w_, "cbAccountant")->count(), 2);
  QCOMPARE(Find<QComboBox>(w_, "cbAccountant")->currentText(), QString("会计甲"));
  QCOMPARE(Find<QComboBox>(w_, "cbCashier")->currentText(), QString("出纳甲"));
  QCOMPARE(Find<QComboBox>(w_, "cbShowStyle")->count(), 6);
  QCOMPARE(Find<QComboBox>(w_, "cbShowStyle")->currentText(), QString("数值显示"));
  QCOMPARE(Find<QToolButton>(w_, "imgRefreshPayType")->toolTip(), QString("刷新付款方式列表"));
  QCOMPARE(sgMain()->RowTexts(0), (QStringList{"序号", "收据编号", "开单日期", "付款方式", "会计",
                                               "复核", "出纳", "总金额", "收据备注"}));
  QCOMPARE(sgMain()->ColWidth(3), 250);
  QCOMPARE(sgDetail()->RowTexts(0), (QStringList{"序号", "收据编号", "产品名称", "单位", "数量",
                                                 "单价", "金额", "明细备注"}));
  // The export buttons stay disabled until a run has filled the grid.
  QVERIFY(!ExportsEnabled(w_));  // nothing to export before the first run
  QVERIFY(sgMain()->isVisible());
  QVERIFY(!Find<StatChartPanel>(w_, "dbcht1")->isVisible());
}

void TestReceiptStatsWindow::rememberedConditions() {
  // Conditions written before the window is shown are the ones it starts with.
  SettingsFile::WriteIniBool("Main", "StatReceiptNO", false, kConfigIni);
  SettingsFile::WriteIniBool("Main", "StatCashier", false, kConfigIni);
  SettingsFile::WriteIniBool("Main", "StatPayType", true, kConfigIni);
  ShowWindow(w_);
  QVERIFY(!Find<QCheckBox>(w_, "chkReceiptNO")->isChecked());
  QVERIFY(!Find<QLineEdit>(w_, "edtReceiptNO")->isEnabled());
  QVERIFY(!Find<QComboBox>(w_, "cbCashier")->isEnabled());
  QVERIFY(Find<QComboBox>(w_, "cbPayType")->isEnabled());
  // The refresh buttons stay usable whatever the switches say.
  QVERIFY(Find<QToolButton>(w_, "imgRefreshCashier")->isEnabled());
  // A click switches the controls and is remembered at once.
  QCheckBox* date = Find<QCheckBox>(w_, "chkReceiptDate");
  QTest::mouseClick(date, Qt::LeftButton, {}, QPoint(6, date->height() / 2));
  QVERIFY(!Find<QDateEdit>(w_, "deBegein")->isEnabled());
  QVERIFY(!Find<QDateEdit>(w_, "deEnd")->isEnabled());
  // Each read uses the opposite default, which proves the key was written rather than defaulted.
  QCOMPARE(SettingsFile::ReadIniBool("Main", "StatReceiptDate", true, kConfigIni), false);
  QTest::mouseClick(date, Qt::LeftButton, {}, QPoint(6, date->height() / 2));
  QVERIFY(Find<QDateEdit>(w_, "deEnd")->isEnabled());
  QCOMPARE(SettingsFile::ReadIniBool("Main", "StatReceiptDate", false, kConfigIni), true);
}

// Both windows read and write the same keys under Main, so ticks and the style chosen in one
// appear in the other.
void TestReceiptStatsWindow::flagsSharedWithSalesWindow() {
  ShowWindow(w_);
  QCheckBox* no = Find<QCheckBox>(w_, "chkReceiptNO");
  QTest::mouseClick(no, Qt::LeftButton, {}, QPoint(6, no->height() / 2));
  QCheckBox* acc = Find<QCheckBox>(w_, "chkAccountant");
  QTest::mouseClick(acc, Qt::LeftButton, {}, QPoint(6, acc->height() / 2));
  ChooseStyle(w_, "折线图表");
  SalesStatsWindow sale;
  ShowWindow(&sale);
  QVERIFY(Find<QCheckBox>(&sale, "chkReceiptNO")->isChecked());
  QVERIFY(Find<QCheckBox>(&sale, "chkAccountant")->isChecked());
  QVERIFY(!Find<QCheckBox>(&sale, "chkCashier")->isChecked());
  QCOMPARE(Find<QComboBox>(&sale, "cbShowStyle")->currentText(), QString("折线图表"));
  // Keys the settings file knows by name.
  QCOMPARE(SettingsFile::ReadIniString("Main", "StatReceiptNO", "", kConfigIni).isEmpty(), false);
  QCOMPARE(SettingsFile::ReadIniBool("Main", "StatAccount", false, kConfigIni), true);
  QCOMPARE(SettingsFile::ReadIniInteger("Main", "StatShowStyle", 0, kConfigIni), 3);
}

void TestReceiptStatsWindow::dateRangeAtMonthEnd_data() {
  QTest::addColumn<QDate>("today");
  QTest::addColumn<QDate>("begin");
  QTest::newRow("31 March") << QDate(2015, 3, 31) << QDate(2015, 3, 1);
  QTest::newRow("15 March") << QDate(2015, 3, 15) << QDate(2015, 3, 1);
  QTest::newRow("1 March") << QDate(2015, 3, 1) << QDate(2015, 3, 1);
}

// Both ends count as whole days. FIRST at 00:00:00 and LAST at 23:59:59 are in range, while EARLY
// and LATE, each one second outside, are not; the total is 2 + 4 = 6.00.
void TestReceiptStatsWindow::dateRangeAtMonthEnd() {
  QFETCH(QDate, today);
  QFETCH(QDate, begin);
  Clock::setNow(QDateTime(today, QTime(23, 59, 59)));
  // Receipts on the first and the last day of the range count, whole days.
  QVERIFY(AddReceipt({"EARLY", begin.addDays(-1).toString("yyyy-MM-dd") + " 23:59:59", 1}));
  QVERIFY(AddReceipt({"FIRST", begin.toString("yyyy-MM-dd") + " 00:00:00", 2}));
  QVERIFY(AddReceipt({"LAST", today.toString("yyyy-MM-dd") + " 23:59:59", 4}));
  QVERIFY(AddReceipt({"LATE", today.addDays(1).toString("yyyy-MM-dd") + " 00:00:00", 8}));
  ShowWindow(w_);
  // After UncheckAll, one click turns the date condition back on alone, and its range resets to
  // begin through today.
  UncheckAll(w_);
  QCheckBox* date = Find<QCheckBox>(w_, "chkReceiptDate");
  QTest::mouseClick(date, Qt::LeftButton, {}, QPoint(6, date->height() / 2));
  QCOMPARE(Find<QDateEdit>(w_, "deBegein")->date(), begin);
  Stat(w_);
  QCOMPARE(GridCol(sgMain(), 1), (QStringList{"FIRST", "LAST"}));
  QCOMPARE(resultTitle(), QString("统计结果 - 收据总数: 2    销售总额: 6.00"));
}

void TestReceiptStatsWindow::firstRunShowsThisMonth() {
  // Nothing remembered, nothing touched: 统计 lists this month's receipts,
  // whoever wrote them and however they were paid.
  addSample();
  // R003 differs in both pay type and cashier, and R000 lies in February. The expected total is 10
  // + 20.50 + 7 = 37.50.
  Receipt other{"R003", "2015-03-30 17:00:00", 7};
  other.payType = "转账";
  other.cashier = "出纳乙";
  QVERIFY(AddReceipt(other));
  QVERIFY(AddReceipt({"R000", "2015-02-28 12:00:00", 100}));
  ShowWindow(w_);
  Stat(w_);
  QCOMPARE(GridCol(sgMain(), 1), (QStringList{"R001", "R002", "R003"}));
  QCOMPARE(resultTitle(), QString("统计结果 - 收据总数: 3    销售总额: 37.50"));
}

void TestReceiptStatsWindow::listAndTotals() {
  addSample();
  ShowWindow(w_);
  UncheckAll(w_);
  Stat(w_);
  // The row count includes the title row: two receipts plus the header.
  QCOMPARE(sgMain()->RowCount(), 3);
  QCOMPARE(sgMain()->RowTexts(2), (QStringList{"2", "R002", "2015-03-02 09:15:00", "微信", "会计甲",
                                               "复核甲", "出纳甲", "20.50", "分期"}));
  // Cell takes the column first, then the row, so this is R001's total.
  QCOMPARE(sgMain()->Cell(7, 1), QString("10.00"));
  QCOMPARE(resultTitle(), QString("统计结果 - 收据总数: 2    销售总额: 30.50"));
  // Enter runs the statistics as well.
  QVERIFY(AddReceipt({"R003", "2015-03-03 09:15:00", 0.25}));
  Find<QLineEdit>(w_, "edtReceiptNO")->setFocus();
  QTest::keyClick(Find<QLineEdit>(w_, "edtReceiptNO"), Qt::Key_Return);
  QCOMPARE(resultTitle(), QString("统计结果 - 收据总数: 3    销售总额: 30.75"));
}

void TestReceiptStatsWindow::conditionsFromTheControls() {
  addSample();
  // A number containing a quote must reach the query as a plain value, and the spaces typed around
  // it must not stop the match.
  Receipt q{"Q'1", "2015-03-05 10:00:00", 7};
  q.cashier = "出纳乙";
  QVERIFY(AddReceipt(q));
  ShowWindow(w_);
  UncheckAll(w_);
  QCheckBox* no = Find<QCheckBox>(w_, "chkReceiptNO");
  QTest::mouseClick(no, Qt::LeftButton, {}, QPoint(6, no->height() / 2));
  QTest::keyClicks(Find<QLineEdit>(w_, "edtReceiptNO"), "  Q'1 ");
  Stat(w_);
  QCOMPARE(GridCol(sgMain(), 1), QStringList{"Q'1"});
  // Unchecked conditions do not count, whatever their controls hold.
  QTest::mouseClick(no, Qt::LeftButton, {}, QPoint(6, no->height() / 2));
  QCheckBox* pay = Find<QCheckBox>(w_, "chkPayType");
  QTest::mouseClick(pay, Qt::LeftButton, {}, QPoint(6, pay->height() / 2));
  Find<QComboBox>(w_, "cbPayType")->setCurrentText("微信");
  Stat(w_);
  // Only R002 was paid by 微信.
  QCOMPARE(GridCol(sgMain(), 1), QStringList{"R002"});
  QTest::mouseClick(pay, Qt::LeftButton, {}, QPoint(6, pay->height() / 2));
  QCheckBox* cash = Find<QCheckBox>(w_, "chkCashier");
  QTest::mouseClick(cash, Qt::LeftButton, {}, QPoint(6, cash->height() / 2));
  Find<QComboBox>(w_, "cbCashier")->setCurrentText("出纳乙");
  Stat(w_);
  // The pay type box was unticked again, so 微信 no longer filters; only the cashier 出纳乙 does.
  QCOMPARE(GridCol(sgMain(), 1), QStringList{"Q'1"});
  // A date range that excludes everything.
  QCheckBox* date = Find<QCheckBox>(w_, "chkReceiptDate");
  QTest::mouseClick(date, Qt::LeftButton, {}, QPoint(6, date->height() / 2));
  Find<QDateEdit>(w_, "deBegein")->setDate(QDate(2015, 3, 6));
  Stat(w_);
  // A begin date of 6 March is after the latest receipt (5 March), so only the title row is left.
  QCOMPARE(sgMain()->RowCount(), 1);
}

void TestReceiptStatsWindow::refreshNameLists() {
  ShowWindow(w_);
  QComboBox* cb = Find<QComboBox>(w_, "cbAccountant");
  // Selecting the second entry and then refreshing resets the selection to the first.
  cb->setCurrentIndex(1);
  QVERIFY(Database::InsertSql("insert into tb_Accountant (Name) values (?)", {"会计丙"}));
  QTest::mouseClick(Find<QToolButton>(w_, "imgRefreshAccountant"), Qt::LeftButton);
  QCOMPARE(cb->count(), 3);
  QCOMPARE(cb->currentIndex(), 0);
  QVERIFY(Database::InsertSql("insert into tb_PayType (Name) values (?)", {"支票"}));
  QTest::mouseClick(Find<QToolButton>(w_, "imgRefreshPayType"), Qt::LeftButton);
  QVERIFY(Find<QComboBox>(w_, "cbPayType")->findText("支票") >= 0);
}

void TestReceiptStatsWindow::detailOnClick() {
  addSample();
  Receipt other{"R002X", "2015-03-02 09:15:00", 1};
  other.lines = {{"不该出现", "次", 1, 1, 1}};
  QVERIFY(AddReceipt(other));
  ShowWindow(w_);
  UncheckAll(w_);
  Stat(w_);
  QCOMPARE(sgMain()->Cell(1, 2), QString("R002"));
  // The clicked cell is R002's. R002X shares its date and time, so the details must be chosen by
  // receipt number and not by time.
  const QRect cell = sgMain()->visualRect(sgMain()->model()->index(1, 1));
  QTest::mouseClick(sgMain()->viewport(), Qt::LeftButton, {}, cell.center());
  QCOMPARE(sgDetail()->RowCount(), 3);
  QCOMPARE(sgDetail()->RowTexts(1),
           (QStringList{"1", "R002", "书法", "月", "1", "10.25", "10.25", ""}));
  QCOMPARE(sgDetail()->Cell(2, 2), QString("舞蹈"));
  QCOMPARE(Find<QGroupBox>(w_, "grpDetail")->title(), QString("收据明细 - 明细总数: 2"));
  // The arrow keys show the lines of the receipt they move to.
  sgMain()->setFocus();
  // Up moves to R001's row and the details follow it; Down moves back to R002.
  QTest::keyClick(sgMain(), Qt::Key_Up);
  QCOMPARE(sgMain()->Row(), 1);
  QCOMPARE(sgDetail()->Cell(1, 1), sgMain()->Cell(1, 1));
  QTest::keyClick(sgMain(), Qt::Key_Down);
  QCOMPARE(sgDetail()->RowCount(), 3);
  QCOMPARE(sgDetail()->Cell(2, 2), QString("舞蹈"));
  // A new run leaves the lines shown.
  Stat(w_);
  QCOMPARE(sgDetail()->RowCount(), 3);
  QCOMPARE(Find<QGroupBox>(w_, "grpDetail")->title(), QString("收据明细 - 明细总数: 2"));
}

void TestReceiptStatsWindow::styleSwitchesExports() {
  ShowWindow(w_);
  // A chart style turns the exports off at once. 饼型图表 is stored as 2, and reading 0 back with a
  // default of 9 proves it was written.
  ChooseStyle(w_, "饼型图表");
  QVERIFY(!ExportsEnabled(w_));  // at once, before any run
  QCOMPARE(SettingsFile::ReadIniInteger("Main", "StatShowStyle", 0, kConfigIni), 2);
  Stat(w_);
  QVERIFY(!ExportsEnabled(w_));
  ChooseStyle(w_, "数值显示");
  QVERIFY(ExportsEnabled(w_));
  QCOMPARE(SettingsFile::ReadIniInteger("Main", "StatShowStyle", 9, kConfigIni), 0);
}

void TestReceiptStatsWindow::rememberedChartStyleKeepsExports() {
  addSample();
  // The stored value 4 opens as 区域图表. Unlike a style chosen in the combo, this remembered chart
  // style leaves the exports on after a run.
  SettingsFile::WriteIniInteger("Main", "StatShowStyle", 4, kConfigIni);
  ShowWindow(w_);
  QCOMPARE(Find<QComboBox>(w_, "cbShowStyle")->currentText(), QString("区域图表"));
  QVERIFY(!ExportsEnabled(w_));  // not before the first run
  UncheckAll(w_);
  Stat(w_);
  QVERIFY(ExportsEnabled(w_));
  QCOMPARE(int(Find<StatChartPanel>(w_, "dbcht1")->series()->type()),
           int(QAbstractSeries::SeriesTypeArea));
  // The grid is still empty: the export writes its title row only.
  QTemporaryDir dir;
  ui_->fileNames << dir.filePath("a.html");
  QTest::mouseClick(Find<QPushButton>(w_, "btnExportHtml"), Qt::LeftButton);
  QCOMPARE(ui_->texts(TestUi::Kind::Done), QStringList{"导出成功！"});
  QCOMPARE(ReadHtmlTable(dir.filePath("a.html")).size(), 1);
}

void TestReceiptStatsWindow::badStoredStyle() {
  addSample();
  // 9 is not the index of any of the six styles, so nothing is selected. The run still draws
  // stacked bars, with two points for the two sample receipts.
  SettingsFile::WriteIniInteger("Main", "StatShowStyle", 9, kConfigIni);
  ShowWindow(w_);
  QComboBox* cb = Find<QComboBox>(w_, "cbShowStyle");
  QCOMPARE(cb->currentIndex(), -1);
  QCOMPARE(cb->currentText(), QString());
  UncheckAll(w_);
  Stat(w_);
  // No kind named: a chart of the kind it has (bars at first).
  auto* chart = Find<StatChartPanel>(w_, "dbcht1");
  QVERIFY(chart->isVisible());
  QCOMPARE(int(chart->series()->type()), int(QAbstractSeries::SeriesTypeStackedBar));
  QCOMPARE(chart->pointCount(), 2);
}

void TestReceiptStatsWindow::exports_data() {
  QTest::addColumn<QString>("button");
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QString>("written");
  QTest::addColumn<QString>("filter");
  // A name typed without an extension gets one added. The Word name already has its extension and
  // is kept, and the HTML name tests brackets and Chinese characters.
  QTest::newRow("excel, extension added") << "btnExportExcel"
                                          << "out"
                                          << "out.xlsx"
                                          << "Excel文件 (*.xlsx)";
  QTest::newRow("word") << "btnExportDoc"
                        << "out.docx"
                        << "out.docx"
                        << "Word文件 (*.docx)";
  QTest::newRow("html, extension added") << "btnExportHtml"
                                         << "收据统计(统计时间2015年03月31日)"
                                         << "收据统计(统计时间2015年03月31日).html"
                                         << "Html文件 (*.html)";
}

void TestReceiptStatsWindow::exports() {
  QFETCH(QString, button);
  QFETCH(QString, typed);
  QFETCH(QString, written);
  QFETCH(QString, filter);
  addSample();
  ShowWindow(w_);
  UncheckAll(w_);
  Stat(w_);
  QTemporaryDir dir;
  ui_->fileNames << dir.filePath(typed);
  QTest::mouseClick(Find<QPushButton>(w_, qPrintable(button)), Qt::LeftButton);
  // The save dialog must offer exactly one filter, the one matching the button.
  QCOMPARE(ui_->dialogFilters, QStringList{filter});
  QCOMPARE(ui_->texts(TestUi::Kind::Done), QStringList{"导出成功！"});
  const QString path = dir.filePath(written);
  QVERIFY2(QFileInfo::exists(path), qPrintable(path));
  QVector<QStringList> expected;
  for (int r = 0; r < sgMain()->RowCount(); ++r) expected << sgMain()->RowTexts(r);
  if (button == "btnExportExcel") {
    const XlsxSheet s = ReadXlsx(path);
    QCOMPARE(s.at("B1").text, QString("收据编号"));
    QVERIFY(s.at("B1").bold);
    QCOMPARE(s.name, QString("收据统计"));
    // The receipt date is a date cell a spreadsheet can filter and sum by.
    QVERIFY(s.at("C3").number);
    QCOMPARE(s.at("C3").format, QString("yyyy-mm-dd hh:mm:ss"));
    // The cell value must equal the spreadsheet serial number of R002's date and time.
    QCOMPARE(s.at("C3").text.toDouble(),
             ExcelSerial(QDateTime::fromString("2015-03-02 09:15:00", "yyyy-MM-dd hh:mm:ss")));
    // H3 is R002's total of 20.50, stored as a number with two decimals.
    QCOMPARE(s.at("H3").format, QString("0.00"));
    QVERIFY(s.at("H3").number);
    QCOMPARE(s.at("H3").text.toDouble(), 20.5);
    QCOMPARE(s.at("I3").text, QString("分期"));
  } else if (button == "btnExportDoc") {
    // The Word and HTML exports must reproduce every grid row, the title row included.
    QCOMPARE(ReadDocx(path).rows, expected);
  } else {
    QCOMPARE(ReadHtmlTable(path), expected);
  }
}

void TestReceiptStatsWindow::exportCancelledOrFailing() {
  addSample();
  ShowWindow(w_);
  UncheckAll(w_);
  Stat(w_);
  // Cancelled: nothing written, nothing said.
  QTest::mouseClick(Find<QPushButton>(w_, "btnExportExcel"), Qt::LeftButton);
  QVERIFY(ui_->shown().isEmpty());
  // A place that cannot be written: an error, and no success message.
  QTemporaryDir dir;
  // The folder does not exist inside the temporary directory, and the error message must name the
  // file.
  ui_->fileNames << dir.filePath("no/such/folder/out.xlsx");
  QTest::mouseClick(Find<QPushButton>(w_, "btnExportExcel"), Qt::LeftButton);
  QCOMPARE(ui_->count(TestUi::Kind::Done), 0);
  QCOMPARE(ui_->count(TestUi::Kind::Error), 1);
  QVERIFY(ui_->lastText().startsWith("导出失败："));
  QVERIFY(ui_->lastText().contains("out.xlsx"));
}

void TestReceiptStatsWindow::largeExportWithProgress() {
  {
    // The 6000 inserts share one transaction that is committed before the window reads.
    Database::Transaction t;
    for (int i = 1; i <= 6000; ++i)
      QVERIFY(
          AddReceipt({QString("N%1").arg(i, 5, 10, QChar('0')), "2015-03-01 10:00:00", i * 0.5}));
    QVERIFY(t.Commit());
  }
  ShowWindow(w_);
  UncheckAll(w_);
  Stat(w_);
  // 0.5 × (1 + … + 6000) = 0.5 × 18003000 = 9001500.00.
  QCOMPARE(resultTitle(), QString("统计结果 - 收据总数: 6000    销售总额: 9001500.00"));
  QTemporaryDir dir;
  ui_->fileNames << dir.filePath("big.xlsx");
  QTest::mouseClick(Find<QPushButton>(w_, "btnExportExcel"), Qt::LeftButton);
  QCOMPARE(ui_->texts(TestUi::Kind::Done), QStringList{"导出成功！"});
  const XlsxSheet s = ReadXlsx(dir.filePath("big.xlsx"));
  // Row 1 holds the titles, so row 6001 is the last receipt, N06000, at 6000 × 0.5 = 3000.
  QCOMPARE(s.at("B6001").text, QString("N06000"));
  QCOMPARE(s.at("H6001").text.toDouble(), 3000.0);
  // The 统计 button is enabled again once the long export has finished.
  QVERIFY(Find<QPushButton>(w_, "btnStat")->isEnabled());
}

void TestReceiptStatsWindow::failingQueryLeavesTheList() {
  addSample();
  ShowWindow(w_);
  UncheckAll(w_);
  Stat(w_);
  const QString caption = resultTitle();
  // Gone under the window's feet (on both kinds: a drop would need the
  // server's views and keys to go too).
  // Only the owner may change a table on a server.
  UseServerAsOwner(*data_);
  // The rename runs on a new connection opened after switching to the owner.
  QVERIFY(Database::OpenConnection(3, QString()));
  QVERIFY(QSqlQuery(Database::Connection()).exec("alter table tb_ReceiptMain rename to tb_Gone"));
  // The failed run must raise exactly one error report. Setting expectReports here keeps cleanup's
  // check from failing on it.
  ui_->expectReports = true;
  Stat(w_);
  QCOMPARE(ui_->count(TestUi::Kind::ErrorReport), 1);
  // The failed run leaves the earlier list, caption and buttons as they were, and no override
  // cursor is left behind.
  QCOMPARE(sgMain()->RowCount(), 3);
  QCOMPARE(resultTitle(), caption);
  QVERIFY(Find<QPushButton>(w_, "btnStat")->isEnabled());
  QVERIFY(ExportsEnabled(w_));
  QCOMPARE(QApplication::overrideCursor(), nullptr);
}

void TestReceiptStatsWindow::enterOnFocusedExportExports() {
  addSample();
  ShowWindow(w_);
  // The window must be active so that keys reach it the way a user's would.
  QApplication::setActiveWindow(w_);
  QVERIFY(QTest::qWaitForWindowActive(w_));
  UncheckAll(w_);
  // Enter anywhere runs 统计.
  Find<QLineEdit>(w_, "edtReceiptNO")->setFocus();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  QCOMPARE(sgMain()->RowCount(), 3);
  QVERIFY(ExportsEnabled(w_));
  // On a focused export button Enter exports, and runs nothing else.
  QPushButton* html = Find<QPushButton>(w_, "btnExportHtml");
  html->setFocus();
  QTemporaryDir dir;
  ui_->fileNames << dir.filePath("enter.html");
  // The table is emptied first: had Enter also run 统计, the grid would drop to its title row, so
  // three rows in both the grid and the export prove no run happened.
  Database::ExecSql("delete from tb_ReceiptMain");
  QTest::keyClick(html, Qt::Key_Return);
  QCOMPARE(ui_->texts(TestUi::Kind::Done), QStringList{"导出成功！"});
  QCOMPARE(ReadHtmlTable(dir.filePath("enter.html")).size(), 3);
  QCOMPARE(sgMain()->RowCount(), 3);  // no new run over the emptied table
}

QTEST_MAIN(TestReceiptStatsWindow)
#include "tst_receiptstatswindow.moc"
