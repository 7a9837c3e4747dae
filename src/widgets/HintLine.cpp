#include "HintLine.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLabel>
#include <QTimer>

namespace {
const char kRest[] = "提示:";
const char kTag[] = "Tag";
const char kHintLine[] = "hintLine";  // property marking a label as a hint line

// A hint line as a screen reader sees it: the window's status line, named by
// the text it shows, so that "read the status bar" finds it.
class HintLineAccessible : public QAccessibleWidget {
 public:
  explicit HintLineAccessible(QLabel* label) : QAccessibleWidget(label, QAccessible::StatusBar) {}
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name) return static_cast<const QLabel*>(widget())->text();
    return QAccessibleWidget::text(t);
  }
};

QAccessibleInterface* hintLineFactory(const QString& className, QObject* object) {
  if (className == QLatin1String("QLabel") && object && object->property(kHintLine).toBool())
    return new HintLineAccessible(static_cast<QLabel*>(object));
  return nullptr;
}

// Marks `label` as a hint line for the accessibility bus. An interface made
// for it before (as a plain text) is dropped so the next query makes the new one.
void MarkHintLine(QLabel* label) {
  static const bool installed = [] {
    QAccessible::installFactory(hintLineFactory);
    return true;
  }();
  Q_UNUSED(installed);
  label->setProperty(kHintLine, true);
  QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(label);
  if (iface && iface->role() != QAccessible::StatusBar)
    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(iface));
}
}  // namespace

HintLine::HintLine(QLabel* lblMsg, QTimer* tmrAutoHideMsg, QObject* parent)
    : QObject(parent), label_(lblMsg), timer_(tmrAutoHideMsg) {
  MarkHintLine(label_);
  label_->setText(QString::fromUtf8(kRest));
  timer_->setInterval(1000);
  SetCounter(kSeconds);
  connect(timer_, &QTimer::timeout, this, &HintLine::Tick);
}

void HintLine::Show(const QString& result) {
  const QString text = QString::fromUtf8(kRest) + ' ' + result;
  // A screen reader hears every hint although the focus stays where it was:
  // the line's name changes (the label says so itself for a new text; the
  // same hint again is said once more), and the hint is an alert.
  if (label_->text() == text) {
    QAccessibleEvent named(label_, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&named);
  } else {
    label_->setText(text);
  }
  QAccessibleEvent alert(label_, QAccessible::Alert);
  QAccessible::updateAccessibility(&alert);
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
