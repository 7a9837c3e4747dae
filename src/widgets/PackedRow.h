#pragma once
#include <QString>
#include <QStringList>
#include <QStringView>

// The texts of one grid row in a single allocation. A long list holds
// hundreds of thousands of rows, and a string per cell costs several times
// the texts themselves. Layout: the cell count, the end of each cell as two
// 16-bit halves, then the texts one after the other.
class PackedRow {
 public:
  PackedRow() = default;
  explicit PackedRow(const QStringList& cells);

  int size() const { return d_.isEmpty() ? 0 : int(d_.at(0).unicode()); }
  bool isEmpty() const { return size() == 0; }
  // An empty view beyond the last cell.
  QStringView cell(int c) const;
  QString text(int c) const { return cell(c).toString(); }
  QStringList toList() const;
  // Grows the row when `c` lies beyond its end.
  void setCell(int c, const QString& text);
  // Drops cells at the end or adds empty ones.
  void resize(int n);

 private:
  qsizetype end(int c) const;
  QString d_;
};
