/*
 * Serves a flat table of text to Qt item views: rows_ holds one PackedRow per data row, and
 * titles_ gives both the column count and the horizontal header, with reads and writes through
 * text() and setText() clipped to those bounds. When numbered_ is on, column 0 is not stored: the
 * read paths (data, text, rowTexts, colTexts) compute row + 1, while pack(), setPackedRows() and
 * setNumberedFirstColumn() keep stored cell 0 empty. Rows arrive all at once (setRows,
 * setPackedRows), at either end (appendRows, prependRows), or lazily from a RowSource that views
 * drain through canFetchMore()/fetchMore() and fetchAll() drains in full. sortRows() first
 * computes a permutation, then moves the rows inside one layout change and remaps persistent
 * indexes so the selection follows the data.
 */
#include "StringGridModel.h"

#include <QCollator>
#include <algorithm>
#include <numeric>

StringGridModel::StringGridModel(QObject* parent) : QAbstractTableModel(parent) {}

int StringGridModel::rowCount(const QModelIndex& parent) const {
  // A flat table: only the invisible root has children, so any valid parent reports zero rows.
  return parent.isValid() ? 0 : int(rows_.size());
}

int StringGridModel::columnCount(const QModelIndex& parent) const {
  // The column count comes from titles_, not from the rows, which may hold fewer cells.
  return parent.isValid() ? 0 : int(titles_.size());
}

QVariant StringGridModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
      // A numbered column shows row + 1 whatever is stored; for example, model row 4 reads "5".
      if (numbered_ && index.column() == 0) return QString::number(index.row() + 1);
      return rows_.at(index.row()).text(index.column());
    case Qt::TextAlignmentRole: {
      Qt::Alignment a = Qt::AlignLeft;
      if (alignmentHook_) {
        // The hook gets the grid row (model row + 1); a zero result keeps the left default.
        const Qt::Alignment h = alignmentHook_(index.column(), index.row() + 1);
        if (h) a = h;
      }
      // A hook usually only decides left/right; cells are always centred vertically.
      if (!(a & Qt::AlignVertical_Mask)) a |= Qt::AlignVCenter;
      return int(a);
    }
    case Qt::AccessibleTextRole: {
      // An empty cell still says what it is: a screen reader reads an empty
      // name as nothing at all.
      const QString text = data(index, Qt::DisplayRole).toString().trimmed();
      // A blank or whitespace-only cell gets the empty marker, so the accessible name is never
      // empty.
      const QString shown = text.isEmpty() ? QStringLiteral("空") : text;
      const QString title = titles_.value(index.column()).trimmed();
      // With titled cells and a non-blank title, the name is title, full-width colon, then text,
      // so a 数量 column holding 2 gives "数量：2"; otherwise the text alone.
      return titledCells_ && !title.isEmpty() ? title + QStringLiteral("：") + shown : shown;
    }
    default:
      return {};
  }
}

bool StringGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid() || role != Qt::EditRole) return false;
  // setText() applies the bounds and numbered-column rules; this method reports true for any valid
  // index given with EditRole.
  setText(index.column(), index.row(), value.toString());
  return true;
}

QVariant StringGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation == Qt::Vertical) {
    // Row headers are 1-based grid row numbers: model row 0 shows 1.
    return role == Qt::DisplayRole ? QVariant(section + 1) : QVariant();
  }
  if (role == Qt::DisplayRole) return titles_.value(section);
  if (role == Qt::TextAlignmentRole) return int(Qt::AlignCenter);
  return {};
}

bool StringGridModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                                    int role) {
  if (orientation != Qt::Horizontal || role != Qt::EditRole) return false;
  // Only existing columns can be renamed; setColCount() is what adds them.
  if (section < 0 || section >= titles_.size()) return false;
  setTitle(section, value.toString());
  return true;
}

Qt::ItemFlags StringGridModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
  // editable_ may be shorter than the column count; value() yields false for columns never set, so
  // those stay read-only.
  if (editable_.value(index.column())) f |= Qt::ItemIsEditable;
  return f;
}

void StringGridModel::sort(int column, Qt::SortOrder order) {
  sortRows(column, order);
}

QString StringGridModel::text(int col, int row) const {
  // Out-of-range coordinates read as empty text.
  if (row < 0 || row >= rows_.size() || col < 0 || col >= titles_.size()) return {};
  if (numbered_ && col == 0) return QString::number(row + 1);
  return rows_.at(row).text(col);
}

