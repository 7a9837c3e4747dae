/*
 * Runs the login-user window: a grid of accounts, an edit area and a checkbox for the DirectLogin
 * setting. FormShow loads the grid and records the current login name and power. On each row click
 * these decide, through UserStore::RightsForRow, which controls are enabled. ReadInput copies the
 * trimmed fields into members before each add or update. ResetInput returns the window to the
 * unselected state, where only an admin-power login may add.
 */
#include "UserWindow.h"

#include <QTimer>

#include "ComboFill.h"
#include "Database.h"
#include "FormCommon.h"
#include "GridFill.h"
#include "HintLine.h"
#include "ListGrid.h"
#include "LoginState.h"
#include "LoginUsers.h"
#include "StringGrid.h"
#include "UserStore.h"
#include "ui_UserWindow.h"

UserWindow::UserWindow(QWidget* parent) : WorkWindowBase(parent), ui(new Ui::UserWindow) {
  ui->setupUi(this);
  setObjectName(QStringLiteral("frmUser"));
  setWindowTitle(QStringLiteral("登录用户"));
  FormCommon::SetPixelFont(this, 13);
  FormCommon::SetEditButtons(this, ui->btnAdd, ui->btnUpdate, ui->btnDelete, ui->btnClean);
  ui->lbl6->setText(QStringLiteral(
      "用户帐号管理提示:\r\n\r\n1、admin\r\n      admin "
      "是最高级管理员，可以管理包括自己在内的所有用户帐号\r\n\r\n2、普通管理员\r\n       除 admin "
      "之外的管理员，可以管理包括自己在内、admin除外的用户帐号\r\n\r\n3、普通用户\r\n      "
      "只能修改自己的用户帐号\r\n\r\n4、未登录状态\r\n      不能修改任何用户帐号"));

  hint_ = FormCommon::MakeHintLine(this, ui->lblMsg, &tmrAutoHideMsg);

  connect(ui->btnAdd, &QPushButton::clicked, this, &UserWindow::addUser);
  connect(ui->btnUpdate, &QPushButton::clicked, this, &UserWindow::updateUser);
  connect(ui->btnDelete, &QPushButton::clicked, this, &UserWindow::deleteUser);
  connect(ui->btnClean, &QPushButton::clicked, this, &UserWindow::clearInput);
  connect(ui->chkDirectLogin, &QCheckBox::clicked, this, &UserWindow::toggleDirectLogin);
  connect(ui->sgList, &StringGrid::CellClicked, this, [this](int, int) { showSelectedRow(); });
}

UserWindow::~UserWindow() {}

void UserWindow::ShowHint(const QString& result) {
  hint_->Show(result);
}

void UserWindow::FormShow() {
  InitGrid();
  BindGrid();
  ui->chkDirectLogin->setChecked(LoginUsers::GetDirectLogin());
  // Read here, not on each click, so showSelectedRow uses the login state of this showing.
  loginName_ = LoginState::CurrentLoginName();
  loginPower_ = LoginState::CurrentPower();
  // Only the admin power may add; a plain user or an empty power leaves the add button off.
  ui->btnAdd->setEnabled(loginPower_ == UserStore::kAdminPower);
}

void UserWindow::InitGrid() {
  ListGrid::InitGrid(ui->sgList, {{QStringLiteral("序号"), 60},
                                  {QStringLiteral("ID"), -1},
                                  {QStringLiteral("用户名"), 150},
                                  {QStringLiteral("真实姓名"), 150},
                                  {QStringLiteral("用户权限"), 150},
                                  {QStringLiteral("状态"), 150}});
}

void UserWindow::BindGrid() {
  FillGrid(ui->sgList, UserStore::UserRows());
}

void UserWindow::toggleDirectLogin() {
  // The setting is stored as soon as the box is clicked, with no separate save.
  LoginUsers::SetDirectLogin(ui->chkDirectLogin->isChecked());
}

void UserWindow::ReadInput() {
  user_ = ui->edtUserName->text().trimmed();
  real_ = ui->edtRealName->text().trimmed();
  // Passwords are trimmed too, so leading or trailing blanks never reach the store.
  pwd_ = ui->edtPWD->text().trimmed();
  confPwd_ = ui->edtConfPWD->text().trimmed();
  power_ = ui->cbPower->currentText().trimmed();
  status_ = ui->cbStatus->currentText().trimmed();
}

