/*
 * Sets up a navigation panel's entry tree. Each top-level entry gets a normal and a selected
 * picture, the tree gets single selection and keyboard focus, and the first entry becomes current.
 * Two event filters then run the panel's handler: KeyWatcher on the tree for Enter, Return and
 * Space, and ClickWatcher on its viewport for mouse releases. The handler calls SelectedEntryText
 * to learn which entry to open.
 */
#include "NavFrame.h"

#include <QEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QTreeWidget>

#include "NavTreeAccessible.h"

namespace {
// Runs the panel's click handler for every mouse click in the tree, also one
// in its empty area (which then repeats the selected entry).
class ClickWatcher : public QObject {
 public:
  ClickWatcher(QObject* parent, std::function<void()> onClick)
      : QObject(parent), onClick_(std::move(onClick)) {}
  bool eventFilter(QObject*, QEvent* e) override {
    // This runs on the release, so the press has already had its turn at the selection; returning
    // false leaves the event to the tree as usual.
    if (e->type() == QEvent::MouseButtonRelease && onClick_) onClick_();
    return false;
  }

 private:
  std::function<void()> onClick_;
};
// Enter, Return and Space open the entry under the keyboard cursor, as a
// click on it would.
class KeyWatcher : public QObject {
 public:
  KeyWatcher(QTreeWidget* tree, std::function<void()> onOpen)
      : QObject(tree), tree_(tree), onOpen_(std::move(onOpen)) {}
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() != QEvent::KeyPress) return false;
    const int key = static_cast<QKeyEvent*>(e)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter && key != Qt::Key_Space) return false;
    QTreeWidgetItem* item = tree_->currentItem();
    // With no current entry the key is still swallowed, so the tree does nothing with it either.
    if (!item) return true;
    // A current entry set with NoUpdate (as SetupNavTree does) is not selected; making it current
    // again selects it, so SelectedEntryText finds it.
    if (!item->isSelected()) tree_->setCurrentItem(item);
    if (onOpen_) onOpen_();
    return true;
  }

 private:
  QTreeWidget* tree_;
  std::function<void()> onOpen_;
};
}  // namespace

void SetupNavTree(QTreeWidget* tree, std::function<void()> onClick) {
  QIcon icon;
  icon.addFile(QStringLiteral(":/icons/entry.svg"), QSize(20, 20), QIcon::Normal);
  icon.addFile(QStringLiteral(":/icons/entry_selected.svg"), QSize(20, 20), QIcon::Selected);
  for (int i = 0; i < tree->topLevelItemCount(); ++i) tree->topLevelItem(i)->setIcon(0, icon);
  tree->setSelectionMode(QAbstractItemView::SingleSelection);
  tree->setFocusPolicy(Qt::StrongFocus);
  // The first entry becomes current without being selected, so the keyboard has a starting place
  // while no entry looks chosen.
  if (tree->topLevelItemCount() > 0 && !tree->currentItem())
    tree->setCurrentItem(tree->topLevelItem(0), 0, QItemSelectionModel::NoUpdate);
  // KeyWatcher takes a copy of onClick here, before it is moved into ClickWatcher below; swapping
  // the two lines would leave KeyWatcher an empty function.
  tree->installEventFilter(new KeyWatcher(tree, onClick));
  MakeNavTreeAccessible(tree);
  // Mouse events reach the viewport, not the tree widget itself, so the click filter sits there.
  tree->viewport()->installEventFilter(new ClickWatcher(tree, std::move(onClick)));
}

QString SelectedEntryText(const QTreeWidget* tree) {
  const QList<QTreeWidgetItem*> selected = tree->selectedItems();
  if (selected.isEmpty()) return QString();
  return selected.first()->text(0);
}
