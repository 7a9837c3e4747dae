#pragma once
#include <QString>
#include <memory>

#include "WorkWindowBase.h"

namespace Ui {
class UserWindow;
}
class HintLine;
class QTimer;

// 登录用户: the login users and the DirectLogin flag. Who may change which
// account follows the login state.
class UserWindow : public WorkWindowBase {
  Q_OBJECT
 public:
  explicit UserWindow(QWidget* parent = nullptr);
  ~UserWindow() override;

  QString SelectedId() const { return id_; }

  void InitGrid();
  void ReadInput();
  void ResetInput();

  void showSelectedRow();
  void toggleDirectLogin();
  void addUser();
  void updateUser();
  void deleteUser();
  void clearInput();

 protected:
  void FormShow() override;

 private:
  void ShowHint(const QString& result);
  void BindGrid();

  std::unique_ptr<Ui::UserWindow> ui;
  QTimer* tmrAutoHideMsg;
  HintLine* hint_;
  // The login state as it was at the first showing.
  QString loginName_;
  QString loginPower_;
  // The selected row.
  QString id_;
  QString rowUser_, rowReal_, rowPower_, rowStatus_;
  // The trimmed fields read by ReadInput.
  QString user_, real_, pwd_, confPwd_, power_, status_;
};
