#pragma once
#include <QString>
#include <QStringList>
#include <QVector>

// Deleted receipts are kept here: the header and the lines as they were,
// who deleted them and when. A kept receipt can be put back under its own
// number; emptying the bin is an action of its own.
namespace RecycleBin {

// Inside the caller's transaction: copies the receipt into the bin and
// writes the log row of its deletion; the caller then deletes it in the same
// transaction, so a crash leaves either the receipt or its copy. A receipt
// that is not stored is fine (nothing kept). False when a statement fails.
bool Keep(const QString& receiptNo);

// The kept receipts, newest deletion first: bin id, receipt number, receipt
// date, student number, total, lines, deleted at, deleted by, desk.
QVector<QStringList> Rows();
int Count();

// Restoring and emptying take rows out of the bin, which on a server only
// the database's owner may: empty when this connection may, else the message
// that names the role needed.
QString OwnerNeeded();

// Puts the kept receipt `binId` back under its own number, in one
// transaction, and writes the log row. Answers the message when it cannot
// (the number is taken meanwhile, the copy is gone or unreadable); nothing
// then changes.
QString Restore(qlonglong binId);

// Removes every kept receipt and writes the log row (with how many); false
// when a statement fails (nothing removed).
bool Empty(int* removed = nullptr);

}  // namespace RecycleBin
