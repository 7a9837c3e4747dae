/*
 * Reads ID and Name of a name-list table, newest ID first, into a grid with a running number. The
 * table name is checked against the schema first, because it is pasted into the SQL text.
 */
#include "NameGrid.h"

#include <QGroupBox>

#include "ADOHelper.h"
#include "Schema.h"
#include "StringGrid.h"
#include "UiHandler.h"

namespace MyHelper {

void BindNameGrid(const QString& table, StringGrid* grid, QGroupBox* groupBox) {
  // An unknown table is reported and the grid is left untouched.
  if (!Schema::IsKnownTable(table)) {
    ShowErrorReport(QStringLiteral("GetQuery"), QStringLiteral("EDatabaseError"),
                    QStringLiteral("未知的表: %1").arg(table));
    return;
  }
  DataSet ds;
  ADOHelper::GetQuery(ds, QStringLiteral("select ID, Name from %1 order by ID desc").arg(table));
  QVector<QStringList> rows;
  // n starts at 1 and counts the rows as they are read, so the highest ID gets number 1.
  for (int n = 1; !ds.Eof(); ds.Next(), ++n) {
    QStringList row{QString::number(n), ds.AsString(0), ds.AsString(1)};
    while (row.size() < grid->ColCount()) row << QString();
    rows.push_back(row);
  }
  grid->SetRows(std::move(rows));
  if (groupBox) groupBox->setTitle(QStringLiteral("记录总数: %1").arg(grid->RowCount() - 1));
}

}  // namespace MyHelper
