#pragma once
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVarLengthArray>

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

  // Collects the cells of one row and makes the row in one allocation; the
  // cell texts never become strings of their own. Reusable after take().
  class Builder {
   public:
    void add(QStringView text);
    void addLatin1(QLatin1StringView text);
    void addNumber(qint64 value);
    void addUtf8(const char* data, qsizetype size);
    int size() const { return int(ends_.size()); }
    PackedRow take();

   private:
    QVarLengthArray<char16_t, 512> texts_;
    QVarLengthArray<qsizetype, 16> ends_;
  };

 private:
  qsizetype end(int c) const;
  QString d_;
};

// A PackedRow is one QString: it moves in memory as plain bytes.
Q_DECLARE_TYPEINFO(PackedRow, Q_RELOCATABLE_TYPE);
