/*
 * Qt Test suite that drives a StringGrid through its public calls, real mouse clicks, key presses
 * and input method events, then checks the grid's texts, signals, header state and model. Grid
 * coordinates are column first and row second, with row 0 the title row and data row r at model
 * row r - 1, so helpers subtract one before asking the model. GridFixture builds a shown
 * three-column grid whose third column tags each row with its starting position, so sort tests can
 * trace where every row went. Editing tests open an editor, type into the widget CurrentEditor
 * returns, and wait for the view to close it before reading the cell. The last two tests feed rows
 * through a StringGridModel row source and check fetching in steps.
 */
#include <QComboBox>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QtTest>
#include <memory>

#include "FloatValidator.h"
#include "StringGrid.h"
#include "StringGridModel.h"

// Grid with running numbers in column 0, `keys` in column 1 and the original
// position ("r1", "r2", ...) in column 2, shown and ready for mouse and keys.
class GridFixture {
 public:
  // Column 0 gets 1, 2, 3... and column 2 gets r1, r2...; e.g. keys {"b", "a"} give data rows {1,
  // b, r1} and {2, a, r2}. Waiting until the window is exposed lets the synthesized mouse and key
  // events reach a laid-out, visible grid.
  explicit GridFixture(const QStringList& keys = {}) {
    grid.SetColCount(3);
    grid.SetTitles({"序号", "键", "标记"});
    QVector<QStringList> rows;
    for (int i = 0; i < keys.size(); ++i) {
      rows.append({QString::number(i + 1), keys.at(i), QString("r%1").arg(i + 1)});
    }
    // SetRows takes data rows only; the titles set above stay in row 0.
    grid.SetRows(rows);
    grid.resize(600, 400);
    grid.show();
    grid.activateWindow();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
  }
  // Clicks the horizontal header at the centre of section col, with the point given in the header
  // viewport's coordinates, where QTest delivers the click.
  void clickTitle(int col) {
    QHeaderView* hh = grid.horizontalHeader();
    const QPoint p(hh->sectionViewportPosition(col) + hh->sectionSize(col) / 2, hh->height() / 2);
    QTest::mouseClick(hh->viewport(), Qt::LeftButton, {}, p);
  }
  // What a real double click delivers: press and release, then the double click.
  void doubleClickCell(int col, int row) {
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cellCenter(col, row));
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, cellCenter(col, row));
  }
  // Converts the grid row (1 = first data row) to model row row - 1 and returns the centre of that
  // cell in viewport coordinates; e.g. cellCenter(1, 2) is the middle of model index (1, 1).
  QPoint cellCenter(int col, int row) const {
    return grid.visualRect(grid.gridModel()->index(row - 1, col)).center();
  }
  StringGrid grid;
};

// QString::split on an empty string yields one empty string, which would make a one-row grid;
// returning an empty list keeps the "no data row" case at zero rows.
static QStringList split(const QString& s) {
  return s.isEmpty() ? QStringList() : s.split(',');
}

// Each private slot is a test case; a slot ending in _data fills a table that the slot of the same
// name reads with QFETCH, once per table row.
class TestStringGrid : public QObject {
  Q_OBJECT
 private slots:
  void titleRow();
  void rowsRoundTrip();
  void appendAndClear();
  void columnCountChanges();
  void hiddenColumns();
  void currentCell();
  void selectionMode_data();
  void selectionMode();
  void mouseSignals();

  void sortByTitleClick_data();
  void sortByTitleClick();
  void sortIsStable_data();
  void sortIsStable();
  void sortNeedsTwoRows_data();
  void sortNeedsTwoRows();
  void sortFollowsCurrentRow();
  void sortWholeRowsWithoutRunningNumbers();
  void fillForgetsSortOrder();

  void alignmentHook();

  void floatValidator_data();
  void floatValidator();
  void floatEditorTyping();
  void editorOpens_data();
  void editorOpens();
  void noEditor_data();
  void noEditor();
  void unchangedTextNotReported();
  void comboEditRefilledEachOpen();
  void editorKeyUp();
  void closeEditor_data();
  void closeEditor();
  void gridKeyDownCanClaimKey_data();
  void gridKeyDownCanClaimKey();
  void typingNeverJumpsRows();
  void rowSourceFetchesAsTheEndComesIntoSight();
  void rowsOnTopAfterTheListIsComplete();
};

// Checks that row 0 is the header: titles read back through Cell and RowTexts at row 0 and as the
// model's horizontal header data, while the model holds no row for them.
void TestStringGrid::titleRow() {
  StringGrid grid;
  QCOMPARE(grid.RowCount(), 1);
  QCOMPARE(grid.ColCount(), 1);
  grid.SetColCount(3);
  grid.SetTitles({"序号", "姓名", "金额"});
  QCOMPARE(grid.Cell(1, 0), QString("姓名"));
  QCOMPARE(grid.RowTexts(0), QStringList({"序号", "姓名", "金额"}));
  QCOMPARE(grid.model()->headerData(2, Qt::Horizontal).toString(), QString("金额"));

  // Writing row 0 through SetCell renames the header section as well, seen through headerData of
  // column 2.
  grid.SetCell(2, 0, "实收金额");
  QCOMPARE(grid.Cell(2, 0), QString("实收金额"));
  QCOMPARE(grid.model()->headerData(2, Qt::Horizontal).toString(), QString("实收金额"));
  // Writing the title never creates a data row.
  QCOMPARE(grid.RowCount(), 1);
  // RowCount includes the title row, the model's rowCount counts only data rows, so here they read
  // 1 and 0.
  QCOMPARE(grid.model()->rowCount(), 0);

  // More titles than columns widen the grid.
  grid.SetTitles({"a", "b", "c", "d"});
  QCOMPARE(grid.ColCount(), 4);
  QCOMPARE(grid.Cell(3, 0), QString("d"));
  // Row numbers are not shown in a vertical header.
  QVERIFY(grid.verticalHeader()->isHidden());
}

