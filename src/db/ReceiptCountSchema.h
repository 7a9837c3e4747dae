#pragma once
#include <QSqlDatabase>
#include <QStringList>

struct Dialect;

// The receipt list's counts, kept by the database itself: how many receipts
// each student card has on each day (tb_ReceiptCount) and in all
// (tb_ReceiptCardCount). Triggers on tb_ReceiptMain move them in the same
// transaction as the receipt is stored, changed, deleted or restored, whoever
// writes, so the list's caption is a sum over a few rows instead of a count
// of every receipt. Rows whose count falls to nought are removed.
namespace ReceiptCountSchema {

// The tables, their triggers and (for an existing database) the fill from a
// full count, for a new database or an upgrade.
QStringList CreateStatements(const Dialect& d);
QStringList FillStatements(const Dialect& d);
// True when the database holds the tables and their triggers.
bool IsComplete(const QSqlDatabase& db);
// The same for a server's catalog, as a boolean expression of a select list.
QString ServerCompleteExpression();
// Adds the tables and triggers and fills them, inside the caller's
// transaction. False (with `error` set) when a statement fails.
bool Add(QSqlDatabase& db, QString* error = nullptr);

// A receipt date's day as the count tables key it (a column or value as %1).
QString DayOf(const Dialect& d, const QString& column);

}  // namespace ReceiptCountSchema
