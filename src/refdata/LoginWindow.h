#pragma once
#include <QDialog>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QComboBox;
class QKeyEvent;

namespace Ui {
class LoginWindow;
}

// Fills the box with the names of the active login users in the order the
// database gives them and selects the first; without any it stays unselected.
void BindActiveUserNames(QComboBox* comboBox);
// The status-bar text of a logged-in user: "当前用户: 张三(zhang)  权限: 管理员".
QString LoginStatusText(const QString& userName, const QString& realName, const QString& power);
// One login attempt. The name is taken as typed (letter case ignored by the
// store), the password without surrounding blanks (letter case counts). On
// success fills the login state, stores the DirectLogin flag and returns the
// status-bar text; otherwise nothing changes.
std::optional<QString> AttemptLogin(const QString& userName, const QString& password,
                                    bool directLogin);

// The failure message of a login attempt.
extern const QString kLoginFailedText;

// The full-screen login window shown at start unless DirectLogin is set.
class LoginWindow : public QDialog {
  Q_OBJECT
 public:
  explicit LoginWindow(QWidget* parent = nullptr);
  ~LoginWindow() override;

  bool TryLogin();
  void logIn();
  void exitProgram();
  void toggleDirectLogin();

  // What the exit picture does. By default it ends the program.
  void SetExitHandler(std::function<void()> handler) { exitHandler_ = std::move(handler); }
  bool LoggedIn() const { return loggedIn_; }

 signals:
  // A login succeeded; the text belongs in the main window's user panel.
  void LoginSucceeded(const QString& statusText);

 protected:
  void FormCreate();
  void FormShow();
  void FormKeyDown(QKeyEvent* e);
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void reject() override;

 private:
  std::unique_ptr<Ui::LoginWindow> ui;
  std::function<void()> exitHandler_;
  bool loggedIn_ = false;
  bool leaving_ = false;
};
