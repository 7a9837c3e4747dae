#pragma once
#include <QString>

// Who may change a stored receipt. Anyone at the desk adds and prints
// receipts; only an administrator edits, deletes or voids one. The units that
// act check it themselves (the store, the marks, the entry flow), so a caller
// without a window cannot go round the rule.
namespace ReceiptRights {

// True when the logged-in user may edit, delete and void receipts.
bool MayChange();
// What the user is told when not: the rights of each kind of user.
QString Refusal();

}  // namespace ReceiptRights
