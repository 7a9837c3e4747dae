#pragma once
#include <QSqlDatabase>
#include <QStringList>

// The tables, the view, the indexes and the rows a new database starts with.
namespace Schema {
// The ten name-list tables, the only table names a caller may pass in.
const QStringList& NameTables();
// Every table of the system (name lists included).
const QStringList& AllTables();
bool IsKnownTable(const QString& table);

// Creates tables, view, indexes and the fixed and default rows on an empty
// database. Returns false (with `error` set) when a statement fails.
bool Create(QSqlDatabase& db, QString* error = nullptr);
// The two halves of Create, without a transaction of their own.
bool CreateTables(QSqlDatabase& db, QString* error = nullptr);
bool InsertFixedRows(QSqlDatabase& db, QString* error = nullptr);
// A server database: creates tables and fixed rows when it holds none of the
// system's tables yet; several desks may start on it at the same moment.
bool PrepareServer(QSqlDatabase& db, QString* error = nullptr);
// Inside a server transaction: waits until no other desk is creating or
// copying the tables; held until the transaction ends.
bool LockServerSchema(QSqlDatabase& db, QString* error = nullptr);
// True when the database holds the system's tables.
bool LooksLikeOurs(const QSqlDatabase& db);

// Default texts of the print settings row.
QString DefaultReceiptTitle();
QString DefaultRightRemark();
QString DefaultBottomRemark();
}  // namespace Schema
