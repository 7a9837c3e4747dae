#pragma once
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVector>

// Statements on the PostgreSQL server through the connection's own libpq
// handle. Every statement costs a round trip to the server, which at a
// distance (a desk across a VPN) is the whole of its time; so a statement
// goes out in one message flight with its values bound, and writes whose
// outcome can wait (inside a transaction) go out together with the statement
// after them or with the commit.
namespace PgLink {

// The PGconn of an open server connection (the program's own driver or Qt's),
// as a void pointer; null for any other.
void* Handle(const QSqlDatabase& db);

// True when the connection still stands. Costs no round trip: a server that
// shut down or restarted has told so on the socket already.
bool Alive(void* conn);

struct Rows {
  QStringList names;
  QVector<QVector<QVariant>> rows;
  int affected = 0;  // rows a command changed
};

// Runs the statements waiting on `conn` and then `sql` with `params` bound
// (`?` placeholders), all in one round trip. False with `error` set when any
// of them fails; the ones waiting are gone either way.
bool Run(void* conn, const QString& sql, const QVariantList& params, Rows* out, QString* error);
// Keeps a statement to go out with the next Run (or Flush).
void Defer(void* conn, const QString& sql, const QVariantList& params);
// Sends what waits on its own; true when nothing waits.
bool Flush(void* conn, QString* error);
bool HasDeferred(void* conn);
// Forgets what waits (a transaction rolled back before it reached the server).
void Discard(void* conn);
// True when a "BEGIN" waits that the server has not seen yet.
bool BeginDeferred(void* conn);

// The SCRAM verifier of `password` for `role`, made here the way the server
// keeps it: a role's password then reaches the server (and its logs) only in
// that form. Empty when libpq cannot make it.
QString PasswordVerifier(void* conn, const QString& password, const QString& role);

// The statement text with `?` as $1, $2 ... (quoted text left alone).
QByteArray Numbered(const QString& sql);

}  // namespace PgLink