// Fills three data rows of uneven length and checks that each is padded or cut to ColCount, that
// Cell(col, row) maps to model index (row - 1, col), and that one SetCell emits exactly one
// dataChanged for that cell.
void TestStringGrid::rowsRoundTrip() {
  StringGrid grid;
  grid.SetColCount(3);
  grid.SetTitles({"序号", "姓名", "金额"});
  // Short rows read as empty in the missing cells; long rows are cut.
  grid.SetRows({{"1", "张三", "100"}, {"2", "李四"}, {"3", "王五", "300", "extra"}});
  // Three data rows plus the title row give 4.
  QCOMPARE(grid.RowCount(), 4);
  QCOMPARE(grid.model()->rowCount(), 3);
  QCOMPARE(grid.Cell(1, 1), QString("张三"));
  QCOMPARE(grid.Cell(2, 2), QString());
  QCOMPARE(grid.RowTexts(2), QStringList({"2", "李四", ""}));
  QCOMPARE(grid.RowTexts(3), QStringList({"3", "王五", "300"}));
  QCOMPARE(grid.Col(1), QStringList({"张三", "李四", "王五"}));
  // Cell(2, 1) and model index (0, 2) name the same cell: the column stays, the row drops by one.
  QCOMPARE(grid.Cell(2, 1), grid.model()->index(0, 2).data().toString());

  QSignalSpy changed(grid.model(), &QAbstractItemModel::dataChanged);
  grid.SetCell(2, 2, "250");
  QCOMPARE(grid.Cell(2, 2), QString("250"));
  QCOMPARE(changed.count(), 1);
  // Grid cell (2, 2) is reported as model index (1, 2).
  QCOMPARE(changed.at(0).at(0).toModelIndex(), grid.model()->index(1, 2));

  // Outside the grid nothing happens.
  grid.SetCell(1, 4, "x");
  // (1, 4) lies past the last data row 3 and (3, 1) past the last column 2, so neither write grows
  // the grid or stores text.
  grid.SetCell(3, 1, "x");
  QCOMPARE(grid.RowCount(), 4);
  QCOMPARE(grid.ColCount(), 3);
  QCOMPARE(grid.Cell(1, 4), QString());
  QCOMPARE(grid.Cell(3, 1), QString());

  // SetRowCount keeps the rows it does not drop and adds empty ones.
  grid.SetRowCount(3);
  QCOMPARE(grid.Col(1), QStringList({"张三", "李四"}));
  // Growing back to four data rows appends empty ones; the third row's text, dropped by
  // SetRowCount(3), does not come back.
  grid.SetRowCount(5);
  QCOMPARE(grid.Col(1), QStringList({"张三", "李四", "", ""}));
  grid.SetCell(1, 4, "赵六");
  QCOMPARE(grid.Cell(1, 4), QString("赵六"));
  grid.SetRowCount(0);  // the title row always stays
  QCOMPARE(grid.RowCount(), 1);
  // The titles survive dropping every data row.
  QCOMPARE(grid.Cell(1, 0), QString("姓名"));
}

// AppendRows must insert in one block after the existing rows; ClearRows then blanks the texts but
// keeps both the row count and the titles.
void TestStringGrid::appendAndClear() {
  StringGrid grid;
  grid.SetColCount(2);
  grid.SetRows({{"1", "a"}});
  QSignalSpy inserted(grid.model(), &QAbstractItemModel::rowsInserted);
  grid.AppendRows({{"2", "b"}, {"3", "c"}});
  QCOMPARE(inserted.count(), 1);
  // rowsInserted carries parent, first and last; with one existing data row, the two new ones are
  // model rows 1 and 2.
  QCOMPARE(inserted.at(0).at(1).toInt(), 1);
  QCOMPARE(inserted.at(0).at(2).toInt(), 2);
  QCOMPARE(grid.Col(1), QStringList({"a", "b", "c"}));

  grid.SetTitles({"序号", "名称"});
  grid.ClearRows();
  // ClearRows empties cells without removing rows: still three data rows plus the title row.
  QCOMPARE(grid.RowCount(), 4);
  QCOMPARE(grid.Col(1), QStringList({"", "", ""}));
  QCOMPARE(grid.Cell(1, 0), QString("名称"));
}

void TestStringGrid::columnCountChanges() {
  StringGrid grid;
  grid.SetColCount(3);
  grid.SetRows({{"1", "a", "x"}});
  grid.SetColCount(2);
  // Shrinking to two columns drops the third column's text.
  QCOMPARE(grid.RowTexts(1), QStringList({"1", "a"}));
  // A column added again starts empty, it does not bring back old text.
  grid.SetColCount(3);
  QCOMPARE(grid.RowTexts(1), QStringList({"1", "a", ""}));
}

// A width of -1 means hidden: SetColWidth(c, -1) hides column c and ColWidth reports -1, while a
// positive width shows the column again at that size.
void TestStringGrid::hiddenColumns() {
  StringGrid grid;
  grid.SetColWidth(3, -1);  // before the column exists: kept for later
  grid.SetColCount(4);
  grid.SetColWidth(1, -1);
  grid.SetColWidth(2, 120);
  QCOMPARE(grid.ColWidth(1), -1);
  QVERIFY(grid.isColumnHidden(1));
  QCOMPARE(grid.ColWidth(2), 120);
  // The width given before SetColCount took effect once column 3 existed.
  QCOMPARE(grid.ColWidth(3), -1);
  QVERIFY(grid.isColumnHidden(3));

  // A fill keeps the layout.
  grid.SetRows({{"1", "id", "name", "x"}, {"2", "id2", "name2", "y"}});
  QVERIFY(grid.isColumnHidden(1));
  QCOMPARE(grid.ColWidth(2), 120);

  grid.SetColWidth(1, 80);
  QVERIFY(!grid.isColumnHidden(1));
  QCOMPARE(grid.ColWidth(1), 80);
  // Hidden cells are still data.
  QCOMPARE(grid.Cell(3, 2), QString("y"));
  // Column 2, given an explicit width of 120, stays in Interactive resize mode.
  QCOMPARE(grid.horizontalHeader()->sectionResizeMode(2), QHeaderView::Interactive);
}

