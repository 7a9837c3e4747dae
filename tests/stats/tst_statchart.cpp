// The statistics chart: each kind with and without points, switching kinds,
// and what it does with many points.
#include <QAbstractBarSeries>
#include <QAreaSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QLineSeries>
#include <QPieSeries>
#include <QScatterSeries>
#include <QScrollBar>
#include <QValueAxis>
#include <QtTest>

#include "StatChart.h"

using StatChart::Kind;

namespace {
// Dates cycle through days 01 to 28, so for n above 28 the labels repeat: i = 28 gives day 01
// again.
QStringList Labels(int n) {
  QStringList l;
  for (int i = 0; i < n; ++i)
    l << QString("2015-03-%1 10:00:00").arg(i % 28 + 1, 2, 10, QChar('0'));
  return l;
}
// Strictly rising values (100, 110.5, 121, …), so the earliest rows are always the smallest.
QVector<double> Values(int n) {
  QVector<double> v;
  for (int i = 0; i < n; ++i) v << 100 + i * 10.5;
  return v;
}
// Which class the one series is.
QString SeriesKind(QAbstractSeries* s) {
  switch (s->type()) {
    case QAbstractSeries::SeriesTypeStackedBar:
      return "bar";
    case QAbstractSeries::SeriesTypePie:
      return "pie";
    case QAbstractSeries::SeriesTypeLine:
      return "line";
    case QAbstractSeries::SeriesTypeArea:
      return "area";
    case QAbstractSeries::SeriesTypeScatter:
      return "point";
    default:
      return "other";
  }
}
}  // namespace

class TestStatChart : public QObject {
  Q_OBJECT
 private slots:
  void kindForStyle();
  void summarise_data();
  void summarise();
  void sliceLabel();
  void eachKind_data();
  void eachKind();
  void switchingKindLeavesNoOldAxes();
  void keepsKindWhenStyleNamesNone();
  void manyPointsScrollAndSummarise();
  void pieSummarisesToFewSlices();
  void coloursDifferPerPoint();
};

// The five style names map to kinds. 数值显示 and the empty text give an empty optional, meaning no
// chart kind.
void TestStatChart::kindForStyle() {
  QCOMPARE(StatChart::KindForStyle("条型图表"), std::optional<Kind>(Kind::Bar));
  QCOMPARE(StatChart::KindForStyle("饼型图表"), std::optional<Kind>(Kind::Pie));
  QCOMPARE(StatChart::KindForStyle("折线图表"), std::optional<Kind>(Kind::Line));
  QCOMPARE(StatChart::KindForStyle("区域图表"), std::optional<Kind>(Kind::Area));
  QCOMPARE(StatChart::KindForStyle("点型图表"), std::optional<Kind>(Kind::Point));
  QVERIFY(!StatChart::KindForStyle("数值显示"));
  QVERIFY(!StatChart::KindForStyle(""));
}

// The order is carried as an int and cast back to StatChart::Order in summarise.
void TestStatChart::summarise_data() {
  QTest::addColumn<QStringList>("labels");
  QTest::addColumn<QVector<double>>("values");
  QTest::addColumn<int>("maxPoints");
  QTest::addColumn<int>("order");
  QTest::addColumn<QStringList>("wantLabels");
  QTest::addColumn<QVector<double>>("wantValues");
  const QStringList six{"a", "b", "c", "d", "e", "f"};
  const QVector<double> sixValues{1, 50, 2, 40, 3, 30};
  QTest::newRow("few points stay as they are")
      << six << sixValues << 10 << int(StatChart::Order::Rows) << six << sixValues;
  QTest::newRow("pie of few points: largest first")
      << six << sixValues << 10 << int(StatChart::Order::Largest)
      << QStringList{"b", "d", "f", "e", "c", "a"} << QVector<double>{50, 40, 30, 3, 2, 1};
  // The smallest go to 其他 wherever they stand in the rows.
  QTest::newRow("axis keeps the rows' order")
      << six << sixValues << 4 << int(StatChart::Order::Rows)
      << QStringList{"b", "d", "f", "其他(共3项)"} << QVector<double>{50, 40, 30, 6};
  QTest::newRow("pie keeps the largest")
      << six << sixValues << 4 << int(StatChart::Order::Largest)
      << QStringList{"b", "d", "f", "其他(共3项)"} << QVector<double>{50, 40, 30, 6};
  QTest::newRow("equal values: the earlier row stays")
      << QStringList{"x", "y", "z"} << QVector<double>{5, 5, 5} << 2 << int(StatChart::Order::Rows)
      << QStringList{"x", "其他(共2项)"} << QVector<double>{5, 10};
  QTest::newRow("a refund is the smallest")
      << QStringList{"x", "y", "z"} << QVector<double>{-100, 5, 7} << 3
      << int(StatChart::Order::Largest) << QStringList{"z", "y", "x"}
      << QVector<double>{7, 5, -100};
}