void StringGridModel::setText(int col, int row, const QString& text) {
  if (row < 0 || row >= rows_.size() || col < 0 || col >= titles_.size()) return;
  // Numbered column 0 is computed on read, so writes to it are dropped.
  if (numbered_ && col == 0) return;
  PackedRow& r = rows_[row];
  if (r.cell(col) == text) return;  // a cell beyond the row's end reads as empty
  r.setCell(col, text);
  // Reached only after a real change, so views do not repaint on edits that change nothing.
  const QModelIndex i = index(row, col);
  emit dataChanged(i, i, {Qt::DisplayRole, Qt::EditRole});
}

void StringGridModel::setTitle(int col, const QString& text) {
  // Out-of-range or unchanged titles return early, so headerDataChanged fires only on a real
  // change.
  if (col < 0 || col >= titles_.size() || titles_.at(col) == text) return;
  titles_[col] = text;
  emit headerDataChanged(Qt::Horizontal, col, col);
}

QStringList StringGridModel::rowTexts(int row) const {
  if (row < 0 || row >= rows_.size()) return {};
  QStringList r = rows_.at(row).toList();
  // resize pads a short packed row with empty strings up to the column count.
  r.resize(titles_.size());
  // Replaces the empty stored cell 0 with the row number; the isEmpty check covers a grid with no
  // columns.
  if (numbered_ && !r.isEmpty()) r[0] = QString::number(row + 1);
  return r;
}

QStringList StringGridModel::colTexts(int col) const {
  QStringList out;
  if (col < 0 || col >= titles_.size()) return out;
  out.reserve(rows_.size());
  if (numbered_ && col == 0) {
    // The numbered column needs no stored rows: it is 1 to the row count.
    for (int i = 0; i < rows_.size(); ++i) out.append(QString::number(i + 1));
    return out;
  }
  for (const PackedRow& r : rows_) out.append(r.text(col));
  return out;
}

void StringGridModel::setColCount(int cols) {
  // Negative counts clamp to zero.
  cols = std::max(cols, 0);
  const int old = int(titles_.size());
  if (cols == old) return;
  if (cols > old) {
    // Columns are added at the end; rows stay untouched because missing cells already read as
    // empty.
    beginInsertColumns({}, old, cols - 1);
    titles_.resize(cols);
    endInsertColumns();
  } else {
    beginRemoveColumns({}, cols, old - 1);
    titles_.resize(cols);
    // Drop the cells too, so a column added later starts empty.
    for (PackedRow& r : rows_) {
      if (r.size() > cols) r.resize(cols);
    }
    endRemoveColumns();
  }
}

void StringGridModel::setDataRowCount(int rows) {
  rows = std::max(rows, 0);
  const int old = int(rows_.size());
  if (rows > old) {
    // Rows grow with default, empty PackedRows at the end; shrinking removes rows from the end.
    beginInsertRows({}, old, rows - 1);
    rows_.resize(rows);
    endInsertRows();
  } else if (rows < old) {
    beginRemoveRows({}, rows, old - 1);
    rows_.resize(rows);
    endRemoveRows();
  }
}

void StringGridModel::setRows(QVector<QStringList> rows) {
  // Any pending row source is dropped, so a later fetchMore cannot append rows that belonged to
  // the old list.
  source_ = {};
  beginResetModel();
  rows_.clear();
  rows_.reserve(rows.size());
  for (QStringList& r : rows) {
    rows_.append(pack(std::move(r)));
    r = QStringList();  // keep the peak low on long lists
  }
  endResetModel();
}

void StringGridModel::setPackedRows(QVector<PackedRow> rows) {
  source_ = {};
  beginResetModel();
  rows_ = std::move(rows);
  for (PackedRow& r : rows_) {
    // Packed rows bypass pack(), so the same cut to the column count and the blanking of numbered
    // cell 0 are done here.
    if (r.size() > titles_.size()) r.resize(int(titles_.size()));
    if (numbered_ && !r.cell(0).isEmpty()) r.setCell(0, QString());
  }
  endResetModel();
}

void StringGridModel::appendRows(const QVector<QStringList>& rows) {
  if (rows.isEmpty()) return;
  const int old = int(rows_.size());
  // New rows go after the last one; for example, 10 rows plus 3 new ones announce rows 10 to 12.
  beginInsertRows({}, old, old + int(rows.size()) - 1);
  for (const QStringList& r : rows) rows_.append(pack(r));
  endInsertRows();
}

