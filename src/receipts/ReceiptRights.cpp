/*
 * Both answers come straight from the login state: the administrator test and its tips text.
 */
#include "ReceiptRights.h"

#include "LoginState.h"

namespace ReceiptRights {

bool MayChange() {
  return LoginState::IsAdmin();
}

QString Refusal() {
  return LoginState::TipsText();
}

}  // namespace ReceiptRights