// Row() reads 0 whenever no data row is current. Column 0 is hidden here, so when no column has
// been chosen the current column falls on the first visible one, 1.
void TestStringGrid::currentCell() {
  StringGrid grid;
  grid.SetColCount(3);
  grid.SetColWidth(0, -1);
  QCOMPARE(grid.Row(), 0);
  grid.SetRow(1);  // no data row yet
  QCOMPARE(grid.Row(), 0);

  grid.SetRows({{"1", "a", "x"}, {"2", "b", "y"}, {"3", "c", "z"}});
  QSignalSpy current(&grid, &StringGrid::CurrentCellChanged);
  grid.SetRow(2);
  QCOMPARE(grid.Row(), 2);
  QCOMPARE(grid.CurCol(), 1);  // first visible column
  QCOMPARE(current.count(), 1);
  // CurrentCellChanged carries column then row: (1, 2).
  QCOMPARE(current.at(0).at(0).toInt(), 1);
  QCOMPARE(current.at(0).at(1).toInt(), 2);

  grid.SetCurrentCell(2, 3);
  QCOMPARE(grid.Row(), 3);
  QCOMPARE(grid.CurCol(), 2);
  grid.SetRow(1);
  QCOMPARE(grid.CurCol(), 2);  // the column is kept
  QCOMPARE(grid.Row(), 1);

  grid.SetRow(0);
  QCOMPARE(grid.Row(), 0);
  grid.SetRow(2);
  // SetRow(9) with three data rows is out of range, and Row() then reads 0 rather than keeping 2.
  grid.SetRow(9);
  QCOMPARE(grid.Row(), 0);

  grid.SetRow(2);
  // Refilling with no rows clears the current row as well.
  grid.SetRows({});
  QCOMPARE(grid.Row(), 0);
}

// With whole-row selection one click selects the three cells of a row; without it only the clicked
// cell is selected.
void TestStringGrid::selectionMode_data() {
  QTest::addColumn<bool>("wholeRow");
  QTest::addColumn<int>("selectedCells");
  QTest::newRow("whole row") << true << 3;
  QTest::newRow("single cell") << false << 1;
}

void TestStringGrid::selectionMode() {
  QFETCH(bool, wholeRow);
  QFETCH(int, selectedCells);
  GridFixture f({"b", "a"});
  f.grid.SetRowSelect(wholeRow);
  QTest::mouseClick(f.grid.viewport(), Qt::LeftButton, {}, f.cellCenter(1, 2));
  QCOMPARE(f.grid.selectionModel()->selectedIndexes().size(), selectedCells);
  // Ctrl+click would extend a multi-selection; here the count stays the same and the current row
  // moves to the clicked row 1.
  QTest::mouseClick(f.grid.viewport(), Qt::LeftButton, Qt::ControlModifier, f.cellCenter(1, 1));
  // Single selection: never more than one row or cell.
  QCOMPARE(f.grid.selectionModel()->selectedIndexes().size(), selectedCells);
  QCOMPARE(f.grid.Row(), 1);
}

// CellClicked and CellDblClicked report (col, row) in grid coordinates, so a click on model row 2
// is reported as row 3.
void TestStringGrid::mouseSignals() {
  GridFixture f({"b", "a", "c"});
  QSignalSpy clicked(&f.grid, &StringGrid::CellClicked);
  QSignalSpy dbl(&f.grid, &StringGrid::CellDblClicked);
  QTest::mouseClick(f.grid.viewport(), Qt::LeftButton, {}, f.cellCenter(2, 3));
  QCOMPARE(clicked.count(), 1);
  QCOMPARE(clicked.at(0), QVariantList({2, 3}));
  QCOMPARE(f.grid.Row(), 3);
  QCOMPARE(f.grid.CurCol(), 2);
  // doubleClickCell sends a single click first, yet the double-click signal is emitted only once.
  f.doubleClickCell(1, 2);
  QCOMPARE(dbl.count(), 1);
  QCOMPARE(dbl.at(0), QVariantList({1, 2}));
}

// A column sorts numerically only when every non-blank cell parses as a number; one text cell
// turns the whole column into text order, so 10,b,9,a gives 10,9,a,b. Empty and space-only cells
// sort before numbers. Repeated clicks alternate ascending, descending, ascending.
void TestStringGrid::sortByTitleClick_data() {
  QTest::addColumn<QString>("keys");
  QTest::addColumn<int>("clicks");
  QTest::addColumn<QString>("sorted");

  QTest::newRow("numbers as numbers") << "10,9,100,-2.5" << 1 << "-2.5,9,10,100";
  QTest::newRow("numbers descending") << "10,9,100,-2.5" << 2 << "100,10,9,-2.5";
  QTest::newRow("third click ascending again") << "10,9,100" << 3 << "9,10,100";
  QTest::newRow("empty cells before numbers") << "3,,1, " << 1 << ", ,1,3";
  QTest::newRow("one text makes it text") << "10,b,9,a" << 1 << "10,9,a,b";
  QTest::newRow("text descending") << "b,c,a" << 2 << "c,b,a";
  QTest::newRow("decimals") << "1.5,1.25,+2,0.75" << 1 << "0.75,1.25,1.5,+2";
}

void TestStringGrid::sortByTitleClick() {
  QFETCH(QString, keys);
  QFETCH(int, clicks);
  QFETCH(QString, sorted);
  const QStringList in = keys.split(',');
  GridFixture f(in);
  QSignalSpy sortedSpy(&f.grid, &StringGrid::Sorted);
  // Every click emits Sorted once, so the spy count equals the number of clicks.
  for (int i = 0; i < clicks; ++i) f.clickTitle(1);
  QCOMPARE(f.grid.Col(1), sorted.split(','));
  QCOMPARE(sortedSpy.count(), clicks);

  // Each row moved as a whole...
  for (int r = 1; r < f.grid.RowCount(); ++r) {
    // Column 2 holds the tag rN; mid(1) strips the r to recover N, and the key now in this row
    // must be the N-th input key.
    const int from = f.grid.Cell(2, r).mid(1).toInt();
    QCOMPARE(f.grid.Cell(1, r), in.at(from - 1));
  }
  // ...except the running numbers, which still count down the grid.
  for (int r = 1; r < f.grid.RowCount(); ++r) QCOMPARE(f.grid.Cell(0, r), QString::number(r));

  // Odd click counts end ascending and even ones descending: 1 and 3 ascending, 2 descending.
  const Qt::SortOrder order = clicks % 2 ? Qt::AscendingOrder : Qt::DescendingOrder;
  QHeaderView* hh = f.grid.horizontalHeader();
  QVERIFY(hh->isSortIndicatorShown());
  QCOMPARE(hh->sortIndicatorSection(), 1);
  QCOMPARE(hh->sortIndicatorOrder(), order);
  QCOMPARE(f.grid.SortColumn(), 1);
  QCOMPARE(f.grid.SortOrder(), order);
}

