/*
 * Pads store rows to the grid's width, hands them to the grid and writes their count into an
 * optional group box title.
 */
#include "GridFill.h"

#include <QGroupBox>

#include "StringGrid.h"

void FillGrid(StringGrid* grid, QVector<QStringList> rows, QGroupBox* countBox) {
  const int cols = grid->ColCount();
  for (QStringList& row : rows)
    while (row.size() < cols) row << QString();
  // Counted before rows is moved into the grid.
  const int count = int(rows.size());
  grid->SetRows(std::move(rows));
  if (countBox) countBox->setTitle(QStringLiteral("记录总数: %1").arg(count));
}
