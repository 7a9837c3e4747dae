/*
 * Holds who is logged in, in one function-local static that the getters read and that Set or Clear
 * replace. IsAdmin compares the stored power with the administrator text exactly, so a cleared
 * state is not administrator.
 */
#include "LoginState.h"

namespace {
struct State {
  QString login, real, power;
};
State& state() {
  static State s;
  return s;
}
}  // namespace

namespace LoginState {
// Answers the login name, the same field CurrentLoginName reads.
QString CurrentUserName() {
  return state().login;
}
QString CurrentRealName() {
  return state().real;
}
QString CurrentPower() {
  return state().power;
}
QString CurrentLoginName() {
  return state().login;
}
bool IsAdmin() {
  return state().power == QStringLiteral("管理员");
}
void Set(const QString& loginName, const QString& realName, const QString& power) {
  state().login = loginName;
  state().real = realName;
  state().power = power;
}
void Clear() {
  Set(QString(), QString(), QString());
}
QString TipsText() {
  // Also the main window's tips label: what each kind of user may do.
  return QStringLiteral(
      "1、普通用户、未登录\r\n     只能添加收据，不能修改和删除\r\n\r\n2、管理员用户\r\n   "
      "（1）拥有管理用户帐号的权限\r\n"
      "   （2）可以进行还原数据库操作  \r\n   （3）可以添加、修改、删除收据 \r\n\r\n"
      "3、设置【基础数据】->【登录用户】\r\n   （1）去掉√:  需要登录才能进入系统\r\n"
      "   （2） 打  √:  下次直接进入系统，无须登录\r\n");
}
}  // namespace LoginState
