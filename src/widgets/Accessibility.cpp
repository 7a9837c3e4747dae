/*
 * Fits a form's controls for screen readers and keyboard use. NameControls gives nameless icon
 * buttons and grids accessible names and wires caption labels to their check boxes. A grid's name
 * comes from the caption of its enclosing group box, through GridNameFromCaption.
 * SkipReadOnlyBoxes and TabLeavesDateBoxes change where Tab goes, the latter through one event
 * filter per date box. AnnounceCurrentItems hooks the application's focus change once and, one
 * event-loop turn later, raises a Focus event for the current cell or tab.
 */
#include "Accessibility.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QTabBar>
#include <QTimer>

namespace {
// A click on a caption label toggles the check box it stands for, as a click
// on the check box's own text would.
class CaptionToggler : public QObject {
 public:
  // Parented to the label, so the filter is destroyed with it; the check box is held as a plain
  // pointer.
  CaptionToggler(QLabel* label, QCheckBox* box) : QObject(label), box_(box) {}
  bool eventFilter(QObject*, QEvent* e) override {
    // Only a left-button release on an enabled box toggles it, and that event is then consumed;
    // every other event passes through unchanged.
    if (e->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton && box_->isEnabled()) {
      box_->click();
      return true;
    }
    return false;
  }

 private:
  QCheckBox* box_;
};

// Tab and Shift+Tab on a date box move to the neighbouring control.
class DateTabber : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() != QEvent::KeyPress) return false;
    const auto* k = static_cast<QKeyEvent*>(e);
    if (k->key() != Qt::Key_Tab && k->key() != Qt::Key_Backtab) return false;
    // Shift+Tab can arrive as Key_Backtab or as Key_Tab with Shift held; both count as backward
    // here.
    const bool forward = k->key() == Qt::Key_Tab && !(k->modifiers() & Qt::ShiftModifier);
    auto* from = static_cast<QWidget*>(watched);
    QWidget* w = from;
    // Walks the focus chain from the date box in the chosen direction. It takes the first control
    // in the same window that lies outside the box (so the box's inner editor is skipped), is
    // reachable by Tab, visible and enabled, and has no focus proxy. When the walk comes back to
    // the box, the key is left to the box.
    do {
      w = forward ? w->nextInFocusChain() : w->previousInFocusChain();
      if (w->window() == from->window() && w != from && !from->isAncestorOf(w) &&
          (w->focusPolicy() & Qt::TabFocus) && w->isVisible() && w->isEnabled() &&
          !w->focusProxy()) {
        w->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
      }
    } while (w != from);
    return false;
  }
};

// Nearest group box among the ancestors, stopping at the top-level window so a group of an
// enclosing window is never used; nullptr when there is none.
QGroupBox* enclosingGroup(QWidget* w) {
  for (QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
    if (auto* g = qobject_cast<QGroupBox*>(p)) return g;
    if (p->isWindow()) break;
  }
  return nullptr;
}
}  // namespace

QString Accessibility::GridNameFromCaption(const QString& caption, const QString& windowCaption) {
  QString name = caption;
  // "【收据列表】 总数: 3" -> "收据列表"
  static const QRegularExpression bracket(QStringLiteral("【([^】]*)】"));
  // The bracketed part wins even when the caption also holds a dash or a count.
  const QRegularExpressionMatch m = bracket.match(name);
  if (m.hasMatch()) return m.captured(1).trimmed();
  // "收据明细 - 明细总数: 2" -> "收据明细"
  const int dash = name.indexOf(QStringLiteral(" - "));
  // dash > 0 needs text before the separator; a caption that starts with " - " falls through to
  // the later rules.
  if (dash > 0) return name.left(dash).trimmed();
  // A caption that only counts ("记录总数: 12") says nothing of the grid.
  static const QRegularExpression count(QStringLiteral("^\\s*(记录)?总数\\s*[:：]"));
  // Both the ASCII and the full-width colon are accepted after the count word. With an empty
  // window caption the answer is empty, and NameControls then leaves the grid unnamed.
  if (name.isEmpty() || count.match(name).hasMatch())
    return windowCaption.isEmpty() ? QString() : windowCaption + QStringLiteral("列表");
  // Every ASCII colon and full-width colon (U+FF1A) is removed, not only a trailing one; for
  // example "Name:" gives "Name".
  return name.remove(QLatin1Char(':')).remove(QChar(0xFF1A)).trimmed();
}

