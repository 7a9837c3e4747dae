/*
 * A QTableView over StringGridModel that speaks in grid coordinates: row 0 is the header's title
 * row, so every method shifts data rows by one against model rows. The delegate builds the editor
 * a column asks for, watches key and focus events on it, and reports edits, refused input and keys
 * through the grid's signals. Column widths combine what code asks for (widths_) with what the
 * user dragged (userWidths_), which is stored through Config once RememberWidths has been called.
 * A title click sorts through OnTitleClicked, and every fill clears the sort state.
 */
#include "StringGrid.h"

#include <QComboBox>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QStyledItemDelegate>
#include <algorithm>

#include "Config.h"
#include "FloatValidator.h"
#include "InputLimits.h"
#include "SettingsFile.h"
#include "StringGridModel.h"

// Creates the editor a column asks for and reports edits in grid coordinates.
// The view allows a single editor at a time, so the delegate keeps track of it.
class StringGridDelegate : public QStyledItemDelegate {
 public:
  explicit StringGridDelegate(StringGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

  // Returns nullptr for None and ReadOnly columns, so the view opens no editor there. For any
  // other kind it records the editor and its index, so eventFilter, CloseEditor and IsEditing can
  // find the one open editor.
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                        const QModelIndex& index) const override {
    const int col = index.column();
    QWidget* editor = nullptr;
    switch (grid_->ColumnEditor(col)) {
      case StringGrid::Editor::Text:
      case StringGrid::Editor::Float: {
        auto* le = new QLineEdit(parent);
        le->setFrame(false);
        // A Float column always gets the number validator, whatever its maximum length; a Text
        // column gets a length validator only when a positive maximum is set.
        if (grid_->ColumnEditor(col) == StringGrid::Editor::Float) {
          le->setValidator(new FloatValidator(le));
        } else if (const int max = grid_->ColumnMaxLength(col); max > 0) {
          le->setValidator(new LengthValidator(max, le));
        }
        editor = le;
        break;
      }
      case StringGrid::Editor::ComboEdit: {
        auto* cb = new QComboBox(parent);
        cb->setEditable(true);
        cb->setInsertPolicy(QComboBox::NoInsert);
        cb->setFrame(false);
        // The choices depend on the rest of the row, so they are asked for anew
        // every time the editor opens.
        const StringGrid::ItemsProvider& items = grid_->providers_.value(col);
        // The provider gets the row in grid coordinates (model row + 1); a column without a
        // provider opens with an empty list.
        if (items) cb->addItems(items(col, index.row() + 1));
        if (const int max = grid_->ColumnMaxLength(col); max > 0)
          cb->lineEdit()->setValidator(new LengthValidator(max, cb->lineEdit()));
        editor = cb;
        break;
      }
      case StringGrid::Editor::None:
      case StringGrid::Editor::ReadOnly:
        return nullptr;
    }
    // A screen reader names the box typed into after its column.
    editor->setAccessibleName(grid_->Cell(col, 0));
    // editor_ is a QPointer, so it reads as null once the editor is deleted, even by a path that
    // skips destroyEditor.
    editor_ = editor;
    index_ = index;
    return editor;
  }

  void setEditorData(QWidget* editor, const QModelIndex& index) const override {
    const QString text = index.data(Qt::EditRole).toString();
    if (auto* le = qobject_cast<QLineEdit*>(editor)) {
      le->setText(text);
    } else if (auto* cb = qobject_cast<QComboBox*>(editor)) {
      // On an editable combo box this sets the edit text, even when the text is not one of the
      // choices.
      cb->setCurrentText(text);
    }
  }

