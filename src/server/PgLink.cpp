#include "PgLink.h"

#include "PgDriver.h"

#include <libpq-fe.h>
#include <poll.h>

#include <QDateTime>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <QSqlDriver>
#include <vector>

namespace PgLink {

namespace {

struct Statement {
  QByteArray sql;
  std::vector<QByteArray> values;
  std::vector<bool> nulls;
  std::vector<int> formats;
};

// Per thread: a connection is used by the thread that opened it only (the
// list's count runs on a connection of its own in a worker).
QHash<void*, QVector<Statement>>& waiting() {
  static thread_local QHash<void*, QVector<Statement>> w;
  return w;
}

// Values as Qt's PostgreSQL driver writes them into its statements, so both
// paths store alike.
void addValue(Statement& s, const QVariant& v) {
  QByteArray text;
  bool null = false;
  int format = 0;
  if (v.isNull() && v.typeId() != QMetaType::QString) {
    null = true;
  } else {
    switch (v.typeId()) {
      case QMetaType::Bool:
        // Taken by a boolean and by an integer column alike.
        text = v.toBool() ? "1" : "0";
        break;
      case QMetaType::Int:
      case QMetaType::UInt:
      case QMetaType::LongLong:
      case QMetaType::ULongLong:
      case QMetaType::Long:
      case QMetaType::ULong:
      case QMetaType::Short:
      case QMetaType::UShort:
        text = v.toByteArray();
        break;
      case QMetaType::Double:
      case QMetaType::Float:
        text = QByteArray::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
        break;
      case QMetaType::QByteArray:
        text = v.toByteArray();
        format = 1;
        break;
      case QMetaType::QDate:
        text = v.toDate().toString(Qt::ISODate).toUtf8();
        break;
      case QMetaType::QTime:
        text = v.toTime().toString(QStringLiteral("hh:mm:ss.zzz")).toUtf8();
        break;
      case QMetaType::QDateTime:
        text = v.toDateTime().toString(Qt::ISODateWithMs).toUtf8();
        break;
      default:
        // A null text (an empty cell) is the empty string: text columns hold no nulls.
        text = v.toString().toUtf8();
        break;
    }
  }
  s.values.push_back(text);
  s.nulls.push_back(null);
  s.formats.push_back(format);
}

Statement make(const QString& sql, const QVariantList& params) {
  Statement s;
  s.sql = Numbered(sql);
  for (const QVariant& v : params) addValue(s, v);
  return s;
}

// The values of a statement as libpq takes them.
struct Bound {
  explicit Bound(const Statement& s) : values(s.values.size()), lengths(s.values.size()) {
    for (size_t i = 0; i < s.values.size(); ++i) {
      values[i] = s.nulls[i] ? nullptr : s.values[i].constData();
      lengths[i] = int(s.values[i].size());
    }
  }
  std::vector<const char*> values;
  std::vector<int> lengths;
};

bool send(PGconn* c, const Statement& s) {
  const Bound b(s);
  return PQsendQueryParams(c, s.sql.constData(), int(s.values.size()), nullptr, b.values.data(),
                           b.lengths.data(), s.formats.data(), 0) == 1;
}

QString messageOf(PGconn* c, const PGresult* r) {
  const char* m = r ? PQresultErrorMessage(r) : nullptr;
  if (!m || !*m) m = PQerrorMessage(c);
  QString t = QString::fromUtf8(m).trimmed();
  return t.isEmpty() ? QStringLiteral("server connection lost") : t;
}

int digits(const char* p, int n) {
  int v = 0;
  for (int i = 0; i < n; ++i) {
    if (p[i] < '0' || p[i] > '9') return -1;
    v = v * 10 + (p[i] - '0');
  }
  return v;
}

// "yyyy-MM-dd hh:mm:ss", the form of a timestamp(0).
bool plainDateTime(const char* p, int len) {
  return len == 19 && p[4] == '-' && p[7] == '-' && p[10] == ' ' && p[13] == ':' && p[16] == ':';
}

QDateTime dateTimeOf(const QByteArray& raw) {
  // The plain form read directly.
  const char* p = raw.constData();
  if (plainDateTime(p, int(raw.size()))) {
    const QDate d(digits(p, 4), digits(p + 5, 2), digits(p + 8, 2));
    const QTime t(digits(p + 11, 2), digits(p + 14, 2), digits(p + 17, 2));
    if (d.isValid() && t.isValid()) return QDateTime(d, t);
  }
  QString t = QString::fromLatin1(raw);
  t.replace(QLatin1Char(' '), QLatin1Char('T'));
  // "+08" as the server writes an offset is "+08:00" to Qt.
  static const QRegularExpression shortOffset(QStringLiteral("([+-]\\d\\d)$"));
  t.replace(shortOffset, QStringLiteral("\\1:00"));
  QDateTime d = QDateTime::fromString(t, Qt::ISODateWithMs);
  if (d.isValid() && d.timeSpec() != Qt::LocalTime) d = d.toLocalTime();
  return d;
}

Result::Kind kindOf(Oid type) {
  switch (type) {
    case 16:  // bool
      return Result::Kind::Bool;
    case 20:  // int8
    case 21:  // int2
    case 23:  // int4
    case 26:  // oid
      return Result::Kind::Integer;
    case 700:   // float4
    case 701:   // float8
    case 1700:  // numeric
      return Result::Kind::Real;
    case 1082:  // date
      return Result::Kind::Date;
    case 1083:  // time
      return Result::Kind::Time;
    case 1114:  // timestamp
    case 1184:  // timestamptz
      return Result::Kind::DateTime;
    case 17:  // bytea
      return Result::Kind::Bytes;
    default:  // texts (citext among them: its number differs from server to server)
      return Result::Kind::Text;
  }
}

void take(PGresult* r, Rows* out) {
  out->names.clear();
  out->result.reset();
  out->affected = QByteArray(PQcmdTuples(r)).toInt();
  if (PQresultStatus(r) != PGRES_TUPLES_OK) return;
  const int cols = PQnfields(r);
  for (int c = 0; c < cols; ++c) out->names << QString::fromUtf8(PQfname(r, c));
  out->result = std::make_shared<const Result>(r);
}

bool succeeded(const PGresult* r) {
  const ExecStatusType st = PQresultStatus(r);
  if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) return false;
  // A commit of a transaction that failed earlier answers ROLLBACK.
  return qstrcmp(PQcmdStatus(const_cast<PGresult*>(r)), "ROLLBACK") != 0;
}

// Sends every statement in one pipeline with one Sync: one round trip.
// The result of the last one goes to `out`.
bool runAll(PGconn* c, const QVector<Statement>& all, Rows* out, QString* error,
            bool lastIsCommit) {
  if (all.size() == 1) {
    const Statement& s = all.front();
    const Bound b(s);
    PGresult* r = PQexecParams(c, s.sql.constData(), int(s.values.size()), nullptr, b.values.data(),
                               b.lengths.data(), s.formats.data(), 0);
    bool ok = r && (lastIsCommit ? succeeded(r)
                                 : (PQresultStatus(r) == PGRES_COMMAND_OK ||
                                    PQresultStatus(r) == PGRES_TUPLES_OK));
    if (ok && out) {
      take(r, out);
      if (out->result) r = nullptr;  // the rows hold it now
    }
    if (!ok)
      *error = r && lastIsCommit && PQresultStatus(r) == PGRES_COMMAND_OK
                   ? QStringLiteral("the transaction was rolled back")
                   : messageOf(c, r);
    PQclear(r);
    return ok;
  }
  if (PQenterPipelineMode(c) != 1) {
    *error = messageOf(c, nullptr);
    return false;
  }
  bool sent = true;
  for (const Statement& s : all) sent = sent && send(c, s);
  sent = sent && PQpipelineSync(c) == 1;
  bool ok = sent;
  if (!sent) *error = messageOf(c, nullptr);
  if (sent) {
    // One result (then a null) per statement, then the Sync's.
    for (int i = 0; i < all.size(); ++i) {
      PGresult* r = PQgetResult(c);
      if (!r) {
        if (ok) *error = messageOf(c, nullptr);
        ok = false;
        break;
      }
      const bool last = i == all.size() - 1;
      const ExecStatusType st = PQresultStatus(r);
      const bool good =
          (last && lastIsCommit) ? succeeded(r) : (st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK);
      if (!good && ok) {
        *error = st == PGRES_PIPELINE_ABORTED ? QStringLiteral("the transaction was rolled back")
                                              : messageOf(c, r);
        ok = false;
      }
      if (good && last && out) {
        take(r, out);
        if (out->result) r = nullptr;  // the rows hold it now
      }
      PQclear(r);
      while ((r = PQgetResult(c)) != nullptr) PQclear(r);
    }
    for (;;) {
      PGresult* r = PQgetResult(c);
      if (!r) break;
      const bool sync = PQresultStatus(r) == PGRES_PIPELINE_SYNC;
      PQclear(r);
      if (sync) break;
    }
  }
  PQexitPipelineMode(c);
  return ok;
}

}  // namespace

