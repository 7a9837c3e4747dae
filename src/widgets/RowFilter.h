#pragma once
#include <QString>
#include <QStringList>
#include <QVector>

#include "PackedRow.h"

// Narrows the rows of a list grid to those where one of some columns
// contains a typed text (letter case ignored), fast enough to run on every
// key stroke over tens of thousands of rows: each row's searched columns are
// kept in lower case, a text that extends the previous one searches only the
// previous matches, and the rows handed out are shared with the filter's own
// (a grid takes them with StringGrid::SetPackedRows without copying a text).
class RowFilter {
 public:
  // The rows to filter and the columns searched.
  void SetRows(QVector<PackedRow> rows, const QVector<int>& columns);
  void SetRows(const QVector<QStringList>& rows, const QVector<int>& columns);
  // The rows matching `text` (surrounding blanks ignored); every row when it is empty.
  QVector<PackedRow> Rows(const QString& text);
  int TotalRows() const { return rows_.size(); }

 private:
  QVector<PackedRow> rows_;
  QStringList keys_;  // per row: the searched columns in lower case, joined by \x1f
  QString lastText_;
  QVector<int> lastMatches_;
};