  void setModelData(QWidget* editor, QAbstractItemModel* model,
                    const QModelIndex& index) const override {
    QString text;
    if (auto* le = qobject_cast<QLineEdit*>(editor)) {
      // What is not a number (a lone sign, "1e20") never goes in: the cell
      // keeps its old value and the grid says so.
      if (le->validator() && !le->hasAcceptableInput()) {
        // An unchanged invalid text, such as an old value that was never a number, is dropped
        // without a signal.
        if (le->text() != index.data(Qt::EditRole).toString())
          emit grid_->InputRefused(index.column(), index.row() + 1, le->text());
        return;
      }
      text = le->text();
    } else if (auto* cb = qobject_cast<QComboBox*>(editor)) {
      text = cb->currentText();
    } else {
      return;
    }
    // Leaving an editor without a change writes nothing and emits no CellEdited.
    if (text == index.data(Qt::EditRole).toString()) return;
    model->setData(index, text, Qt::EditRole);
    emit grid_->CellEdited(index.column(), index.row() + 1, text);
  }

  void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                            const QModelIndex&) const override {
    editor->setGeometry(option.rect);
  }

  void destroyEditor(QWidget* editor, const QModelIndex& index) const override {
    // Clears the tracking only for the tracked editor, so the destruction of an older editor
    // cannot wipe the record of a newer one.
    if (editor == editor_) {
      editor_ = nullptr;
      index_ = QPersistentModelIndex();
    }
    QStyledItemDelegate::destroyEditor(editor, index);
  }

  QWidget* editor() const { return editor_; }

 protected:
  // The base delegate installs this filter on each editor it creates. The order matters: a refused
  // number is reverted first, then slots get the key, and only then does the base class close or
  // commit on Enter, Tab, Escape or focus loss.
  bool eventFilter(QObject* object, QEvent* event) override {
    // Leaving a number editor that holds no number: the cell keeps its old
    // value, and the grid says so (the view itself would keep the editor open
    // on Enter or Tab, and drop the text silently when the focus goes).
    if (object == editor_ && index_.isValid() && leavesEditor(event)) {
      auto* le = qobject_cast<QLineEdit*>(object);
      if (le && le->validator() && !le->hasAcceptableInput()) {
        const QString typed = le->text();
        const QString old = index_.data(Qt::EditRole).toString();
        const int col = index_.column();
        const int row = index_.row() + 1;
        // With the old text back, the commit that follows finds no change and writes nothing.
        le->setText(old);
        if (typed != old) emit grid_->InputRefused(col, row, typed);
      }
    }
    if (event->type() == QEvent::KeyPress && object == editor_ && index_.isValid()) {
      auto* key = static_cast<QKeyEvent*>(event);
      // The event is ignored before the signal, so only a slot that calls accept() claims the key.
      key->ignore();
      emit grid_->EditorKeyDown(index_.column(), index_.row() + 1, key);
      // Returning true swallows the key: the editor and the base filter never see it.
      if (key->isAccepted()) return true;
      // Without tab moves inside the grid, Tab keeps what was typed and
      // leaves the grid.
      if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) &&
          !grid_->tabKeyNavigation()) {
        // Backtab and Shift+Tab both move backwards.
        const bool forward = key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier);
        // The typed text is committed and the editor closed before the focus moves, so the cell
        // keeps the text.
        grid_->CloseEditor(true);
        grid_->LeaveByTab(forward);
        return true;
      }
    }
    if (event->type() == QEvent::KeyRelease && object == editor_ && index_.isValid()) {
      if (auto* le = qobject_cast<QLineEdit*>(object)) {
        // Copies: a slot may close the editor.
        const int col = index_.column();
        const int row = index_.row() + 1;
        const QString text = le->text();
        emit grid_->EditorKeyUp(col, row, static_cast<QKeyEvent*>(event)->key(), text);
      }
    }
    return QStyledItemDelegate::eventFilter(object, event);
  }

 private:
  // These are the events on which the view would close or commit the editor; Escape is not among
  // them.
  static bool leavesEditor(const QEvent* event) {
    if (event->type() == QEvent::FocusOut) return true;
    if (event->type() != QEvent::KeyPress) return false;
    const int key = static_cast<const QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Tab ||
           key == Qt::Key_Backtab;
  }

  StringGrid* grid_;
  // Mutable because createEditor, destroyEditor and the other overrides that set these are const.
  mutable QPointer<QWidget> editor_;
  mutable QPersistentModelIndex index_;
};