void Accessibility::NameControls(QWidget* form, const QString& windowCaption) {
  if (!form) return;
  // An existing accessible name or visible text is never overridden; a button without a tooltip
  // stays nameless.
  for (QAbstractButton* b : form->findChildren<QAbstractButton*>()) {
    if (!b->accessibleName().isEmpty() || !b->text().trimmed().isEmpty()) continue;
    const QString hint = b->toolTip().section(QLatin1Char('\n'), 0, 0).trimmed();
    if (!hint.isEmpty()) b->setAccessibleName(hint);
  }
  for (QAbstractItemView* view : form->findChildren<QAbstractItemView*>()) {
    if (!view->accessibleName().isEmpty()) continue;
    // The drop-down lists of combo boxes are named by their box.
    if (view->window() != form->window() || view->parentWidget() == nullptr) continue;
    QGroupBox* group = enclosingGroup(view);
    // Without an enclosing group the caption is empty, so the grid is named after windowCaption
    // plus the list suffix, or stays unnamed when that is empty too.
    const QString name = GridNameFromCaption(group ? group->title() : QString(), windowCaption);
    if (!name.isEmpty()) view->setAccessibleName(name);
  }
  for (QLabel* label : form->findChildren<QLabel*>()) {
    // A label opts in by a "checkBox" property holding the check box's object name; the search
    // covers the whole form, and a name with no match is ignored.
    const QString boxName = label->property("checkBox").toString();
    if (boxName.isEmpty()) continue;
    if (auto* box = form->findChild<QCheckBox*>(boxName))
      label->installEventFilter(new CaptionToggler(label, box));
  }
}

void Accessibility::AnnounceCurrentItem(QAbstractItemView* view, int column) {
  // Returns early for a hidden view or when no assistive client is active, so the queries below
  // run only when someone listens.
  if (!view || !view->isVisible() || !QAccessible::isActive()) return;
  QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(view);
  if (!iface) return;
  const QModelIndex current = view->currentIndex();
  QAccessibleTableInterface* table = iface->tableInterface();
  QAccessibleInterface* item = nullptr;
  // Order of choice: the naming column of the current row when `column` is given, then the view's
  // focus child, then the current cell. Nothing is sent when no cell is found or only the view
  // itself is found, since the view was already announced.
  if (table && current.isValid() && column >= 0) item = table->cellAt(current.row(), column);
  if (!item) item = iface->focusChild();
  if (!item && table && current.isValid()) item = table->cellAt(current.row(), current.column());
  if (!item || item == iface) return;
  QAccessibleEvent event(item, QAccessible::Focus);
  QAccessible::updateAccessibility(&event);
}

void Accessibility::Remake(QWidget* w) {
  if (!w) return;
  // Removing the cached interface by its unique id makes the next queryAccessibleInterface run the
  // installed factories again.
  if (QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w))
    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(iface));
}

void Accessibility::AnnounceCurrentItems() {
  // The static flag means the focusChanged connection is made only once per process, and not
  // before the application object exists.
  static bool installed = false;
  if (installed || !qApp) return;
  installed = true;
  // The view's own announcement follows this signal; the entry's comes after.
  QObject::connect(qApp, &QApplication::focusChanged, qApp, [](QWidget*, QWidget* now) {
    if (auto* view = qobject_cast<QAbstractItemView*>(now)) {
      // The zero-delay timer runs after the pending focus handling, so this announcement follows
      // the view's own. The QPointer and hasFocus check drop it when the view was deleted or lost
      // the keyboard meanwhile.
      QTimer::singleShot(0, view, [guard = QPointer<QAbstractItemView>(view)] {
        if (guard && guard->hasFocus()) AnnounceCurrentItem(guard);
      });
    } else if (auto* tabs = qobject_cast<QTabBar*>(now)) {
      // A tab strip: the tab chosen, by its caption.
      QTimer::singleShot(0, tabs, [guard = QPointer<QTabBar>(tabs)] {
        if (!guard || !guard->hasFocus() || !QAccessible::isActive()) return;
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(guard.data());
        // The tab bar's accessible child is taken by the current tab index; when none is returned,
        // nothing is said.
        QAccessibleInterface* tab = iface ? iface->child(guard->currentIndex()) : nullptr;
        if (!tab) return;
        QAccessibleEvent event(tab, QAccessible::Focus);
        QAccessible::updateAccessibility(&event);
      });
    }
  });
}

void Accessibility::SkipReadOnlyBoxes(QWidget* form) {
  if (!form) return;
  // Only boxes that Tab could reach change, to click focus; a box already on NoFocus or ClickFocus
  // keeps its policy.
  for (QLineEdit* e : form->findChildren<QLineEdit*>())
    if (e->isReadOnly() && (e->focusPolicy() & Qt::TabFocus)) e->setFocusPolicy(Qt::ClickFocus);
  for (QPlainTextEdit* e : form->findChildren<QPlainTextEdit*>())
    if (e->isReadOnly() && (e->focusPolicy() & Qt::TabFocus)) e->setFocusPolicy(Qt::ClickFocus);
}

void Accessibility::TabLeavesDateBoxes(QWidget* form) {
  if (!form) return;
  // Each date box gets its own filter, parented to the box so it goes away with it.
  for (QDateTimeEdit* box : form->findChildren<QDateTimeEdit*>())
    box->installEventFilter(new DateTabber(box));
}
