#pragma once
#include <QVariant>

struct sqlite3_stmt;

// Binds one value as Qt's SQLite driver binds it, so that every path of the
// program stores and compares alike. With `lend` a text or blob is read where
// the variant holds it, which must then live until the statement has run and
// its values are cleared; otherwise SQLite takes a copy.
int BindSqliteValue(sqlite3_stmt* st, int index, const QVariant& v, bool lend = false);
