#pragma once
#include <QString>
#include <memory>

#include "WorkForm.h"

namespace Ui {
class TfrmUser;
}
class HintLine;
class QTimer;

// 登录用户: the login users and the DirectLogin flag. Who may change which
// account follows the login state.
class TfrmUser : public TWorkForm {
  Q_OBJECT
 public:
  explicit TfrmUser(QWidget* parent = nullptr);
  ~TfrmUser() override;

  QString SelectedId() const { return id_; }

  void InitGrid();
  void ReadInput();
  void ResetInput();

  void sgListClick();
  void chkDirectLoginClick();
  void btnAddClick();
  void btnUpdateClick();
  void btnDeleteClick();
  void btnCleanClick();

 protected:
  void FormShow() override;

 private:
  void ShowHint(const QString& result);
  void BindGrid();

  std::unique_ptr<Ui::TfrmUser> ui;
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