// The expected column 2 lists the tags in their new order; equal keys keep their input order in
// both directions. E.g. keys 2,1,2,1,2 ascending give the 1s (r2, r4) then the 2s (r1, r3, r5),
// and descending gives r1, r3, r5 then r2, r4, not the ascending list reversed.
void TestStringGrid::sortIsStable_data() {
  QTest::addColumn<Qt::SortOrder>("order");
  QTest::addColumn<QString>("keys");
  QTest::addColumn<QString>("tags");

  QTest::newRow("numbers ascending") << Qt::AscendingOrder << "2,1,2,1,2"
                                     << "r2,r4,r1,r3,r5";
  QTest::newRow("numbers descending") << Qt::DescendingOrder << "2,1,2,1,2"
                                      << "r1,r3,r5,r2,r4";
  QTest::newRow("text ascending") << Qt::AscendingOrder << "b,a,b,a"
                                  << "r2,r4,r1,r3";
  QTest::newRow("text descending") << Qt::DescendingOrder << "b,a,b,a"
                                   << "r1,r3,r2,r4";
  // Enough rows that an unstable sort would really reorder equal keys.
  QStringList keys, tagsAsc, tagsDesc;
  // Sixty keys cycling 0, 1, 2: key k sits at indexes k, k+3, ..., tagged r(index + 1).
  for (int i = 0; i < 60; ++i) keys << QString::number(i % 3);
  // Ascending tags: every row with key 0 in input order (r1, r4, ...), then key 1 (r2, r5, ...),
  // then key 2 (r3, r6, ...).
  for (int k : {0, 1, 2}) {
    for (int i = k; i < 60; i += 3) tagsAsc << QString("r%1").arg(i + 1);
  }
  // Descending tags: the same groups with key 2 first, each still in input order.
  for (int k : {2, 1, 0}) {
    for (int i = k; i < 60; i += 3) tagsDesc << QString("r%1").arg(i + 1);
  }
  QTest::newRow("many numbers ascending")
      << Qt::AscendingOrder << keys.join(',') << tagsAsc.join(',');
  QTest::newRow("many numbers descending")
      << Qt::DescendingOrder << keys.join(',') << tagsDesc.join(',');
  // Mapping 0, 1, 2 to a, b, c keeps the same relative order as text, so tagsAsc still applies.
  keys.replaceInStrings("0", "a").replaceInStrings("1", "b").replaceInStrings("2", "c");
  QTest::newRow("many texts ascending")
      << Qt::AscendingOrder << keys.join(',') << tagsAsc.join(',');
  // 1.0, 1 and 01 are the same number, so numeric comparison treats them as equal and leaves them
  // in input order.
  QTest::newRow("equal numbers written apart") << Qt::AscendingOrder << "1.0,1,01"
                                               << "r1,r2,r3";
}

// SortByColumn sorts without any header click; only the tag column is compared, since equal keys
// cannot show which row is which.
void TestStringGrid::sortIsStable() {
  QFETCH(Qt::SortOrder, order);
  QFETCH(QString, keys);
  QFETCH(QString, tags);
  GridFixture f(keys.split(','));
  f.grid.SortByColumn(1, order);
  QCOMPARE(f.grid.Col(2), tags.split(','));
}

// Cases where header clicks must not sort: fewer than two data rows, sorting switched off, or a
// click on column 0 while it keeps its running numbers.
void TestStringGrid::sortNeedsTwoRows_data() {
  QTest::addColumn<QString>("keys");
  QTest::addColumn<bool>("sortable");
  QTest::addColumn<int>("col");
  QTest::newRow("no data row") << "" << true << 1;
  QTest::newRow("one data row") << "5" << true << 1;
  QTest::newRow("sorting off") << "3,1,2" << false << 1;
  QTest::newRow("running-number column") << "3,1,2" << true << 0;
}

void TestStringGrid::sortNeedsTwoRows() {
  QFETCH(QString, keys);
  QFETCH(bool, sortable);
  QFETCH(int, col);
  // split turns the empty key string into no data rows at all.
  GridFixture f(split(keys));
  f.grid.SetSortable(sortable);
  const QStringList before = f.grid.Col(1);
  QSignalSpy sortedSpy(&f.grid, &StringGrid::Sorted);
  // Two clicks, so neither an ascending nor a descending sort can slip through.
  f.clickTitle(col);
  f.clickTitle(col);
  QCOMPARE(f.grid.Col(1), before);
  QCOMPARE(sortedSpy.count(), 0);
  // -1 means no sort column, both in the grid and in the header's indicator.
  QCOMPARE(f.grid.SortColumn(), -1);
  QCOMPARE(f.grid.horizontalHeader()->sortIndicatorSection(), -1);
}

// The current row follows its content: c, on row 1 before sorting, is on row 3 after the ascending
// sort.
void TestStringGrid::sortFollowsCurrentRow() {
  GridFixture f({"c", "a", "b"});
  f.grid.SetCurrentCell(1, 1);  // "c"
  f.clickTitle(1);
  QCOMPARE(f.grid.Row(), 3);
  QCOMPARE(f.grid.Cell(1, f.grid.Row()), QString("c"));
  QCOMPARE(f.grid.selectionModel()->selectedRows().size(), 1);
  // Model row 2 is grid row 3, where c now stands.
  QCOMPARE(f.grid.selectionModel()->selectedRows().at(0).row(), 2);
}

// With SetKeepFirstColOnSort(false) column 0 is an ordinary key and moves with its rows.
void TestStringGrid::sortWholeRowsWithoutRunningNumbers() {
  GridFixture f({"b", "a"});
  f.grid.SetKeepFirstColOnSort(false);
  f.clickTitle(0);  // now column 0 sorts like any other
  // Column 0 already reads 1, 2 in ascending order, so the click leaves it unchanged.
  QCOMPARE(f.grid.Col(0), QStringList({"1", "2"}));
  f.clickTitle(1);
  QCOMPARE(f.grid.Col(1), QStringList({"a", "b"}));
  // Sorting by column 1 puts a first, carrying its number 2 along with it.
  QCOMPARE(f.grid.Col(0), QStringList({"2", "1"}));
}

// SetRows resets the sort column to -1 and clears the header indicator, so the next click starts
// at ascending instead of toggling to descending.
void TestStringGrid::fillForgetsSortOrder() {
  GridFixture f({"b", "a"});
  f.clickTitle(1);
  QCOMPARE(f.grid.SortColumn(), 1);
  // The new rows have two cells each; the third column reads empty.
  f.grid.SetRows({{"1", "z"}, {"2", "y"}});
  QCOMPARE(f.grid.SortColumn(), -1);
  QCOMPARE(f.grid.horizontalHeader()->sortIndicatorSection(), -1);
  // The next click sorts ascending again.
  f.clickTitle(1);
  QCOMPARE(f.grid.Col(1), QStringList({"y", "z"}));
}

