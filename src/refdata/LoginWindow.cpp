#include "LoginWindow.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QScreen>

#include "AuditLog.h"
#include "DataSet.h"
#include "Database.h"
#include "LoginCheck.h"
#include "LoginState.h"

#include "UiHandler.h"
#include "UserStore.h"
#include "ui_LoginWindow.h"

const QString kLoginFailedText =
    QStringLiteral("登录失败，可能存在以下原因：\r\r1、用户名或密码错误；\r2、帐号失效。");

void BindActiveUserNames(QComboBox* comboBox) {
  comboBox->clear();
  const QStringList names = UserStore::ActiveUserNames();
  comboBox->addItems(names);
  comboBox->setCurrentIndex(names.isEmpty() ? -1 : 0);
}

QString LoginStatusText(const QString& userName, const QString& realName, const QString& power) {
  return QStringLiteral("当前用户: ") + realName + QStringLiteral("(") + userName +
         QStringLiteral(")  权限: ") + power;
}

std::optional<QString> AttemptLogin(const QString& userName, const QString& password,
                                    bool directLogin) {
  const auto user = LoginCheck::Attempt(userName, password.trimmed(), directLogin);
  if (!user) return std::nullopt;
  LoginState::Set(user->userName, user->realName, user->power);
  return LoginStatusText(user->userName, user->realName, user->power);
}

LoginWindow::LoginWindow(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), ui(new Ui::LoginWindow) {
  ui->setupUi(this);
  setObjectName(QStringLiteral("frmLogin"));
  setModal(true);

  // The background is soft shapes and gradients: drawn small, stretched to the screen.
  ui->imgBackground->setPixmap(
      QIcon(QStringLiteral(":/login/background.svg")).pixmap(QSize(480, 300)));
  ui->imgLoginUI->setPixmap(QPixmap(QStringLiteral(":/login/panel.svg")));
  ui->imgLogin->setIcon(QIcon(QStringLiteral(":/login/login_button.svg")));
  ui->imgExit->setIcon(QIcon(QStringLiteral(":/login/close_button.svg")));
  ui->imgLogin->setAutoRaise(true);
  ui->imgExit->setAutoRaise(true);

  QFont inputFont = font();
  inputFont.setPixelSize(16);
  inputFont.setBold(true);
  ui->cbUserName->setFont(inputFont);
  ui->edtPWD->setFont(inputFont);
  ui->lblDirectLoginTxt->setCursor(Qt::PointingHandCursor);
  // The password shows as "*" (set once the box has its style, so that it takes).
  ui->edtPWD->ensurePolished();
  ui->edtPWD->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));

  exitHandler_ = [] { QCoreApplication::exit(0); };

  connect(ui->imgLogin, &QToolButton::clicked, this, &LoginWindow::logIn);
  connect(ui->imgExit, &QToolButton::clicked, this, &LoginWindow::exitProgram);
  ui->lblDirectLoginTxt->installEventFilter(this);

  FormCreate();
}

LoginWindow::~LoginWindow() {}

void LoginWindow::FormCreate() {
  BindActiveUserNames(ui->cbUserName);
  // The window covers the whole screen.
  const QScreen* screen = QGuiApplication::primaryScreen();
  const QRect area = screen ? screen->geometry() : QRect(0, 0, 800, 600);
  setGeometry(area);
  // The layout stretches the background over the window and centres the
  // panel; it runs now, so that the panel has its place before the first showing.
  layout()->activate();
}

void LoginWindow::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  FormShow();
}

void LoginWindow::FormShow() {
  ui->edtPWD->setFocus();
}

void LoginWindow::keyPressEvent(QKeyEvent* e) {
  FormKeyDown(e);
}

void LoginWindow::FormKeyDown(QKeyEvent* e) {
  const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
  if (enter) {
    // Enter logs in from the password box (or the window itself), never from
    // the user-name box.
    QWidget* focus = focusWidget();
    if (focus == ui->edtPWD || focus == nullptr || focus == this) logIn();
    e->accept();
    return;
  }
  if (e->key() == Qt::Key_Escape) {
    e->accept();  // Esc does nothing
    return;
  }
  QDialog::keyPressEvent(e);
}

bool LoginWindow::eventFilter(QObject* watched, QEvent* e) {
  if (watched == ui->lblDirectLoginTxt && e->type() == QEvent::MouseButtonRelease) {
    toggleDirectLogin();
    return true;
  }
  return QDialog::eventFilter(watched, e);
}

void LoginWindow::toggleDirectLogin() {
  ui->chkDirectLogin->toggle();
}

void LoginWindow::exitProgram() {
  leaving_ = true;
  if (exitHandler_) exitHandler_();
  done(QDialog::Rejected);
}

void LoginWindow::logIn() {
  if (!TryLogin()) return;
  leaving_ = true;
  accept();
}

bool LoginWindow::TryLogin() {
  const auto status = AttemptLogin(ui->cbUserName->currentText(), ui->edtPWD->text(),
                                   ui->chkDirectLogin->isChecked());
  if (!status) {
    ShowErrorMsg(kLoginFailedText);
    ui->edtPWD->clear();
    ui->edtPWD->setFocus();
    return false;
  }
  loggedIn_ = true;
  emit LoginSucceeded(*status);
  return true;
}

// The window has no close box; a close command of the desktop (or Esc) does
// not get past the login. Only the login or the exit picture leave it.
void LoginWindow::reject() {
  if (leaving_) QDialog::reject();
}

void LoginWindow::closeEvent(QCloseEvent* e) {
  if (leaving_)
    QDialog::closeEvent(e);
  else
    e->ignore();
}
