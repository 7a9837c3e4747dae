/*
 * A Qt SQL driver that opens a libpq connection itself and runs every statement through
 * PgLink::Run, which reads a result whole. Driver owns the PGconn and hands it to each Result it
 * creates. Result keeps the fetched rows and only moves its cursor over them, so fetching costs no
 * round trip. Statements deferred in PgLink for this connection are dropped on close and on
 * rollback. Register makes the driver known to QSqlDatabase under kName.
 */
#include "PgDriver.h"

#include <libpq-fe.h>

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>
#include <QSqlResult>
#include <QVector>
#include <vector>

#include "PgLink.h"

// Lets handle() wrap the PGconn pointer in a QVariant; PgLink::Handle reads it back by this type's
// name.
Q_DECLARE_OPAQUE_POINTER(PGconn*)
Q_DECLARE_METATYPE(PGconn*)

namespace PgDriver {

namespace {

class Driver;

// A statement's rows, read whole in one round trip.
class Result : public QSqlResult {
 public:
  explicit Result(const Driver* driver);

 protected:
  // Reads column i of the current row; before the first row, past the end or on a null cell the
  // value is an invalid QVariant.
  QVariant data(int i) override { return rows_.value(at(), i); }
  bool isNull(int i) override { return data(i).isNull(); }
  bool reset(const QString& query) override { return run(query, {}); }
  // Only stores the text: the `?` marks are numbered and the values bound when exec runs it, so
  // preparing costs no round trip.
  bool prepare(const QString& query) override {
    setQuery(query);
    return true;
  }
  bool exec() override { return run(lastQuery(), boundValues()); }
  // Every row is already in memory, so any index can be reached directly; only a statement that
  // returned columns has rows to fetch.
  bool fetch(int i) override {
    if (!isActive() || !isSelect() || i < 0 || i >= rows_.size()) return false;
    setAt(i);
    return true;
  }
  bool fetchFirst() override { return fetch(0); }
  bool fetchLast() override { return fetch(rows_.size() - 1); }
  int size() override { return isSelect() ? rows_.size() : -1; }
  int numRowsAffected() override { return rows_.affected; }
  // Every field is typed as text whatever the column holds; data() still returns values with their
  // own types.
  QSqlRecord record() const override {
    QSqlRecord r;
    for (const QString& name : rows_.names)
      r.append(QSqlField(name, QMetaType(QMetaType::QString)));
    return r;
  }

 private:
  bool run(const QString& sql, const QVariantList& params);
  PgLink::Rows rows_;
};

class Driver : public QSqlDriver {
 public:
  Driver() = default;
  ~Driver() override { close(); }

  PGconn* conn() const { return conn_; }

  // QuerySize holds because the whole result is read at once; PositionalPlaceholders because
  // PgLink turns each `?` into $1, $2 and so on.
  bool hasFeature(DriverFeature f) const override {
    switch (f) {
      case Transactions:
      case QuerySize:
      case PreparedQueries:
      case PositionalPlaceholders:
      case Unicode:
      case BLOB:
      case LowPrecisionNumbers:
        return true;
      default:
        return false;
    }
  }

  bool open(const QString& db, const QString& user, const QString& password, const QString& host,
            int port, const QString& options) override {
    // Closing first drops a previous connection and its waiting statements before a new one is
    // made.
    close();
    // Keywords and values apart: nothing needs quoting, a password included.
    std::vector<QByteArray> keys, values;
    // An empty value is left out, so libpq falls back to its own default for that keyword; a port
    // of 0 or less is left out the same way.
    auto add = [&](const char* k, const QString& v) {
      if (v.isEmpty()) return;
      keys.emplace_back(k);
      values.push_back(v.toUtf8());
    };
    add("host", host);
    if (port > 0) add("port", QString::number(port));
    add("dbname", db);
    add("user", user);
    add("password", password);
    add("client_encoding", QStringLiteral("UTF8"));
    // Options are "key=value" pairs split by ';'. For example, "options='-c
    // search_path=x';connect_timeout=5" gives the key "options" with its quotes removed, then
    // "connect_timeout". An entry with no '=' or an empty key is skipped.
    for (const QString& option : options.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
      const int eq = option.indexOf(QLatin1Char('='));
      if (eq <= 0) continue;
      QString value = option.mid(eq + 1).trimmed();
      if (value.size() >= 2 && value.startsWith(QLatin1Char('\'')) &&
          value.endsWith(QLatin1Char('\'')))
        value = value.mid(1, value.size() - 2);
      keys.push_back(option.left(eq).trimmed().toUtf8());
      values.push_back(value.toUtf8());
    }
    // The pointers point into keys and values, which must outlive the call; both lists end with a
    // null, as PQconnectdbParams requires.
    std::vector<const char*> k, v;
    for (size_t i = 0; i < keys.size(); ++i) {
      k.push_back(keys[i].constData());
      v.push_back(values[i].constData());
    }
    k.push_back(nullptr);
    v.push_back(nullptr);
    conn_ = PQconnectdbParams(k.data(), v.data(), 0);
    // The error text is copied before PQfinish, because it belongs to the connection that PQfinish
    // frees.
    if (PQstatus(conn_) != CONNECTION_OK) {
      setLastError(QSqlError(QStringLiteral("Unable to connect"),
                             QString::fromUtf8(PQerrorMessage(conn_)).trimmed(),
                             QSqlError::ConnectionError));
      PQfinish(conn_);
      conn_ = nullptr;
      setOpenError(true);
      return false;
    }
    setOpen(true);
    setOpenError(false);
    return true;
  }