// The default alignment is left and vertically centred. A hook receives grid coordinates; where it
// returns no flags the default applies, and where it gives only a horizontal flag, AlignVCenter is
// added, so AlignRight reads as AlignRight | AlignVCenter.
void TestStringGrid::alignmentHook() {
  StringGrid grid;
  grid.SetColCount(3);
  grid.SetRows({{"1", "a", "10"}, {"2", "b", "20"}});
  const QAbstractItemModel* m = grid.model();
  auto align = [&](int col, int row) {
    // row - 1 converts the grid row to a model row before asking for TextAlignmentRole.
    return Qt::Alignment(m->index(row - 1, col).data(Qt::TextAlignmentRole).toInt());
  };
  QCOMPARE(align(2, 1), Qt::AlignLeft | Qt::AlignVCenter);

  QList<QPair<int, int>> asked;
  QSignalSpy changed(m, &QAbstractItemModel::dataChanged);
  grid.SetAlignmentHook([&](int col, int row) -> Qt::Alignment {
    asked.append({col, row});
    if (col == 2) return Qt::AlignRight;
    if (row == 2) return Qt::AlignHCenter | Qt::AlignTop;
    return {};
  });
  QVERIFY(changed.count() >= 1);  // the view repaints with the new alignment
  // Clearing drops any calls made so far, so only the three lookups below are recorded.
  asked.clear();
  QCOMPARE(align(2, 1), Qt::AlignRight | Qt::AlignVCenter);
  QCOMPARE(align(1, 2), Qt::AlignHCenter | Qt::AlignTop);
  QCOMPARE(align(1, 1), Qt::AlignLeft | Qt::AlignVCenter);
  // The hook sees grid coordinates.
  QCOMPARE(asked, (QList<QPair<int, int>>{{2, 1}, {1, 2}, {1, 1}}));
}

// Acceptable means a complete number, the empty text included; Intermediate covers both partial
// input such as - and text that can never be a number such as 1.2.3. Full-width digits, sign and
// point count like their ASCII forms.
void TestStringGrid::floatValidator_data() {
  QTest::addColumn<QString>("input");
  QTest::addColumn<QValidator::State>("state");
  using V = QValidator;
  QTest::newRow("negative decimal") << "-1.5" << V::Acceptable;
  QTest::newRow("trailing point") << "3." << V::Acceptable;
  QTest::newRow("plus sign") << "+12" << V::Acceptable;
  QTest::newRow("leading point") << ".5" << V::Acceptable;
  QTest::newRow("empty") << "" << V::Acceptable;
  QTest::newRow("lone minus") << "-" << V::Intermediate;
  QTest::newRow("lone point") << "." << V::Intermediate;
  QTest::newRow("minus point") << "-." << V::Intermediate;
  // Kept as typed but not a number: the editor never drops a character.
  QTest::newRow("two points") << "1.2.3" << V::Intermediate;
  QTest::newRow("letters") << "abc" << V::Intermediate;
  QTest::newRow("sign after digit") << "1-" << V::Intermediate;
  QTest::newRow("two signs") << "--1" << V::Intermediate;
  QTest::newRow("comma") << "1,5" << V::Intermediate;
  QTest::newRow("exponent") << "1e5" << V::Intermediate;
  QTest::newRow("space") << "1 5" << V::Intermediate;
  QTest::newRow("full-width digit") << "１" << V::Acceptable;
  QTest::newRow("full-width number") << "－１２．５" << V::Acceptable;
}

void TestStringGrid::floatValidator() {
  QFETCH(QString, input);
  QFETCH(QValidator::State, state);
  FloatValidator v;
  // pos is the cursor position, set to the end as if the whole input had just been typed.
  int pos = int(input.size());
  QCOMPARE(v.validate(input, pos), state);
}

// A Float column editor keeps every keystroke, then on Return refuses non-numeric text as a whole:
// the cell keeps its value, CellEdited does not fire, and InputRefused carries the rejected text
// as its third argument. Full-width digits committed by an input method are stored as ASCII.
void TestStringGrid::floatEditorTyping() {
  GridFixture f({"1", "2"});
  f.grid.SetColumnEditor(1, StringGrid::Editor::Float);
  QSignalSpy edited(&f.grid, &StringGrid::CellEdited);
  f.grid.SetCurrentCell(1, 2);
  // F2 opens the editor on the current cell (1, 2).
  QTest::keyClick(&f.grid, Qt::Key_F2);
  auto* le = qobject_cast<QLineEdit*>(f.grid.CurrentEditor());
  QVERIFY(le);
  // Selecting all makes the typed text replace the old value 2.
  le->selectAll();
  QSignalSpy refused(&f.grid, &StringGrid::InputRefused);
  QTest::keyClicks(le, "-1.2a.3-");  // kept as typed: nothing is dropped
  QCOMPARE(le->text(), QString("-1.2a.3-"));
  QTest::keyClick(le, Qt::Key_Return);
  QTRY_VERIFY(!f.grid.IsEditing());  // the view closes the editor from the event loop
  // Not a number: refused as a whole, the cell keeps its value.
  QCOMPARE(f.grid.Cell(1, 2), QString("2"));
  QCOMPARE(edited.count(), 0);
  QCOMPARE(refused.count(), 1);
  QCOMPARE(refused.at(0).at(2).toString(), QString("-1.2a.3-"));
  // Full-width digits are digits.
  QTest::keyClick(&f.grid, Qt::Key_F2);
  le = qobject_cast<QLineEdit*>(f.grid.CurrentEditor());
  QVERIFY(le);
  le->selectAll();
  // As a Chinese input method delivers it.
  QInputMethodEvent ime;
  ime.setCommitString("１２３．５");
  QApplication::sendEvent(le, &ime);
  // The editor text is already ASCII once committed, before Return is pressed.
  QCOMPARE(le->text(), QString("123.5"));
  QTest::keyClick(le, Qt::Key_Return);
  QTRY_VERIFY(!f.grid.IsEditing());
  QCOMPARE(f.grid.Cell(1, 2), QString("123.5"));
  // Only the second, numeric edit is counted.
  QCOMPARE(edited.count(), 1);
}