void TestStatChart::summarise() {
  QFETCH(QStringList, labels);
  QFETCH(QVector<double>, values);
  QFETCH(int, maxPoints);
  QFETCH(int, order);
  QFETCH(QStringList, wantLabels);
  QFETCH(QVector<double>, wantValues);
  const StatChart::Points p =
      StatChart::Summarise(labels, values, maxPoints, StatChart::Order(order));
  QCOMPARE(p.labels, wantLabels);
  QCOMPARE(p.values, wantValues);
}

void TestStatChart::sliceLabel() {
  // The share is value over total, in percent with one decimal: 1200/3000 gives 40.0% and 1/3
  // gives 33.3%. A negative value shows 0.0%, and so does a zero total, with no division by zero.
  QCOMPARE(StatChart::SliceLabel("钢琴", 1200, 3000), QString("钢琴: 1200.00 (40.0%)"));
  QCOMPARE(StatChart::SliceLabel("书法", 1, 3), QString("书法: 1.00 (33.3%)"));
  QCOMPARE(StatChart::SliceLabel("退款", -50, 100), QString("退款: -50.00 (0.0%)"));
  QCOMPARE(StatChart::SliceLabel("空", 0, 0), QString("空: 0.00 (0.0%)"));
}

void TestStatChart::eachKind_data() {
  QTest::addColumn<int>("kind");
  QTest::addColumn<QString>("className");
  QTest::addColumn<int>("points");
  const QList<std::pair<Kind, QString>> kinds{{Kind::Bar, "bar"},
                                              {Kind::Pie, "pie"},
                                              {Kind::Line, "line"},
                                              {Kind::Area, "area"},
                                              {Kind::Point, "point"}};
  for (const auto& [kind, name] : kinds) {
    QTest::addRow("%s, 3 points", qPrintable(name)) << int(kind) << name << 3;
    QTest::addRow("%s, empty", qPrintable(name)) << int(kind) << name << 0;
  }
}

void TestStatChart::eachKind() {
  QFETCH(int, kind);
  QFETCH(QString, className);
  QFETCH(int, points);
  StatChartPanel panel;
  panel.resize(800, 500);
  panel.show();
  QVERIFY(QTest::qWaitForWindowExposed(&panel));
  panel.SetData(Kind(kind), "销量统计", Labels(points),
                QVector<double>{100, 20.5, 1234567.891}.mid(0, points));
  QCOMPARE(panel.chart()->title(), QString("销量统计"));
  QVERIFY(panel.series());
  QCOMPARE(panel.chart()->series().size(), 1);
  QCOMPARE(panel.series()->objectName(), QString("Series1"));
  QCOMPARE(panel.series()->name(), QString("销量统计"));
  QCOMPARE(SeriesKind(panel.series()), className);
  QCOMPARE(panel.pointCount(), points);
  if (Kind(kind) == Kind::Pie) {
    auto* pie = static_cast<QPieSeries*>(panel.series());
    QCOMPARE(pie->count(), points);
    // Largest first, with its share of the whole.
    if (points)
      QCOMPARE(pie->slices()[0]->label(), QString("2015-03-03 10:00:00: 1234567.89 (100.0%)"));
  } else {
    // A horizontal axis and a value axis.
    QCOMPARE(panel.chart()->axes().size(), 2);
    // Value labels with two decimals, never in exponent form.
    const QStringList expected =
        points ? QStringList{"100.00", "20.50", "1234567.89"} : QStringList();
    QCOMPARE(panel.valueLabels(), expected);
  }
  // Drawing it does not fail.
  QImage img(panel.size(), QImage::Format_ARGB32);
  // Rendering into an offscreen image exercises painting without comparing pixels.
  panel.render(&img);
}

