#include "NavBar.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include "Accessibility.h"
#include "NavTreeAccessible.h"

namespace {
// Enter and Return on a focused title open it, as Space and a click do.
class TitleKeys : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() != QEvent::KeyPress) return false;
    const int key = static_cast<QKeyEvent*>(e)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
    static_cast<QToolButton*>(watched)->click();
    return true;
  }
};
// A title as a screen reader sees it: a button that opens and closes its
// panel (expanded or collapsed), not the check box a checkable button
// would otherwise pass for.
class TitleAccessible : public QAccessibleWidget {
 public:
  explicit TitleAccessible(QWidget* w) : QAccessibleWidget(w, QAccessible::PushButton) {}
  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    const bool open = static_cast<QToolButton*>(widget())->isChecked();
    s.expandable = true;
    s.expanded = open;
    s.collapsed = !open;
    return s;
  }
  QStringList actionNames() const override {
    return QStringList{pressAction()} + QAccessibleWidget::actionNames();
  }
  void doAction(const QString& name) override {
    if (name == pressAction())
      static_cast<QToolButton*>(widget())->click();
    else
      QAccessibleWidget::doAction(name);
  }
  QStringList keyBindingsForAction(const QString& name) const override {
    return name == pressAction() ? QStringList{QStringLiteral("Return")} : QStringList();
  }
};

QAccessibleInterface* titleFactory(const QString&, QObject* object) {
  if (object && object->isWidgetType() && object->property("navTitle").toBool())
    return new TitleAccessible(static_cast<QWidget*>(object));
  return nullptr;
}
}  // namespace

NavBar::NavBar(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_StyledBackground, true);
  InstallNavTreeAccessibility();
  layout_ = new QVBoxLayout(this);
  layout_->setContentsMargins(0, 0, 0, 0);
  layout_->setSpacing(0);
  filler_ = new QWidget(this);
  filler_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
  layout_->addWidget(filler_, 1);
}

int NavBar::AddItem(const QString& caption, const QIcon& icon, CreateFrame createFrame) {
  const int index = items_.size();
  static const bool factory = [] {
    QAccessible::installFactory(titleFactory);
    return true;
  }();
  Q_UNUSED(factory);
  auto* title = new QToolButton(this);
  title->setProperty("navTitle", true);
  title->setText(caption);
  title->setIcon(icon);
  title->setIconSize(QSize(32, 32));
  title->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  title->setCheckable(true);
  title->setFixedHeight(40);
  title->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  title->setObjectName(QStringLiteral("sfrmbr1Item%1").arg(index));
  title->setFocusPolicy(Qt::StrongFocus);
  // The caption is spaced out for the eye ("数  据  库"); a screen reader
  // speaks the word.
  title->setAccessibleName(QString(caption).remove(QLatin1Char(' ')));
  Accessibility::Remake(title);
  title->installEventFilter(new TitleKeys(title));
  // Insert before the filler, after the panel slot of the previous item.
  layout_->insertWidget(layout_->indexOf(filler_), title);
  items_.append({title, nullptr, std::move(createFrame)});
  connect(title, &QToolButton::clicked, this, [this, index] { titleClicked(index); });
  return index;
}

void NavBar::titleClicked(int index) {
  OpenItem(open_ == index ? -1 : index);
  // The keyboard goes on in the opened panel's entries.
  if (open_ == index && items_[index].frame) {
    if (auto* view = items_[index].frame->findChild<QAbstractItemView*>()) view->setFocus();
  }
}

void NavBar::OpenItem(int index) {
  if (index < -1 || index >= items_.size()) return;
  if (open_ >= 0 && items_[open_].frame) items_[open_].frame->hide();
  open_ = index;
  if (index >= 0) {
    Item& item = items_[index];
    if (!item.frame && item.create) {
      item.frame = item.create();
      if (item.frame) {
        item.frame->setParent(this);
        item.frame->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
        layout_->insertWidget(layout_->indexOf(item.title) + 1, item.frame, 1);
        // A screen reader names the panel's entry list after its title.
        for (QAbstractItemView* view : item.frame->findChildren<QAbstractItemView*>())
          if (view->accessibleName().isEmpty())
            view->setAccessibleName(item.title->accessibleName());
        // Tab goes from a title into its entries and from there on to the
        // next title, as the bar reads from top to bottom.
        if (auto* view = item.frame->findChild<QAbstractItemView*>()) {
          QWidget::setTabOrder(item.title, view);
          if (index + 1 < items_.size()) QWidget::setTabOrder(view, items_[index + 1].title);
        }
      }
    }
    if (item.frame) item.frame->show();
  }
  for (int i = 0; i < items_.size(); ++i) {
    QToolButton* title = items_[i].title;
    if (title->isChecked() == (i == open_)) continue;
    title->setChecked(i == open_);
    // A screen reader hears the title open or close.
    QAccessible::State changed;
    changed.expanded = true;
    changed.collapsed = true;
    QAccessibleStateChangeEvent event(title, changed);
    QAccessible::updateAccessibility(&event);
  }
  filler_->setVisible(open_ < 0 || !items_[open_].frame);
  if (index >= 0) emit ItemOpened(index);
}
