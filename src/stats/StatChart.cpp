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
#include <QStackedBarSeries>
#include <QValueAxis>
#include <algorithm>
#include <cmath>
#include <numeric>

#include "StatMoney.h"

namespace StatChart {

namespace {
// Width given to each point of a bar, line, area or point chart.
constexpr int kPxPerPoint = 56;
constexpr int kChartMargin = 160;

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

Points Summarise(const QStringList& labels, const QVector<double>& values, int maxPoints) {
  const int n = std::min<int>(labels.size(), values.size());
  Points p;
  if (n <= maxPoints || maxPoints < 2) {
    p.labels = labels.mid(0, n);
    p.values = values.mid(0, n);
    return p;
  }
  p.labels = labels.mid(0, maxPoints - 1);
  p.values = values.mid(0, maxPoints - 1);
  double rest = 0;
  for (int i = maxPoints - 1; i < n; ++i) rest += values[i];
  p.labels << QStringLiteral("其他(共%1项)").arg(n - maxPoints + 1);
  p.values << rest;
  return p;
}

QString ValueText(double value) {
  return StatMoney::MoneyText(value);
}

}  // namespace StatChart

using namespace StatChart;

StatChartPanel::StatChartPanel(QWidget* parent) : QScrollArea(parent), view_(new QChartView) {
  setWidgetResizable(true);
  setFrameShape(QFrame::NoFrame);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  view_->setRenderHint(QPainter::Antialiasing);
  setWidget(view_);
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
  points_ = Summarise(labels, values, kind_ == Kind::Pie ? kMaxSlices : kMaxPoints);
  rebuild();
}

int StatChartPanel::wantedWidth() const {
  if (kind_ == Kind::Pie) return 0;
  return int(points_.values.size()) * kPxPerPoint + kChartMargin;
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
    pie->setPieSize(0.6);
    for (int i = 0; i < n; ++i) {
      // A slice cannot be negative; its label still tells the amount.
      auto* slice =
          pie->append(points_.labels[i] + QStringLiteral(": ") + ValueText(points_.values[i]),
                      std::max(0.0, points_.values[i]));
      slice->setBrush(colourOf(i));
      slice->setLabelVisible(true);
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
        static_cast<QScatterSeries*>(line)->setMarkerSize(12);
      } else {
        line->setPointsVisible(true);
        line->setMarkerSize(8);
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
    // Long labels lean; labels that would still touch are thinned out.
    const double spacing =
        std::max<double>(kPxPerPoint, double(viewport()->width() - kChartMargin) / std::max(1, n));
    int step = 1;
    if (widest + 8 > spacing) {
      ax->setLabelsAngle(-45);
      step = std::max(1, int(std::ceil(fm.height() * 1.6 / spacing)));
    }
    QSet<QString> used;
    for (int i = 0; i < n; i += step) ax->append(uniqueLabel(points_.labels[i], used), i);
    ax->setStartValue(-0.5);
    ax->setRange(-0.5, std::max(0.5, n - 0.5));

    double lo = 0, hi = 0;
    for (double v : points_.values) {
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    }
    if (hi - lo < 1e-9) hi = lo + 1;
    const double room = (hi - lo) * 0.12;
    auto* ay = new QValueAxis;
    ay->setRange(lo < 0 ? lo - room : 0, hi > 0 ? hi + room : 0);
    ay->applyNiceNumbers();
    ay->setLabelFormat(hi - lo >= 100 ? QStringLiteral("%.0f") : QStringLiteral("%.2f"));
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
    connect(chart, &QChart::plotAreaChanged, this, &StatChartPanel::placeValueLabels);
  }

  view_->setChart(chart);
  delete old;
  view_->setMinimumWidth(wantedWidth());
  placeValueLabels();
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
  const double room = n > 0 ? chart->plotArea().width() / n : 0;
  const int step = room > 0 ? std::max(1, int(std::ceil((widest + 6) / room))) : 1;
  for (QGraphicsSimpleTextItem* item : labelItems_) {
    const int i = item->data(0).toInt();
    item->setVisible(i % step == 0);
    const double v = points_.values.value(i);
    const QPointF at = chart->mapToPosition(QPointF(i, v), s);
    const QRectF box = item->boundingRect();
    const double y = v < 0 ? at.y() + 4 : at.y() - box.height() - 4;
    item->setPos(at.x() - box.width() / 2, y);
  }
}

void StatChartPanel::resizeEvent(QResizeEvent* e) {
  QScrollArea::resizeEvent(e);
  placeValueLabels();
}