  void close() override {
    if (conn_) {
      // Statements waiting for this connection are dropped, so none of them goes out later.
      PgLink::Discard(conn_);
      PQfinish(conn_);
    }
    conn_ = nullptr;
    if (isOpen()) setOpen(false);
    setOpenError(false);
  }

  QSqlResult* createResult() const override { return new Result(this); }
  QVariant handle() const override { return QVariant::fromValue(conn_); }

  bool beginTransaction() override { return command("BEGIN"); }
  bool commitTransaction() override { return command("COMMIT"); }
  // The deferred writes have not reached the server, so they are dropped and only ROLLBACK is
  // sent.
  bool rollbackTransaction() override {
    PgLink::Discard(conn_);
    return command("ROLLBACK");
  }

  QStringList tables(QSql::TableType type) const override {
    QStringList kinds;
    // These are the catalog's relkind letters: ordinary and partitioned tables, plain and
    // materialized views.
    if (type & QSql::Tables) kinds << QStringLiteral("'r'") << QStringLiteral("'p'");
    if (type & QSql::Views) kinds << QStringLiteral("'v'") << QStringLiteral("'m'");
    QStringList out;
    if (!conn_ || kinds.isEmpty()) return out;
    PgLink::Rows rows;
    QString error;
    // Tables of the public schema by their name, others as schema.name.
    if (!PgLink::Run(
            conn_,
            QStringLiteral("SELECT c.relname::text, n.nspname::text FROM pg_catalog.pg_class "
                           "c JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
                           "WHERE c.relkind IN (%1) AND n.nspname NOT IN ('pg_catalog', "
                           "'information_schema') AND n.nspname NOT LIKE 'pg_toast%'")
                .arg(kinds.join(QLatin1Char(','))),
            {}, &rows, &error))
      return out;
    // For example, "orders" in schema "sales" is listed as "sales.orders", while "items" in public
    // is listed as "items".
    for (int i = 0; i < rows.size(); ++i) {
      const QString schema = rows.value(i, 1).toString();
      out << (schema == QLatin1String("public")
                  ? rows.value(i, 0).toString()
                  : schema + QLatin1Char('.') + rows.value(i, 0).toString());
    }
    return out;
  }

  QSqlRecord record(const QString& table) const override {
    QSqlRecord r;
    if (!conn_) return r;
    PgLink::Rows rows;
    QString error;
    // "WHERE false" returns no rows but still returns the column names. The table name goes into
    // the text exactly as given.
    if (!PgLink::Run(conn_, QStringLiteral("SELECT * FROM %1 WHERE false").arg(table), {}, &rows,
                     &error))
      return r;
    for (const QString& name : rows.names)
      r.append(QSqlField(name, QMetaType(QMetaType::QString), table));
    return r;
  }

 private:
  bool command(const char* sql) {
    if (!conn_) return false;
    QString error;
    // Run sends the deferred statements first, so a COMMIT carries the waiting writes with it; Run
    // also counts a COMMIT answered by ROLLBACK as failed.
    if (PgLink::Run(conn_, QString::fromLatin1(sql), {}, nullptr, &error)) return true;
    setLastError(QSqlError(QString::fromLatin1(sql), error, QSqlError::TransactionError));
    return false;
  }

  PGconn* conn_ = nullptr;
};

Result::Result(const Driver* driver) : QSqlResult(driver) {}

bool Result::run(const QString& sql, const QVariantList& params) {
  // Rows and cursor are cleared first, so a failed run leaves no rows from the previous statement.
  rows_ = PgLink::Rows();
  setAt(QSql::BeforeFirstRow);
  auto* c = static_cast<const Driver*>(driver())->conn();
  QString error;
  if (!c || !PgLink::Run(c, sql, params, &rows_, &error)) {
    setLastError(QSqlError(QStringLiteral("Unable to create query"),
                           c ? error : QStringLiteral("not connected"), QSqlError::StatementError));
    setActive(false);
    return false;
  }
  // Names are filled only for a result with rows, so a command such as an INSERT without RETURNING
  // is not a select.
  setSelect(!rows_.names.isEmpty());
  setActive(true);
  return true;
}

}  // namespace

void Register() {
  // The static's initializer runs once, even across threads; Qt keeps the creator it is handed.
  static const bool done = [] {
    QSqlDatabase::registerSqlDriver(kName, new QSqlDriverCreator<Driver>);
    return true;
  }();
  Q_UNUSED(done);
}

bool IsServer(const QString& driverName) {
  // Qt's own PostgreSQL driver counts too, so PgLink::Handle also works on its connections.
  return driverName == kName || driverName == QLatin1String("QPSQL");
}

}  // namespace PgDriver
