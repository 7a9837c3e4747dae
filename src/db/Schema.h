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

// The sale keys: every receipt line carries the ID of its header (MainID, 0
// while it has none) and the ID of its item, unit and price in tb_SaleItem
// (SaleKey; one entry per spelling, entries are never changed or removed).
// Triggers keep both on every write, whoever writes, so the sales statistics
// join and group on integers.
// True when the database holds the keys, their index and their triggers.
bool HasSaleKeys(const QSqlDatabase& db);
// Brings a database made before the sale keys up to date: adds the columns,
// the table, the index and the triggers and fills the keys; a server whose
// quantities and unit prices hold two decimals gets columns that keep every
// decimal typed. In one transaction (on a server one desk does it, the others wait and find it
// done). Quick and without changes when the database has them. Returns false
// (with `error` set) when a statement fails; the database is then as it was.
bool Upgrade(QSqlDatabase& db, QString* error = nullptr);
// Whether the sale keys can be used on this connection, as the upgrade when it
// opened found or left them; asks the database only when that is unknown.
// Never changes the database.
bool SaleKeysReady(const QSqlDatabase& db);
// Drops what is known of a connection (it is opened again, maybe elsewhere).
void ForgetSaleKeys(const QSqlDatabase& db);

// A server's start asks its catalog once: this boolean expression (for a
// select list) is true when PrepareServer and Upgrade would find nothing to
// do: the system's tables, the sale keys and quantities typed to every decimal.
QString ServerCurrentExpression();
// The database of this connection was found current: PrepareServer is not
// needed, and the sale keys are there.
void NoteServerCurrent(const QSqlDatabase& db);

// Default texts of the print settings row.
QString DefaultReceiptTitle();
QString DefaultRightRemark();
QString DefaultBottomRemark();
}  // namespace Schema