StringGrid::StringGrid(QWidget* parent)
    : QTableView(parent), model_(new StringGridModel(this)), delegate_(nullptr) {
  // GridKeyDown/GridKeyUp carry the event; registered so queued slots and spies take it.
  qRegisterMetaType<QKeyEvent*>();
  // The model must be set before the delegate and before selectionModel() is used below, since the
  // selection model belongs to the current model.
  setModel(model_);
  delegate_ = new StringGridDelegate(this);
  setItemDelegate(delegate_);
  // A new grid starts with one column.
  model_->setColCount(1);

  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  // Editors still open only in columns that SetColumnEditor gave a real editor kind.
  setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::AnyKeyPressed |
                  QAbstractItemView::EditKeyPressed);
  setAlternatingRowColors(true);
  setWordWrap(false);
  setCornerButtonEnabled(false);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  // Tab goes to the next control of the window, not through every cell.
  setTabKeyNavigation(false);

  // Every row has the same fixed height: the view never measures rows, which
  // keeps grids of a few hundred thousand rows quick to fill and scroll.
  QHeaderView* vh = verticalHeader();
  vh->hide();
  vh->setSectionResizeMode(QHeaderView::Fixed);
  vh->setMinimumSectionSize(16);
  // Rows are 24 pixels high and can never shrink below 16.
  vh->setDefaultSectionSize(24);

  QHeaderView* hh = horizontalHeader();
  hh->setSectionResizeMode(QHeaderView::Interactive);
  hh->setDefaultAlignment(Qt::AlignCenter);
  hh->setHighlightSections(false);
  hh->setStretchLastSection(false);
  hh->setSectionsClickable(true);
  hh->setSortIndicatorShown(true);
  // Starts with no indicator column (-1), so nothing shows as sorted.
  ResetSortIndicator();
  // Sorting runs through OnTitleClicked rather than QTableView's own sorting, so the first column
  // and short grids can refuse it.
  connect(hh, &QHeaderView::sectionClicked, this, &StringGrid::OnTitleClicked);

  connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex& i) {
    // A model index is turned into grid coordinates: model row 0 is grid row 1.
    if (i.isValid()) emit CellClicked(i.column(), i.row() + 1);
  });
  connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& i) {
    if (i.isValid()) emit CellDblClicked(i.column(), i.row() + 1);
  });
  connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& current) {
            // When the current index is cleared, no CurrentCellChanged is emitted.
            if (current.isValid()) emit CurrentCellChanged(current.column(), current.row() + 1);
          });
}

int StringGrid::RowCount() const {
  // The model counts only data rows; for example, 3 data rows give RowCount() 4.
  return model_->rowCount() + 1;
}

void StringGrid::SetRowCount(int rows) {
  // Any value up to 1 leaves no data rows; for example, SetRowCount(5) keeps 4 data rows.
  model_->setDataRowCount(std::max(rows, 1) - 1);
}

int StringGrid::ColCount() const {
  return model_->columnCount();
}

void StringGrid::SetColCount(int cols) {
  const int old = ColCount();
  model_->setColCount(cols);
  // Only the newly added columns get their stored width applied; the existing ones keep theirs.
  for (int c = old; c < ColCount(); ++c) ApplyColWidth(c);
}

QString StringGrid::Cell(int col, int row) const {
  return row == 0 ? model_->title(col) : model_->text(col, row - 1);
}

void StringGrid::SetCell(int col, int row, const QString& text) {
  if (row == 0) {
    model_->setTitle(col, text);
  } else {
    model_->setText(col, row - 1, text);
  }
}

QStringList StringGrid::Col(int col) const {
  return model_->colTexts(col);
}

QStringList StringGrid::RowTexts(int row) const {
  return row == 0 ? model_->titles() : model_->rowTexts(row - 1);
}

