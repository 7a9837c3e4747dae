#pragma once
#include <QStringList>
#include <QVector>
#include <QWidget>
#include <optional>

class QChart;
class QChartView;
class QAbstractSeries;
class QGraphicsSimpleTextItem;
class QScrollBar;

// The statistics chart: one series whose kind switches among bar, pie, line,
// area and point, one colour per point, value labels, the window's caption as
// title. Many points scroll sideways under a fixed title and value axis, with
// thinned labels; beyond a limit the rest is summed into one last point. No
// points: an empty chart with its title.
namespace StatChart {

enum class Kind { Bar, Pie, Line, Area, Point };
// The kind a display style names; nullopt for the numbers style or any other text.
std::optional<Kind> KindForStyle(const QString& styleText);

// Most points a chart draws; the rest become one point "其他(共N项)".
inline constexpr int kMaxPoints = 2000;
inline constexpr int kMaxSlices = 10;

struct Points {
  QStringList labels;
  QVector<double> values;
};
// At most maxPoints points: the largest maxPoints - 1 values are kept and the
// smallest are summed into a last point "其他(共N项)". A chart with an axis
// keeps the kept points in the order of the rows (the grid's order); a pie
// puts them largest first.
enum class Order { Rows, Largest };
Points Summarise(const QStringList& labels, const QVector<double>& values, int maxPoints,
                 Order order = Order::Rows);

// A pie slice's label: the name, the amount and its share of the whole in per
// cent with one decimal ("钢琴: 1200.00 (40.0%)").
QString SliceLabel(const QString& label, double value, double whole);

// Label text of a value: two decimals.
QString ValueText(double value);

}  // namespace StatChart

// The chart widget of a statistics window: a chart view with a scroll bar
// under it that moves the visible window of points.
class StatChartPanel : public QWidget {
  Q_OBJECT
 public:
  explicit StatChartPanel(QWidget* parent = nullptr);

  // Draws the points as `kind`, replacing whatever was drawn before.
  void SetData(StatChart::Kind kind, const QString& title, const QStringList& labels,
               const QVector<double>& values);
  // Keeps the present kind (a style that names no kind).
  void SetData(const QString& title, const QStringList& labels, const QVector<double>& values);

  StatChart::Kind kind() const { return kind_; }
  QChart* chart() const;
  QChartView* chartView() const { return view_; }
  QAbstractSeries* series() const;  // the one series, "Series1"
  int pointCount() const;           // points (slices) the series holds
  QStringList valueLabels() const;  // the value labels drawn, in point order
  QStringList pointLabels() const { return points_.labels; }
  QVector<double> pointValues() const { return points_.values; }
  QScrollBar* scrollBar() const { return scroll_; }
  int visiblePoints() const;  // points the plot shows at once

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  void rebuild();
  void fitWindow();
  void userFit();
  void plotAreaChanged();
  void placeValueLabels();

  QChartView* view_;
  QScrollBar* scroll_;
  StatChart::Kind kind_ = StatChart::Kind::Bar;
  QString title_;
  StatChart::Points points_;
  QVector<QGraphicsSimpleTextItem*> labelItems_;
  int labelStep_ = 1;
  int window_ = 0;  // points in view at the last fit
  int refits_ = 0;  // fits the chart's own layout asked for since the last user action  // every
                    // labelStep_-th point has its label on the axis
};
