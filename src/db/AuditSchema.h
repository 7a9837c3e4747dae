#pragma once
#include <QSqlDatabase>
#include <QStringList>

// The tables and columns that make receipts traceable: the operation log
// (tb_AuditLog), the recycle bin of deleted receipts (tb_RecycleBin), and on
// each receipt header its print count and void mark.
namespace AuditSchema {

// Desks append to the log one at a time under this lock (a transaction's
// advisory lock on a server), so that two rows never follow the same row.
inline constexpr qlonglong kAppendLock = 0x5665736d4c6fLL;

// The tables this unit adds (a copy to the server copies them as well).
const QStringList& Tables();

// Adds whatever of the above the database lacks, inside the caller's
// transaction. False (with `error` set) when a statement fails.
bool AddMissing(QSqlDatabase& db, QString* error = nullptr);
// True when the database holds all of it.
bool IsComplete(const QSqlDatabase& db);
// On a server the log also has a trigger that refuses a row of a desk that
// does not follow the last row (its number and the hash it chains to).
// The same question for a server's catalog as a boolean expression of a
// select list, so that a start asks it together with the other checks.
QString ServerCompleteExpression();
// Brings an open database up to date in a transaction of its own (on a
// server one desk does it, the others wait and find it done). Quick when
// nothing is missing.
bool Ensure(QSqlDatabase& db, QString* error = nullptr);

}  // namespace AuditSchema