// Three ways to open an editor: F2 and double click keep the old text and the test types after it,
// while typing starts the editor with that key alone. Float cells start at 7, so F2 then 5 gives
// 75.
void TestStringGrid::editorOpens_data() {
  QTest::addColumn<StringGrid::Editor>("kind");
  QTest::addColumn<QString>("trigger");
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QString>("result");
  using E = StringGrid::Editor;
  QTest::newRow("text, F2 appends") << E::Text << "F2"
                                    << "xy"
                                    << "oldxy";
  QTest::newRow("text, double click") << E::Text << "dblclick"
                                      << "z"
                                      << "oldz";
  QTest::newRow("text, typing replaces") << E::Text << "type"
                                         << "new"
                                         << "new";
  QTest::newRow("float, typing replaces") << E::Float << "type"
                                          << "12.5"
                                          << "12.5";
  QTest::newRow("float, F2 appends") << E::Float << "F2"
                                     << "5"
                                     << "75";
}

void TestStringGrid::editorOpens() {
  QFETCH(StringGrid::Editor, kind);
  QFETCH(QString, trigger);
  QFETCH(QString, typed);
  QFETCH(QString, result);
  GridFixture f({"a", "b"});
  // Float rows need a numeric old value so that the appended result is still a number.
  const QString old = kind == StringGrid::Editor::Float ? "7" : "old";
  f.grid.SetCell(1, 2, old);
  f.grid.SetColumnEditor(1, kind);
  QCOMPARE(f.grid.ColumnEditor(1), kind);
  QSignalSpy edited(&f.grid, &StringGrid::CellEdited);
  f.grid.SetCurrentCell(1, 2);
  QVERIFY(!f.grid.IsEditing());

  if (trigger == "F2") {
    QTest::keyClick(&f.grid, Qt::Key_F2);
  } else if (trigger == "dblclick") {
    f.doubleClickCell(1, 2);
  } else {
    QTest::keyClicks(&f.grid, typed.left(1));  // the first key opens the editor
    // The rest of typed goes into the editor below.
    typed = typed.mid(1);
  }
  QVERIFY(f.grid.IsEditing());
  auto* le = qobject_cast<QLineEdit*>(f.grid.CurrentEditor());
  QVERIFY(le);
  if (trigger != "type") {
    // F2 and double click open with the old text; end(false) moves the cursor behind it without
    // selecting, so the keys below append.
    QCOMPARE(le->text(), old);
    le->end(false);
  }
  QTest::keyClicks(le, typed);
  QTest::keyClick(le, Qt::Key_Return);
  QTRY_VERIFY(!f.grid.IsEditing());  // the view closes the editor from the event loop
  QCOMPARE(f.grid.Cell(1, 2), result);
  QCOMPARE(edited.count(), 1);
  // CellEdited carries column, row and the new text.
  QCOMPARE(edited.at(0), QVariantList({1, 2, result}));
  // The edit touches only its own cell; row 1 still reads a.
  QCOMPARE(f.grid.Cell(1, 1), QString("a"));
}

void TestStringGrid::noEditor_data() {
  QTest::addColumn<StringGrid::Editor>("kind");
  QTest::newRow("read only") << StringGrid::Editor::ReadOnly;
  QTest::newRow("none") << StringGrid::Editor::None;
}

// ReadOnly and None both keep F2, typing and double click from opening an editor, and the model
// drops ItemIsEditable for that column.
void TestStringGrid::noEditor() {
  QFETCH(StringGrid::Editor, kind);
  GridFixture f({"a", "b"});
  f.grid.SetColumnEditor(1, StringGrid::Editor::Text);
  f.grid.SetColumnEditor(1, kind);  // replaces the text editor
  QSignalSpy edited(&f.grid, &StringGrid::CellEdited);
  f.grid.SetCurrentCell(1, 1);
  QTest::keyClick(&f.grid, Qt::Key_F2);
  QVERIFY(!f.grid.IsEditing());
  QTest::keyClicks(&f.grid, "x");
  QVERIFY(!f.grid.IsEditing());
  f.doubleClickCell(1, 1);
  QVERIFY(!f.grid.IsEditing());
  // Model index (0, 1) is grid cell (1, 1).
  QVERIFY(!(f.grid.model()->flags(f.grid.model()->index(0, 1)) & Qt::ItemIsEditable));
  QCOMPARE(f.grid.Cell(1, 1), QString("a"));
  QCOMPARE(edited.count(), 0);
}

// Closing with Return on unchanged text emits no CellEdited.
void TestStringGrid::unchangedTextNotReported() {
  GridFixture f({"a", "b"});
  f.grid.SetColumnEditor(1, StringGrid::Editor::Text);
  QSignalSpy edited(&f.grid, &StringGrid::CellEdited);
  f.grid.SetCurrentCell(1, 1);
  QTest::keyClick(&f.grid, Qt::Key_F2);
  auto* le = qobject_cast<QLineEdit*>(f.grid.CurrentEditor());
  QVERIFY(le);
  QTest::keyClick(le, Qt::Key_Return);
  QTRY_VERIFY(!f.grid.IsEditing());  // the view closes the editor from the event loop
  QCOMPARE(edited.count(), 0);
  // Setting a cell from code is not an edit either.
  f.grid.SetCell(1, 1, "c");
  QCOMPARE(edited.count(), 0);
}

// A ComboEdit column asks its item callback on every open, passing the cell's (col, row); the
// callback here returns one more item per call, so item counts 1, 2, 3 prove a refill each time.
// The editable combo starts on the cell's text, and CloseEditor(true) stores either the chosen
// item or free text.
void TestStringGrid::comboEditRefilledEachOpen() {
  GridFixture f({"a", "b"});
  int calls = 0;
  QList<QPair<int, int>> asked;
  f.grid.SetColumnEditor(2, StringGrid::Editor::ComboEdit, [&](int col, int row) {
    ++calls;
    asked.append({col, row});
    QStringList items;
    // The n-th call returns n items.
    for (int i = 0; i < calls; ++i) items << QString("项目%1").arg(i + 1);
    return items;
  });
  QSignalSpy edited(&f.grid, &StringGrid::CellEdited);

  f.grid.SetCurrentCell(2, 1);
  QTest::keyClick(&f.grid, Qt::Key_F2);
  auto* cb = qobject_cast<QComboBox*>(f.grid.CurrentEditor());
  QVERIFY(cb);
  QVERIFY(cb->isEditable());
  QCOMPARE(cb->count(), 1);
  QCOMPARE(cb->currentText(), QString("r1"));  // the cell's text, not the first item
  // Discarding the first editor leaves r1 in place and emits nothing.
  f.grid.CloseEditor(false);
  QVERIFY(!f.grid.IsEditing());

  f.grid.SetCurrentCell(2, 2);
  QTest::keyClick(&f.grid, Qt::Key_F2);
  cb = qobject_cast<QComboBox*>(f.grid.CurrentEditor());
  QVERIFY(cb);
  QCOMPARE(calls, 2);
  QCOMPARE(asked, (QList<QPair<int, int>>{{2, 1}, {2, 2}}));
  QCOMPARE(cb->count(), 2);
  QCOMPARE(cb->itemText(1), QString("项目2"));
  // Index 1 is the second and last item of the two-item list.
  cb->setCurrentIndex(1);
  f.grid.CloseEditor(true);
  QCOMPARE(f.grid.Cell(2, 2), QString("项目2"));
  QCOMPARE(edited.count(), 1);
  QCOMPARE(edited.at(0), QVariantList({2, 2, QString("项目2")}));

  // Typed text that is not an item is taken as is.
  QTest::keyClick(&f.grid, Qt::Key_F2);
  cb = qobject_cast<QComboBox*>(f.grid.CurrentEditor());
  QVERIFY(cb);
  QCOMPARE(calls, 3);
  // selectAll makes the typed text replace the current text instead of appending to it.
  cb->lineEdit()->selectAll();
  QTest::keyClicks(cb->lineEdit(), "custom");
  f.grid.CloseEditor(true);
  QCOMPARE(f.grid.Cell(2, 2), QString("custom"));
}

