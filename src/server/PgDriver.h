#pragma once
#include <QSqlDriver>
#include <QString>

// The program's own connection to the server: a Qt SQL driver over libpq
// whose statements go through PgLink. Qt's PostgreSQL driver sends five
// statements of its own after connecting (the version, the backslash check,
// the encoding, the date style, the bytea format), a round trip each; here the
// session's settings travel in the connect packet (the connect options'
// `options` and `client_encoding`) and opening costs only the connect itself.
namespace PgDriver {

// The name the driver is registered under (QSqlDatabase::addDatabase).
inline const QString kName = QStringLiteral("VESMOR_PG");
// Registers the driver once; later calls do nothing.
void Register();
// True for this driver and for Qt's PostgreSQL driver: the server's dialect.
bool IsServer(const QString& driverName);

}  // namespace PgDriver
