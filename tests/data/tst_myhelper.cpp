/*
 * Exercises the name-list helpers, the direct-login setting and the login checks. Each test runs
 * on a fresh TempData with a TestUi that fails the test on any unexpected message unless
 * expectReports is set. Results are checked through the helpers and by reading the tables back
 * with ADOHelper.
 */
#include <QComboBox>
#include <QGroupBox>
#include <QtTest>

#include "ADOHelper.h"
#include "ComboFill.h"
#include "GridFill.h"
#include "MyHelper.h"
#include "StringGrid.h"
#include "TestSupport.h"

using namespace MyHelper;

class TestMyHelper : public QObject {
  Q_OBJECT
 private slots:
  void nameOperations();
  void nameGrid();
  void idNamePairing();
  void directLogin_data();
  void directLogin();
  void directLoginRoundTrip();
  void logins();
  void unknownTableRefused();
};

void TestMyHelper::nameOperations() {
  TempData data;
  TestUi ui;
  // Lookup ignores letter case, and a quote is stored and matched as plain text.
  QVERIFY(!NameExists("tb_School", "abc"));
  QVERIFY(InsertName("tb_School", "ABC"));
  QVERIFY(NameExists("tb_School", "abc"));
  QVERIFY(InsertName("tb_School", "O'Neil"));
  QVERIFY(NameExists("tb_School", "o'neil"));
  const QString id =
      ADOHelper::GetStringList("select ID from tb_School where Name = ?", {"ABC"}).value(0);
  QVERIFY(UpdateName("tb_School", id, "新名"));
  // Update and delete return false when no row changes: an unknown ID 999, or a second delete of
  // the same ID.
  QVERIFY(!UpdateName("tb_School", "999", "x"));
  QVERIFY(DeleteName("tb_School", id));
  QVERIFY(!DeleteName("tb_School", id));
  QVERIFY(!NameExists("tb_School", "新名"));
  VERIFY_NO_REPORTS(ui);
}

void TestMyHelper::nameGrid() {
  TempData data;
  TestUi ui;
  StringGrid grid;
  grid.SetColCount(3);
  QGroupBox box;
  // With no rows the grid keeps one row and the box title shows 0; three inserts give 4 rows.
  FillGrid(&grid, NameRows("tb_Major"), &box);
  QCOMPARE(grid.RowCount(), 1);
  QCOMPARE(box.title(), QString("记录总数: 0"));
  for (const char* n : {"一", "二", "三"}) QVERIFY(InsertName("tb_Major", QString::fromUtf8(n)));
  FillGrid(&grid, NameRows("tb_Major"), &box);
  QCOMPARE(grid.RowCount(), 4);
  QCOMPARE(box.title(), QString("记录总数: 3"));
  // newest first, numbered by position
  QCOMPARE(grid.Cell(0, 1), QString("1"));
  // Cell takes column then row: row 1 holds position "1", ID "3" and the newest name, and row 3
  // ends with the oldest.
  QCOMPARE(grid.Cell(2, 1), QString("三"));
  QCOMPARE(grid.Cell(1, 1), QString("3"));
  QCOMPARE(grid.Cell(2, 3), QString("一"));
  VERIFY_NO_REPORTS(ui);
}

void TestMyHelper::idNamePairing() {
  TempData data;
  TestUi ui;
  for (const char* n : {"甲", "乙", "丙"}) QVERIFY(InsertName("tb_Teacher", QString::fromUtf8(n)));
  // Deleting ID 2 leaves a gap among the IDs; the loop checks that item i of each box names the
  // same row.
  QVERIFY(DeleteName("tb_Teacher", "2"));
  QVERIFY(InsertName("tb_Teacher", "丁"));
  QComboBox ids, names;
  ComboFill::BindIdComboBox("tb_Teacher", &ids);
  ComboFill::BindNameComboBox("tb_Teacher", &names);
  QCOMPARE(ids.count(), 3);
  QCOMPARE(names.currentIndex(), 0);
  for (int i = 0; i < ids.count(); ++i) {
    QCOMPARE(ADOHelper::GetStringList("select Name from tb_Teacher where ID = ?",
                                      {ids.itemText(i).toInt()}),
             QStringList{names.itemText(i)});
  }
  VERIFY_NO_REPORTS(ui);
}

