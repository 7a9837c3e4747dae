/*
 * Runs LoginWindow against a real database. initTestCase makes one TempData folder and inserts
 * three users, and every case shares them. init and cleanup give each case a fresh TestUi, clear
 * LoginState and store direct login as off, so no case inherits another's login or flag. Cases
 * fill the name combo box and password edit through child, call TryLogin or send keys and clicks,
 * then check the LoginSucceeded signal, LoginState, the messages TestUi caught and the stored
 * direct-login flag. In the attempts table an empty status means the attempt must fail.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QSignalSpy>
#include <QStyle>
#include <QToolButton>
#include <QtTest>

#include "AppStart.h"
#include "Database.h"
#include "LoginState.h"
#include "LoginUsers.h"
#include "LoginWindow.h"
#include "TestSupport.h"

// The login window against a real database with a few users.
class TestLoginWindow : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void cleanupTestCase();
  void init();
  void cleanup();
  void activeUsersOnly();
  void noActiveUser();
  void attempts_data();
  void attempts();
  void directLoginStoredAtEveryLogin_data();
  void directLoginStoredAtEveryLogin();
  void enterAndEscape();
  void labelTogglesCheckBox();
  void exitPicture();
  void coversTheScreen();

 private:
  // Looks a child up by object name and stops the whole run with qFatal when it is absent, so
  // callers can dereference the result without a null check; a renamed widget in LoginWindow stops
  // every case here.
  template <class T>
  T* child(LoginWindow& w, const char* name) {
    T* c = w.findChild<T*>(QLatin1String(name));
    if (!c) qFatal("no child %s", name);
    return c;
  }
  // Made in initTestCase and deleted in cleanupTestCase, so the users inserted once stay for every
  // case.
  TempData* data_ = nullptr;
  // Made in init and deleted in cleanup, so each case sees only the messages it caused itself.
  TestUi* ui_ = nullptr;
};

// One data folder for all cases: making password hashes is slow on purpose.
void TestLoginWindow::initTestCase() {
  InitResources();
  data_ = new TempData;
  // The first user is active and the second has another status; the third has apostrophes in both
  // login name and password. Together with the admin account the new folder already holds,
  // activeUsersOnly expects exactly three listed names.
  QVERIFY(LoginUsers::InsertUser("zhang", "张三", "Pw1", "普通用户", "有效"));
  QVERIFY(LoginUsers::InsertUser("li", "李四", "Pw2", "普通用户", "失效"));
  QVERIFY(LoginUsers::InsertUser("o'neil", "欧尼尔", "x'y", "管理员", "有效"));
}

void TestLoginWindow::cleanupTestCase() {
  delete data_;
}

void TestLoginWindow::init() {
  ui_ = new TestUi;
  // Clearing here as well as in cleanup means even the first case starts with nobody logged in.
  LoginState::Clear();
  QVERIFY(LoginUsers::SetDirectLogin(false));
}

void TestLoginWindow::cleanup() {
  VERIFY_NO_REPORTS(*ui_);
  delete ui_;
  LoginState::Clear();
}

// Only users with the active status are listed: admin first, then the inserted ones in insertion
// order, leaving out the one with the other status. Index 0, admin, is chosen by default.
void TestLoginWindow::activeUsersOnly() {
  LoginWindow w;
  auto* names = child<QComboBox>(w, "cbUserName");
  QStringList listed;
  for (int i = 0; i < names->count(); ++i) listed << names->itemText(i);
  QCOMPARE(listed, QStringList({"admin", "zhang", "o'neil"}));
  QCOMPARE(names->currentIndex(), 0);
  QCOMPARE(names->currentText(), QString("admin"));
}

void TestLoginWindow::noActiveUser() {
  // Gives every active user, admin included, another status, so the list comes up empty; the
  // update after the block sets them back because the data folder is shared by all later cases.
  QVERIFY(Database::ExecSql("update tb_User set Status = ? where Status = ?", {"停用", "有效"}));
  {
    LoginWindow w;
    auto* names = child<QComboBox>(w, "cbUserName");
    QCOMPARE(names->count(), 0);
    QCOMPARE(names->currentIndex(), -1);
    // A typed name still gets the ordinary failure.
    names->setEditText("admin");
    // A name typed into the empty list is still checked against the store; admin is no longer
    // active, so the attempt fails with exactly one error message.
    QVERIFY(!w.TryLogin());
    QCOMPARE(ui_->texts(UiHandler::Kind::Error).size(), 1);
  }
  QVERIFY(Database::ExecSql("update tb_User set Status = ? where Status = ?", {"有效", "停用"}));
}

void TestLoginWindow::attempts_data() {
  QTest::addColumn<QString>("user");
  QTest::addColumn<QString>("password");
  QTest::addColumn<QString>("status");  // empty: the attempt fails
  // The text LoginSucceeded carries on success: display name, login name in parentheses, then
  // power.
  const QString zhang = "当前用户: 张三(zhang)  权限: 普通用户";
  QTest::newRow("exact") << "zhang"
                         << "Pw1" << zhang;
  QTest::newRow("name in other case") << "ZHANG"
                                      << "Pw1" << zhang;
  // Blanks around the password are dropped, but blanks around the name are kept, as the row with a
  // leading space shows.
  QTest::newRow("password blanks trimmed") << "zhang"
                                           << "  Pw1 " << zhang;
  QTest::newRow("password case counts") << "zhang"
                                        << "pw1"
                                        << "";
  QTest::newRow("wrong password") << "zhang"
                                  << "Pw2"
                                  << "";
  QTest::newRow("name not trimmed") << " zhang"
                                    << "Pw1"
                                    << "";
  QTest::newRow("unknown name") << "wang"
                                << "Pw1"
                                << "";
  QTest::newRow("disabled user") << "li"
                                 << "Pw2"
                                 << "";
  // Admin's password is empty in a new folder; the next row shows that an empty password is
  // refused for a user who has one.
  QTest::newRow("empty password") << "admin"
                                  << ""
                                  << "当前用户: 管理员(admin)  权限: 管理员";
  QTest::newRow("empty password refused") << "zhang"
                                          << ""
                                          << "";
  // Apostrophes in both name and password must still match the stored user.
  QTest::newRow("quotes") << "o'neil"
                          << "x'y"
                          << "当前用户: 欧尼尔(o'neil)  权限: 管理员";
}

// On success there is one signal with the expected status, LoginState holds the name and no
// message appears. On failure there is the fixed error text, the password is cleared and focused
// for another try, the typed name is kept and LoginState stays empty.
void TestLoginWindow::attempts() {
  QFETCH(QString, user);
  QFETCH(QString, password);
  QFETCH(QString, status);
  LoginWindow w;
  QSignalSpy spy(&w, &LoginWindow::LoginSucceeded);
  auto* names = child<QComboBox>(w, "cbUserName");
  auto* pwd = child<QLineEdit>(w, "edtPWD");
  names->setEditText(user);
  pwd->setText(password);
  const bool ok = w.TryLogin();
  QCOMPARE(ok, !status.isEmpty());
  if (ok) {
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy.at(0).at(0).toString(), status);
    // Compared lowercased because one row types the name in a case other than the stored one.
    QCOMPARE(LoginState::CurrentLoginName().toLower(), user.toLower());
    QVERIFY(ui_->shown().isEmpty());
  } else {
    QCOMPARE(spy.size(), 0);
    QCOMPARE(ui_->texts(UiHandler::Kind::Error),
             QStringList({"登录失败，可能存在以下原因：\r\r1、用户名或密码错误；\r2、帐号失效。"}));
    QVERIFY(pwd->text().isEmpty());
    QCOMPARE(w.focusWidget(), pwd);
    QCOMPARE(names->currentText(), user);
    QVERIFY(LoginState::CurrentPower().isEmpty());
    QVERIFY(LoginState::CurrentLoginName().isEmpty());
  }
}

void TestLoginWindow::directLoginStoredAtEveryLogin_data() {
  QTest::addColumn<bool>("before");
  QTest::addColumn<bool>("checked");
  QTest::newRow("set, unchecked") << true << false;
  QTest::newRow("unset, checked") << false << true;
  QTest::newRow("unset, unchecked") << false << false;
}

// The direct-login flag is written only by a successful login, and then it takes the check box's
// value whatever it was before.
void TestLoginWindow::directLoginStoredAtEveryLogin() {
  QFETCH(bool, before);
  QFETCH(bool, checked);
  QVERIFY(LoginUsers::SetDirectLogin(before));
  LoginWindow w;
  child<QCheckBox>(w, "chkDirectLogin")->setChecked(checked);
  // The name box still shows admin at index 0, so this password fails. The second TryLogin on the
  // same window succeeds because the failure cleared the password, leaving admin's empty one.
  child<QLineEdit>(w, "edtPWD")->setText("wrong");
  QVERIFY(!w.TryLogin());
  QCOMPARE(ui_->count(TestUi::Kind::Error), 1);
  QVERIFY(ui_->lastText().startsWith(QStringLiteral("登录失败")));
  QCOMPARE(LoginUsers::GetDirectLogin(), before);  // a failed attempt stores nothing
  QVERIFY(w.TryLogin());                           // admin, empty password
  QCOMPARE(LoginUsers::GetDirectLogin(), checked);
}

void TestLoginWindow::enterAndEscape() {
  LoginWindow w;
  w.show();
  auto* names = child<QComboBox>(w, "cbUserName");
  auto* pwd = child<QLineEdit>(w, "edtPWD");
  QCOMPARE(w.focusWidget(), pwd);  // the first showing puts the cursor into the password

  // Enter in the user-name box and Esc anywhere do nothing.
  names->setFocus();
  QTest::keyClick(names, Qt::Key_Return);
  pwd->setFocus();
  QTest::keyClick(pwd, Qt::Key_Escape);
  QVERIFY(ui_->shown().isEmpty());
  QVERIFY(w.isVisible());
  QVERIFY(!w.LoggedIn());

  // Enter in the password box logs in like the login picture.
  QTest::keyClick(pwd, Qt::Key_Return);
  QVERIFY(w.LoggedIn());
  // A successful login accepts the dialog, which hides it with result Accepted.
  QVERIFY(!w.isVisible());
  QCOMPARE(w.result(), int(QDialog::Accepted));
  QCOMPARE(LoginState::CurrentLoginName(), QString("admin"));
}

// The text beside the check box is a separate QLabel; each click on it flips the box, so two
// clicks bring it back to unchecked.
void TestLoginWindow::labelTogglesCheckBox() {
  LoginWindow w;
  w.show();
  auto* check = child<QCheckBox>(w, "chkDirectLogin");
  auto* label = child<QLabel>(w, "lblDirectLoginTxt");
  QCOMPARE(label->text(), QString("下次直接进入系统"));
  QVERIFY(!check->isChecked());
  QTest::mouseClick(label, Qt::LeftButton);
  QVERIFY(check->isChecked());
  QTest::mouseClick(label, Qt::LeftButton);
  QVERIFY(!check->isChecked());
}

void TestLoginWindow::exitPicture() {
  LoginWindow w;
  int exits = 0;
  // The handler counts calls, so the exit picture must call it exactly once and log nobody in.
  w.SetExitHandler([&] { ++exits; });
  w.show();
  child<QToolButton>(w, "imgExit")->click();
  QCOMPARE(exits, 1);
  QVERIFY(!w.isVisible());
  QVERIFY(!w.LoggedIn());
  QVERIFY(LoginState::CurrentPower().isEmpty());
  QVERIFY(ui_->shown().isEmpty());
}

// The window is frameless and as large as the primary screen, with the 450×330 panel centred: on a
// 1920×1080 screen it sits at ((1920-450)/2, (1080-330)/2) = (735, 375).
void TestLoginWindow::coversTheScreen() {
  LoginWindow w;
  QCOMPARE(w.windowTitle(), QString("登录"));
  QVERIFY(w.windowFlags() & Qt::FramelessWindowHint);
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  QCOMPARE(w.geometry(), screen);
  auto* panel = child<QWidget>(w, "spnlLoginUI");
  QCOMPARE(panel->size(), QSize(450, 330));
  QCOMPARE(panel->pos(), QPoint((screen.width() - 450) / 2, (screen.height() - 330) / 2));
  auto* pwd = child<QLineEdit>(w, "edtPWD");
  QCOMPARE(pwd->toolTip(), QString("初始密码为空"));
  QCOMPARE(pwd->echoMode(), QLineEdit::Password);
  // The style hint returns the echo character as an int code, hence the comparison with int('*').
  QCOMPARE(pwd->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, pwd), int('*'));
  // A close command of the desktop does not get past the login.
  w.show();
  w.close();
  QVERIFY(w.isVisible());
}

// QTEST_MAIN makes the QApplication the widgets need and runs each private slot as a test case.
QTEST_MAIN(TestLoginWindow)
#include "tst_loginwindow.moc"