Result::Result(void* pgresult) : r_(pgresult) {
  auto* r = static_cast<PGresult*>(r_);
  rows_ = PQntuples(r);
  columns_ = PQnfields(r);
  kinds_.reserve(columns_);
  for (int c = 0; c < columns_; ++c) kinds_ << kindOf(PQftype(r, c));
}

Result::~Result() {
  PQclear(static_cast<PGresult*>(r_));
}

bool Result::isNull(int row, int column) const {
  return PQgetisnull(static_cast<PGresult*>(r_), row, column) == 1;
}

const char* Result::text(int row, int column, int* size) const {
  auto* r = static_cast<PGresult*>(r_);
  *size = PQgetlength(r, row, column);
  return PQgetvalue(r, row, column);
}

QVariant Result::value(int row, int column) const {
  if (row < 0 || row >= rows_ || column < 0 || column >= columns_ || isNull(row, column))
    return QVariant();
  int len = 0;
  const char* v = text(row, column, &len);
  switch (kinds_[column]) {
    case Kind::Bool:
      return QVariant(v[0] == 't');
    case Kind::Integer: {
      const Oid type = PQftype(static_cast<PGresult*>(r_), column);
      if (type == 20) return QVariant(QByteArray::fromRawData(v, len).toLongLong());
      if (type == 26) return QVariant(QByteArray::fromRawData(v, len).toUInt());
      return QVariant(QByteArray::fromRawData(v, len).toInt());
    }
    case Kind::Real:
      return QVariant(QByteArray::fromRawData(v, len).toDouble());
    case Kind::Date:
      return QVariant(QDate::fromString(QString::fromLatin1(v, len), Qt::ISODate));
    case Kind::Time:
      return QVariant(QTime::fromString(QString::fromLatin1(v, len), Qt::ISODateWithMs));
    case Kind::DateTime:
      // The plain yyyy-MM-dd hh:mm:ss of a timestamp(0) stays text, as the
      // file holds a date: a long list then shows it without a date value
      // made and written out again for every row.
      if (plainDateTime(v, len)) return QVariant(QString::fromLatin1(v, len));
      return QVariant(dateTimeOf(QByteArray(v, len)));
    case Kind::Bytes: {
      size_t n = 0;
      unsigned char* b = PQunescapeBytea(reinterpret_cast<const unsigned char*>(v), &n);
      QByteArray out(reinterpret_cast<const char*>(b), qsizetype(n));
      PQfreemem(b);
      return out;
    }
    case Kind::Text:
      break;
  }
  return QVariant(QString::fromUtf8(v, len));
}

