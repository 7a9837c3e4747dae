#pragma once
#include <QString>
#include <functional>

class QTreeWidget;

// The common set-up of the entry tree of a navigation panel: read-only, the
// entry pictures (a different one for the selected entry), and `onClick` run
// on every click anywhere in the tree, after the click selected its entry.
void SetupNavTree(QTreeWidget* tree, std::function<void()> onClick);
// The text of the selected entry; a null text when none is selected.
QString SelectedEntryText(const QTreeWidget* tree);
