#pragma once
#include <QSqlDatabase>
#include <QString>

// The PostgreSQL server several desks share: its settings (section `pgsql` of
// the settings file) and what went wrong when it could not be reached.
namespace ServerConnection {

struct Settings {
  QString host;      // DataSource before ':' (localhost when empty)
  int port = 5432;   // DataSource after ':'
  QString database;  // Database
  QString user;      // UserID
  QString password;  // Password, decrypted
  // libpq's sslmode (empty: not set, libpq's default, which neither insists
  // on encryption nor checks the server) and the CA file, absolute.
  QString sslMode;
  QString sslRootCert;
  // Set when the settings cannot be used as they are (a Password not in the
  // encrypted form, an unknown sslmode): the message to show instead of
  // trying the server.
  QString problem;
  // host:port/database, as messages name the server (never the password).
  QString display() const;
};
Settings ReadSettings();
// True when `cipher` has the form EncryptString writes (pairs of hex digits).
bool IsEncryptedForm(const QString& cipher);

// Gives `db` (a QPSQL connection) the settings, a short connect time-out and
// keep-alives, so an unreachable server fails instead of hanging.
void Configure(QSqlDatabase& db, const Settings& s, int timeoutSeconds);

// The mode a setting written now gets: encrypted, the server's certificate
// and name checked.
inline const QString kNewSslMode = QStringLiteral("verify-full");

// Once at the start: a note when the settings leave the link unencrypted or
// the server unchecked; empty otherwise (and for the SQLite file).
QString StartNote();

// The database lacks the system's tables or needs an upgrade, and the role of
// the settings (a desk's) may not create tables: what the administrator does.
QString OwnerNeededText(const Settings& s);

// Why the last attempt to open the server failed (empty after a success).
// Set by the database access unit; free of the password.
QString LastError();
void SetLastError(const QString& error);
// The driver's message with the password taken out, should it ever appear.
QString Sanitized(const QString& text, const Settings& s);
// Why a connect failed, for a message: the refusals about the link's
// encryption and the server's certificate explained, any other as the driver
// said it; never the password.
QString ConnectError(const QString& text, const Settings& s);

}  // namespace ServerConnection

namespace Database {
// Tries to open the database of the kind in use. Empty when it can be used;
// otherwise one message for the start of the program that names the database
// (the server and database for the server kind, the file for the local one),
// never the password.
QString DescribeConnectionProblem();
}  // namespace Database
