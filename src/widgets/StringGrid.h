#pragma once
#include <QHash>
#include <QStringList>
#include <QTableView>
#include <QVector>
#include <functional>

#include "PackedRow.h"

class StringGridModel;
class StringGridDelegate;

// The grid every window uses: a view over a model of text cells.
//
// Coordinates are (col, row) as in the system's grids. Row 0 is the title row
// and is shown as the horizontal header; data rows are 1 .. RowCount()-1.
// A column width of -1 hides the column. Sorting by a click on a title works
// when the grid holds at least two data rows (numbers sort as numbers).
class StringGrid : public QTableView {
  Q_OBJECT
 public:
  enum class Editor { None, Text, Float, ComboEdit, ReadOnly };
  Q_ENUM(Editor)
  using AlignmentHook = std::function<Qt::Alignment(int col, int row)>;
  using ItemsProvider = std::function<QStringList(int col, int row)>;

  explicit StringGrid(QWidget* parent = nullptr);

  int RowCount() const;        // including the title row
  void SetRowCount(int rows);  // at least 1 (the title row)
  int ColCount() const;
  void SetColCount(int cols);
  QString Cell(int col, int row) const;
  void SetCell(int col, int row, const QString& text);
  // Column `col` of every data row / row `row` of every column.
  QStringList Col(int col) const;
  QStringList RowTexts(int row) const;

  // Replaces all data rows at once (the title row stays). Each inner list is one
  // row of ColCount() cells; the fast way to fill a large grid.
  void SetRows(QVector<QStringList> rows);
  // The same for rows made in one piece each (long results).
  void SetPackedRows(QVector<PackedRow> rows);
  // Appends data rows at the end (for fills that arrive in chunks).
  void AppendRows(const QVector<QStringList>& rows);
  // Puts data rows above the first one; the current row stays on its data.
  void PrependRows(const QVector<QStringList>& rows);
  // Empties every data row (keeps titles and RowCount()).
  void ClearRows();
  // Titles (row 0).
  void SetTitles(const QStringList& titles);

  int ColWidth(int col) const;  // -1 when hidden
  void SetColWidth(int col, int width);
  // Widens a column (never narrows it) so that `sample` shows whole.
  void FitColWidth(int col, const QString& sample);
  // Keeps the widths the user gives the columns by dragging their borders in
  // the settings file under `key`, and shows them again from now on: a width
  // set in code yields to the user's. Hidden columns stay hidden.
  void RememberWidths(const QString& key);

  // The current cell in grid coordinates (row 0 never: with no data row, Row() is 0).
  int Row() const;
  int CurCol() const;
  void SetRow(int row);
  void SetCurrentCell(int col, int row);

  void SetRowSelect(bool wholeRow);  // whole-row (default) or single-cell selection
  void SetSortable(bool on);         // default on
  void SetAlignmentHook(AlignmentHook hook);
  // Per-column editors. Editing is off unless a column has an editor other than None/ReadOnly.
  void SetColumnEditor(int col, Editor kind, ItemsProvider items = {});
  Editor ColumnEditor(int col) const;
  // The longest text a Text or ComboEdit cell of `col` takes (UTF-16 units; 0:
  // no limit): longer input is refused whole with a hint, as in the boxes.
  void SetColumnMaxLength(int col, int maxLength);
  int ColumnMaxLength(int col) const { return maxLengths_.value(col, 0); }
  // Sorts data rows by a column (what a title click does).
  void SortByColumn(int col, Qt::SortOrder order);
  // The column of the last sort and its order; -1 when the rows are unsorted
  // (a fill forgets the order).
  int SortColumn() const { return sortCol_; }
  Qt::SortOrder SortOrder() const { return sortOrder_; }
  // Column 0 holds running numbers and stays in place when rows are sorted
  // (and is not sortable itself). Turn off for grids without that column.
  void SetKeepFirstColOnSort(bool keep);
  // Column 0 shows each row's number instead of stored text.
  void SetNumberedFirstCol(bool on);
  // Runs before rows are sorted (a list still loading completes its rows).
  void SetBeforeSort(std::function<void()> hook) { beforeSort_ = std::move(hook); }

  // The open cell editor, if any (Text/Float: QLineEdit, ComboEdit: QComboBox).
  bool IsEditing() const;
  QWidget* CurrentEditor() const;
  // Closes the open editor; with `commit` its text goes into the cell first
  // (CellEdited is emitted when the text changed).
  void CloseEditor(bool commit);

  StringGridModel* gridModel() const { return model_; }
  // Moves the keyboard focus to the window's next (or previous) control.
  void LeaveByTab(bool forward);

 signals:
  void CellClicked(int col, int row);
  void CellDblClicked(int col, int row);
  void CurrentCellChanged(int col, int row);
  // A cell's text changed through an editor (not through SetCell).
  void CellEdited(int col, int row, const QString& text);
  // A number editor closed on a text that is not a number (`text`): the
  // cell keeps its old text.
  void InputRefused(int col, int row, const QString& text);
  // A key went down / up in the grid (not inside an open editor). The event
  // arrives ignored: a slot that handles the key accepts it, and the grid then
  // does nothing more with it (no cursor move, no editor opened).
  void GridKeyDown(QKeyEvent* event);
  void GridKeyUp(QKeyEvent* event);
  // A key released inside an open text editor, with the editor's current text.
  void EditorKeyUp(int col, int row, int key, const QString& text);
  // A key went down inside an open editor; arrives ignored, and a slot that
  // accepts it takes it from the editor.
  void EditorKeyDown(int col, int row, QKeyEvent* event);
  // The rows were reordered by a title click or SortByColumn.
  void Sorted(int col, Qt::SortOrder order);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void keyboardSearch(const QString& search) override;

 private:
  void OnTitleClicked(int col);
  void ApplyColWidth(int col);
  void ResetSortIndicator();
  void SetGridSortIndicator(int col, Qt::SortOrder order);

  StringGridModel* model_;
  StringGridDelegate* delegate_;
  QVector<int> widths_;
  QString widthKey_;            // settings key of the user's widths; empty: not kept
  QHash<int, int> userWidths_;  // column -> width the user dragged it to
  bool userResizing_ = false;   // a mouse button is down on the titles
  QVector<Editor> editors_;
  QVector<ItemsProvider> providers_;
  QHash<int, int> maxLengths_;
  bool sortable_ = true;
  std::function<void()> beforeSort_;
  int sortCol_ = -1;
  Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
  friend class StringGridDelegate;
};
