/*
 * Maps a driver name to its SQL dialect: column types and comparison fragments, one static table
 * for SQLite and one for the PostgreSQL server.
 */
#include "Dialect.h"

#include "PgDriver.h"

const Dialect& DialectFor(const QString& driver) {
  // The `%1` fragments wrap a column name; COLLATE BINARY overrides the NOCASE columns, so
  // comparisons count letter case.
  static const Dialect sqlite{"QSQLITE",
                              "INTEGER PRIMARY KEY AUTOINCREMENT",
                              "TEXT COLLATE NOCASE NOT NULL DEFAULT ''",
                              "TEXT COLLATE NOCASE NOT NULL DEFAULT ''",
                              "REAL NOT NULL DEFAULT 0",
                              "TEXT",
                              "%1 COLLATE BINARY",
                              "%1 COLLATE BINARY",
                              "REAL NOT NULL DEFAULT 0"};
  // Casting CITEXT to text likewise makes comparisons case-sensitive.
  static const Dialect pgsql{"QPSQL",
                             "SERIAL PRIMARY KEY",
                             "CITEXT NOT NULL DEFAULT ''",
                             "CITEXT NOT NULL DEFAULT ''",
                             "NUMERIC(18,2) NOT NULL DEFAULT 0",
                             "TIMESTAMP(0)",
                             "%1::text",
                             "(%1::text)",
                             "NUMERIC NOT NULL DEFAULT 0"};
  // Any driver that IsServer rejects gets SQLite; both tables are built once, so the reference
  // stays valid.
  return PgDriver::IsServer(driver) ? pgsql : sqlite;
}
