#include "NavFrame.h"

#include <QEvent>
#include <QIcon>
#include <QTreeWidget>

namespace {
// Runs the panel's click handler for every mouse click in the tree, also one
// in its empty area (which then repeats the selected entry).
class ClickWatcher : public QObject {
 public:
  ClickWatcher(QObject* parent, std::function<void()> onClick)
      : QObject(parent), onClick_(std::move(onClick)) {}
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::MouseButtonRelease && onClick_) onClick_();
    return false;
  }

 private:
  std::function<void()> onClick_;
};
}  // namespace

void SetupNavTree(QTreeWidget* tree, std::function<void()> onClick) {
  QIcon icon;
  icon.addFile(QStringLiteral(":/icons/entry.svg"), QSize(20, 20), QIcon::Normal);
  icon.addFile(QStringLiteral(":/icons/entry_selected.svg"), QSize(20, 20), QIcon::Selected);
  for (int i = 0; i < tree->topLevelItemCount(); ++i) tree->topLevelItem(i)->setIcon(0, icon);
  tree->setSelectionMode(QAbstractItemView::SingleSelection);
  tree->setFocusPolicy(Qt::NoFocus);
  tree->viewport()->installEventFilter(new ClickWatcher(tree, std::move(onClick)));
}

QString SelectedEntryText(const QTreeWidget* tree) {
  const QList<QTreeWidgetItem*> selected = tree->selectedItems();
  if (selected.isEmpty()) return QString();
  return selected.first()->text(0);
}
