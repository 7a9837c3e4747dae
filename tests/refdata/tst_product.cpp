/*
 * Drives the product window and ProductStore through QtTest, checking both the widgets and the
 * rows stored in tb_Product. Each slot builds its own Win fixture, finds widgets by object name,
 * types or clicks, then compares hints, grid cells, the list caption and the stored rows.
 * Data-driven slots pair a `_data` table with a body that QFETCHes one row at a time. Most slots
 * end by passing win.ui to VERIFY_NO_REPORTS.
 */
#include <QComboBox>
#include <QToolButton>
#include <QtTest>

#include "Database.h"
#include "NameListStore.h"
#include "ProductStore.h"
#include "ProductWindow.h"
#include "RefTest.h"
#include "TestSupport.h"

using namespace RefTest;

class TestProduct : public QObject {
  Q_OBJECT
 private slots:
  void priceFilter_data();
  void priceFilter();
  void parsePrice_data();
  void parsePrice();
  void gridColumns();
  void addStoresTrimmedValues();
  void inputChecks_data();
  void inputChecks();
  void duplicateNameOnAdd();
  void rowClickAndUpdate();
  void deleteItem();
  void refreshPictures();
  void cleanKeepsLists();
  void searchAsYouType_data();
  void searchAsYouType();

 private:
  // Members are constructed in declaration order, so `data` and `ui` exist before the window is
  // built and are destroyed after it. A new Win per slot keeps each test's data and widgets
  // separate.
  struct Win {
    TempData data;
    TestUi ui;
    ProductWindow w;
    // Passing false lets a test insert rows through the store before the first showing, which is
    // when the window loads its grid and lists.
    explicit Win(bool showNow = true) {
      w.resize(781, 417);
      if (showNow) w.show();
    }
    QLineEdit* edt(const char* n) { return child<QLineEdit>(&w, n); }
    QComboBox* cb(const char* n) { return child<QComboBox>(&w, n); }
    StringGrid* grid() { return child<StringGrid>(&w, "sgList"); }
    // Counts rows straight from the table rather than the grid. If the query returns no row,
    // value(0) is an empty string and toInt gives 0.
    int count() {
      return Database::GetStringList("select count(*) from tb_Product").value(0).toInt();
    }
  };
};

// Each row pairs the keys typed into the price box with the text the box must hold afterwards. For
// "1.2.3", digits pass, the first point is kept and the second is dropped, giving "1.23". A minus
// is let through at any position; whether the text is a number is only decided when it is saved.
void TestProduct::priceFilter_data() {
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QString>("shown");
  QTest::newRow("digits and point") << "12.50"
                                    << "12.50";
  QTest::newRow("letters dropped") << "1a2b"
                                   << "12";
  QTest::newRow("second point dropped") << "1.2.3"
                                        << "1.23";
  QTest::newRow("minus anywhere") << "-5-"
                                  << "-5-";
  QTest::newRow("blank and comma dropped") << "1 000,5"
                                           << "10005";
}

void TestProduct::priceFilter() {
  QFETCH(QString, typed);
  QFETCH(QString, shown);
  Win win;
  // keyClicks sends one key at a time, so the box's filter sees every keystroke; setText would
  // skip the filter.
  QTest::keyClicks(win.edt("edtPrice"), typed);
  QCOMPARE(win.edt("edtPrice")->text(), shown);
  // Backspace still edits; a paste chord is no typing.
  QTest::keyClick(win.edt("edtPrice"), Qt::Key_Backspace);
  // Every row's expected text is non-empty, so after Backspace exactly one character is gone.
  QCOMPARE(win.edt("edtPrice")->text(), shown.chopped(1));
  QTest::keyClick(win.edt("edtPrice"), Qt::Key_V, Qt::ControlModifier);
  QCOMPARE(win.edt("edtPrice")->text(), shown.chopped(1));
}

