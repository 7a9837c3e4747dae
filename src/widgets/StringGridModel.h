#pragma once
#include <QAbstractTableModel>
#include <QStringList>
#include <QVector>
#include <functional>

#include "PackedRow.h"

// Text cells of a StringGrid. Model rows are the grid's data rows (grid row r is
// model row r-1); the titles are the horizontal header.
//
// A row is one PackedRow (one allocation per row) and may hold fewer cells than
// there are columns: the missing ones read as empty.
class StringGridModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  using AlignmentHook = std::function<Qt::Alignment(int col, int row)>;

  explicit StringGridModel(QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;
  bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                     int role = Qt::EditRole) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  // Stable sort of the rows; see sortRows().
  void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

  // Model coordinates: row is a data row (0-based).
  QString text(int col, int row) const;
  void setText(int col, int row, const QString& text);
  QString title(int col) const { return titles_.value(col); }
  void setTitle(int col, const QString& text);
  QStringList titles() const { return titles_; }
  QStringList rowTexts(int row) const;  // always columnCount() cells
  QStringList colTexts(int col) const;

  void setColCount(int cols);
  void setDataRowCount(int rows);  // adds empty rows or drops rows at the end
  void setRows(QVector<QStringList> rows);
  void setPackedRows(QVector<PackedRow> rows);
  void appendRows(const QVector<QStringList>& rows);
  void prependRows(const QVector<QStringList>& rows);
  void clearTexts();  // every cell empty, row count kept

  void setColumnEditable(int col, bool editable);
  void setAlignmentHook(AlignmentHook hook);

  // Column 0 of the list grids holds running numbers: a sort leaves it in place
  // (the first row still reads 1) unless this is turned off.
  void setKeepFirstColumn(bool keep) { keepFirstColumn_ = keep; }
  bool keepFirstColumn() const { return keepFirstColumn_; }
  // Column 0 reads the row's number (1, 2, 3 ...) instead of stored text: long
  // lists store no numbers, and rows added at the top need no renumbering.
  void setNumberedFirstColumn(bool on);
  bool numberedFirstColumn() const { return numbered_; }
  // How a screen reader names a cell (Qt::AccessibleTextRole): by its column
  // and text in a grid of cells ("数量：2"), by its text alone in a list chosen
  // a row at a time (a screen reader reads such a row cell by cell, each with
  // its column). An empty cell is named "空" either way.
  void setTitledCells(bool on) { titledCells_ = on; }
  // New rows of this list go on top (prependRows): once the row source is
  // read to its end, the rows move once to leave room at their front, so the
  // first row put on top does not move a long list while the user waits.
  void setNewRowsOnTop(bool on) { newRowsOnTop_ = on; }

  // Rows still to come, read when a view asks for more (its last row came into
  // sight) a `step` at a time, or all at once by fetchAll(). setRows() and
  // setPackedRows() drop it; so does a read that brings nothing.
  struct RowSource {
    std::function<QVector<QStringList>(int maxRows)> read;
    std::function<bool()> atEnd;
    int step = 1000;
  };
  void setRowSource(RowSource source);
  bool hasRowSource() const { return bool(source_.read); }
  bool canFetchMore(const QModelIndex& parent) const override;
  void fetchMore(const QModelIndex& parent) override;
  void fetchAll();

  // Reorders the rows by `col`: numeric when every non-empty cell is a number
  // (empty cells first), otherwise locale-aware text order. Equal keys keep
  // their order. Current and selected rows follow their data.
  void sortRows(int col, Qt::SortOrder order);
  // True when every non-empty cell of `col` reads as a number.
  bool isNumericColumn(int col) const;

 signals:
  // The row source ran out: every row is in.
  void allRowsFetched();

 private:
  PackedRow pack(QStringList row) const;
  void fetch(int maxRows);

  RowSource source_;

  QVector<PackedRow> rows_;
  QStringList titles_;
  QVector<bool> editable_;
  AlignmentHook alignmentHook_;
  bool keepFirstColumn_ = true;
  bool numbered_ = false;
  bool titledCells_ = false;
  bool newRowsOnTop_ = false;
};
