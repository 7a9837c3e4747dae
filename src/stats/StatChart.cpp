#include "StatChart.h"

#include <QAreaSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QFontMetrics>
#include <QGraphicsSimpleTextItem>
#include <QLineSeries>
#include <QPieSeries>
#include <QScatterSeries>
#include <QScrollBar>
#include <QStackedBarSeries>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>
#include <cmath>
#include <numeric>

#include "StatMoney.h"

namespace StatChart {

namespace {
// Width given to each point of a bar, line, area or point chart.
constexpr int kPxPerPoint = 56;
constexpr int kChartMargin = 120;  // value axis and borders beside the plot

const QVector<QColor>& colours() {
  static const QVector<QColor> c{
      QColor(0x41, 0x8C, 0xF0), QColor(0xFC, 0xB4, 0x41), QColor(0xE0, 0x40, 0x0A),
      QColor(0x05, 0x64, 0x92), QColor(0x3C, 0xB3, 0x71), QColor(0x1A, 0x3B, 0x69),
      QColor(0xBF, 0xBF, 0xBF), QColor(0xE3, 0x6C, 0x09), QColor(0x8E, 0x44, 0xAD),
      QColor(0xC0, 0x39, 0x2B), QColor(0x16, 0xA0, 0x85), QColor(0x7F, 0x8C, 0x8D)};
  return c;
}
QColor colourOf(int i) {
  return colours()[i % colours().size()];
}

// Axis categories must be unique: repeated labels get invisible marks.
QString uniqueLabel(const QString& label, QSet<QString>& used) {
  QString l = label.isEmpty() ? QStringLiteral(" ") : label;
  while (used.contains(l)) l += QChar(0x200B);
  used.insert(l);
  return l;
}
}  // namespace

std::optional<Kind> KindForStyle(const QString& styleText) {
  if (styleText == QStringLiteral("条型图表")) return Kind::Bar;
  if (styleText == QStringLiteral("饼型图表")) return Kind::Pie;
  if (styleText == QStringLiteral("折线图表")) return Kind::Line;
  if (styleText == QStringLiteral("区域图表")) return Kind::Area;
  if (styleText == QStringLiteral("点型图表")) return Kind::Point;
  return std::nullopt;
}

Points Summarise(const QStringList& labels, const QVector<double>& values, int maxPoints,
                 Order order) {
  const int n = std::min<int>(labels.size(), values.size());
  QVector<int> keep(n);
  std::iota(keep.begin(), keep.end(), 0);
  const bool cut = n > maxPoints && maxPoints >= 2;
  // Largest first; equal values keep the rows' order so a run is repeatable.
  auto larger = [&values](int a, int b) {
    return values[a] != values[b] ? values[a] > values[b] : a < b;
  };
  if (cut || order == Order::Largest) std::stable_sort(keep.begin(), keep.end(), larger);
  QVector<int> rest;
  if (cut) {
    rest = keep.mid(maxPoints - 1);
    keep.resize(maxPoints - 1);
  }
  if (order == Order::Rows) std::sort(keep.begin(), keep.end());
  Points p;
  for (int i : keep) {
    p.labels << labels[i];
    p.values << values[i];
  }
  if (!rest.isEmpty()) {
    double sum = 0;
    for (int i : rest) sum += values[i];
    p.labels << QStringLiteral("其他(共%1项)").arg(rest.size());
    p.values << sum;
  }
  return p;
}

QString SliceLabel(const QString& label, double value, double whole) {
  const double share = whole > 0 ? std::max(0.0, value) * 100.0 / whole : 0.0;
  return QStringLiteral("%1: %2 (%3%)")
      .arg(label, ValueText(value), QString::number(share, 'f', 1));
}

QString ValueText(double value) {
  return StatMoney::MoneyText(value);
}

}  // namespace StatChart

using namespace StatChart;