void TestMyHelper::directLogin_data() {
  QTest::addColumn<QString>("content");
  QTest::addColumn<bool>("expected");
  // "-1", "1" and "true" in any letter case and with blanks read as on; anything else, empty
  // included, reads as off.
  QTest::newRow("-1") << "-1" << true;
  QTest::newRow("1") << "1" << true;
  QTest::newRow("True") << "True" << true;
  QTest::newRow("tRUE with blanks") << "  tRUE " << true;
  QTest::newRow("0") << "0" << false;
  QTest::newRow("false") << "false" << false;
  QTest::newRow("empty") << "" << false;
  QTest::newRow("neither number nor word") << "ja" << false;
}

void TestMyHelper::directLogin() {
  QFETCH(QString, content);
  QFETCH(bool, expected);
  TempData data;
  TestUi ui;
  QVERIFY(ADOHelper::UpdateSql("update tb_Setting set Content = ? where Item = 'DirectLogin'",
                               {content}));
  QCOMPARE(GetDirectLogin(), expected);
  VERIFY_NO_REPORTS(ui);
}

void TestMyHelper::directLoginRoundTrip() {
  TempData data;
  TestUi ui;
  QVERIFY(!GetDirectLogin());
  QVERIFY(SetDirectLogin(true));
  // Switching on stores "-1", and the table holds that single row.
  QCOMPARE(ADOHelper::GetStringList("select Content from tb_Setting"), QStringList{"-1"});
  QVERIFY(GetDirectLogin());
  QVERIFY(SetDirectLogin(false));
  QVERIFY(!GetDirectLogin());
  // the row is only ever updated
  QVERIFY(ADOHelper::DeleteSql("delete from tb_Setting"));
  // With the row gone both calls fail: the setter returns false and the getter reads off.
  QVERIFY(!SetDirectLogin(true));
  QVERIFY(!GetDirectLogin());
  VERIFY_NO_REPORTS(ui);
}

void TestMyHelper::logins() {
  TempData data;
  TestUi ui;
  // User names ignore case, so "ADMIN" finds admin with its empty password; the result carries the
  // user's ID and Power.
  auto admin = CheckLogin("ADMIN", "");
  QVERIFY(admin.has_value());
  QCOMPARE(admin->power, QString("管理员"));
  QVERIFY(!CheckLogin("admin", "x"));
  QVERIFY(InsertUser("Li", "李四", "Secret", "普通用户", "有效"));
  QVERIFY(CheckLogin("li", "Secret"));
  QVERIFY(!CheckLogin("li", "secret"));  // passwords are case-sensitive
  // Blanks around the password are not trimmed.
  QVERIFY(!CheckLogin("li", " Secret"));
  QVERIFY(InsertUser("Wang", "王五", "", "普通用户", "失效"));
  QVERIFY(!CheckLogin("wang", ""));  // disabled users cannot log in
  QVERIFY(SetUserPassword(admin->id, "新密码"));
  QVERIFY(!CheckLogin("admin", ""));
  QVERIFY(CheckLogin("admin", "新密码"));
  // No stored PWD contains the typed password.
  QVERIFY(!ADOHelper::GetStringList("select PWD from tb_User").join("").contains("Secret"));
  VERIFY_NO_REPORTS(ui);
}

void TestMyHelper::unknownTableRefused() {
  TempData data;
  TestUi ui;
  ui.expectReports = true;
  // A table name carrying a second statement is refused with exactly one report, and tb_School
  // stays empty.
  QVERIFY(!InsertName("tb_School(Name) values('x'); --", "y"));
  QCOMPARE(ui.count(UiHandler::Kind::ErrorReport), 1);
  QCOMPARE(ADOHelper::GetStringList("select Name from tb_School").size(), 0);
}

QTEST_MAIN(TestMyHelper)
#include "tst_myhelper.moc"