void StringGridModel::setRowSource(RowSource source) {
  source_ = std::move(source);
  // A source already at its end is discarded at once; read is checked first, so atEnd is never
  // called on an empty source.
  if (source_.read && source_.atEnd()) source_ = {};
}

bool StringGridModel::canFetchMore(const QModelIndex& parent) const {
  // Views are offered more rows only while a source is installed; fetch() clears it once the
  // source runs out.
  return !parent.isValid() && source_.read;
}

void StringGridModel::fetchMore(const QModelIndex& parent) {
  if (canFetchMore(parent)) fetch(source_.step);
}

void StringGridModel::fetchAll() {
  // Step by step: the rows of one step are held twice for a moment (as read
  // and as packed), never the whole rest.
  while (hasRowSource()) fetch(source_.step);
}

void StringGridModel::fetch(int maxRows) {
  // The source may be dropped by a slot of the signals below: keep it alive.
  const RowSource source = source_;
  // At least one row is requested, even when a step of 0 or less is given.
  const QVector<QStringList> rows = source.read(std::max(maxRows, 1));
  // An empty read ends the source even when atEnd() still reports false, which also ends the
  // fetchAll() loop.
  const bool done = rows.isEmpty() || source.atEnd();
  // Cleared before appendRows(), so slots reacting to the insertion already see hasRowSource() as
  // false.
  if (done) source_ = {};
  appendRows(rows);
  if (done && newRowsOnTop_ && !rows_.isEmpty()) {
    // An empty row put on top and taken off again: growing at the front keeps
    // half the new room there, in the rows and in the views' headers (a
    // section per row), and taking the first off only moves the start.
    beginInsertRows({}, 0, 0);
    rows_.prepend(PackedRow());
    endInsertRows();
    beginRemoveRows({}, 0, 0);
    rows_.removeFirst();
    endRemoveRows();
  }
  // Emitted last, once every row is in the model.
  if (done) emit allRowsFetched();
}

void StringGridModel::prependRows(const QVector<QStringList>& rows) {
  if (rows.isEmpty()) return;
  beginInsertRows({}, 0, int(rows.size()) - 1);
  // The list keeps room at its front: a row put on top of a long list moves
  // the others only when that room runs out.
  for (auto r = rows.crbegin(); r != rows.crend(); ++r) rows_.prepend(pack(*r));
  endInsertRows();
}

PackedRow StringGridModel::pack(QStringList row) const {
  // Cells beyond the column count are cut off; in numbered mode cell 0 is blanked because it is
  // computed on read.
  if (row.size() > titles_.size()) row.resize(titles_.size());
  if (numbered_ && !row.isEmpty()) row[0] = QString();
  return PackedRow(row);
}

void StringGridModel::setNumberedFirstColumn(bool on) {
  if (numbered_ == on) return;
  // A reset rather than dataChanged, since every column-0 value switches between stored and
  // computed.
  beginResetModel();
  numbered_ = on;
  // Turning numbering on discards stored column-0 text; turning it off leaves cell 0 empty in rows
  // blanked earlier.
  if (on)
    for (PackedRow& r : rows_)
      if (!r.cell(0).isEmpty()) r.setCell(0, QString());
  endResetModel();
}

void StringGridModel::clearTexts() {
  if (rows_.isEmpty()) return;
  // The row and column counts stay the same; one dataChanged covers the whole table.
  for (PackedRow& r : rows_) r = PackedRow();
  emit dataChanged(index(0, 0), index(int(rows_.size()) - 1, std::max(0, columnCount() - 1)),
                   {Qt::DisplayRole, Qt::EditRole});
}

void StringGridModel::setColumnEditable(int col, bool editable) {
  if (col < 0) return;
  // The editable flags grow on demand; columns in between default to false.
  if (col >= editable_.size()) editable_.resize(col + 1);
  editable_[col] = editable;
}

void StringGridModel::setAlignmentHook(AlignmentHook hook) {
  alignmentHook_ = std::move(hook);
  // The alignment of any cell may change, so every cell is announced, but only when there is at
  // least one cell; otherwise index() would be invalid.
  if (!rows_.isEmpty() && !titles_.isEmpty()) {
    emit dataChanged(index(0, 0), index(int(rows_.size()) - 1, columnCount() - 1),
                     {Qt::TextAlignmentRole});
  }
}