StatChartPanel::StatChartPanel(QWidget* parent)
    : QWidget(parent), view_(new QChartView(this)), scroll_(new QScrollBar(Qt::Horizontal, this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(view_);
  layout->addWidget(scroll_);
  view_->setRenderHint(QPainter::Antialiasing);
  scroll_->hide();
  connect(scroll_, &QScrollBar::valueChanged, this, &StatChartPanel::userFit);
  rebuild();
}

QChart* StatChartPanel::chart() const {
  return view_->chart();
}

QAbstractSeries* StatChartPanel::series() const {
  const auto all = chart()->series();
  return all.isEmpty() ? nullptr : all.first();
}

int StatChartPanel::pointCount() const {
  return points_.values.size();
}

QStringList StatChartPanel::valueLabels() const {
  QStringList out;
  for (const QGraphicsSimpleTextItem* item : labelItems_)
    if (item->isVisible()) out << item->text();
  return out;
}

void StatChartPanel::SetData(Kind kind, const QString& title, const QStringList& labels,
                             const QVector<double>& values) {
  kind_ = kind;
  SetData(title, labels, values);
}

void StatChartPanel::SetData(const QString& title, const QStringList& labels,
                             const QVector<double>& values) {
  title_ = title;
  points_ = kind_ == Kind::Pie ? Summarise(labels, values, kMaxSlices, Order::Largest)
                               : Summarise(labels, values, kMaxPoints, Order::Rows);
  rebuild();
}

int StatChartPanel::visiblePoints() const {
  const int n = points_.values.size();
  if (kind_ == Kind::Pie) return n;
  const QChart* c = view_->chart();
  const double plot = c && c->plotArea().width() > 0 ? c->plotArea().width()
                                                     : double(view_->width() - kChartMargin);
  return std::clamp(int(plot / kPxPerPoint), 1, std::max(1, n));
}

// Shows the points the scroll bar points at: as many as the plot has room for.
void StatChartPanel::fitWindow() {
  QChart* c = view_->chart();
  const int n = points_.values.size();
  if (!c || kind_ == Kind::Pie || n == 0) {
    scroll_->hide();
    return;
  }
  const int window = visiblePoints();
  window_ = window;
  const QSignalBlocker block(scroll_);
  scroll_->setRange(0, n - window);
  scroll_->setPageStep(window);
  scroll_->setSingleStep(1);
  scroll_->setVisible(n > window);
  const int first = scroll_->value();
  const auto axes = c->axes(Qt::Horizontal);
  if (auto* ax = axes.isEmpty() ? nullptr : qobject_cast<QCategoryAxis*>(axes.first())) {
    // The axis carries the labels of the points in view only (one per step);
    // labels outside its range would pile up at its ends.
    QStringList wanted;
    QSet<QString> used;
    const int start = (first + labelStep_ - 1) / labelStep_ * labelStep_;
    for (int i = start; i < std::min(n, first + window); i += labelStep_)
      wanted << uniqueLabel(points_.labels[i], used);
    if (ax->categoriesLabels() != wanted) {
      for (const QString& l : ax->categoriesLabels()) ax->remove(l);
      int i = start;
      for (const QString& l : wanted) {
        ax->append(l, i);
        i += labelStep_;
      }
    }
    ax->setRange(first - 0.5, first + window - 0.5);
  }
  // The value axis spans the points in view, with room above for their labels.
  const auto vertical = c->axes(Qt::Vertical);
  if (auto* ay = vertical.isEmpty() ? nullptr : qobject_cast<QValueAxis*>(vertical.first())) {
    double lo = 0, hi = 0;
    for (int i = first; i < std::min(n, first + window); ++i) {
      lo = std::min(lo, points_.values[i]);
      hi = std::max(hi, points_.values[i]);
    }
    if (hi - lo < 1e-9) hi = lo + 1;
    const double room = (hi - lo) * 0.12;
    ay->setRange(lo < 0 ? lo - room : 0, hi > 0 ? hi + room : 0);
    ay->setTickCount(5);
    ay->applyNiceNumbers();
    ay->setLabelFormat(hi - lo >= 100 ? QStringLiteral("%.0f") : QStringLiteral("%.2f"));
  }
  placeValueLabels();
}

// A new plot width may hold another number of points. The value axis follows
// the points in view and its labels take width from the plot, so a few
// rounds may be needed; they are bounded so that two widths never take turns.
void StatChartPanel::plotAreaChanged() {
  if (visiblePoints() != window_ && refits_ < 3) {
    ++refits_;
    fitWindow();
  } else {
    placeValueLabels();
  }
}

void StatChartPanel::userFit() {
  refits_ = 0;
  fitWindow();
}

void StatChartPanel::rebuild() {
  // A new chart each time: axes taken off an old chart stay drawn on it.
  QChart* old = view_->chart();
  auto* chart = new QChart;
  chart->setAnimationOptions(QChart::NoAnimation);
  chart->setTitle(title_);
  QFont titleFont = font();
  titleFont.setBold(true);
  titleFont.setPointSizeF(titleFont.pointSizeF() * 1.3);
  chart->setTitleFont(titleFont);
  chart->legend()->hide();
  labelItems_.clear();

  const int n = points_.values.size();
  QFont labelFont = font();
  labelFont.setPointSizeF(labelFont.pointSizeF() * 0.9);

  if (kind_ == Kind::Pie) {
    auto* pie = new QPieSeries;
    pie->setObjectName(QStringLiteral("Series1"));
    pie->setName(title_);
    pie->setPieSize(0.7);
    pie->setHorizontalPosition(0.4);
    double sum = 0;
    for (double v : points_.values) sum += std::max(0.0, v);
    // Every slice is named in the legend; the slices large enough for a
    // callout that does not crowd its neighbours carry one as well.
    chart->legend()->setAlignment(Qt::AlignRight);
    chart->legend()->setFont(labelFont);
    chart->legend()->setVisible(n > 0);
    for (int i = 0; i < n; ++i) {
      // A slice cannot be negative; its label still tells the amount.
      auto* slice = pie->append(SliceLabel(points_.labels[i], points_.values[i], sum),
                                std::max(0.0, points_.values[i]));
      slice->setBrush(colourOf(i));
      slice->setLabelVisible(sum > 0 && points_.values[i] / sum >= 0.07);
      slice->setLabelFont(labelFont);
    }
    chart->addSeries(pie);
  } else {
    QAbstractSeries* series = nullptr;
    if (kind_ == Kind::Bar) {
      // One bar set per palette colour: set j carries the points of colour j.
      auto* bars = new QStackedBarSeries;
      const int sets = std::min<int>(n, colours().size());
      for (int j = 0; j < sets; ++j) {
        auto* set = new QBarSet(QString());
        for (int i = 0; i < n; ++i)
          set->append(i % colours().size() == j ? points_.values[i] : 0.0);
        set->setColor(colourOf(j));
        set->setBorderColor(colourOf(j).darker(130));
        bars->append(set);
      }
      bars->setBarWidth(0.6);
      series = bars;
    } else {
      auto* line = kind_ == Kind::Point ? static_cast<QXYSeries*>(new QScatterSeries)
                                        : static_cast<QXYSeries*>(new QLineSeries);
      for (int i = 0; i < n; ++i) line->append(i, points_.values[i]);
      if (kind_ == Kind::Point) {
        static_cast<QScatterSeries*>(line)->setMarkerSize(11);
      } else {
        line->setPointsVisible(true);
        line->setMarkerSize(7);
        QPen pen(colourOf(0));
        pen.setWidth(2);
        line->setPen(pen);
      }
      for (int i = 0; i < n; ++i)
        line->setPointConfiguration(i, QXYSeries::PointConfiguration::Color, colourOf(i));
      series = line;
      if (kind_ == Kind::Area) {
        auto* area = new QAreaSeries(static_cast<QLineSeries*>(line));
        line->setParent(area);
        QColor fill = colourOf(0);
        fill.setAlpha(150);
        area->setBrush(fill);
        area->setPen(QPen(colourOf(0).darker(130), 2));
        area->setPointsVisible(true);
        series = area;
      }
    }
    series->setObjectName(QStringLiteral("Series1"));
    series->setName(title_);
    chart->addSeries(series);

    auto* ax = new QCategoryAxis;
    ax->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    ax->setLabelsFont(labelFont);
    ax->setGridLineVisible(false);
    QFontMetrics fm(labelFont);
    int widest = 0;
    for (const QString& l : points_.labels) widest = std::max(widest, fm.horizontalAdvance(l));
    // Long labels lean; a leaning label still needs room to its side, so
    // where they would be cut only every step-th point gets one.
    const double spacing =
        std::max<double>(kPxPerPoint, double(view_->width() - kChartMargin) / std::max(1, n));
    int step = 1;
    if (widest + 8 > spacing) {
      ax->setLabelsAngle(-45);
      step = std::max(1, int(std::ceil((widest + fm.height()) * 0.9 / spacing)));
    }
    labelStep_ = step;
    ax->setStartValue(-0.5);
    ax->setRange(-0.5, std::max(0.5, n - 0.5));  // fitWindow() narrows it to what fits

    auto* ay = new QValueAxis;  // its range follows the points in view (fitWindow)
    ay->setLabelsFont(labelFont);
    chart->addAxis(ax, Qt::AlignBottom);
    chart->addAxis(ay, Qt::AlignLeft);
    series->attachAxis(ax);
    series->attachAxis(ay);

    // A value label over every point; placeValueLabels() shows as many as fit.
    for (int i = 0; i < n; ++i) {
      auto* item = new QGraphicsSimpleTextItem(ValueText(points_.values[i]), chart);
      item->setFont(labelFont);
      item->setData(0, i);
      item->setZValue(100);
      labelItems_ << item;
    }
    // Queued: the chart is in the middle of its layout when it reports.
    connect(chart, &QChart::plotAreaChanged, this, &StatChartPanel::plotAreaChanged,
            Qt::QueuedConnection);
  }

  view_->setChart(chart);
  delete old;
  scroll_->setValue(0);
  userFit();
}

void StatChartPanel::placeValueLabels() {
  QChart* chart = view_->chart();
  QAbstractSeries* s = series();
  if (!chart || !s) return;
  // Labels wider than the room of a point are thinned: every step-th is shown.
  const int n = points_.values.size();
  double widest = 0;
  for (QGraphicsSimpleTextItem* item : labelItems_)
    widest = std::max(widest, item->boundingRect().width());
  const double room = n > 0 ? chart->plotArea().width() / std::min(n, visiblePoints()) : 0;
  const int step = room > 0 ? std::max(1, int(std::ceil((widest + 6) / room))) : 1;
  const QRectF plot = chart->plotArea();
  for (QGraphicsSimpleTextItem* item : labelItems_) {
    const int i = item->data(0).toInt();
    const double v = points_.values.value(i);
    const QPointF at = chart->mapToPosition(QPointF(i, v), s);
    const QRectF box = item->boundingRect();
    const double y = v < 0 ? at.y() + 7 : at.y() - box.height() - 7;
    item->setPos(at.x() - box.width() / 2, y);
    item->setVisible(i % step == 0 && at.x() >= plot.left() - 1 && at.x() <= plot.right() + 1);
  }
}

void StatChartPanel::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  userFit();
}