// A row gives a text, whether it parses, and the expected value. The value is compared only when
// the text is valid. Seven integer digits and two decimals pass, as "largest" shows, while eleven
// integer digits fail. "12.345" is accepted and rounded to 12.35, full-width digits and point are
// read as ordinary ones, and "-0" yields 0.
void TestProduct::parsePrice_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<bool>("valid");
  QTest::addColumn<double>("value");
  QTest::newRow("integer") << "120" << true << 120.0;
  QTest::newRow("decimal") << "99.5" << true << 99.5;
  QTest::newRow("negative") << "-3" << true << -3.0;
  QTest::newRow("leading point") << ".5" << true << 0.5;
  QTest::newRow("lone minus") << "-" << false << 0.0;
  QTest::newRow("lone point") << "." << false << 0.0;
  QTest::newRow("minus inside") << "1-2" << false << 0.0;
  QTest::newRow("grouped") << "1,000" << false << 0.0;
  QTest::newRow("words") << "十元" << false << 0.0;
  QTest::newRow("infinite") << "inf" << false << 0.0;
  // The item grid's rule: no exponent, two decimals, what the digit columns hold.
  QTest::newRow("exponent") << "1e20" << false << 0.0;
  QTest::newRow("too many digits") << "99999999999.999" << false << 0.0;
  QTest::newRow("largest") << "9999999.99" << true << 9999999.99;
  QTest::newRow("rounded to cents") << "12.345" << true << 12.35;
  QTest::newRow("full-width digits") << "１２３．５" << true << 123.5;
  QTest::newRow("minus zero") << "-0" << true << 0.0;
}

void TestProduct::parsePrice() {
  QFETCH(QString, text);
  QFETCH(bool, valid);
  QFETCH(double, value);
  // ParsePrice is called directly on the store, with no window involved; its result is an optional
  // that is empty when the text is rejected.
  const auto p = ProductStore::ParsePrice(text);
  QCOMPARE(p.has_value(), valid);
  if (valid) QCOMPARE(*p, value);
}

// Row 0 of the grid is the header. The ID column is expected to report width -1 and the name
// column 400.
void TestProduct::gridColumns() {
  Win win;
  QCOMPARE(win.grid()->RowTexts(0),
           (QStringList{"序号", "ID", "助记码", "课程项目", "单位", "单价", "备注"}));
  QCOMPARE(win.grid()->ColWidth(1), -1);
  QCOMPARE(win.grid()->ColWidth(3), 400);
  // Lists loaded at the first showing, first entry shown.
  QCOMPARE(win.cb("cbUnit")->currentText(), QString("课时"));
  // With a fresh window the unit list already has entries while the remark list has none, so the
  // remark box starts with no items.
  QCOMPARE(win.cb("cbRemark")->count(), 0);
  QCOMPARE(child<QGroupBox>(&win.w, "gbList")->title(), QString("记录总数: 0"));
  VERIFY_NO_REPORTS(win.ui);
}

