/*
 * Sets up the list grids of the reference-data windows from a column table: count, titles and
 * widths, whole-row selection, sorting, a bold header 22 pixels high and rows 22 pixels high.
 */
#include "ListGrid.h"

#include <QHeaderView>

#include "StringGrid.h"

namespace ListGrid {

// The row is ignored: column 0 is centred, every other column is left-aligned, and all cells are
// centred vertically.
Qt::Alignment CellAlignment(int col, int /*row*/) {
  return (col == 0 ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter;
}

void InitGrid(StringGrid* grid, const QVector<Column>& columns) {
  grid->SetColCount(columns.size());
  QStringList titles;
  for (const Column& c : columns) titles << c.title;
  grid->SetTitles(titles);
  for (int i = 0; i < columns.size(); ++i) grid->SetColWidth(i, columns[i].width);
  grid->SetAlignmentHook(&CellAlignment);
  grid->SetRowSelect(true);
  grid->SetSortable(true);
  QFont bold = grid->horizontalHeader()->font();
  bold.setBold(true);
  grid->horizontalHeader()->setFont(bold);
  grid->horizontalHeader()->setFixedHeight(22);
  grid->verticalHeader()->setDefaultSectionSize(22);
  grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  grid->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

}  // namespace ListGrid
