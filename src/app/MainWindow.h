#pragma once
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include "WorkWindow.h"

class QLabel;
class QTimer;
class LoginWindow;

namespace Ui {
class MainWindow;
}

// The main window: navigation bar on the left, the tab strip and the pages of
// the work windows on the right, the clock and the user in the status bar.
class MainWindow : public QWidget {
  Q_OBJECT
 public:
  explicit MainWindow(QWidget* parent = nullptr);
  ~MainWindow() override;

  // The tips text of the default page; shown when an action needs
  // administrator rights.

  // Shows `form`, or a new window of `window` when `form` is empty, as a
  // page of the work area and brings it to the front.
  void ShowFormInTab(WorkWindow window, QWidget* form);
  // The same with the one instance of that class (created on first use).
  QWidget* ShowForm(WorkWindow window);

  // The text of a status-bar panel: 0 the clock, 1 the user.
  QString StatusText(int panel) const;
  LoginWindow* frmLogin() const { return frmLogin_; }

  // How the first showing shows the login window: by default modally,
  // waiting for it to close. Tests install a runner that drives it instead.
  using LoginRunner = std::function<void(LoginWindow&)>;
  static void SetLoginRunner(LoginRunner runner);

  void openReceiptEntry();
  void openReceiptStats();
  void openSalesStats();
  void openDayClosing();
  void tmrTimeTimer();
  void chrmtbsMainActiveTabChanging(int index);
  void chrmtbsMainButtonCloseTabClick(int index);
  // F6: the keyboard goes from the work area to the navigation bar (the open
  // panel's entries, else the first title) and back to where it was.
  void SwitchPane();

 protected:
  void FormCreate();
  void FormShow();
  void showEvent(QShowEvent* e) override;

 private:
  void setupNavigation();
  void FocusFirstControl(QWidget* form);
  void setUserStatus(const QString& text);

  std::unique_ptr<Ui::MainWindow> ui;
  QLabel* statusPanels_[2] = {nullptr, nullptr};
  QTimer* tmrTime = nullptr;
  LoginWindow* frmLogin_ = nullptr;
  bool formShown_ = false;
  QPointer<QWidget> workFocus_;
};
