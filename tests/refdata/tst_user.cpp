/*
 * Tests user-account rights and the user window. A data table checks UserStore::RightsForRow
 * directly, and a second table checks the same cases through which widgets the window enables.
 * Each test builds a Win, which adds three accounts to tb_User, sets or clears LoginState and
 * shows a UserWindow. Its destructor clears LoginState again, so the next test starts logged out.
 * The other tests type into named line edits, pick combo entries and click named buttons, then
 * check the hint text, the grid rows, the stored table and LoginUsers::CheckLogin.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QtTest>

#include "Database.h"
#include "LoginState.h"
#include "LoginUsers.h"
#include "PasswordHash.h"
#include "RefTest.h"
#include "TestSupport.h"
#include "UserStore.h"
#include "UserWindow.h"

using namespace RefTest;
using UserStore::RowRights;

// Registers RowRights with the meta-type system so it can be a QTest data column and a QFETCH
// type.
Q_DECLARE_METATYPE(UserStore::RowRights)

namespace {
// The exact power strings written to tb_User; "rights differ in blanks" shows that a trailing
// blank already gives no rights.
const QString kAdmin = "管理员";
const QString kUser = "普通用户";

// Adds a user the way InsertUser does, hashing each password once per run
// (hashing is slow on purpose).
void insertUser(const QString& user, const QString& real, const QString& pwd, const QString& power,
                const QString& status) {
  // The cache is static, so it lives for the whole test run and is keyed by the plain password;
  // the empty password that addRefused inserts for every row is hashed only once.
  static QHash<QString, QString> hashes;
  if (!hashes.contains(pwd)) hashes.insert(pwd, HashPassword(pwd));
  // QVERIFY only returns from insertUser, so a failed insert is recorded but the calling test goes
  // on.
  QVERIFY(Database::InsertSql(
      "insert into tb_User(UserName, RealName, PWD, Power, Status) values(?,?,?,?,?)",
      {user, real, hashes.value(pwd), power, status}));
}

// A window opened by a logged-in user; tb_User holds admin (password empty),
// boss (administrator), amy and bob (ordinary users).
struct Win {
  // Declared before the window, so the data and the test UI are built before it and destroyed
  // after it.
  TempData data;
  TestUi ui;
  std::unique_ptr<UserWindow> w;
  // An empty login leaves LoginState cleared, so the window opens as not logged in; otherwise the
  // real name is the login followed by "的全名".
  Win(const QString& login, const QString& power) {
    // Inserted in this order after admin; gridShowsNoPasswords expects the grid oldest first,
    // admin in row 1 through bob in row 4.
    insertUser("boss", "老板", "b1", kAdmin, "有效");
    insertUser("amy", "艾米", "a1", kUser, "有效");
    insertUser("bob", "鲍勃", "c1", kUser, "失效");
    LoginState::Clear();
    if (!login.isEmpty()) LoginState::Set(login, login + "的全名", power);
    // Built after LoginState is set; deleteUser relies on the window keeping its own copy of the
    // login.
    w = std::make_unique<UserWindow>();
    w->resize(1133, 441);
    w->show();
  }
  ~Win() { LoginState::Clear(); }
  QLineEdit* edt(const char* n) { return child<QLineEdit>(w.get(), n); }
  QComboBox* cb(const char* n) { return child<QComboBox>(w.get(), n); }
  StringGrid* grid() { return child<StringGrid>(w.get(), "sgList"); }
  bool enabled(const char* n) { return child<QWidget>(w.get(), n)->isEnabled(); }
  // Column 2 of the grid is 用户名 (see the header row), so rows are found by user name.
  void clickUser(const QString& userName) { clickRow(grid(), findRow(grid(), 2, userName)); }
  // The rights and status lists go together.
  RowRights shownRights() {
    // lists is true only when both combos are enabled; listsInStep checks that they agree, so this
    // && cannot hide one list enabled on its own.
    return {enabled("cbPower") && enabled("cbStatus"), enabled("btnUpdate"), enabled("btnDelete")};
  }
  bool listsInStep() { return enabled("cbPower") == enabled("cbStatus"); }
  // Counts straight from the table, independent of the grid; an empty result gives value(0) an
  // empty string and so 0.
  int count() { return Database::GetStringList("select count(*) from tb_User").value(0).toInt(); }
};
}  // namespace

class TestUser : public QObject {
  Q_OBJECT
 private slots:
  void rightsTable_data();
  void rightsTable();
  void windowRights_data();
  void windowRights();
  void gridShowsNoPasswords();
  void addUser();
  void addRefused_data();
  void addRefused();
  void updateKeepsOrSetsPassword();
  void superUserChangesOwnAccount();
  void adminChangesOtherUser();
  void deleteUser();
  void directLoginWithoutLogin();
  void resetRestoresNewUserState();
};

// Each row gives power, login and row user name, with the expected lists/update/delete rights. The
// rows show that an administrator's login is compared with the row ignoring case ("ADMIN" matches
// "Admin"), while an ordinary user's own row must match exactly ("amy" vs "AMY" gives nothing). An
// administrator other than admin can do nothing to the admin row.
void TestUser::rightsTable_data() {
  QTest::addColumn<QString>("power");
  QTest::addColumn<QString>("login");
  QTest::addColumn<QString>("row");
  QTest::addColumn<RowRights>("expected");
  // lists, 修改, 删除
  QTest::newRow("admin, own row") << kAdmin << "admin"
                                  << "admin" << RowRights{false, true, false};
  QTest::newRow("ADMIN, row Admin") << kAdmin << "ADMIN"
                                    << "Admin" << RowRights{false, true, false};
  QTest::newRow("admin, other row") << kAdmin << "admin"
                                    << "amy" << RowRights{true, true, true};
  QTest::newRow("Admin, administrator row") << kAdmin << "Admin"
                                            << "boss" << RowRights{true, true, true};
  QTest::newRow("administrator, admin row") << kAdmin << "boss"
                                            << "admin" << RowRights{false, false, false};
  QTest::newRow("administrator, ADMIN row") << kAdmin << "boss"
                                            << "ADMIN" << RowRights{false, false, false};
  QTest::newRow("administrator, own row") << kAdmin << "boss"
                                          << "boss" << RowRights{true, true, true};
  QTest::newRow("administrator, other row") << kAdmin << "boss"
                                            << "amy" << RowRights{true, true, true};
  QTest::newRow("user, own row") << kUser << "amy"
                                 << "amy" << RowRights{false, true, false};
  QTest::newRow("user, own row other case") << kUser << "amy"
                                            << "AMY" << RowRights{false, false, false};
  QTest::newRow("user, other row") << kUser << "amy"
                                   << "bob" << RowRights{false, false, false};
  QTest::newRow("user, admin row") << kUser << "amy"
                                   << "admin" << RowRights{false, false, false};
  // An ordinary user who happens to be named admin only gets the own-row update, so the admin
  // treatment needs the administrator power as well as the name.
  QTest::newRow("user named admin") << kUser << "admin"
                                    << "admin" << RowRights{false, true, false};
  // With no power and no login nothing is allowed, even when the row name is empty as well, so an
  // empty login never counts as a match.
  QTest::newRow("not logged in") << ""
                                 << ""
                                 << "amy" << RowRights{false, false, false};
  QTest::newRow("not logged in, empty row") << ""
                                            << ""
                                            << "" << RowRights{false, false, false};
  // A power string that is neither of the two known ones gives no rights, even on the user's own
  // row.
  QTest::newRow("unknown rights") << "超级用户"
                                  << "amy"
                                  << "amy" << RowRights{false, false, false};
  QTest::newRow("rights differ in blanks") << "管理员 "
                                           << "boss"
                                           << "amy" << RowRights{false, false, false};
}

void TestUser::rightsTable() {
  QFETCH(QString, power);
  QFETCH(QString, login);
  QFETCH(QString, row);
  QFETCH(RowRights, expected);
  // Pure function call: no window and no database are needed for this table.
  const RowRights got = UserStore::RightsForRow(power, login, row);
  // Compared field by field, so a failure names the right that differs.
  QCOMPARE(got.lists, expected.lists);
  QCOMPARE(got.update, expected.update);
  QCOMPARE(got.remove, expected.remove);
}

// addAtStart is whether 增加 is enabled before any row is clicked: true for both administrators,
// false for an ordinary user and when not logged in.
void TestUser::windowRights_data() {
  QTest::addColumn<QString>("power");
  QTest::addColumn<QString>("login");
  QTest::addColumn<QString>("row");
  QTest::addColumn<bool>("addAtStart");
  QTest::addColumn<RowRights>("expected");
  QTest::newRow("admin, own row") << kAdmin << "admin"
                                  << "admin" << true << RowRights{false, true, false};
  QTest::newRow("admin, other row") << kAdmin << "admin"
                                    << "bob" << true << RowRights{true, true, true};
  QTest::newRow("administrator, admin row") << kAdmin << "boss"
                                            << "admin" << true << RowRights{false, false, false};
  QTest::newRow("administrator, own row") << kAdmin << "boss"
                                          << "boss" << true << RowRights{true, true, true};
  QTest::newRow("user, own row") << kUser << "amy"
                                 << "amy" << false << RowRights{false, true, false};
  QTest::newRow("user, other row") << kUser << "amy"
                                   << "boss" << false << RowRights{false, false, false};
  QTest::newRow("not logged in") << ""
                                 << ""
                                 << "amy" << false << RowRights{false, false, false};
}

void TestUser::windowRights() {
  QFETCH(QString, power);
  QFETCH(QString, login);
  QFETCH(QString, row);
  QFETCH(bool, addAtStart);
  QFETCH(RowRights, expected);
  Win win(login, power);
  QCOMPARE(win.enabled("btnAdd"), addAtStart);
  // Update and delete stay disabled until a row is selected.
  QVERIFY(!win.enabled("btnUpdate") && !win.enabled("btnDelete"));
  // A password typed before the click must survive it: selecting a row fills the form but leaves
  // the password box alone.
  win.edt("edtPWD")->setText("kept");
  win.clickUser(row);
  QCOMPARE(win.edt("edtUserName")->text(), row);
  // After a selection the user name is locked and adding is refused until the form is reset.
  QVERIFY(!win.enabled("edtUserName"));
  QVERIFY(!win.enabled("btnAdd"));
  QCOMPARE(win.edt("edtPWD")->text(), QString("kept"));
  // Checked before shownRights, whose && would otherwise hide a single enabled list.
  QVERIFY(win.listsInStep());
  const RowRights shown = win.shownRights();
  QCOMPARE(shown.lists, expected.lists);
  QCOMPARE(shown.update, expected.update);
  QCOMPARE(shown.remove, expected.remove);
  // No message may have been reported through the test UI during the test.
  VERIFY_NO_REPORTS(win.ui);
}

void TestUser::gridShowsNoPasswords() {
  Win win("admin", kAdmin);
  StringGrid* g = win.grid();
  // Row 0 is the header, so four accounts give RowCount 5.
  QCOMPARE(g->RowTexts(0), (QStringList{"序号", "ID", "用户名", "真实姓名", "用户权限", "状态"}));
  QCOMPARE(g->RowCount(), 5);
  // mid(2) drops the 序号 and ID columns, whose values depend on insertion.
  QCOMPARE(g->RowTexts(1).mid(2), (QStringList{"admin", "管理员", "管理员", "有效"}));
  QCOMPARE(g->RowTexts(4).mid(2),
           (QStringList{"bob", "鲍勃", "普通用户", "失效"}));  // oldest first
  // Every cell is scanned, the header included; QVERIFY2 prints the cell that fails.
  for (int r = 0; r < g->RowCount(); ++r)
    for (const QString& cell : g->RowTexts(r)) QVERIFY2(!cell.contains("argon"), qPrintable(cell));
  // The hint label begins with its heading, two CRLF line breaks and item 1, which starts with
  // admin.
  QVERIFY(
      child<QLabel>(win.w.get(), "lbl6")->text().startsWith("用户帐号管理提示:\r\n\r\n1、admin"));
}

void TestUser::addUser() {
  // boss is an administrator but not admin, and may still add users.
  Win win("boss", kAdmin);
  // Blanks around the user name and real name are trimmed: the new grid row shows "carl" and "卡尔".
  win.edt("edtUserName")->setText("  carl ");
  win.edt("edtRealName")->setText(" 卡尔 ");
  win.edt("edtPWD")->setText(" pw9 ");  // the confirmation differs in blanks only
  win.edt("edtConfPWD")->setText("pw9");
  // Index 1 of each list gives 普通用户 and 失效 for the new row; after a successful add the form goes
  // back to index 0, 管理员.
  win.cb("cbPower")->setCurrentIndex(1);
  win.cb("cbStatus")->setCurrentIndex(1);
  click(win.w.get(), "btnAdd");
  QCOMPARE(hint(win.w.get()), QString("提示: 增加成功！"));
  // The new account is appended as row 5, after the four older ones.
  QCOMPARE(win.grid()->RowTexts(5).mid(2), (QStringList{"carl", "卡尔", "普通用户", "失效"}));
  QCOMPARE(win.edt("edtUserName")->text(), QString());
  QCOMPARE(win.cb("cbPower")->currentText(), QString("管理员"));
  QVERIFY(win.enabled("btnAdd"));
  // Stored as a hash of the trimmed password; an inactive account cannot log in.
  QVERIFY(!Database::GetStringList("select PWD from tb_User where UserName = 'carl'")
               .value(0)
               .contains("pw9"));
  // The password is right but the account is 失效, so login fails; setting 有效 below makes the same
  // password work, which shows that status alone decides it.
  QVERIFY(!LoginUsers::CheckLogin("carl", "pw9"));
  QVERIFY(Database::UpdateSql("update tb_User set Status = ? where UserName = 'carl'", {"有效"}));
  QVERIFY(LoginUsers::CheckLogin("carl", "pw9"));
  VERIFY_NO_REPORTS(win.ui);
}

// Each row must be refused with the given hint, adding no row and leaving the inputs exactly as
// typed.
void TestUser::addRefused_data() {
  QTest::addColumn<QString>("user");
  QTest::addColumn<QString>("real");
  QTest::addColumn<QString>("pwd");
  QTest::addColumn<QString>("conf");
  QTest::addColumn<QString>("expectHint");
  // A name of blanks only counts as empty after trimming.
  QTest::newRow("no user name") << "   "
                                << "x"
                                << ""
                                << ""
                                << "提示: 用户名不能为空！";
  QTest::newRow("passwords differ") << "dan"
                                    << "丹"
                                    << "abc"
                                    << "abd"
                                    << "提示: 两次输入的密码不相同！";
  // Passwords are compared case-sensitively, although surrounding blanks are ignored (see
  // addUser).
  QTest::newRow("passwords differ in case") << "dan"
                                            << "丹"
                                            << "abc"
                                            << "ABC"
                                            << "提示: 两次输入的密码不相同！";
  // The user name check trims and ignores case, so " AMY" clashes with amy.
  QTest::newRow("user name in other case") << " AMY"
                                           << "新艾米"
                                           << ""
                                           << ""
                                           << "提示: 用户名已存在！";
  // Real names must be unique too; 老板 belongs to boss.
  QTest::newRow("full name exists") << "dan"
                                    << "老板"
                                    << ""
                                    << ""
                                    << "提示: 真实姓名已存在！";
  // " " trims to empty and clashes with the empty real name of "nobody", inserted below.
  QTest::newRow("empty full name exists") << "dan"
                                          << " "
                                          << ""
                                          << ""
                                          << "提示: 真实姓名已存在！";
}

void TestUser::addRefused() {
  QFETCH(QString, user);
  QFETCH(QString, real);
  QFETCH(QString, pwd);
  QFETCH(QString, conf);
  QFETCH(QString, expectHint);
  Win win("admin", kAdmin);
  // Inserted after the window opened, only to give the empty-real-name row its clash; before is
  // read afterwards, so it includes this row.
  insertUser("nobody", "", "", kUser, "有效");
  const int before = win.count();
  win.edt("edtUserName")->setText(user);
  win.edt("edtRealName")->setText(real);
  win.edt("edtPWD")->setText(pwd);
  win.edt("edtConfPWD")->setText(conf);
  click(win.w.get(), "btnAdd");
  QCOMPARE(hint(win.w.get()), expectHint);
  QCOMPARE(win.count(), before);
  // The untrimmed inputs stay as typed, so the user can correct them.
  QCOMPARE(win.edt("edtUserName")->text(), user);
  QCOMPARE(win.edt("edtPWD")->text(), pwd);
  VERIFY_NO_REPORTS(win.ui);
}

void TestUser::updateKeepsOrSetsPassword() {
  // An ordinary user edits her own row, where only update is allowed.
  Win win("amy", kUser);
  win.clickUser("amy");
  win.edt("edtRealName")->setText("艾米丽");
  click(win.w.get(), "btnUpdate");
  QCOMPARE(hint(win.w.get()), QString("提示: 修改成功！"));
  // Both password boxes empty: the old password still works.
  QVERIFY(LoginUsers::CheckLogin("amy", "a1"));
  // Column 3 holds the real name.
  QCOMPARE(win.grid()->Cell(3, findRow(win.grid(), 2, "amy")), QString("艾米丽"));
  // After a successful update the form is reset and the row is no longer selected.
  QVERIFY(!win.enabled("btnUpdate"));
  QVERIFY(!win.enabled("btnAdd"));  // ResetInput keeps the rights of an ordinary user

  // The row must be clicked again because the reset dropped the selection.
  win.clickUser("amy");
  win.edt("edtPWD")->setText("new1");
  win.edt("edtConfPWD")->setText("new2");
  click(win.w.get(), "btnUpdate");
  QCOMPARE(hint(win.w.get()), QString("提示: 两次输入的密码不相同！"));
  // A refused update leaves the old password valid.
  QVERIFY(LoginUsers::CheckLogin("amy", "a1"));
  // The confirmation matches once trimmed, so the new password becomes "new1".
  win.edt("edtConfPWD")->setText(" new1 ");
  click(win.w.get(), "btnUpdate");
  QCOMPARE(hint(win.w.get()), QString("提示: 修改成功！"));
  QVERIFY(LoginUsers::CheckLogin("amy", "new1"));
  QVERIFY(!LoginUsers::CheckLogin("amy", "a1"));
  // Rights and status could not change: the lists were locked on the row's values.
  QCOMPARE(Database::GetStringList("select Power || Status from tb_User where UserName = 'amy'"),
           QStringList{"普通用户有效"});
  VERIFY_NO_REPORTS(win.ui);
}

void TestUser::superUserChangesOwnAccount() {
  // The login "Admin" differs in case from the row "admin" but still counts as the super user's
  // own row.
  Win win("Admin", kAdmin);
  win.clickUser("admin");
  // The super user's own row can never be deleted.
  QVERIFY(!win.enabled("btnDelete"));
  win.edt("edtRealName")->setText("总管");
  win.edt("edtPWD")->setText("root");
  win.edt("edtConfPWD")->setText("root");
  click(win.w.get(), "btnUpdate");
  QCOMPARE(hint(win.w.get()), QString("提示: 修改成功！"));
  // Logging in as "ADMIN" succeeds; the result carries the stored real name and power.
  const auto login = LoginUsers::CheckLogin("ADMIN", "root");
  QVERIFY(login);
  QCOMPARE(login->realName, QString("总管"));
  // The power is unchanged because the lists were locked on this own row.
  QCOMPARE(login->power, kAdmin);
  VERIFY_NO_REPORTS(win.ui);
}

void TestUser::adminChangesOtherUser() {
  Win win("boss", kAdmin);
  win.clickUser("bob");
  // Another user's row unlocks the rights and status lists for an administrator.
  QVERIFY(win.enabled("cbPower"));
  win.cb("cbPower")->setCurrentText("管理员");
  win.cb("cbStatus")->setCurrentText("有效");
  win.edt("edtUserName")->setText("ignored");  // the box is locked; a change would be a bug
  // Restored, so the update targets bob whichever way the locked box is handled.
  win.edt("edtUserName")->setText("bob");
  click(win.w.get(), "btnUpdate");
  QCOMPARE(hint(win.w.get()), QString("提示: 修改成功！"));
  // Logging in with the old password works: the status change to 有效 was stored and the empty
  // password boxes kept c1.
  const auto login = LoginUsers::CheckLogin("bob", "c1");
  QVERIFY(login);
  QCOMPARE(login->power, kAdmin);
  // The reset after success unlocks the user name box again.
  QVERIFY(win.enabled("edtUserName"));
  VERIFY_NO_REPORTS(win.ui);
}

void TestUser::deleteUser() {
  Win win("boss", kAdmin);
  win.clickUser("boss");  // another administrator may delete himself
  click(win.w.get(), "btnDelete");
  QCOMPARE(hint(win.w.get()), QString("提示: 删除成功！"));
  QCOMPARE(findRow(win.grid(), 2, "boss"), -1);
  // The four accounts admin, boss, amy and bob, less boss, leave three rows.
  QCOMPARE(win.count(), 3);
  QVERIFY(!win.enabled("btnDelete"));
  QVERIFY(win.enabled("btnAdd"));  // the window's login copy is kept
  VERIFY_NO_REPORTS(win.ui);
}

void TestUser::directLoginWithoutLogin() {
  // Not logged in at all.
  Win win("", "");
  auto* chk = child<QCheckBox>(win.w.get(), "chkDirectLogin");
  QVERIFY(!chk->isChecked());
  // Clicks 8 px from the left edge at mid-height, where the check box sits, rather than at the
  // widget's centre.
  QTest::mouseClick(chk, Qt::LeftButton, {}, QPoint(8, chk->height() / 2));
  QVERIFY(chk->isChecked());
  // The setting is stored through LoginUsers even without a login.
  QVERIFY(LoginUsers::GetDirectLogin());
  QTest::mouseClick(chk, Qt::LeftButton, {}, QPoint(8, chk->height() / 2));
  QVERIFY(!LoginUsers::GetDirectLogin());
  VERIFY_NO_REPORTS(win.ui);
}

void TestUser::resetRestoresNewUserState() {
  Win win("admin", kAdmin);
  win.clickUser("bob");
  win.edt("edtPWD")->setText("x");
  // 重置 must return the form to the new-user state even after a row was selected.
  click(win.w.get(), "btnClean");
  QVERIFY(win.enabled("btnAdd"));
  QVERIFY(!win.enabled("btnUpdate") && !win.enabled("btnDelete"));
  QVERIFY(win.enabled("edtUserName") && win.enabled("cbPower") && win.enabled("cbStatus"));
  // The concatenation is empty only if both boxes are empty.
  QCOMPARE(win.edt("edtUserName")->text() + win.edt("edtPWD")->text(), QString());
  // The lists go back to their first entries, 管理员 and 有效.
  QCOMPARE(win.cb("cbPower")->currentText(), QString("管理员"));
  QCOMPARE(win.cb("cbStatus")->currentText(), QString("有效"));
}

// QTEST_MAIN creates the application and runs the private slots in declaration order; the moc
// include is needed because the Q_OBJECT class is defined in this .cpp.
QTEST_MAIN(TestUser)
#include "tst_user.moc"