void StringGrid::SetRows(QVector<QStringList> rows) {
  model_->setRows(std::move(rows));
  // New rows come in their own order, so any old sort indicator would be false.
  ResetSortIndicator();
}

void StringGrid::SetPackedRows(QVector<PackedRow> rows) {
  model_->setPackedRows(std::move(rows));
  ResetSortIndicator();
}

void StringGrid::AppendRows(const QVector<QStringList>& rows) {
  model_->appendRows(rows);
  // An empty batch changes no order and keeps the indicator.
  if (!rows.isEmpty()) ResetSortIndicator();
}

void StringGrid::PrependRows(const QVector<QStringList>& rows) {
  model_->prependRows(rows);
  if (!rows.isEmpty()) ResetSortIndicator();
}

void StringGrid::ClearRows() {
  model_->clearTexts();
  ResetSortIndicator();
}

void StringGrid::SetTitles(const QStringList& titles) {
  // Grows the column count but never shrinks it; columns beyond the given titles keep their
  // titles.
  if (titles.size() > ColCount()) SetColCount(int(titles.size()));
  for (int c = 0; c < titles.size(); ++c) model_->setTitle(c, titles.at(c));
}

int StringGrid::ColWidth(int col) const {
  // For a column that does not exist yet, this returns the stored request: 0 when never set, -1
  // when hidden.
  if (col < 0 || col >= ColCount()) return widths_.value(col);
  return isColumnHidden(col) ? -1 : columnWidth(col);
}

void StringGrid::SetColWidth(int col, int width) {
  if (col < 0) return;
  if (col >= widths_.size()) widths_.resize(col + 1);
  // Every negative width is stored as -1; the width is kept even before the column exists and is
  // applied when SetColCount adds it.
  widths_[col] = width < 0 ? -1 : width;
  if (col < ColCount()) ApplyColWidth(col);
}

// widths_ keeps what was asked for a column, also before the column exists:
// 0 = never set (default width), -1 = hidden.
void StringGrid::ApplyColWidth(int col) {
  // A width of 0 only unhides the column. A positive code width yields to a dragged width for the
  // same column; for example, code 80 and user 120 give 120.
  const int w = widths_.value(col);
  if (w < 0) {
    setColumnHidden(col, true);
  } else {
    setColumnHidden(col, false);
    const int user = userWidths_.value(col);
    if (w > 0) setColumnWidth(col, user > 0 ? user : w);
  }
}

void StringGrid::FitColWidth(int col, const QString& sample) {
  // The cell's margins and a little air on both sides.
  const int need = fontMetrics().horizontalAdvance(sample) + 16;
  // Hidden columns stay hidden, and a column that is already wide enough is left alone.
  if (ColWidth(col) >= 0 && ColWidth(col) < need) SetColWidth(col, need);
}

namespace {

// Notes whether a mouse button is down on the titles: only then is a
// resized column the user's doing.
class TitleMouse : public QObject {
 public:
  TitleMouse(QObject* parent, bool* down) : QObject(parent), down_(down) {}
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick)
      *down_ = true;
    else if (e->type() == QEvent::MouseButtonRelease)
      *down_ = false;
    // Returns false, so the header still gets every mouse event.
    return false;
  }

 private:
  bool* down_;
};
}  // namespace