// Name, price, code and remark are trimmed before they are stored. A unit that is not in the list
// is stored with its blanks, exactly as typed.
void TestProduct::addStoresTrimmedValues() {
  Win win;
  win.edt("edtName")->setText("  钢琴一对一 ");
  win.edt("edtPrice")->setText(" 180.5 ");
  win.edt("edtCode")->setText(" GQ ");
  win.cb("cbUnit")->setEditText(" 节 ");  // not a listed unit: stored as typed
  win.cb("cbRemark")->setEditText(" 含教材 ");
  click(&win.w, "btnAdd");
  QCOMPARE(hint(&win.w), QString("提示: 增加成功！"));
  DataSet ds;
  Database::GetQuery(ds, "select Code, Name, Unit, Price, Remark from tb_Product");
  QVERIFY(!ds.Eof());
  QCOMPARE(ds.AsString("Code"), QString("GQ"));
  QCOMPARE(ds.AsString("Name"), QString("钢琴一对一"));
  QCOMPARE(ds.AsString("Unit"), QString(" 节 "));
  QCOMPARE(ds.AsFloat("Price"), 180.5);
  QCOMPARE(ds.AsString("Remark"), QString("含教材"));
  // Newest first, numbered 1; the texts of the boxes are emptied, the lists keep theirs.
  // Enter in the price box reaches the default button 增加.
  win.edt("edtName")->setText("小提琴");
  // The window is activated and waited for, and the price box is focused, so the Enter key is
  // dispatched as it would be for a user typing.
  win.w.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&win.w));
  win.edt("edtPrice")->setFocus();
  QTest::keyClicks(win.edt("edtPrice"), "90");
  QTest::keyClick(win.edt("edtPrice"), Qt::Key_Enter);
  // Row 1 holds the newest item, and mid(2) skips the number and ID columns. The code cell is
  // empty because the code box was cleared after the first add, while the unit and remark carry
  // over from the boxes.
  QCOMPARE(win.grid()->RowTexts(1).mid(2), (QStringList{"", "小提琴", " 节 ", "90", "含教材"}));
  // Cell takes the column first and the row second. Column 0 numbers rows from 1, and the price of
  // the older item in row 2 shows as "180.5".
  QCOMPARE(win.grid()->Cell(0, 1), QString("1"));
  QCOMPARE(win.grid()->Cell(5, 2), QString("180.5"));
  QCOMPARE(child<QGroupBox>(&win.w, "gbList")->title(), QString("记录总数: 2"));
  QCOMPARE(win.edt("edtName")->text(), QString());
  QCOMPARE(win.edt("edtPrice")->text(), QString());
  QCOMPARE(win.cb("cbUnit")->currentText(), QString(" 节 "));
  VERIFY_NO_REPORTS(win.ui);
}

// Rows test the order of checks. The name is checked before the price, and a price that is not a
// number is echoed in the hint after the colon.
void TestProduct::inputChecks_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("price");
  QTest::addColumn<QString>("expectHint");
  QTest::addColumn<QString>("focus");
  QTest::newRow("both empty: name first") << " "
                                          << ""
                                          << "提示: 请填写名称！"
                                          << "edtName";
  QTest::newRow("no price") << "书法"
                            << "  "
                            << "提示: 请填写单价！"
                            << "edtPrice";
  QTest::newRow("lone minus") << "书法"
                              << "-"
                              << "提示: 单价必须是数字: -"
                              << "edtPrice";
  QTest::newRow("lone point") << "书法"
                              << "."
                              << "提示: 单价必须是数字: ."
                              << "edtPrice";
  QTest::newRow("pasted words") << "书法"
                                << "一百"
                                << "提示: 单价必须是数字: 一百"
                                << "edtPrice";
}

// After a rejected add nothing is stored, both boxes keep their text, and focus moves to the box
// that failed.
void TestProduct::inputChecks() {
  QFETCH(QString, name);
  QFETCH(QString, price);
  QFETCH(QString, expectHint);
  QFETCH(QString, focus);
  Win win;
  win.edt("edtName")->setText(name);
  win.edt("edtPrice")->setText(price);  // pasted: no filter
  click(&win.w, "btnAdd");
  QCOMPARE(hint(&win.w), expectHint);
  QCOMPARE(win.w.focusWidget()->objectName(), focus);
  QCOMPARE(win.count(), 0);
  QCOMPARE(win.edt("edtName")->text(), name);
  QCOMPARE(win.edt("edtPrice")->text(), price);
  VERIFY_NO_REPORTS(win.ui);
}

void TestProduct::duplicateNameOnAdd() {
  Win win;
  // The braced Product lists its fields in the order code, name, unit, price, remark.
  QVERIFY(ProductStore::InsertProduct({"", "Piano", "", 100, ""}));
  // The name comparison ignores letter case and surrounding blanks, and the hint echoes the
  // trimmed name as typed.
  win.edt("edtName")->setText(" PIANO ");
  win.edt("edtPrice")->setText("100");
  click(&win.w, "btnAdd");
  QCOMPARE(hint(&win.w), QString("提示: 名称已存在: PIANO"));
  QCOMPARE(win.count(), 1);
  VERIFY_NO_REPORTS(win.ui);
}