void TestStatChart::switchingKindLeavesNoOldAxes() {
  StatChartPanel panel;
  panel.resize(600, 400);
  panel.SetData(Kind::Bar, "收据统计", Labels(5), Values(5));
  QChart* first = panel.chart();
  QCOMPARE(first->axes().size(), 2);
  panel.SetData(Kind::Pie, "收据统计", Labels(5), Values(5));
  // Switching to a pie drops both axes, and only the new series remains.
  QCOMPARE(panel.chart()->axes().size(), 0);
  QCOMPARE(panel.chart()->series().size(), 1);
  panel.SetData(Kind::Line, "收据统计", Labels(4), Values(4));
  // Back to an axis chart, exactly two axes come back, with no leftovers from the bar chart.
  QCOMPARE(panel.chart()->axes().size(), 2);
  QCOMPARE(panel.chart()->series().size(), 1);
  QCOMPARE(panel.kind(), Kind::Line);
}

void TestStatChart::keepsKindWhenStyleNamesNone() {
  StatChartPanel panel;
  // A new panel starts as a bar chart.
  QCOMPARE(panel.kind(), Kind::Bar);  // as it starts
  panel.SetData(Kind::Area, "收据统计", Labels(3), Values(3));
  // This overload takes no kind and redraws with the last one set, Area here.
  panel.SetData("收据统计", Labels(2), Values(2));
  QCOMPARE(panel.kind(), Kind::Area);
  QCOMPARE(SeriesKind(panel.series()), QString("area"));
  QCOMPARE(panel.pointCount(), 2);
}

void TestStatChart::manyPointsScrollAndSummarise() {
  StatChartPanel panel;
  panel.resize(800, 500);
  panel.show();
  QVERIFY(QTest::qWaitForWindowExposed(&panel));
  // 500 more rows than kMaxPoints: the kMaxPoints − 1 largest are kept and 501 fold into one 其他
  // point, giving exactly kMaxPoints.
  const int n = StatChart::kMaxPoints + 500;
  panel.SetData(Kind::Bar, "收据统计", Labels(n), Values(n));
  QCOMPARE(panel.pointCount(), StatChart::kMaxPoints);
  QCOMPARE(panel.pointLabels().last(), QString("其他(共%1项)").arg(501));
  // The values rise, so the first 501 rows are the smallest and went to 其他.
  QCOMPARE(panel.pointLabels().first(), Labels(n)[501]);
  // More than the plot holds: a window of points, moved by the scroll bar.
  QTRY_VERIFY(panel.visiblePoints() > 5 && panel.visiblePoints() < 30);
  const int window = panel.visiblePoints();
  QVERIFY(panel.scrollBar()->isVisible());
  // The scroll maximum is kMaxPoints − window, so the furthest position shows the last full
  // window.
  QCOMPARE(panel.scrollBar()->maximum(), StatChart::kMaxPoints - window);
  auto* xAxis = qobject_cast<QValueAxis*>(panel.chart()->axes(Qt::Horizontal).first());
  // The range is padded by half a point each side, so point i sits centred on i. At scroll value
  // 100 the minimum becomes 99.5.
  QCOMPARE(xAxis->min(), -0.5);
  QCOMPARE(xAxis->max(), window - 0.5);
  panel.scrollBar()->setValue(100);
  QCOMPARE(xAxis->min(), 99.5);
  // Point 100 of the summarised series is row 100 + 501 of the input, because the first 501 rows
  // went to 其他.
  QCOMPARE(panel.valueLabels().first(), StatChart::ValueText(Values(n)[100 + 501]));
  // Long labels lean; every other point carries one so that none is cut.
  const auto axes = panel.chart()->axes(Qt::Horizontal);
  QCOMPARE(axes.size(), 1);
  // QCategoryAxis derives from QValueAxis, so this is the same single horizontal axis as xAxis.
  auto* ax = qobject_cast<QCategoryAxis*>(axes.first());
  QVERIFY(ax);
  QCOMPARE(ax->labelsAngle(), -45);
  // Fewer labels than points in view, but at least a third of them.
  QVERIFY(ax->count() < window);
  QVERIFY(ax->count() >= window / 3);
  // The category's end value is the index of the point it labels, so it stays within the first
  // half of the window from 100.
  const int firstAt = int(ax->endValue(ax->categoriesLabels().first()));
  QVERIFY(firstAt >= 100 && firstAt < 100 + window / 2);
  QCOMPARE(ax->categoriesLabels().first(), Labels(n)[firstAt + 501]);
  // Only the points in view carry labels; repeated labels stay separate categories.
  panel.scrollBar()->setValue(0);
  QCOMPARE(ax->categoriesLabels().first(), Labels(n)[501]);
  // At scroll 0, labels stop inside the window; none is placed for points out of view.
  QVERIFY(ax->endValue(ax->categoriesLabels().last()) <= window - 1);
  panel.scrollBar()->setValue(26);
  const QStringList shown = ax->categoriesLabels();
  // At scroll 26 the window spans a repeat of the 28-day label cycle, yet the count of categories
  // equals the count of distinct label texts.
  QCOMPARE(ax->count(), int(QSet<QString>(shown.begin(), shown.end()).size()));
  // Value labels wider than a point's room are thinned.
  panel.SetData(Kind::Line, "收据统计", Labels(100), QVector<double>(100, 1234567.89));
  QTRY_VERIFY(panel.valueLabels().size() < panel.visiblePoints());
  QVERIFY(panel.valueLabels().size() >= panel.visiblePoints() / 3);
  // Short labels stand upright.
  panel.SetData(Kind::Bar, "销量统计", {"钢琴", "书法"}, {1, 2});
  ax = qobject_cast<QCategoryAxis*>(panel.chart()->axes(Qt::Horizontal).first());
  QCOMPARE(ax->labelsAngle(), 0);
  QCOMPARE(ax->categoriesLabels(), (QStringList{"钢琴", "书法"}));
  // A few points fill the window without a scroll bar.
  panel.SetData(Kind::Bar, "收据统计", Labels(3), Values(3));
  QTRY_VERIFY(!panel.scrollBar()->isVisible());
  xAxis = qobject_cast<QValueAxis*>(panel.chart()->axes(Qt::Horizontal).first());
  // Three points: the x range ends at 3 − 0.5 = 2.5, and no scroll bar appears.
  QCOMPARE(xAxis->max(), 2.5);
}

