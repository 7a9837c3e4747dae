/*
 * Shows screen readers each tree marked with the navTree property as a flat list. A factory gives
 * such a widget a NavTree interface, which makes and registers one NavEntry per top-level row the
 * first time that row is asked for. NavEntry looks its item up by row through a guarded tree
 * pointer on every call, and opens it by sending the tree a Return key press, which the KeyWatcher
 * from SetupNavTree turns into the panel's handler. An update handler renumbers focus events to
 * fit that list. InstallNavTreeAccessibility must run before marked trees are queried;
 * MakeNavTreeAccessible calls it, marks the tree and hands it to Accessibility::Remake.
 */
#include "NavTreeAccessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QTreeWidget>
#include <QVector>

#include "Accessibility.h"

namespace {

const char kNavTree[] = "navTree";

QString activateAction() {
  return QStringLiteral("activate");
}

// One entry of the tree.
class NavEntry : public QAccessibleInterface, public QAccessibleActionInterface {
 public:
  NavEntry(QTreeWidget* tree, int row) : tree_(tree), row_(row) {}

  // The item is looked up by row on each call, so the entry is valid only while the tree lives and
  // still has a top-level item at this row.
  bool isValid() const override { return tree_ && item(); }
  QObject* object() const override { return nullptr; }
  QWindow* window() const override { return tree_ ? tree_->window()->windowHandle() : nullptr; }
  QAccessibleInterface* parent() const override {
    return tree_ ? QAccessible::queryAccessibleInterface(tree_.data()) : nullptr;
  }
  QAccessibleInterface* child(int) const override { return nullptr; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QString text(QAccessible::Text t) const override {
    const QTreeWidgetItem* i = item();
    return i && t == QAccessible::Name ? i->text(0) : QString();
  }
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override {
    const QTreeWidgetItem* i = item();
    if (!i) return {};
    const QRect r = tree_->visualItemRect(i);
    // visualItemRect is in viewport coordinates; mapping from the viewport gives the screen
    // rectangle a screen reader expects.
    return QRect(tree_->viewport()->mapToGlobal(r.topLeft()), r.size());
  }
  QAccessible::Role role() const override { return QAccessible::ListItem; }
  QAccessible::State state() const override {
    QAccessible::State s;
    const QTreeWidgetItem* i = item();
    if (!i) {
      s.invalid = true;
      return s;
    }
    s.selectable = true;
    s.focusable = true;
    s.selected = i->isSelected();
    // Only the current entry of a tree that has the keyboard focus counts as focused.
    s.focused = tree_->hasFocus() && tree_->currentItem() == i;
    s.invisible = i->isHidden() || !tree_->isVisible();
    return s;
  }
  void* interface_cast(QAccessible::InterfaceType t) override {
    return t == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                             : nullptr;
  }

  QStringList actionNames() const override { return {pressAction(), activateAction()}; }
  QString localizedActionDescription(const QString& name) const override {
    return name == pressAction() || name == activateAction() ? QStringLiteral("打开") : QString();
  }
  void doAction(const QString& name) override {
    if (name != pressAction() && name != activateAction()) return;
    QTreeWidgetItem* i = item();
    if (!i) return;
    // Making the entry current also selects it, which the Return handling and SelectedEntryText
    // rely on.
    tree_->setCurrentItem(i);
    // Opens the entry the way the keyboard does.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // sendEvent goes through the tree's event filters at once, so the KeyWatcher opens the window
    // before doAction returns.
    QCoreApplication::sendEvent(tree_.data(), &press);
  }
  QStringList keyBindingsForAction(const QString& name) const override {
    return name == pressAction() ? QStringList{QStringLiteral("Return")} : QStringList();
  }

 private:
  QTreeWidgetItem* item() const { return tree_ ? tree_->topLevelItem(row_) : nullptr; }
  QPointer<QTreeWidget> tree_;
  int row_;
};

// The tree: a list of its top-level entries.
class NavTree : public QAccessibleWidget {
 public:
  explicit NavTree(QWidget* w) : QAccessibleWidget(w, QAccessible::List) {}
  ~NavTree() override {
    // Every entry that child() registered is deleted together with the list; an id of 0 marks a
    // row that was never asked for.
    for (QAccessible::Id id : std::as_const(ids_))
      if (id) QAccessible::deleteAccessibleInterface(id);
  }
  int childCount() const override { return tree()->topLevelItemCount(); }
  QAccessibleInterface* child(int index) const override {
    if (index < 0 || index >= childCount()) return nullptr;
    // The id table grows on demand and new slots start at 0. Example: a first call child(3) makes
    // the table four long, with only slot 3 filled.
    if (ids_.size() <= index) ids_.resize(index + 1, 0);
    if (!ids_[index])
      ids_[index] = QAccessible::registerAccessibleInterface(new NavEntry(tree(), index));
    return QAccessible::accessibleInterface(ids_[index]);
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    for (int i = 0; i < ids_.size(); ++i)
      if (ids_[i] && QAccessible::accessibleInterface(ids_[i]) == child) return i;
    return -1;
  }
  QAccessibleInterface* focusChild() const override {
    QTreeWidgetItem* current = tree()->currentItem();
    // For an item that is not top-level, indexOfTopLevelItem gives -1, which child() turns into
    // nullptr.
    return current ? child(tree()->indexOfTopLevelItem(current)) : nullptr;
  }
  QAccessibleInterface* childAt(int x, int y) const override {
    const QPoint p = tree()->viewport()->mapFromGlobal(QPoint(x, y));
    QTreeWidgetItem* i = tree()->itemAt(p);
    return i ? child(tree()->indexOfTopLevelItem(i)) : nullptr;
  }

