#pragma once
#include <qnamespace.h>
#include <QString>
#include <QVector>

class StringGrid;
class QComboBox;

// The list grids of the reference-data windows: one title row, column 0 the
// running number centred, column 1 the hidden ID, bold titles 22 high.
namespace ListGrid {
struct Column {
  QString title;
  int width;  // -1 hides the column
};
// Sets the columns, titles and widths and the alignment rule (column 0
// centred horizontally, every cell centred vertically).
void InitGrid(StringGrid* grid, const QVector<Column>& columns);
// The alignment rule of every list grid.
Qt::Alignment CellAlignment(int col, int row);
}  // namespace ListGrid
