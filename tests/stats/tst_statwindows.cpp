// What 收据统计 and 销量统计 share, driven headless over a real store in a
// temporary folder: one table over both windows.
#include <QAbstractSeries>
#include <QChart>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>

#include "Clock.h"
#include "ReceiptStatsWindow.h"
#include "SalesStatsWindow.h"
#include "StatFixture.h"
#include "TestSupport.h"
#include "WindowHelpers.h"

namespace {

// One of the two windows, and what it shows of the shared sample.
struct StatWindow {
  QString title;
  std::function<StatWindowBase*()> make;
  std::function<void(StatWindowBase*)> stat;  // the window's own 统计 handler
  const char* grid;
  QString emptyTitle;     // the result caption of a run that finds nothing
  QStringList labels;     // the chart's labels of the sample, in the rows' order
  QStringList pieLabels;  // largest first
};

const QVector<StatWindow>& windows() {
  static const QVector<StatWindow> all{
      {QStringLiteral("收据统计"),
       [] { return new ReceiptStatsWindow; },
       [](StatWindowBase* w) { static_cast<ReceiptStatsWindow*>(w)->runStatistics(); },
       "sgMain",
       QStringLiteral("统计结果 - 收据总数: 0    销售总额: 0.00"),
       {"2015-03-01 08:00:00", "2015-03-02 09:15:00"},
       {"2015-03-02 09:15:00", "2015-03-01 08:00:00"}},
      {QStringLiteral("销量统计"),
       [] { return new SalesStatsWindow; },
       [](StatWindowBase* w) { static_cast<SalesStatsWindow*>(w)->runStatistics(); },
       "sg1",
       QStringLiteral("统计结果 - 记录总数: 0    销售总额: 0.00"),
       {"书法", "钢琴"},
       {"书法", "钢琴"}},
  };
  return all;
}

// Two receipts: 钢琴 10.00 on the 1st, 书法 20.50 on the 2nd.
void addSample() {
  Receipt a{"R001", "2015-03-01 08:00:00", 10};
  a.lines = {{"钢琴", "课时", 5, 2, 10}};
  Receipt b{"R002", "2015-03-02 09:15:00", 20.5};
  b.lines = {{"书法", "月", 20.5, 1, 20.5}};
  QVERIFY(AddReceipt(a));
  QVERIFY(AddReceipt(b));
}

void addWindowColumn() {
  QTest::addColumn<int>("window");
}

}  // namespace

class TestStatWindows : public QObject {
  Q_OBJECT
 private slots:
  void init();
  void cleanup();
  void emptyResult_data();
  void emptyResult();
  void chartStyles_data();
  void chartStyles();
  void switchesSharedBothWays_data();
  void switchesSharedBothWays();
  void reentryWhileARunLetsEventsThrough_data();
  void reentryWhileARunLetsEventsThrough();

 private:
  std::unique_ptr<TempData> data_;
  std::unique_ptr<TestUi> ui_;
  std::unique_ptr<StatWindowBase> w_;
  StatWindow kind_;
  void open(int window);
  StringGrid* grid() { return Find<StringGrid>(w_.get(), kind_.grid); }
  QString resultTitle() { return Find<QGroupBox>(w_.get(), "gbResult")->title(); }
};

void TestStatWindows::init() {
  data_ = std::make_unique<TempData>();
  ui_ = std::make_unique<TestUi>();
  Clock::setNow(QDateTime(QDate(2015, 3, 31), QTime(9, 30)));
  AddStaffNames();
}

void TestStatWindows::cleanup() {
  VERIFY_NO_REPORTS(*ui_);
  w_.reset();
  ui_.reset();
  data_.reset();
}

void TestStatWindows::open(int window) {
  kind_ = windows().at(window);
  w_.reset(kind_.make());
  QCOMPARE(w_->windowTitle(), kind_.title);
  ShowWindow(w_.get());
  UncheckAll(w_.get());
}

void TestStatWindows::emptyResult_data() {
  addWindowColumn();
  for (int i = 0; i < windows().size(); ++i) QTest::newRow(qPrintable(windows()[i].title)) << i;
}

// A run that finds nothing: the titles row alone, totals of nothing, nothing to export.
void TestStatWindows::emptyResult() {
  QFETCH(int, window);
  addSample();
  open(window);
  // The receipt number switched on with an empty box: nothing matches.
  QCheckBox* no = Find<QCheckBox>(w_.get(), "chkReceiptNO");
  QTest::mouseClick(no, Qt::LeftButton, {}, QPoint(6, no->height() / 2));
  Stat(w_.get());
  QCOMPARE(grid()->RowCount(), 1);
  QCOMPARE(grid()->RowTexts(0).first(), QString("序号"));
  QCOMPARE(resultTitle(), kind_.emptyTitle);
}

void TestStatWindows::chartStyles_data() {
  addWindowColumn();
  QTest::addColumn<QString>("style");
  QTest::addColumn<int>("seriesType");
  QTest::addColumn<bool>("withRows");
  const QList<std::pair<QString, int>> styles{{"条型图表", QAbstractSeries::SeriesTypeStackedBar},
                                              {"饼型图表", QAbstractSeries::SeriesTypePie},
                                              {"折线图表", QAbstractSeries::SeriesTypeLine},
                                              {"区域图表", QAbstractSeries::SeriesTypeArea},
                                              {"点型图表", QAbstractSeries::SeriesTypeScatter}};
  for (int i = 0; i < windows().size(); ++i)
    for (const auto& [style, type] : styles) {
      const QByteArray name = (windows()[i].title + ", " + style).toUtf8();
      QTest::addRow("%s with rows", name.constData()) << i << style << type << true;
      QTest::addRow("%s without rows", name.constData()) << i << style << type << false;
    }
}