 private:
  QTreeWidget* tree() const { return static_cast<QTreeWidget*>(widget()); }
  // Mutable because the const child() fills it in on demand.
  mutable QVector<QAccessible::Id> ids_;
};

// QTreeView announces its current entry by its own count, which puts a header
// row first even when the header is hidden; the entry list counts entries
// only. The entry's number is set right before the event goes on to the
// bridge.
QAccessible::UpdateHandler& passOn() {
  // The handler that was in place before numberEntries was installed; null when there was none.
  static QAccessible::UpdateHandler handler = nullptr;
  return handler;
}
void numberEntries(QAccessibleEvent* event) {
  // Child 0 is the header row and -1 the tree itself, so only numbers above 0 shift. Example: the
  // third entry arrives as child 3 and leaves as 2, its index in the NavTree list.
  if (event->type() == QAccessible::Focus && event->child() > 0 && event->object() &&
      event->object()->property(kNavTree).toBool())
    event->setChild(event->child() - 1);
  // On to the handler installed before this one, or to the bridge when there
  // was none (then this one is out of the way for that one call).
  if (passOn()) {
    passOn()(event);
    return;
  }
  // Calling updateAccessibility while this handler is installed would call it again; removing it
  // for this one call lets the default path deliver the event, and then it is put back.
  const QAccessible::UpdateHandler current = QAccessible::installUpdateHandler(nullptr);
  QAccessible::updateAccessibility(event);
  QAccessible::installUpdateHandler(current);
}

QAccessibleInterface* navTreeFactory(const QString&, QObject* object) {
  if (object && object->isWidgetType() && object->property(kNavTree).toBool())
    return new NavTree(static_cast<QWidget*>(object));
  return nullptr;
}

}  // namespace

void InstallNavTreeAccessibility() {
  // A function-local static is set up once, so the factory and the handler are installed once,
  // however often NavBar and the trees call this.
  static const bool installed = [] {
    QAccessible::installFactory(navTreeFactory);
    // The previous handler is kept so that numberEntries can pass events on to it.
    passOn() = QAccessible::installUpdateHandler(numberEntries);
    return true;
  }();
  Q_UNUSED(installed);
}

void MakeNavTreeAccessible(QTreeWidget* tree) {
  InstallNavTreeAccessibility();
  // The property must be set before the interface is made again, because the factory looks for it.
  tree->setProperty(kNavTree, true);
  Accessibility::Remake(tree);
}
