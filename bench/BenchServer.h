#pragma once
// The PostgreSQL server the server figures are measured on, as the env file of
// scripts/pg-cluster names it (VESMOR_PG_*), and a connection to it as its
// owner, over TLS when the env file asks for it.
#include <QSqlDatabase>
#include <QString>

namespace bench {

struct Server {
  QString host, user, password, database, sslMode, sslRootCert;
  int port = 0;
  bool named() const { return !host.isEmpty() && port > 0; }
};

inline Server ServerFromEnv() {
  Server s;
  s.host = qEnvironmentVariable("VESMOR_PG_HOST");
  s.port = qEnvironmentVariableIntValue("VESMOR_PG_PORT");
  s.user = qEnvironmentVariable("VESMOR_PG_USER");
  s.password = qEnvironmentVariable("VESMOR_PG_PASSWORD");
  s.database = qEnvironmentVariable("VESMOR_PG_DATABASE");
  s.sslMode = qEnvironmentVariable("VESMOR_PG_SSLMODE");
  s.sslRootCert = qEnvironmentVariable("VESMOR_PG_SSLROOTCERT");
  return s;
}

// The connection `name` to `database`, opened if it can be (isOpen() says).
inline QSqlDatabase OpenServerDb(const Server& s, const QString& database, const QString& name) {
  QSqlDatabase db = QSqlDatabase::addDatabase("QPSQL", name);
  db.setHostName(s.host);
  db.setPort(s.port);
  db.setUserName(s.user);
  db.setPassword(s.password);
  db.setDatabaseName(database);
  QString options = "connect_timeout=5";
  if (!s.sslMode.isEmpty()) options += ";sslmode=" + s.sslMode;
  if (!s.sslRootCert.isEmpty()) options += ";sslrootcert='" + s.sslRootCert + "'";
  db.setConnectOptions(options);
  db.open();
  return db;
}

}  // namespace bench
