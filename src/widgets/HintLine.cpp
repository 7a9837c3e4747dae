#include "HintLine.h"

#include <QLabel>
#include <QTimer>

namespace {
const char kRest[] = "提示:";
const char kTag[] = "Tag";
}  // namespace

HintLine::HintLine(QLabel* lblMsg, QTimer* tmrAutoHideMsg, QObject* parent)
    : QObject(parent), label_(lblMsg), timer_(tmrAutoHideMsg) {
  label_->setText(QString::fromUtf8(kRest));
  timer_->setInterval(1000);
  SetCounter(kSeconds);
  connect(timer_, &QTimer::timeout, this, &HintLine::Tick);
}

void HintLine::Show(const QString& result) {
  label_->setText(QString::fromUtf8(kRest) + ' ' + result);
  SetCounter(kSeconds);
  if (!timer_->isActive()) timer_->start();
}

int HintLine::Counter() const {
  return timer_->property(kTag).toInt();
}

void HintLine::Tick() {
  const int left = Counter() - 1;
  if (left > 0) {
    SetCounter(left);
    return;
  }
  label_->setText(QString::fromUtf8(kRest));
  SetCounter(kSeconds);
  timer_->stop();
}

void HintLine::SetCounter(int n) {
  timer_->setProperty(kTag, n);
}
