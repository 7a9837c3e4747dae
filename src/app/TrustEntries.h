#pragma once
#include <QString>

// The database panel's entries for the operation log, its check and the
// deleted receipts; all three need administrator rights.
void TrustEntryClick(const QString& entry);