void StringGrid::RememberWidths(const QString& key) {
  // Only the first non-empty key takes effect; later calls return at once, so the filter and the
  // connection below are set up just once.
  if (key.isEmpty() || !widthKey_.isEmpty()) return;
  widthKey_ = key;
  // "col:width,col:width"
  const QString saved = Config::String(Config::Group::ColumnWidths, key);
  for (const QString& pair : saved.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
    const int c = pair.section(QLatin1Char(':'), 0, 0).toInt();
    const int w = pair.section(QLatin1Char(':'), 1, 1).toInt();
    // Entries whose width is outside 1..4999 are skipped.
    if (c >= 0 && w > 0 && w < 5000) userWidths_.insert(c, w);
  }
  // Applying the widths again lets the saved widths replace those set in code before this call.
  for (int c = 0; c < ColCount(); ++c) ApplyColWidth(c);
  horizontalHeader()->viewport()->installEventFilter(
      new TitleMouse(horizontalHeader(), &userResizing_));
  connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int col, int, int width) {
    // Resizes made by code happen with no mouse button down and are not saved; neither are zero
    // widths or hidden columns.
    if (!userResizing_ || width <= 0 || widths_.value(col) < 0) return;
    userWidths_.insert(col, width);
    QStringList pairs;
    QList<int> cols = userWidths_.keys();
    // Sorted columns keep the stored text stable, for example "0:80,3:120".
    std::sort(cols.begin(), cols.end());
    for (int c : cols) pairs << QStringLiteral("%1:%2").arg(c).arg(userWidths_.value(c));
    // Each resize step while dragging writes the whole list again.
    Config::Set(Config::Group::ColumnWidths, widthKey_, pairs.join(QLatin1Char(',')));
  });
}

int StringGrid::Row() const {
  const QModelIndex i = currentIndex();
  // 0 means there is no current cell, because row 0 can never be current.
  return i.isValid() ? i.row() + 1 : 0;
}

int StringGrid::CurCol() const {
  const QModelIndex i = currentIndex();
  return i.isValid() ? i.column() : 0;
}

void StringGrid::SetRow(int row) {
  // With no current cell, the column -1 makes SetCurrentCell choose the first visible column.
  SetCurrentCell(currentIndex().isValid() ? CurCol() : -1, row);
}

void StringGrid::SetCurrentCell(int col, int row) {
  // A row outside 1..RowCount()-1, or a grid with no columns, clears the current cell and the
  // selection.
  if (row < 1 || row >= RowCount() || ColCount() == 0) {
    selectionModel()->clearCurrentIndex();
    clearSelection();
    return;
  }
  if (col < 0 || col >= ColCount() || isColumnHidden(col)) {
    // Moves to the first visible column. For example, with columns 0 and 1 hidden out of 3, it
    // picks column 2; when every column is hidden it stops at the last.
    col = 0;
    while (col < ColCount() - 1 && isColumnHidden(col)) ++col;
  }
  const QModelIndex i = model_->index(row - 1, col);
  setCurrentIndex(i);
  scrollTo(i);
}

