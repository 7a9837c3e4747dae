#pragma once
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

class QLabel;
class QTimer;
class TfrmLogin;

namespace Ui {
class TfrmMain;
}

// The main window: navigation bar on the left, the tab strip and the pages of
// the work windows on the right, the clock and the user in the status bar.
class TfrmMain : public QWidget {
  Q_OBJECT
 public:
  explicit TfrmMain(QWidget* parent = nullptr);
  ~TfrmMain() override;

  // The tips text of the default page; shown when an action needs
  // administrator rights.

  // Shows `form`, or a new window of `formClass` when `form` is empty, as a
  // page of the work area and brings it to the front.
  void ShowFormInTab(const QString& formClass, QWidget* form);
  // The same with the one instance of that class (created on first use).
  QWidget* ShowForm(const QString& formClass);

  // The text of a status-bar panel: 0 the clock, 1 the user.
  QString StatusText(int panel) const;
  TfrmLogin* frmLogin() const { return frmLogin_; }

  // How the first showing shows the login window: by default modally,
  // waiting for it to close. Tests install a runner that drives it instead.
  using LoginRunner = std::function<void(TfrmLogin&)>;
  static void SetLoginRunner(LoginRunner runner);

  void btnQuickPrintClick();
  void btnQuickStatReceiptClick();
  void btnQuickStatSaleClick();
  void btnQuickDayClosingClick();
  void tmrTimeTimer();
  void chrmtbsMainActiveTabChanging(int index);
  void chrmtbsMainButtonCloseTabClick(int index);

 protected:
  void FormCreate();
  void FormShow();
  void showEvent(QShowEvent* e) override;

 private:
  void setupNavigation();
  void FocusFirstControl(QWidget* form);
  void setUserStatus(const QString& text);

  std::unique_ptr<Ui::TfrmMain> ui;
  QLabel* statusPanels_[2] = {nullptr, nullptr};
  QTimer* tmrTime = nullptr;
  TfrmLogin* frmLogin_ = nullptr;
  bool formShown_ = false;
};