// EditorKeyUp fires after each key released in the editor with column, row, key and the editor
// text after that key, so the third signal, for Backspace, carries y.
void TestStringGrid::editorKeyUp() {
  GridFixture f({"a", "b"});
  f.grid.SetColumnEditor(1, StringGrid::Editor::Text);
  QSignalSpy keyUp(&f.grid, &StringGrid::EditorKeyUp);
  QSignalSpy gridKeyUp(&f.grid, &StringGrid::GridKeyUp);
  f.grid.SetCurrentCell(1, 2);
  QTest::keyClick(&f.grid, Qt::Key_F2);
  auto* le = qobject_cast<QLineEdit*>(f.grid.CurrentEditor());
  QVERIFY(le);
  // Key releases the grid reported before this point do not count.
  gridKeyUp.clear();
  // Clearing the editor makes the first typed y its whole text.
  le->clear();
  QTest::keyClicks(le, "yy");
  QTest::keyClick(le, Qt::Key_Backspace);
  QCOMPARE(keyUp.count(), 3);
  QCOMPARE(keyUp.at(0).at(0).toInt(), 1);
  QCOMPARE(keyUp.at(0).at(1).toInt(), 2);
  QCOMPARE(keyUp.at(0).at(3).toString(), QString("y"));
  QCOMPARE(keyUp.at(1).at(3).toString(), QString("yy"));
  QCOMPARE(keyUp.at(2).at(2).toInt(), int(Qt::Key_Backspace));
  QCOMPARE(keyUp.at(2).at(3).toString(), QString("y"));
  QCOMPARE(gridKeyUp.count(), 0);  // keys in the editor are not grid keys

  // A slot may close the editor from the signal.
  connect(&f.grid, &StringGrid::EditorKeyUp, &f.grid, [&] { f.grid.CloseEditor(true); });
  QTest::keyClick(le, Qt::Key_A);
  QVERIFY(!f.grid.IsEditing());
  // ya is the y left after Backspace plus the typed a, committed by the slot while the signal
  // fires.
  QCOMPARE(f.grid.Cell(1, 2), QString("ya"));
}

void TestStringGrid::closeEditor_data() {
  QTest::addColumn<bool>("commit");
  QTest::addColumn<QString>("cell");
  QTest::newRow("commit") << true << "changed";
  QTest::newRow("discard") << false << "b";
}

// CloseEditor(true) writes the editor text and emits CellEdited, CloseEditor(false) leaves the
// cell as b; either way the editor is gone at once, with no wait on the event loop.
void TestStringGrid::closeEditor() {
  QFETCH(bool, commit);
  QFETCH(QString, cell);
  GridFixture f({"a", "b"});
  f.grid.SetColumnEditor(1, StringGrid::Editor::Text);
  QSignalSpy edited(&f.grid, &StringGrid::CellEdited);
  f.grid.CloseEditor(commit);  // nothing open: nothing happens
  f.grid.SetCurrentCell(1, 2);
  QTest::keyClick(&f.grid, Qt::Key_F2);
  auto* le = qobject_cast<QLineEdit*>(f.grid.CurrentEditor());
  QVERIFY(le);
  le->setText("changed");
  f.grid.CloseEditor(commit);
  QVERIFY(!f.grid.IsEditing());
  // CurrentEditor returns null once no editor is open.
  QVERIFY(!f.grid.CurrentEditor());
  QCOMPARE(f.grid.Cell(1, 2), cell);
  QCOMPARE(edited.count(), commit ? 1 : 0);
}

void TestStringGrid::gridKeyDownCanClaimKey_data() {
  QTest::addColumn<bool>("claim");
  QTest::addColumn<int>("rowAfter");
  QTest::newRow("slot ignores the key") << false << 2;
  QTest::newRow("slot claims the key") << true << 1;
}

// GridKeyDown hands the key event to slots before the grid acts; accepting it stops the default
// move, so Down leaves the row at 1 instead of 2. GridKeyUp fires in both cases.
void TestStringGrid::gridKeyDownCanClaimKey() {
  QFETCH(bool, claim);
  QFETCH(int, rowAfter);
  GridFixture f({"a", "b"});
  QList<int> keys;
  connect(&f.grid, &StringGrid::GridKeyDown, &f.grid, [&](QKeyEvent* e) {
    keys.append(e->key());
    // Leaving the event unaccepted lets the grid move down as usual.
    if (claim) e->accept();
  });
  QSignalSpy up(&f.grid, &StringGrid::GridKeyUp);
  f.grid.SetCurrentCell(1, 1);
  QTest::keyClick(&f.grid, Qt::Key_Down);
  QCOMPARE(keys, QList<int>({Qt::Key_Down}));
  QCOMPARE(up.count(), 1);
  QCOMPARE(f.grid.Row(), rowAfter);
}

// QAbstractItemView's keyboard search would move to the row whose text starts with the typed key,
// row 3 here; the grid must stay on row 1.
void TestStringGrid::typingNeverJumpsRows() {
  GridFixture f({"a", "b", "c"});
  f.grid.SetCurrentCell(1, 1);
  QTest::keyClicks(&f.grid, "c");
  QCOMPARE(f.grid.Row(), 1);
}