void* Handle(const QSqlDatabase& db) {
  if (!db.isOpen() || !PgDriver::IsServer(db.driverName())) return nullptr;
  const QVariant h = db.driver()->handle();
  // Qt names the type after libpq's struct.
  if (!h.isValid() ||
      (qstrcmp(h.typeName(), "pg_conn*") != 0 && qstrcmp(h.typeName(), "PGconn*") != 0))
    return nullptr;
  return *static_cast<PGconn* const*>(h.data());
}

bool Alive(void* conn) {
  auto* c = static_cast<PGconn*>(conn);
  if (!c || PQstatus(c) != CONNECTION_OK) return false;
  // Nothing to read on an idle connection; something there is a notice, or
  // the server's goodbye and then the end of the stream (read in a second go).
  for (int i = 0; i < 4; ++i) {
    pollfd p{PQsocket(c), POLLIN, 0};
    if (::poll(&p, 1, 0) <= 0) break;
    if (PQconsumeInput(c) != 1) return false;
    while (PGnotify* n = PQnotifies(c)) PQfreemem(n);
  }
  return PQstatus(c) == CONNECTION_OK;
}

bool Run(void* conn, const QString& sql, const QVariantList& params, Rows* out, QString* error) {
  auto* c = static_cast<PGconn*>(conn);
  QVector<Statement> all = waiting().take(conn);
  all.append(make(sql, params));
  const bool commit = sql.trimmed().compare(QLatin1String("COMMIT"), Qt::CaseInsensitive) == 0;
  return runAll(c, all, out, error, commit);
}

void Defer(void* conn, const QString& sql, const QVariantList& params) {
  waiting()[conn].append(make(sql, params));
}

bool Flush(void* conn, QString* error) {
  QVector<Statement> all = waiting().take(conn);
  if (all.isEmpty()) return true;
  return runAll(static_cast<PGconn*>(conn), all, nullptr, error, false);
}

bool HasDeferred(void* conn) {
  return !waiting().value(conn).isEmpty();
}

void Discard(void* conn) {
  waiting().remove(conn);
}

bool BeginDeferred(void* conn) {
  const QVector<Statement> w = waiting().value(conn);
  return !w.isEmpty() && w.front().sql == "BEGIN";
}

QByteArray Numbered(const QString& sql) {
  QString out;
  out.reserve(sql.size() + 16);
  int n = 0;
  QChar quote;
  for (const QChar ch : sql) {
    if (!quote.isNull()) {
      if (ch == quote) quote = QChar();
      out += ch;
    } else if (ch == QLatin1Char('\'') || ch == QLatin1Char('"')) {
      quote = ch;
      out += ch;
    } else if (ch == QLatin1Char('?')) {
      out += QLatin1Char('$') + QString::number(++n);
    } else {
      out += ch;
    }
  }
  return out.toUtf8();
}

QString PasswordVerifier(void* conn, const QString& password, const QString& role) {
  if (!conn) return QString();
  char* v = PQencryptPasswordConn(static_cast<PGconn*>(conn), password.toUtf8().constData(),
                                  role.toUtf8().constData(), "scram-sha-256");
  if (!v) return QString();
  const QString out = QString::fromUtf8(v);
  PQfreemem(v);
  return out;
}

}  // namespace PgLink
