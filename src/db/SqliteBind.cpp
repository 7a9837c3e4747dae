/*
 * Binds one QVariant to one SQLite statement parameter, choosing the SQLite storage class from the
 * variant's type. A null variant binds NULL. An empty string binds zero-length text, not NULL.
 * Whole numbers bind as int or int64, and floating point binds as double. Dates and times bind as
 * fixed-format text, and any other type binds as its toString() text. Only strings and byte arrays
 * honour `lend`; every other text is copied by SQLite.
 */
#include "SqliteBind.h"

#include <sqlite3.h>

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QTime>

int BindSqliteValue(sqlite3_stmt* st, int index, const QVariant& v, bool lend) {
  // SQLITE_STATIC makes SQLite read the caller's buffer in place, and SQLITE_TRANSIENT makes it
  // take its own copy before returning.
  const auto keep = lend ? SQLITE_STATIC : SQLITE_TRANSIENT;
  if (v.isNull()) return sqlite3_bind_null(st, index);
  switch (v.typeId()) {
    case QMetaType::QString: {
      const QString& s = *static_cast<const QString*>(v.constData());
      // A static empty literal with length 0 keeps an empty QString as empty text rather than
      // NULL.
      if (s.isEmpty()) return sqlite3_bind_text(st, index, "", 0, SQLITE_STATIC);
      // The length is in bytes, not characters: "abc" is 3 UTF-16 units, so 6 bytes.
      return sqlite3_bind_text16(st, index, s.constData(), int(s.size() * sizeof(char16_t)), keep);
    }
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UShort:
      return sqlite3_bind_int(st, index, v.toInt());
    // UInt joins the 64-bit group because its values above INT_MAX would not fit sqlite3_bind_int.
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
      return sqlite3_bind_int64(st, index, v.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
      return sqlite3_bind_double(st, index, v.toDouble());
    case QMetaType::QByteArray: {
      const QByteArray& b = *static_cast<const QByteArray*>(v.constData());
      return sqlite3_bind_blob64(st, index, b.constData(), sqlite3_uint64(b.size()), keep);
    }
    // Made here, so copied.
    case QMetaType::QDateTime:
      return BindSqliteValue(st, index, v.toDateTime().toString(Qt::ISODateWithMs));
    case QMetaType::QTime:
      return BindSqliteValue(st, index, v.toTime().toString(QStringLiteral("hh:mm:ss.zzz")));
    default: {
      // Any remaining type goes through toString() into a local, so it must be copied.
      const QString t = v.toString();
      return sqlite3_bind_text16(st, index, t.utf16(), int(t.size() * sizeof(char16_t)),
                                 SQLITE_TRANSIENT);
    }
  }
}
