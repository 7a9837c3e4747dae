#pragma once
#include <QString>

class QAbstractItemView;
class QWidget;

// Names for a screen reader what a window's form cannot name by itself.
// Captions are label buddies in the forms; this adds the rest.
namespace Accessibility {
// Every icon-only button gets the first line of its hint as its name; every
// grid without a name is named after its group's caption ("【收据列表】
// 总数: 3" names the grid "收据列表"; a caption that is only a count names it
// after `windowCaption` + "列表"). A caption label that stands for a check
// box (property "checkBox" naming it) toggles that box on a click.
void NameControls(QWidget* form, const QString& windowCaption);
// Tab passes over read-only boxes (a click still reaches them, and a screen
// reader still reads them).
void SkipReadOnlyBoxes(QWidget* form);
// Tab leaves a date or time box for the next control instead of walking
// through its parts (Left and Right still move between them).
void TabLeavesDateBoxes(QWidget* form);
// The accessibility bus hears which entry of a list or cell of a grid has the
// keyboard, not only the view: when an item view gets the keyboard its
// current entry is announced after it. Installed once for the application.
void AnnounceCurrentItems();
// Announces the current entry of `view` as where the keyboard is: a pick list
// that moves while the keyboard stays in the box typed into. `column`, when
// given, is the cell of the current row that names it (the item's name rather
// than its running number).
void AnnounceCurrentItem(QAbstractItemView* view, int column = -1);
// Drops the interface Qt made for `w` before it was marked for an interface
// factory of this program (every change of a text asks for one, even with no
// bridge listening): the next query makes the factory's.
void Remake(QWidget* w);
// The name a grid takes from its group's caption; empty when it has none.
QString GridNameFromCaption(const QString& caption, const QString& windowCaption);
}  // namespace Accessibility