void StringGrid::SetRowSelect(bool wholeRow) {
  setSelectionBehavior(wholeRow ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
  model_->setTitledCells(!wholeRow);
  const QModelIndex i = currentIndex();
  if (i.isValid()) {
    // The current cell is selected again so the selection fits the new behaviour at once.
    selectionModel()->select(
        i, wholeRow ? QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows
                    : QItemSelectionModel::ClearAndSelect);
  }
}

void StringGrid::SetSortable(bool on) {
  sortable_ = on;
  horizontalHeader()->setSortIndicatorShown(on);
}

void StringGrid::SetKeepFirstColOnSort(bool keep) {
  model_->setKeepFirstColumn(keep);
}

void StringGrid::SetNumberedFirstCol(bool on) {
  model_->setNumberedFirstColumn(on);
}

void StringGrid::SetAlignmentHook(AlignmentHook hook) {
  model_->setAlignmentHook(std::move(hook));
}

void StringGrid::SetColumnEditor(int col, Editor kind, ItemsProvider items) {
  if (col < 0) return;
  if (col >= editors_.size()) {
    // New slots get Editor::None and an empty provider.
    editors_.resize(col + 1, Editor::None);
    providers_.resize(col + 1);
  }
  editors_[col] = kind;
  providers_[col] = std::move(items);
  // Only kinds that open an editor make a column editable; None and ReadOnly do not.
  model_->setColumnEditable(
      col, kind == Editor::Text || kind == Editor::Float || kind == Editor::ComboEdit);
}

void StringGrid::SetColumnMaxLength(int col, int maxLength) {
  // A limit of 0 means no limit, and a column that was never set also reads as 0.
  maxLengths_.insert(col, maxLength);
}

StringGrid::Editor StringGrid::ColumnEditor(int col) const {
  // A column that was never given an editor reads as None.
  return editors_.value(col, Editor::None);
}

void StringGrid::SortByColumn(int col, Qt::SortOrder order) {
  if (col < 0 || col >= ColCount()) return;
  // A fixed first column of running numbers is never sorted.
  if (model_->keepFirstColumn() && col == 0) return;
  // An open editor would be left over a row that moved away.
  CloseEditor(true);
  // Runs before the model sorts, so rows that the hook completes take part in the sort.
  if (beforeSort_) beforeSort_();
  model_->sortRows(col, order);
  sortCol_ = col;
  sortOrder_ = order;
  SetGridSortIndicator(col, order);
  const QModelIndex i = currentIndex();
  // Brings the current cell into view after the rows were reordered.
  if (i.isValid()) scrollTo(i);
  emit Sorted(col, order);
}

void StringGrid::OnTitleClicked(int col) {
  // RowCount() - 1 is the number of data rows; fewer than 2 leaves nothing to reorder.
  const bool canSort = sortable_ && RowCount() - 1 >= 2 && !(model_->keepFirstColumn() && col == 0);
  if (!canSort) {
    // The header flips its indicator on every click; put back what is true.
    SetGridSortIndicator(sortCol_, sortOrder_);
    return;
  }
  // A second click on the column sorted ascending sorts it descending; any other click sorts
  // ascending. For example, clicking column 2 three times gives ascending, descending, then
  // ascending.
  const Qt::SortOrder order = (col == sortCol_ && sortOrder_ == Qt::AscendingOrder)
                                  ? Qt::DescendingOrder
                                  : Qt::AscendingOrder;
  SortByColumn(col, order);
}

void StringGrid::ResetSortIndicator() {
  sortCol_ = -1;
  sortOrder_ = Qt::AscendingOrder;
  SetGridSortIndicator(-1, Qt::AscendingOrder);
}

void StringGrid::SetGridSortIndicator(int col, Qt::SortOrder order) {
  QHeaderView* hh = horizontalHeader();
  // Blocks the header's signals while the indicator is set, so changing it cannot start anything
  // connected to the header.
  const QSignalBlocker block(hh);
  hh->setSortIndicator(col, order);
}

bool StringGrid::IsEditing() const {
  // The delegate's QPointer reads null once the editor is gone.
  return delegate_->editor() != nullptr;
}

QWidget* StringGrid::CurrentEditor() const {
  return delegate_->editor();
}

void StringGrid::CloseEditor(bool commit) {
  QWidget* editor = delegate_->editor();
  if (!editor) return;
  // commitData goes through the delegate's setModelData, so invalid numbers are refused and
  // CellEdited is emitted only on a change.
  if (commit) commitData(editor);
  // NoHint leaves the current cell where it is instead of moving on to another one.
  closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void StringGrid::LeaveByTab(bool forward) {
  setFocus();
  // The grid takes the focus first, so the next control is found from the grid and not from the
  // closing editor.
  focusNextPrevChild(forward);
}

void StringGrid::keyPressEvent(QKeyEvent* event) {
  // The event is ignored before the signal, so a slot that accepts it stops the view from moving
  // the cursor or opening an editor.
  event->ignore();
  emit GridKeyDown(event);
  if (event->isAccepted()) return;
  QTableView::keyPressEvent(event);
}

void StringGrid::keyReleaseEvent(QKeyEvent* event) {
  // Works like keyPressEvent, for key releases.
  event->ignore();
  emit GridKeyUp(event);
  if (event->isAccepted()) return;
  QTableView::keyReleaseEvent(event);
}

// Left empty on purpose, which turns off QAbstractItemView's jump to a row that starts with the
// typed letters.
void StringGrid::keyboardSearch(const QString&) {
  // Typing in a grid edits a cell or means nothing; it never jumps to a row
  // starting with that letter.
}