// Each chart style draws its kind of chart over the rows; back to numbers,
// the grid and the exports return.
void TestStatWindows::chartStyles() {
  QFETCH(int, window);
  QFETCH(QString, style);
  QFETCH(int, seriesType);
  QFETCH(bool, withRows);
  if (withRows) addSample();
  open(window);
  Stat(w_.get());
  const QString caption = resultTitle();
  ChooseStyle(w_.get(), style);
  Stat(w_.get());
  auto* chart = Find<StatChartPanel>(w_.get(), "dbcht1");
  QVERIFY(chart->isVisible());
  QVERIFY(!grid()->isVisible());
  QCOMPARE(chart->chart()->title(), kind_.title);
  QCOMPARE(int(chart->series()->type()), seriesType);
  // An axis keeps the rows' order; a pie puts the largest slice first.
  const QStringList labels = !withRows                                      ? QStringList()
                             : seriesType == QAbstractSeries::SeriesTypePie ? kind_.pieLabels
                                                                            : kind_.labels;
  QCOMPARE(chart->pointLabels(), labels);
  QCOMPARE(resultTitle(), caption);  // a chart run leaves the totals line
  ChooseStyle(w_.get(), "数值显示");
  Stat(w_.get());
  QVERIFY(grid()->isVisible());
  QVERIFY(!chart->isVisible());
  QVERIFY(ExportsEnabled(w_.get()));
}

void TestStatWindows::switchesSharedBothWays_data() {
  addWindowColumn();
  for (int i = 0; i < windows().size(); ++i)
    QTest::newRow(qPrintable(windows()[i].title + " first")) << i;
}

// The condition switches and the display style are one set for both windows.
void TestStatWindows::switchesSharedBothWays() {
  QFETCH(int, window);
  open(window);
  for (const char* name : {"chkReceiptNO", "chkRecheck"}) {
    QCheckBox* c = Find<QCheckBox>(w_.get(), name);
    QTest::mouseClick(c, Qt::LeftButton, {}, QPoint(6, c->height() / 2));
  }
  ChooseStyle(w_.get(), "折线图表");
  std::unique_ptr<StatWindowBase> other(windows().at(1 - window).make());
  ShowWindow(other.get());
  QVERIFY(Find<QCheckBox>(other.get(), "chkReceiptNO")->isChecked());
  QVERIFY(Find<QCheckBox>(other.get(), "chkRecheck")->isChecked());
  QVERIFY(Find<QComboBox>(other.get(), "cbRecheck")->isEnabled());
  QVERIFY(!Find<QCheckBox>(other.get(), "chkPayType")->isChecked());
  QVERIFY(!Find<QCheckBox>(other.get(), "chkReceiptDate")->isChecked());
  QCOMPARE(Find<QComboBox>(other.get(), "cbShowStyle")->currentText(), QString("折线图表"));
}

void TestStatWindows::reentryWhileARunLetsEventsThrough_data() {
  addWindowColumn();
  for (int i = 0; i < windows().size(); ++i) QTest::newRow(qPrintable(windows()[i].title)) << i;
}

// A long run lets events through now and then: a second 统计, a style change
// or an export asked for meanwhile neither starts a second run nor mixes into
// this one; the run ends with its own result and the buttons as they belong.
void TestStatWindows::reentryWhileARunLetsEventsThrough() {
  QFETCH(int, window);
  // Enough rows (and, for the sales, groups) that the run lets events through.
  constexpr int kRows = 9000;
  {
    Database::Transaction tx;
    for (int i = 0; i < kRows; ++i) {
      Receipt r{QStringLiteral("N%1").arg(i, 5, 10, QLatin1Char('0')),
                QStringLiteral("2015-03-01 08:00:00"), 1};
      r.lines = {{QStringLiteral("课程%1").arg(i), "次", 1, 1, 1}};
      QVERIFY(AddReceipt(r));
    }
    QVERIFY(tx.Commit());
  }
  open(window);
  int duringRun = 0;
  bool sawRunning = false;
  // Runs from inside the run, when it lets events through.
  QTimer poke;
  poke.setInterval(0);
  connect(&poke, &QTimer::timeout, this, [&] {
    if (!w_->Running()) return;
    sawRunning = true;
    ++duringRun;
    poke.stop();
    QVERIFY(!Find<QPushButton>(w_.get(), "btnStat")->isEnabled());
    QVERIFY(!ExportsEnabled(w_.get()));
    kind_.stat(w_.get());  // the handler itself, past the disabled button
    w_->exportXlsx();
    ChooseStyle(w_.get(), "饼型图表");
    ChooseStyle(w_.get(), "数值显示");
  });
  poke.start();
  Stat(w_.get());
  poke.stop();
  QVERIFY(sawRunning);
  QCOMPARE(duringRun, 1);
  QVERIFY(!w_->Running());
  QCOMPARE(grid()->RowCount(), kRows + 1);
  QCOMPARE(grid()->Cell(0, kRows), QString::number(kRows));
  QVERIFY(Find<QPushButton>(w_.get(), "btnStat")->isEnabled());
  QVERIFY(ExportsEnabled(w_.get()));
  QVERIFY(ui_->texts(TestUi::Kind::Done).isEmpty());  // the export asked for meanwhile did not run
  QCOMPARE(QApplication::overrideCursor(), nullptr);
}

QTEST_MAIN(TestStatWindows)
#include "tst_statwindows.moc"