void TestProduct::rowClickAndUpdate() {
  // The rows are inserted before the first showing, so the grid loads them: a header plus two
  // items, which makes RowCount 3.
  Win win(false);
  QVERIFY(ProductStore::InsertProduct({"A", "美术", "学期", 300, ""}));
  QVERIFY(ProductStore::InsertProduct({"B", "舞蹈", "盒", 200, "周末班"}));
  win.w.show();
  StringGrid* g = win.grid();
  QCOMPARE(g->RowCount(), 3);

  // 舞蹈: its unit 盒 is not listed, so the first unit is chosen; its remark is not either.
  clickRow(g, findRow(g, 3, "舞蹈"));
  QCOMPARE(win.edt("edtCode")->text(), QString("B"));
  QCOMPARE(win.edt("edtName")->text(), QString("舞蹈"));
  QCOMPARE(win.edt("edtPrice")->text(), QString("200"));
  QCOMPARE(win.cb("cbUnit")->currentText(), QString("课时"));
  QVERIFY(child<QPushButton>(&win.w, "btnUpdate")->isEnabled());
  // An empty remark leaves the remark list without a choice.
  clickRow(g, findRow(g, 3, "美术"));
  QCOMPARE(win.cb("cbUnit")->currentText(), QString("学期"));
  QCOMPARE(win.cb("cbRemark")->currentText(), QString());
  // The ID is read while the row is still selected, because a successful update clears the
  // selection and the inputs.
  const QString id = win.w.SelectedId();

  // Renaming to another item's name is allowed on update.
  win.edt("edtName")->setText("舞蹈");
  // A negative price is accepted on update and stored as given.
  win.edt("edtPrice")->setText("-12.5");
  click(&win.w, "btnUpdate");
  QCOMPARE(hint(&win.w), QString("提示: 修改成功！"));
  QCOMPARE(Database::GetStringList("select Name from tb_Product where ID = ?", {id}),
           QStringList{"舞蹈"});
  QCOMPARE(Database::GetStringList("select Price from tb_Product where ID = ?", {id}),
           QStringList{"-12.5"});
  QVERIFY(!child<QPushButton>(&win.w, "btnUpdate")->isEnabled());
  QVERIFY(!child<QPushButton>(&win.w, "btnDelete")->isEnabled());
  QCOMPARE(win.edt("edtName")->text(), QString());
  VERIFY_NO_REPORTS(win.ui);
}

void TestProduct::deleteItem() {
  Win win;
  win.edt("edtName")->setText("围棋");
  win.edt("edtPrice")->setText("80");
  click(&win.w, "btnAdd");
  // After the add, the single item sits in row 1, just under the header.
  clickRow(win.grid(), 1);
  click(&win.w, "btnDelete");
  QCOMPARE(hint(&win.w), QString("提示: 删除成功！"));
  QCOMPARE(win.count(), 0);
  // Only the header row remains, and the caption count drops back to 0.
  QCOMPARE(win.grid()->RowCount(), 1);
  QCOMPARE(child<QGroupBox>(&win.w, "gbList")->title(), QString("记录总数: 0"));
  QVERIFY(!child<QPushButton>(&win.w, "btnDelete")->isEnabled());
  VERIFY_NO_REPORTS(win.ui);
}

void TestProduct::refreshPictures() {
  Win win;
  // Names inserted after the window is shown stay out of the lists until the matching refresh
  // button is clicked.
  QVERIFY(NameListStore::InsertName(NameList::Remark, "寒假班"));
  QVERIFY(NameListStore::InsertName(NameList::ProductUnit, "节"));
  QCOMPARE(win.cb("cbRemark")->count(), 0);
  QTest::mouseClick(child<QToolButton>(&win.w, "imgRefreshRemark"), Qt::LeftButton);
  QCOMPARE(hint(&win.w), QString("提示: 刷新备注列表成功！"));
  QCOMPARE(win.cb("cbRemark")->currentText(), QString("寒假班"));
  QTest::mouseClick(child<QToolButton>(&win.w, "imgRefreshUnit"), Qt::LeftButton);
  QCOMPARE(hint(&win.w), QString("提示: 刷新单位列表成功！"));
  QVERIFY(win.cb("cbUnit")->findText("节") >= 0);
  // Refreshing the unit list picks its first entry, wherever the new unit lands.
  QCOMPARE(win.cb("cbUnit")->currentIndex(), 0);
  // After tick(&win.w, 5), the hint is back to its bare prefix.
  tick(&win.w, 5);
  QCOMPARE(hint(&win.w), QString("提示:"));
  VERIFY_NO_REPORTS(win.ui);
}

