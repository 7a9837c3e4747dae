/*
 * Checks, on a fresh temporary database for each slot, the stores behind the name lists, the grid
 * and combo boxes filled from them, the direct-login setting and the login users. Each slot sets
 * up TempData and TestUi and ends by checking that nothing unexpected was reported.
 */
#include <QComboBox>
#include <QGroupBox>
#include <QSet>
#include <QtTest>

#include "ComboFill.h"
#include "Database.h"
#include "GridFill.h"
#include "LoginUsers.h"
#include "NameListStore.h"
#include "Schema.h"

#include "StringGrid.h"
#include "TestSupport.h"

using namespace NameListStore;
using namespace LoginUsers;

class TestNameListsAndLogins : public QObject {
  Q_OBJECT
 private slots:
  void nameOperations();
  void nameGrid();
  void idNamePairing();
  void directLogin_data();
  void directLogin();
  void directLoginRoundTrip();
  void logins();
  void everyListHasItsTable();
};

// Names match regardless of case and may hold an apostrophe; updating an unknown ID fails, and so
// does deleting the same ID twice.
void TestNameListsAndLogins::nameOperations() {
  TempData data;
  TestUi ui;
  QVERIFY(!NameExists(NameList::School, "abc"));
  QVERIFY(InsertName(NameList::School, "ABC"));
  QVERIFY(NameExists(NameList::School, "abc"));
  QVERIFY(InsertName(NameList::School, "O'Neil"));
  QVERIFY(NameExists(NameList::School, "o'neil"));
  const QString id =
      Database::GetStringList("select ID from tb_School where Name = ?", {"ABC"}).value(0);
  QVERIFY(UpdateName(NameList::School, id, "新名"));
  QVERIFY(!UpdateName(NameList::School, "999", "x"));
  QVERIFY(DeleteName(NameList::School, id));
  QVERIFY(!DeleteName(NameList::School, id));
  QVERIFY(!NameExists(NameList::School, "新名"));
  VERIFY_NO_REPORTS(ui);
}

void TestNameListsAndLogins::nameGrid() {
  TempData data;
  TestUi ui;
  StringGrid grid;
  grid.SetColCount(3);
  QGroupBox box;
  // An empty list still gives one row, the header, and the title counts zero.
  FillGrid(&grid, NameRows(NameList::Major), &box);
  QCOMPARE(grid.RowCount(), 1);
  QCOMPARE(box.title(), QString("记录总数: 0"));
  for (const char* n : {"一", "二", "三"})
    QVERIFY(InsertName(NameList::Major, QString::fromUtf8(n)));
  FillGrid(&grid, NameRows(NameList::Major), &box);
  QCOMPARE(grid.RowCount(), 4);
  QCOMPARE(box.title(), QString("记录总数: 3"));
  // newest first, numbered by position
  QCOMPARE(grid.Cell(0, 1), QString("1"));
  QCOMPARE(grid.Cell(2, 1), QString("三"));
  QCOMPARE(grid.Cell(1, 1), QString("3"));
  QCOMPARE(grid.Cell(2, 3), QString("一"));
  VERIFY_NO_REPORTS(ui);
}

void TestNameListsAndLogins::idNamePairing() {
  TempData data;
  TestUi ui;
  for (const char* n : {"甲", "乙", "丙"})
    QVERIFY(InsertName(NameList::Teacher, QString::fromUtf8(n)));
  // Deleting the middle ID leaves a gap, so combo positions and IDs differ; item i of each combo
  // must still come from the same table row.
  QVERIFY(DeleteName(NameList::Teacher, "2"));
  QVERIFY(InsertName(NameList::Teacher, "丁"));
  QComboBox ids, names;
  ComboFill::BindIdComboBox(NameList::Teacher, &ids);
  ComboFill::BindNameComboBox(NameList::Teacher, &names);
  QCOMPARE(ids.count(), 3);
  QCOMPARE(names.currentIndex(), 0);
  for (int i = 0; i < ids.count(); ++i) {
    QCOMPARE(Database::GetStringList("select Name from tb_Teacher where ID = ?",
                                     {ids.itemText(i).toInt()}),
             QStringList{names.itemText(i)});
  }
  VERIFY_NO_REPORTS(ui);
}