void UserWindow::ResetInput() {
  ui->btnAdd->setEnabled(loginPower_ == UserStore::kAdminPower);
  ui->btnUpdate->setEnabled(false);
  ui->btnDelete->setEnabled(false);
  // Re-enables the name box and the lists that showSelectedRow locks, so a new account can be
  // typed.
  ui->edtUserName->setEnabled(true);
  ui->cbStatus->setEnabled(true);
  ui->cbPower->setEnabled(true);
  ui->edtUserName->clear();
  ui->edtRealName->clear();
  ui->edtPWD->clear();
  ui->edtConfPWD->clear();
  ui->cbPower->setCurrentIndex(0);
  ui->cbStatus->setCurrentIndex(0);
}

void UserWindow::clearInput() {
  ResetInput();
}

void UserWindow::showSelectedRow() {
  const int row = ui->sgList->Row();
  if (row < 1) return;
  // Everything is locked first, then only what RightsForRow allows is re-enabled. The user name
  // box stays locked for any selected row, so updateUser sends back the row's own name.
  ui->cbPower->setEnabled(false);
  ui->cbStatus->setEnabled(false);
  ui->edtUserName->setEnabled(false);
  StringGrid* g = ui->sgList;
  id_ = g->Cell(1, row);
  rowUser_ = g->Cell(2, row);
  rowReal_ = g->Cell(3, row);
  rowPower_ = g->Cell(4, row);
  rowStatus_ = g->Cell(5, row);
  ui->edtUserName->setText(rowUser_);
  ui->edtRealName->setText(rowReal_);
  ComboFill::SetComboBoxItemIndex(ui->cbPower, rowPower_);
  ComboFill::SetComboBoxItemIndex(ui->cbStatus, rowStatus_);
  const UserStore::RowRights r = UserStore::RightsForRow(loginPower_, loginName_, rowUser_);
  // Add stays off while a row is selected, and clearInput turns it back on for an admin.
  ui->btnAdd->setEnabled(false);
  ui->cbPower->setEnabled(r.lists);
  ui->cbStatus->setEnabled(r.lists);
  ui->btnUpdate->setEnabled(r.update);
  ui->btnDelete->setEnabled(r.remove);
}

void UserWindow::addUser() {
  ReadInput();
  if (user_.isEmpty()) {
    ShowHint(QStringLiteral("用户名不能为空！"));
    return;
  }
  // Two empty boxes count as matching, so an account can be added with an empty password.
  if (pwd_ != confPwd_) {
    ShowHint(QStringLiteral("两次输入的密码不相同！"));
    return;
  }
  if (UserStore::UserNameExists(user_)) {
    ShowHint(QStringLiteral("用户名已存在！"));
    return;
  }
  if (UserStore::RealNameExists(real_)) {
    ShowHint(QStringLiteral("真实姓名已存在！"));
    return;
  }
  if (!UserStore::AddUser(user_, real_, pwd_, power_, status_)) {
    ShowHint(QStringLiteral("增加失败！"));
    return;
  }
  ShowHint(QStringLiteral("增加成功！"));
  BindGrid();
  ResetInput();
}

void UserWindow::updateUser() {
  ReadInput();
  if (pwd_ != confPwd_) {
    ShowHint(QStringLiteral("两次输入的密码不相同！"));
    return;
  }
  // Both password boxes empty: the password stays as it is.
  const std::optional<QString> pwd = pwd_.isEmpty() ? std::nullopt : std::optional<QString>(pwd_);
  if (!UserStore::UpdateUser(id_, user_, real_, pwd, power_, status_)) {
    ShowHint(QStringLiteral("修改失败！"));
    return;
  }
  ShowHint(QStringLiteral("修改成功！"));
  BindGrid();
  ResetInput();
}

void UserWindow::deleteUser() {
  // No confirmation is asked; the button is enabled only when RightsForRow allowed removal for the
  // clicked row.
  if (!UserStore::DeleteUser(id_)) {
    ShowHint(QStringLiteral("删除失败！"));
    return;
  }
  ShowHint(QStringLiteral("删除成功！"));
  BindGrid();
  ui->btnUpdate->setEnabled(false);
  ui->btnDelete->setEnabled(false);
  ResetInput();
}