// A long list shows its first rows; the rest comes a step at a time when the
// view reaches the end, all at once (still in steps) on fetchAll, and a new
// content drops what was still to come.
void TestStringGrid::rowSourceFetchesAsTheEndComesIntoSight() {
  StringGrid g;
  g.SetColCount(2);
  // Column 0 gets running numbers from the model, so the rows below leave it empty and Cell(0, 50)
  // still reads 50.
  g.gridModel()->setNumberedFirstColumn(true);
  g.resize(300, 200);
  g.show();
  QVERIFY(QTest::qWaitForWindowExposed(&g));
  // next is shared, so the fetch and done functions of every source built below, and the reset
  // later on, all see one counter.
  auto next = std::make_shared<int>(0);
  constexpr int kRows = 95;
  QList<int> asked;
  // source(step) builds a RowSource from a fetch function returning up to maxRows rows starting at
  // *next, a done test that is true once all 95 rows are out, and the step size.
  auto source = [&asked, next, kRows](int step) {
    return StringGridModel::RowSource{
        [&asked, next, kRows](int maxRows) {
          asked << maxRows;
          QVector<QStringList> rows;
          for (; *next < kRows && rows.size() < maxRows; ++*next)
            rows.append({QString(), QStringLiteral("r%1").arg(*next)});
          return rows;
        },
        [next, kRows] { return *next >= kRows; }, step};
  };
  QVector<QStringList> first;
  // The first 30 rows, r0 to r29, are given directly, leaving next at 30.
  for (; *next < 30; ++*next) first.append({QString(), QStringLiteral("r%1").arg(*next)});
  g.SetRows(first);
  g.gridModel()->setRowSource(source(20));
  QSignalSpy done(g.gridModel(), &StringGridModel::allRowsFetched);
  QCoreApplication::processEvents();
  QCOMPARE(g.RowCount() - 1, 30);  // the end is out of sight
  g.SetCurrentCell(1, 1);
  g.setFocus();
  // Ctrl+End brings the end into sight and triggers one fetch of 20 rows: 30 + 20 = 50.
  QTest::keyClick(&g, Qt::Key_End, Qt::ControlModifier);
  QCoreApplication::processEvents();
  QCOMPARE(g.RowCount() - 1, 50);
  // Row 50 holds r49, since tags count from zero.
  QCOMPARE(g.Cell(1, 50), QString("r49"));
  QCOMPARE(g.Cell(0, 50), QString("50"));
  // fetchAll pulls the remaining 45 rows as 20, 20 and 5; each call asks for the full step, so the
  // list of requests reads 20 four times, counting the earlier fetch.
  g.gridModel()->fetchAll();
  QCOMPARE(g.RowCount() - 1, kRows);
  QCOMPARE(asked, (QList<int>{20, 20, 20, 20}));
  // allRowsFetched is emitted once, after which the source is dropped and canFetchMore is false.
  QCOMPARE(done.count(), 1);
  QVERIFY(!g.gridModel()->hasRowSource());
  QVERIFY(!g.gridModel()->canFetchMore({}));

  // A new content drops the source.
  *next = 0;
  g.gridModel()->setRowSource(source(20));
  QVERIFY(g.gridModel()->hasRowSource());
  g.SetRows({{QString(), "x"}});
  QVERIFY(!g.gridModel()->hasRowSource());
  // With the source gone, fetchAll adds nothing to the single row.
  g.gridModel()->fetchAll();
  QCOMPARE(g.RowCount() - 1, 1);
}

// A list whose new rows go on top makes its room at the front when its last
// rows come in: the user's current row, the selection and the texts stay as
// they were, and a row put on top afterwards lands above them.
void TestStringGrid::rowsOnTopAfterTheListIsComplete() {
  // Starting from 30 rows, the source brings 25 rows per step up to r69; the checks show that the
  // fetched rows land after the existing ones and that the current row, its selection and the
  // texts are kept.
  StringGrid g;
  g.SetColCount(2);
  g.gridModel()->setNumberedFirstColumn(true);
  g.gridModel()->setNewRowsOnTop(true);
  g.SetRowSelect(true);
  g.resize(300, 200);
  g.show();
  QVERIFY(QTest::qWaitForWindowExposed(&g));
  auto next = std::make_shared<int>(0);
  auto rowsUpTo = [next](int end) {
    QVector<QStringList> rows;
    for (; *next < end; ++*next) rows.append({QString(), QStringLiteral("r%1").arg(*next)});
    return rows;
  };
  g.SetRows(rowsUpTo(30));
  // Each fetch returns up to maxRows rows but never past r69, and the source reports done once
  // next reaches 70.
  g.gridModel()->setRowSource(
      {[rowsUpTo, next](int maxRows) { return rowsUpTo(std::min(*next + maxRows, 70)); },
       [next] { return *next >= 70; }, 25});
  g.SetCurrentCell(1, 10);
  QSignalSpy done(g.gridModel(), &StringGridModel::allRowsFetched);
  // From 30 rows, steps of 25 reach 55 and then 70.
  g.gridModel()->fetchAll();
  QCOMPARE(done.count(), 1);
  QCOMPARE(g.RowCount() - 1, 70);
  // Row 10 still holds r9, so the fetched rows went after it.
  QCOMPARE(g.Row(), 10);
  QCOMPARE(g.Cell(1, 10), QString("r9"));
  QCOMPARE(g.selectionModel()->selectedRows().size(), 1);
  QCOMPARE(g.Cell(1, 1), QString("r0"));
  QCOMPARE(g.Cell(1, 70), QString("r69"));

  // PrependRows puts the row at grid row 1 and shifts the rest down by one; the running numbers
  // are recomputed from position, so row 71 reads 71.
  g.PrependRows({{QString(), "new"}});
  QCOMPARE(g.RowCount() - 1, 71);
  QCOMPARE(g.Cell(1, 1), QString("new"));
  QCOMPARE(g.Cell(0, 1), QString("1"));
  QCOMPARE(g.Cell(1, 2), QString("r0"));
  QCOMPARE(g.Cell(1, 71), QString("r69"));
  QCOMPARE(g.Cell(0, 71), QString("71"));
  // The current row moved with its content, from 10 to 11.
  QCOMPARE(g.Cell(1, g.Row()), QString("r9"));
}

// QTEST_MAIN creates the application object the widgets need and runs each private slot in turn;
// the moc include supplies the meta-object for the Q_OBJECT class declared in this file.
QTEST_MAIN(TestStringGrid)
#include "tst_stringgrid.moc"