void TestNameListsAndLogins::directLogin_data() {
  QTest::addColumn<QString>("content");
  QTest::addColumn<bool>("expected");
  // -1, 1 and "true" in any case, even with surrounding blanks, count as on; everything else
  // counts as off.
  QTest::newRow("-1") << "-1" << true;
  QTest::newRow("1") << "1" << true;
  QTest::newRow("True") << "True" << true;
  QTest::newRow("tRUE with blanks") << "  tRUE " << true;
  QTest::newRow("0") << "0" << false;
  QTest::newRow("false") << "false" << false;
  QTest::newRow("empty") << "" << false;
  QTest::newRow("neither number nor word") << "ja" << false;
}

void TestNameListsAndLogins::directLogin() {
  QFETCH(QString, content);
  QFETCH(bool, expected);
  TempData data;
  TestUi ui;
  QVERIFY(Database::UpdateSql("update tb_Setting set Content = ? where Item = 'DirectLogin'",
                              {content}));
  QCOMPARE(GetDirectLogin(), expected);
  VERIFY_NO_REPORTS(ui);
}

void TestNameListsAndLogins::directLoginRoundTrip() {
  TempData data;
  TestUi ui;
  QVERIFY(!GetDirectLogin());
  QVERIFY(SetDirectLogin(true));
  // On is stored as -1.
  QCOMPARE(Database::GetStringList("select Content from tb_Setting"), QStringList{"-1"});
  QVERIFY(GetDirectLogin());
  QVERIFY(SetDirectLogin(false));
  QVERIFY(!GetDirectLogin());
  // the row is only ever updated
  QVERIFY(Database::DeleteSql("delete from tb_Setting"));
  // With the row gone, setting fails because the setting is only ever updated, never inserted.
  QVERIFY(!SetDirectLogin(true));
  QVERIFY(!GetDirectLogin());
  VERIFY_NO_REPORTS(ui);
}

void TestNameListsAndLogins::logins() {
  TempData data;
  TestUi ui;
  // User names match regardless of case, while passwords must match exactly, case and blanks
  // included.
  auto admin = CheckLogin("ADMIN", "");
  QVERIFY(admin.has_value());
  QCOMPARE(admin->power, QString("管理员"));
  QVERIFY(!CheckLogin("admin", "x"));
  QVERIFY(InsertUser("Li", "李四", "Secret", "普通用户", "有效"));
  QVERIFY(CheckLogin("li", "Secret"));
  QVERIFY(!CheckLogin("li", "secret"));  // passwords are case-sensitive
  QVERIFY(!CheckLogin("li", " Secret"));
  QVERIFY(InsertUser("Wang", "王五", "", "普通用户", "失效"));
  QVERIFY(!CheckLogin("wang", ""));  // disabled users cannot log in
  QVERIFY(SetUserPassword(admin->id, "新密码"));
  QVERIFY(!CheckLogin("admin", ""));
  QVERIFY(CheckLogin("admin", "新密码"));
  // The stored passwords never contain the plain text.
  QVERIFY(!Database::GetStringList("select PWD from tb_User").join("").contains("Secret"));
  VERIFY_NO_REPORTS(ui);
}

// The ten lists are named by an enum; each reads and writes a table of the
// schema of its own.
void TestNameListsAndLogins::everyListHasItsTable() {
  TempData data;
  TestUi ui;
  QSet<QString> tables;
  for (const NameList list : NameListStore::All()) {
    const QString table = TableName(list);
    QVERIFY2(Schema::IsKnownTable(table), qPrintable(table));
    tables << table;
    const int before = int(NameRows(list).size());  // a new file has a few default names
    QVERIFY(InsertName(list, "名称"));
    QCOMPARE(NameRows(list).size(), before + 1);
    // Column 2 of the first row holds the newest name.
    QCOMPARE(NameRows(list).first().value(2), QString("名称"));  // newest first
  }
  // Ten distinct tables, one for each list.
  QCOMPARE(tables.size(), 10);
  VERIFY_NO_REPORTS(ui);
}

QTEST_MAIN(TestNameListsAndLogins)
#include "tst_namelistsandlogins.moc"