bool StringGridModel::isNumericColumn(int col) const {
  bool any = false;
  for (const PackedRow& r : rows_) {
    const QStringView s = r.cell(col);
    // Blank cells are skipped; a column of blank cells only is not numeric, because any stays
    // false.
    if (s.trimmed().isEmpty()) continue;
    bool ok = false;
    (void)s.toDouble(&ok);
    if (!ok) return false;
    any = true;
  }
  return any;
}

void StringGridModel::sortRows(int col, Qt::SortOrder order) {
  const int n = int(rows_.size());
  // Fewer than two rows need no reordering.
  if (n < 2 || col < 0 || col >= titles_.size()) return;
  // While keepFirstColumn is on, column 0 is never a sort key, because it stays in place.
  if (keepFirstColumn_ && col == 0) return;

  QVector<int> perm(n);
  std::iota(perm.begin(), perm.end(), 0);
  const bool desc = order == Qt::DescendingOrder;

  if (isNumericColumn(col)) {
    // Empty cells sort below every number.
    struct Key {
      bool empty;
      double value;
    };
    QVector<Key> keys(n);
    for (int i = 0; i < n; ++i) {
      const QStringView s = rows_.at(i).cell(col).trimmed();
      // Each row is parsed once; for example, cells " 10", "" and "2" give the keys 10, empty and
      // 2.
      keys[i] = s.isEmpty() ? Key{true, 0} : Key{false, s.toDouble()};
    }
    auto less = [&](int a, int b) {
      const Key& x = keys.at(a);
      const Key& y = keys.at(b);
      // Empty orders below any number, and two empties compare equal, so in descending order the
      // empties end up last.
      if (x.empty || y.empty) return x.empty && !y.empty;
      return x.value < y.value;
    };
    // Sorting indexes with stable_sort keeps equal keys in their current order; descending swaps
    // the arguments instead of negating, so ties stay stable.
    std::stable_sort(perm.begin(), perm.end(),
                     [&](int a, int b) { return desc ? less(b, a) : less(a, b); });
  } else {
    // Sort keys once per row instead of collating on every comparison.
    QCollator collator;
    QVector<QCollatorSortKey> keys;
    keys.reserve(n);
    // One collation key per row, built once with a default QCollator; cells missing from a row
    // read as empty.
    for (const PackedRow& r : rows_) keys.append(collator.sortKey(r.text(col)));
    auto less = [&](int a, int b) { return keys.at(a).compare(keys.at(b)) < 0; };
    std::stable_sort(perm.begin(), perm.end(),
                     [&](int a, int b) { return desc ? less(b, a) : less(a, b); });
  }

  // Rows move only once the permutation is known, between layoutAboutToBeChanged and
  // layoutChanged.
  emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);

  // The running numbers stay where they are: take them before the rows move.
  QStringList firsts;
  // In numbered mode column 0 is computed anyway, so only stored first-column text needs pinning.
  const bool fixFirsts = keepFirstColumn_ && !numbered_;
  if (fixFirsts) {
    firsts.reserve(n);
    for (const PackedRow& r : rows_) firsts.append(r.text(0));
  }
  QVector<PackedRow> sorted(n);
  // Row perm[i] becomes row i; the moved-from rows_ is replaced just below.
  for (int i = 0; i < n; ++i) sorted[i] = std::move(rows_[perm.at(i)]);
  if (fixFirsts) {
    for (int i = 0; i < n; ++i) {
      PackedRow& r = sorted[i];
      // Puts back the first-column text that stood at this position before the sort.
      if (r.cell(0) != firsts.at(i)) r.setCell(0, firsts.at(i));
    }
  }
  rows_ = std::move(sorted);

  QVector<int> newPos(n);
  // The inverse permutation: perm [2,0,1] gives newPos [1,2,0], so old row 0 moves to row 1.
  for (int i = 0; i < n; ++i) newPos[perm.at(i)] = i;
  const QModelIndexList from = persistentIndexList();
  QModelIndexList to;
  to.reserve(from.size());
  for (const QModelIndex& i : from) to.append(index(newPos.at(i.row()), i.column()));
  // Persistent indexes (current cell, selection) move to the rows their data went to.
  changePersistentIndexList(from, to);

  emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}