void TestStatChart::pieSummarisesToFewSlices() {
  StatChartPanel panel;
  panel.SetData(Kind::Pie, "销量统计", Labels(40), Values(40));
  auto* pie = static_cast<QPieSeries*>(panel.series());
  // Forty points fold to kMaxSlices slices, the last one carrying the rest.
  QCOMPARE(pie->count(), StatChart::kMaxSlices);
  double sum = 0;
  for (QPieSlice* s : pie->slices()) sum += s->value();
  double all = 0;
  for (double v : Values(40)) all += v;
  // The slices still sum to the total of all forty values.
  QCOMPARE(sum, all);
}

void TestStatChart::coloursDifferPerPoint() {
  StatChartPanel panel;
  panel.SetData(Kind::Bar, "收据统计", Labels(3), Values(3));
  auto* bars = static_cast<QAbstractBarSeries*>(panel.series());
  QCOMPARE(bars->count(), 3);  // one set per colour
  QSet<QRgb> colours;
  for (QBarSet* set : bars->barSets()) colours << set->color().rgb();
  QCOMPARE(colours.size(), 3);
  // Each point sits in the set of its own colour only.
  QCOMPARE(bars->barSets()[1]->at(0), 0.0);
  QCOMPARE(bars->barSets()[1]->at(1), Values(3)[1]);

  panel.SetData(Kind::Point, "收据统计", Labels(3), Values(3));
  auto* points = static_cast<QXYSeries*>(panel.series());
  const auto config = points->pointsConfiguration();
  // One configuration per point, each with its own colour entry.
  QCOMPARE(config.size(), 3);
  QVERIFY(config[0][QXYSeries::PointConfiguration::Color] !=
          config[1][QXYSeries::PointConfiguration::Color]);

  panel.SetData(Kind::Pie, "收据统计", Labels(3), Values(3));
  auto* pie = static_cast<QPieSeries*>(panel.series());
  QVERIFY(pie->slices()[0]->brush().color() != pie->slices()[1]->brush().color());
}

QTEST_MAIN(TestStatChart)
#include "tst_statchart.moc"
