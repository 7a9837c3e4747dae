#pragma once
#include <QString>

// Who is logged in. Written only by a successful login; holds until the
// program ends. An empty state counts as not administrator.
namespace LoginState {
QString CurrentUserName();   // the user's full name (RealName), as the status bar shows it
QString CurrentPower();      // "管理员" or "普通用户"
QString CurrentLoginName();  // the login name (UserName)
bool IsAdmin();              // CurrentPower() == "管理员"
void Set(const QString& loginName, const QString& realName, const QString& power);
void Clear();
// The rights of each kind of user: the main window's tips label, and the
// hint when an action needs administrator rights.
QString TipsText();
}  // namespace LoginState