void TestProduct::cleanKeepsLists() {
  Win win;
  win.edt("edtName")->setText("x");
  win.edt("edtPrice")->setText("1");
  win.edt("edtCode")->setText("c");
  win.cb("cbUnit")->setEditText("套");
  win.cb("cbRemark")->setEditText("备注");
  // The clean button empties the three line edits but leaves the edit text of both combo boxes.
  click(&win.w, "btnClean");
  QCOMPARE(win.edt("edtName")->text() + win.edt("edtPrice")->text() + win.edt("edtCode")->text(),
           QString());
  QCOMPARE(win.cb("cbUnit")->currentText(), QString("套"));
  QCOMPARE(win.cb("cbRemark")->currentText(), QString("备注"));
}

// The search matches the code, ignoring letter case, and any part of the name. It does not search
// the unit, and a quote in the search text is matched literally. Names are listed newest first.
void TestProduct::searchAsYouType_data() {
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QStringList>("names");  // newest first
  QTest::newRow("empty: all") << "" << QStringList{"O'Neil English", "舞蹈", "美术"};
  QTest::newRow("code, letter case ignored") << "b" << QStringList{"舞蹈"};
  QTest::newRow("part of a name") << "舞" << QStringList{"舞蹈"};
  QTest::newRow("quote") << "o'n" << QStringList{"O'Neil English"};
  QTest::newRow("unit is not searched") << "学期" << QStringList{};
  QTest::newRow("nothing") << "zz" << QStringList{};
}

void TestProduct::searchAsYouType() {
  QFETCH(QString, typed);
  QFETCH(QStringList, names);
  // All three items are inserted before the first showing, so the search runs over rows the grid
  // loaded itself.
  Win win(false);
  QVERIFY(ProductStore::InsertProduct({"A", "美术", "学期", 300, ""}));
  QVERIFY(ProductStore::InsertProduct({"B", "舞蹈", "盒", 200, "周末班"}));
  QVERIFY(ProductStore::InsertProduct({"EN", "O'Neil English", "课时", 99.5, ""}));
  win.w.show();
  QLineEdit* search = win.edt("edtSearch");
  // typeText enters the text into the search box so the grid filters as each key arrives.
  typeText(search, typed);
  QCOMPARE(win.grid()->Col(3), names);
  // The caption still counts every item; an item added meanwhile is found too.
  QCOMPARE(child<QGroupBox>(&win.w, "gbList")->title(), QString("记录总数: 3"));
  // The new item's name begins with the search text, so it matches the filter and appears at the
  // top of the narrowed grid. For "zz", the name "zz新课" still matches.
  if (!typed.isEmpty()) {
    win.edt("edtName")->setText(typed + "新课");
    win.edt("edtPrice")->setText("10");
    click(&win.w, "btnAdd");
    QCOMPARE(win.grid()->Col(3).value(0), typed + "新课");
    QCOMPARE(child<QGroupBox>(&win.w, "gbList")->title(), QString("记录总数: 4"));
  }
  // Emptying the box shows every item again.
  search->clear();
  // The minus one drops the header row. Four items exist only when the add branch ran.
  QCOMPARE(win.grid()->RowCount() - 1, typed.isEmpty() ? 3 : 4);
  VERIFY_NO_REPORTS(win.ui);
}

QTEST_MAIN(TestProduct)
#include "tst_product.moc"
