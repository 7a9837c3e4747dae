#pragma once
#include <QString>

// The link to the server: libpq's own TLS (sslmode, sslrootcert of the
// section [pgsql]), and what its refusals mean in the words of the program.
namespace ServerTls {

// The modes libpq knows; only the two verify modes make sure that the other
// end is the school's server and not someone in between.
bool IsKnownMode(const QString& mode);
bool Verifies(const QString& mode);

// The message for a mode libpq does not know (empty when it is known).
QString ModeProblem(const QString& mode);

// libpq's refusal of a connect in the program's words when it is about the
// link's encryption or the server's certificate: why, and what to check
// (the CA file, the host name, the server's TLS). Empty for any other reason.
QString Explain(const QString& libpqText, const QString& host, const QString& rootCert);

// Said once at the start when the settings leave the link unencrypted or the
// server unverified (a setting from before sslmode was read).
QString UnverifiedNote(const QString& mode);

}  // namespace ServerTls
