#pragma once
#include <QStringList>

// Looks through the stored receipts for any that break the store's rules:
// a receipt without lines, a total that is not the sum of its lines, digit
// columns that do not show a line's amount, a number stored twice, the list's
// kept counts apart from the receipts; and, for
// the embedded file, the file's integrity check.
namespace ReceiptCheck {

// One line per finding; empty when everything holds. `ok` is false when the
// database could not be read (the findings then say so). Findings of receipts
// the old version's import brought over as they were go to `asImported`
// instead: they are the school's history, not a fault of this store.
QStringList FindProblems(bool* ok = nullptr, QStringList* asImported = nullptr);

// The heading of those findings.
QString AsImportedHeading();

// The entry of the database panel (administrators only): the findings in a
// message box.
void CheckDataClick();

}  // namespace ReceiptCheck
