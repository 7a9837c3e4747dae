/*
 * Builds one lower-case search key per row from the chosen columns and answers each typed text by
 * a substring search over those keys. It remembers the last text and its matching row indexes, so
 * a text that contains the last one scans only those rows. SetRows clears that memory and must
 * come first whenever the rows change.
 */
#include "RowFilter.h"

void RowFilter::SetRows(QVector<PackedRow> rows, const QVector<int>& columns) {
  rows_ = std::move(rows);
  keys_.clear();
  keys_.reserve(rows_.size());
  for (const PackedRow& row : std::as_const(rows_)) {
    QString key;
    for (int c : columns) {
      key += row.cell(c).toString().toLower();
      // For example, cells "ab" and "cd" give the key "ab\x1fcd\x1f", so typing "bc" matches
      // nothing.
      key += QChar(0x1f);  // a typed text never spans two columns
    }
    keys_.append(key);
  }
  lastText_.clear();
  lastMatches_.clear();
}

void RowFilter::SetRows(const QVector<QStringList>& rows, const QVector<int>& columns) {
  QVector<PackedRow> packed;
  packed.reserve(rows.size());
  for (const QStringList& row : rows) packed.append(PackedRow(row));
  SetRows(std::move(packed), columns);
}

QVector<PackedRow> RowFilter::Rows(const QString& typed) {
  const QString text = typed.trimmed().toLower();
  if (text.isEmpty()) {
    lastText_.clear();
    lastMatches_.clear();
    return rows_;
  }
  QVector<int> matches;
  // A longer text matches only rows that matched its beginning.
  const bool narrowing = !lastText_.isEmpty() && text.contains(lastText_);
  if (narrowing) {
    for (int i : std::as_const(lastMatches_))
      if (keys_.at(i).contains(text)) matches.append(i);
  } else {
    for (int i = 0; i < keys_.size(); ++i)
      if (keys_.at(i).contains(text)) matches.append(i);
  }
  lastText_ = text;
  lastMatches_ = matches;
  QVector<PackedRow> out;
  out.reserve(matches.size());
  for (int i : std::as_const(matches)) out.append(rows_.at(i));
  return out;
}
