/*
 * Keeps the signed-in user's login name, real name and power, plus a tips text, in one static
 * State created on first use. Set and Clear write the user fields and the getters read them back.
 */
#include "LoginState.h"

namespace {
struct State {
  QString login, real, power;
  QString tips = QStringLiteral("提示: 只有管理员才能进行此操作！");
};
State& state() {
  static State s;
  return s;
}
}  // namespace

namespace LoginState {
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
  // The power must match the administrator text exactly, so the empty power left by Clear is never
  // admin.
  return state().power == QStringLiteral("管理员");
}
void Set(const QString& loginName, const QString& realName, const QString& power) {
  state().login = loginName;
  state().real = realName;
  state().power = power;
}
void Clear() {
  // The tips text is left as it is.
  Set(QString(), QString(), QString());
}
QString TipsText() {
  return state().tips;
}
void SetTipsText(const QString& text) {
  state().tips = text;
}
}  // namespace LoginState
