#include "Database.h"

#include <atomic>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include <sqlite3.h>

#include "AppPaths.h"
#include "AuditSchema.h"
#include "Config.h"
#include "DataFile.h"
#include "Dialect.h"
#include "PgDriver.h"
#include "PgLink.h"
#include "Schema.h"
#include "ServerConnection.h"
#include "SettingsFile.h"
#include "SqliteBind.h"
#include "TextRules.h"

namespace Database {

namespace {

const QString kDbError = QStringLiteral("EDatabaseError");

std::atomic<quint64> writes{0};
thread_local int uncounted = 0;

void countWrite() {
  if (uncounted == 0) ++writes;
}

QString& cachedKind() {
  static QString k;
  return k;
}

QString resolveKind(const QString& kind) {
  return kind.isEmpty() ? CurrentKind() : kind;
}

QString connectionName(const QString& kind) {
  return QStringLiteral("vesmor_") + kind;
}

// The message of a driver error without anything of the connection.
QString errorText(const QSqlError& e) {
  QString t = e.databaseText().trimmed();
  if (t.isEmpty()) t = e.driverText().trimmed();
  if (t.isEmpty()) t = e.text().trimmed();
  return t;
}

bool isPlainIdentifier(const QString& s) {
  static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
  return re.match(s).hasMatch();
}

bool openSqlite(QSqlDatabase& db) {
  const QString path = AppPaths::databasePath();
  // Nothing is written to a file before it is known to be ours.
  const DataFile::Verdict verdict = DataFile::Inspect(path);
  DataFile::SetReadOnlyNote(verdict.readOnly ? verdict.problem : QString());
  if (verdict.kind == DataFile::Verdict::Refused) {
    DataFile::SetLastProblem(verdict.problem);
    return false;
  }
  const bool fresh = verdict.kind == DataFile::Verdict::Fresh;
  const bool existed = QFileInfo::exists(path);
  if (fresh && !QDir().mkpath(QFileInfo(path).absolutePath())) {
    DataFile::SetLastProblem(
        DataFile::DescribeOpenError(path, QStringLiteral("permission denied")));
    return false;
  }
  db.setDatabaseName(path);
  db.setConnectOptions(verdict.readOnly
                           ? QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000;QSQLITE_OPEN_READONLY")
                           : QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
  QString error;
  Schema::ForgetSaleKeys(db);
  auto fail = [&](const QString& why) {
    db.close();
    // A new file that could not be completed is ours to take back.
    if (fresh && !existed) {
      QFile::remove(path);
      QFile::remove(path + QStringLiteral("-wal"));
      QFile::remove(path + QStringLiteral("-shm"));
      QFile::remove(path + QStringLiteral("-journal"));
    }
    DataFile::SetLastProblem(DataFile::DescribeOpenError(path, why));
    return false;
  };
  if (!db.open()) return fail(errorText(db.lastError()));
  if (verdict.readOnly) {
    DataFile::SetLastProblem(QString());
    return true;
  }
  QSqlQuery q(db);
  if (!q.exec(QStringLiteral("PRAGMA journal_mode=WAL")) ||
      !q.exec(QStringLiteral("PRAGMA synchronous=FULL")))
    return fail(errorText(q.lastError()));
  q.finish();
  if (fresh) {
    // Stamped first: a start cut short leaves a file known to be ours.
    if (!DataFile::Stamp(db, &error) || !Schema::Create(db, &error)) return fail(error);
  } else {
    if (verdict.kind == DataFile::Verdict::Unstamped && !DataFile::Stamp(db, &error))
      return fail(error);
    // A file written by an earlier version (or a restored backup) gets the
    // statistics keys once; the statistics count on the texts without them.
    Schema::Upgrade(db);
  }
  // The operation log, the recycle bin and the receipts' print and void
  // marks; a file that cannot take them is not used.
  if (!AuditSchema::Ensure(db)) return fail(QStringLiteral("无法建立操作日志的数据表"));
  DataFile::SetLastProblem(QString());
  return true;
}

bool openPgsql(QSqlDatabase& db, int timeoutSeconds) {
  const ServerConnection::Settings settings = ServerConnection::ReadSettings();
  if (!settings.problem.isEmpty()) {
    ServerConnection::SetLastError(settings.problem);
    return false;
  }
  ServerConnection::Configure(db, settings, timeoutSeconds);
  Schema::ForgetSaleKeys(db);
  if (!db.open()) {
    ServerConnection::SetLastError(
        ServerConnection::ConnectError(errorText(db.lastError()), settings));
    return false;
  }
  QString error;
  // Every check of the schema in one question to the catalog; only what it
  // finds missing is looked at again (under the schema lock) and added.
  bool tablesCurrent = false, auditCurrent = false, mayCreate = true;
  {
    PgLink::Rows r;
    if (PgLink::Run(PgLink::Handle(db),
                    QStringLiteral("SELECT ") + Schema::ServerCurrentExpression() +
                        QStringLiteral(", ") + AuditSchema::ServerCompleteExpression() +
                        QStringLiteral(", has_schema_privilege(current_schema(), 'CREATE')"),
                    {}, &r, &error) &&
        r.size() == 1 && r.names.size() == 3) {
      tablesCurrent = r.value(0, 0).toBool();
      auditCurrent = r.value(0, 1).toBool();
      mayCreate = r.value(0, 2).toBool();
    }
    error.clear();
  }
  // A desk's role may not create or change tables: the owner sets them up.
  if ((!tablesCurrent || !auditCurrent) && !mayCreate) {
    ServerConnection::SetLastError(ServerConnection::OwnerNeededText(settings));
    db.close();
    return false;
  }
  if (tablesCurrent) {
    Schema::NoteServerCurrent(db);
  } else if (!Schema::PrepareServer(db, &error)) {
    ServerConnection::SetLastError(QStringLiteral("无法在服务器数据库中建立数据表: ") +
                                   ServerConnection::Sanitized(error, settings));
    db.close();
    return false;
  }
  if (!auditCurrent && !AuditSchema::Ensure(db, &error)) {
    ServerConnection::SetLastError(QStringLiteral("无法在服务器数据库中建立操作日志: ") +
                                   ServerConnection::Sanitized(error, settings));
    db.close();
    return false;
  }
  ServerConnection::SetLastError(QString());
  return true;
}

// When the last connect to the server failed (invalid after a success).
QElapsedTimer& serverFailure() {
  static QElapsedTimer t;
  return t;
}

// Kinds with an open Transaction: their statements run without the check
// round trip, and a lost connection fails the transaction as a whole.
QSet<QString>& kindsInTransaction() {
  static QSet<QString> s;
  return s;
}

QSqlQuery prepared(const QSqlDatabase& db, const QString& sql, const QVariantList& params, bool* ok,
                   QString* error) {
  QSqlQuery q(db);
  q.setForwardOnly(true);
  *ok = q.prepare(sql);
  if (*ok) {
    for (const QVariant& v : params) {
      // A null text (an empty cell) is stored as the empty string: text
      // columns hold no nulls.
      if (v.typeId() == QMetaType::QString && v.toString().isNull())
        q.addBindValue(QString(QLatin1String("")));
      else
        q.addBindValue(v);
    }
    *ok = q.exec();
  }
  if (!*ok) *error = errorText(q.lastError());
  return q;
}

// Statements that change rows, prepared once per connection: a receipt
// writes the same line statement forty times, and SQLite compiles the
// statement (with its triggers) at every prepare.
QHash<QString, QHash<QString, QSqlQuery>>& statementCache() {
  static QHash<QString, QHash<QString, QSqlQuery>> cache;
  return cache;
}
constexpr int kMaxCachedStatements = 64;

void forgetStatements() {
  statementCache().clear();
}

// Runs a statement with values through the cache; the rows it changed, or -1
// with `error` set.
int execCached(const QSqlDatabase& db, const QString& sql, const QVariantList& params,
               QString* error) {
  QHash<QString, QSqlQuery>& cache = statementCache()[db.connectionName()];
  auto it = cache.find(sql);
  if (it == cache.end()) {
    if (cache.size() >= kMaxCachedStatements) cache.clear();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(sql)) {
      *error = errorText(q.lastError());
      return -1;
    }
    it = cache.insert(sql, std::move(q));
  }
  QSqlQuery& q = *it;
  for (int i = 0; i < params.size(); ++i) {
    const QVariant& v = params[i];
    // A null text (an empty cell) is stored as the empty string: text
    // columns hold no nulls.
    if (v.typeId() == QMetaType::QString && v.toString().isNull())
      q.bindValue(i, QString(QLatin1String("")));
    else
      q.bindValue(i, v);
  }
  const bool ok = q.exec();
  const int n = ok ? q.numRowsAffected() : -1;
  if (!ok) {
    *error = errorText(q.lastError());
    // A statement that failed is prepared afresh next time.
    cache.erase(it);
  } else {
    q.finish();
  }
  return n;
}

// The SQLite handle under a connection of Qt's SQLite driver, else null.
sqlite3* sqliteHandle(const QSqlDatabase& db) {
  if (!db.isOpen() || db.driverName() != QLatin1String("QSQLITE")) return nullptr;
  const QVariant h = db.driver()->handle();
  if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0) return nullptr;
  return *static_cast<sqlite3* const*>(h.data());
}

// Runs a statement on the server. A connection the statement finds broken
// (the server restarted, the network gone) is opened again and the statement
// sent once more, unless a transaction was open on it, which then fails as a
// whole. `lost` tells that the server cannot be reached now: the connection's
// own message says so, not an error report.
bool runOnServer(const QString& kind, void* pg, const QString& sql, const QVariantList& params,
                 PgLink::Rows* rows, QString* error, bool* lost) {
  *lost = false;
  if (PgLink::Run(pg, sql, params, rows, error)) return true;
  if (PgLink::Alive(pg) || kindsInTransaction().contains(kind)) return false;
  *lost = true;
  if (!OpenConnection(3, kind)) return false;
  pg = PgLink::Handle(Connection(kind));
  if (!pg) return false;
  *lost = false;
  return PgLink::Run(pg, sql, params, rows, error);
}

}  // namespace

// How long a failed connect to the server answers for the calls after it.
constexpr qint64 kServerRetryMs = 1500;

QString CurrentKind() {
  if (cachedKind().isEmpty()) {
    const QString k = Config::String(Config::Key::DatabaseKind).trimmed().toLower();
    cachedKind() = k.isEmpty() ? kAccess : k;
  }
  return cachedKind();
}

QString DecryptKey() {
  return Config::String(Config::Key::DecryptKey);
}

QString GetConnString(const QString& kind) {
  if (kind == kAccess) {
    const QString password = Config::String(Config::Key::AccessPassword);
    return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") +
           AppPaths::exeDirWithSlash() + QStringLiteral("Data\\Data.mdb") +
           QStringLiteral(";Persist Security Info=False;Jet OLEDB:Database Password=\"") +
           password + QStringLiteral("\";");
  }
  const QString section = kind.toLower();
  const QString source = Config::String(Config::Key::ServerDataSource, section);
  const QString database = Config::String(Config::Key::ServerDatabase, section);
  const QString user = Config::String(Config::Key::ServerUserID, section);
  const QString cipher = Config::String(Config::Key::ServerPassword, section);
  QString password;
  if (ServerConnection::IsEncryptedForm(cipher.trimmed()))
    DecryptString(cipher.trimmed(), DecryptKey(), password);
  if (section == QLatin1String("mssql"))
    return "Provider= SQLOLEDB.1; PassWord = " + password +
           ";Persist Security Info = True; User ID = " + user + "; Initial Catalog = " + database +
           "; Data Source = " + source + ";";
  if (section == QLatin1String("sybase_oledb"))
    return "Provider=Sybase.ASEOLEDBProvider;Data Source=" + source + ";Password=" + password +
           ";User ID=" + user + ";Connect Timeout=60;";
  if (section == QLatin1String("sybase_odbc"))
    return "prodiver={Sybase ASE ODBC Driver};dsn=" + source + ";uid=" + user + ";pwd=" + password;
  if (section == kPgsql)
    return "host=" + source.section(':', 0, 0) + " port=" + source.section(':', 1, 1) +
           " dbname=" + database + " user=" + user + " password=" + password;
  return QString();
}

QSqlDatabase Connection(const QString& kindArg) {
  const QString kind = resolveKind(kindArg);
  const QString name = connectionName(kind);
  if (QSqlDatabase::contains(name)) {
    QSqlDatabase db = QSqlDatabase::database(name, false);
    if (db.isOpen()) return db;
  }
  return QSqlDatabase();
}

bool OpenConnection(int timeoutSeconds, const QString& kindArg) {
  const QString kind = resolveKind(kindArg);
  const QString name = connectionName(kind);
  if (QSqlDatabase::contains(name)) {
    QSqlDatabase db = QSqlDatabase::database(name, false);
    if (db.isOpen()) {
      if (kindsInTransaction().contains(kind)) return true;
      if (kind == kAccess) {
        // The file may have been removed or replaced underneath us.
        if (QFileInfo::exists(AppPaths::databasePath())) return true;
        DataSet::CloseSqliteResults();
        forgetStatements();
      } else {
        // A server that went away has said so on the socket: no round trip.
        void* pg = PgLink::Handle(db);
        if (PgLink::Alive(pg)) return true;
        PgLink::Discard(pg);
        forgetStatements();
      }
      db.close();
    }
  }
  if (kind != kAccess && kind != kPgsql) return false;
  if (kind == kPgsql) PgDriver::Register();
  const QString driver = kind == kAccess ? QStringLiteral("QSQLITE") : PgDriver::kName;
  if (!QSqlDatabase::isDriverAvailable(driver)) {
    if (kind == kPgsql)
      ServerConnection::SetLastError(
          QStringLiteral("缺少 PostgreSQL 数据库驱动（Debian 软件包 libqt6sql6-psql）"));
    return false;
  }
  QSqlDatabase db = QSqlDatabase::contains(name) ? QSqlDatabase::database(name, false)
                                                 : QSqlDatabase::addDatabase(driver, name);
  if (kind == kAccess) return openSqlite(db);
  // One try per action: the statements of an action that follow a failed
  // connect fail at once with the same reason, and a new action a moment
  // later tries again.
  QElapsedTimer& lastFailure = serverFailure();
  if (lastFailure.isValid() && !lastFailure.hasExpired(kServerRetryMs)) return false;
  if (openPgsql(db, timeoutSeconds)) {
    lastFailure.invalidate();
    return true;
  }
  lastFailure.start();
  return false;
}

void CloseAll() {
  DataSet::CloseSqliteResults();
  for (const QString& name : QSqlDatabase::connectionNames())
    if (name.startsWith(QLatin1String("vesmor_")))
      PgLink::Discard(PgLink::Handle(QSqlDatabase::database(name, false)));
  forgetStatements();
  for (const QString& name : QSqlDatabase::connectionNames()) {
    if (!name.startsWith(QLatin1String("vesmor_"))) continue;
    {
      QSqlDatabase db = QSqlDatabase::database(name, false);
      db.close();
    }
    QSqlDatabase::removeDatabase(name);
  }
  kindsInTransaction().clear();
  cachedKind().clear();
  serverFailure().invalidate();
}

QString ExactCompare(const QString& field, const QString& kindArg) {
  const QString kind = resolveKind(kindArg);
  const Dialect& d =
      DialectFor(kind == kPgsql ? QStringLiteral("QPSQL") : QStringLiteral("QSQLITE"));
  return d.exactText.arg(field) + QStringLiteral(" = ?");
}

bool Exists(const QString& table, const QString& field, const QString& value, bool ignoreCase) {
  if (!OpenConnection(3, QString())) return false;
  if (!Schema::IsKnownTable(table) || !isPlainIdentifier(field)) {
    ShowErrorReport(QStringLiteral("Exists"), kDbError,
                    QStringLiteral("无效的表名或字段名: %1.%2").arg(table, field));
    return false;
  }
  // Text columns ignore letter case in the store; lower() on both sides keeps
  // the test right for a column that does not.
  const QString where =
      ignoreCase ? QStringLiteral("lower(%1) = lower(?)").arg(field) : ExactCompare(field);
  DataSet ds;
  GetQuery(ds, QStringLiteral("select %1 from %2 where %3").arg(field, table, where), {value});
  return ds.Active() && !ds.Eof();
}

void GetQuery(DataSet& ds, const QString& sql, const QVariantList& params, const QString& kind) {
  ds.Close();
  if (!OpenConnection(3, kind)) return;
  bool ok = false;
  QString error;
  const QSqlDatabase db = Connection(kind);
  if (sqlite3* handle = sqliteHandle(db)) {
    QVariantList values = params;
    for (QVariant& v : values)
      if (v.typeId() == QMetaType::QString && v.toString().isNull()) v = QString(QLatin1String(""));
    if (!ds.attachSqlite(handle, sql, values, &error))
      ShowErrorReport(QStringLiteral("GetQuery"), kDbError, error);
    return;
  }
  if (void* pg = PgLink::Handle(db)) {
    PgLink::Rows rows;
    bool lost = false;
    if (!runOnServer(resolveKind(kind), pg, sql, params, &rows, &error, &lost)) {
      if (!lost) ShowErrorReport(QStringLiteral("GetQuery"), kDbError, error);
      return;
    }
    ds.attachServer(rows.names, std::move(rows.result));
    return;
  }
  QSqlQuery q = prepared(db, sql, params, &ok, &error);
  if (!ok) {
    ShowErrorReport(QStringLiteral("GetQuery"), kDbError, error);
    return;
  }
  ds.attach(std::move(q));
}

QStringList GetStringList(const QString& sql, const QVariantList& params, const QString& kind) {
  QStringList out;
  if (!OpenConnection(3, kind)) return out;
  DataSet ds;
  GetQuery(ds, sql, params, kind);
  for (; !ds.Eof(); ds.Next()) out << ds.AsString(0);
  return out;
}

std::optional<QStringList> ColumnValues(const QString& sql, const QString& field,
                                        const QVariantList& params, const QString& kind) {
  DataSet ds;
  GetQuery(ds, sql, params, kind);
  if (!ds.Active()) {
    ShowErrorReport(QStringLiteral("BindComboBox1"), kDbError,
                    QStringLiteral("Cannot perform this operation on a closed dataset"));
    return std::nullopt;
  }
  const int col = ds.FieldIndex(field);
  if (col < 0) {
    ShowErrorReport(QStringLiteral("BindComboBox1"), kDbError,
                    QStringLiteral("%1: Field '%2' not found").arg(QStringLiteral("ds"), field));
    return std::nullopt;
  }
  QStringList items;
  for (; !ds.Eof(); ds.Next()) items << ds.AsString(col);
  return items;
}

quint64 WriteCount() {
  return writes.load();
}

UncountedWrites::UncountedWrites() {
  ++uncounted;
}

UncountedWrites::~UncountedWrites() {
  --uncounted;
}

int ExecSqlCount(const QString& sql, const QVariantList& params, const QString& kind) {
  countWrite();
  // Half a character would be stored as bytes other readers refuse.
  if (!TextRules::AllWellFormed(params)) {
    ShowErrorMsg(TextRules::BrokenTextMessage());
    return -1;
  }
  if (!OpenConnection(3, kind)) return -1;
  bool ok = false;
  QString error;
  const QSqlDatabase db = Connection(kind);
  if (void* pg = PgLink::Handle(db)) {
    PgLink::Rows rows;
    bool lost = false;
    if (!runOnServer(resolveKind(kind), pg, sql, params, &rows, &error, &lost)) {
      if (!lost) ShowErrorReport(QStringLiteral("ExecSql"), kDbError, error);
      return -1;
    }
    return rows.affected;
  }
  if (!params.isEmpty()) {
    const int n = execCached(db, sql, params, &error);
    if (n < 0) ShowErrorReport(QStringLiteral("ExecSql"), kDbError, error);
    return n;
  }
  QSqlQuery q = prepared(db, sql, params, &ok, &error);
  if (!ok) {
    ShowErrorReport(QStringLiteral("ExecSql"), kDbError, error);
    return -1;
  }
  return q.numRowsAffected();
}

bool ExecSql(const QString& sql, const QVariantList& params, const QString& kind) {
  return ExecSqlCount(sql, params, kind) > 0;
}

bool ExecDeferred(const QString& sql, const QVariantList& params, const QString& kindArg) {
  const QString kind = resolveKind(kindArg);
  void* pg = kindsInTransaction().contains(kind) ? PgLink::Handle(Connection(kind)) : nullptr;
  if (!pg) return ExecSqlCount(sql, params, kind) >= 0;
  if (!TextRules::AllWellFormed(params)) {
    ShowErrorMsg(TextRules::BrokenTextMessage());
    return false;
  }
  countWrite();
  PgLink::Defer(pg, sql, params);
  return true;
}
namespace {

// A statement on the server holds at most this many values (the protocol
// allows 65535): a few hundred rows each.
constexpr int kValuesPerServerStatement = 4000;
// Statements sent together, after which the answers are awaited: the rows in
// flight are what the memory holds.
constexpr int kStatementsPerFlight = 8;
// Rows a statement on the file: a statement with triggers keeps the pages it
// changes to undo itself, once for all of its rows.
constexpr int kRowsPerSqliteStatement = 64;
// SQLite's page cache (KiB) during a bulk load. Every page a transaction
// changes stays in the cache until the commit, or is written out to the log
// early when the cache is full; with the usual 2 MB the indexes that grow in
// no particular order (a receipt's card, its day) are written out and read
// back again and again.
constexpr int kBulkCacheKiB = 64 * 1024;

// The integer a pragma answers, or nullopt.
std::optional<int> pragmaValue(sqlite3* db, const char* sql) {
  sqlite3_stmt* st = nullptr;
  std::optional<int> value;
  if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
    value = sqlite3_column_int(st, 0);
  sqlite3_finalize(st);
  return value;
}

bool setPragma(sqlite3* db, const char* name, int value) {
  const QByteArray sql = QByteArray("PRAGMA ") + name + '=' + QByteArray::number(value);
  return sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

}  // namespace

struct BulkInsert::State {
  QString kind;
  int columns = 0;
  bool failed = false;
  QString head;      // "insert into T (a, b) values "
  QString rowMarks;  // "(?, ?)"
  int rowsPerStatement = 1;
  // Rows not yet in a statement: their texts are bound where they are.
  QVariantList waiting;
  int rowsWaiting = 0;
  // The file: the statement of rowsPerStatement rows, compiled once.
  sqlite3* db = nullptr;
  sqlite3_stmt* full = nullptr;
  // The server: the text of that statement, and statements sent but not
  // yet answered.
  QString fullSql;
  int statementsInFlight = 0;

  bool fail(const QString& error) {
    failed = true;
    if (!error.isEmpty()) ShowErrorReport(QStringLiteral("ExecSql"), kDbError, error);
    return false;
  }
  QString statementOf(int rows) const {
    QString sql = head;
    sql.reserve(head.size() + rows * (rowMarks.size() + 1));
    for (int i = 0; i < rows; ++i) {
      if (i > 0) sql += QLatin1Char(',');
      sql += rowMarks;
    }
    return sql;
  }
  sqlite3_stmt* prepare(int rows) {
    const QByteArray sql = statementOf(rows).toUtf8();
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v3(db, sql.constData(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &st,
                           nullptr) != SQLITE_OK) {
      fail(QString::fromUtf8(sqlite3_errmsg(db)));
      sqlite3_finalize(st);
      return nullptr;
    }
    return st;
  }
  // The waiting rows as one statement on the file.
  bool runWaiting() {
    if (rowsWaiting == 0) return true;
    const bool whole = rowsWaiting == rowsPerStatement;
    sqlite3_stmt* st = whole ? full : prepare(rowsWaiting);
    if (!st) return false;
    countWrite();
    QString error;
    for (int i = 0; i < waiting.size() && error.isEmpty(); ++i)
      if (BindSqliteValue(st, i + 1, waiting[i], true) != SQLITE_OK)
        error = QString::fromUtf8(sqlite3_errmsg(db));
    if (error.isEmpty() && sqlite3_step(st) != SQLITE_DONE)
      error = QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    if (!whole) sqlite3_finalize(st);
    waiting.clear();
    rowsWaiting = 0;
    return error.isEmpty() || fail(error);
  }
  // The waiting rows as one statement on the server, and every few
  // statements (or when `answers`) the server's answers.
  bool sendWaiting(bool answers) {
    if (rowsWaiting > 0) {
      const QString sql = rowsWaiting == rowsPerStatement ? fullSql : statementOf(rowsWaiting);
      const bool sent = ExecDeferred(sql, waiting, kind);
      waiting.clear();
      rowsWaiting = 0;
      if (!sent) {
        failed = true;
        return false;
      }
      ++statementsInFlight;
    }
    if (!answers && statementsInFlight < kStatementsPerFlight) return true;
    statementsInFlight = 0;
    void* pg = PgLink::Handle(Connection(kind));
    QString error;
    if (pg && !PgLink::Flush(pg, &error)) return fail(error);
    return true;
  }
};

BulkLoad::BulkLoad(const QString& kind) : kind_(resolveKind(kind)) {
  if (!OpenConnection(3, kind_)) return;
  sqlite3* db = sqliteHandle(Connection(kind_));
  if (!db) return;
  // Positive: pages (of 4 KB); negative: KiB.
  if (const auto cache = pragmaValue(db, "PRAGMA cache_size")) {
    const qint64 kib = *cache < 0 ? -qint64(*cache) : qint64(*cache) * 4;
    if (kib < kBulkCacheKiB && setPragma(db, "cache_size", -kBulkCacheKiB)) cacheBefore_ = *cache;
  }
  // Only outside a transaction: the setting is taken when one begins.
  if (const auto store = pragmaValue(db, "PRAGMA temp_store");
      store && *store != 2 && sqlite3_get_autocommit(db) && setPragma(db, "temp_store", 2))
    tempStoreBefore_ = *store;
}

BulkLoad::~BulkLoad() {
  sqlite3* db = sqliteHandle(Connection(kind_));
  if (!db) return;
  if (cacheBefore_ != 0) setPragma(db, "cache_size", cacheBefore_);
  if (tempStoreBefore_ >= 0 && sqlite3_get_autocommit(db))
    setPragma(db, "temp_store", tempStoreBefore_);
}

BulkInsert::BulkInsert(const QString& table, const QStringList& columns, const QString& kind)
    : d_(std::make_unique<State>()) {
  d_->kind = resolveKind(kind);
  d_->columns = int(columns.size());
  QStringList marks;
  for (int i = 0; i < d_->columns; ++i) marks << QStringLiteral("?");
  d_->head =
      QStringLiteral("insert into %1 (%2) values ").arg(table, columns.join(QStringLiteral(", ")));
  d_->rowMarks = QLatin1Char('(') + marks.join(QStringLiteral(", ")) + QLatin1Char(')');
  if (!OpenConnection(3, d_->kind)) {
    d_->failed = true;
    return;
  }
  const QSqlDatabase db = Connection(d_->kind);
  if (sqlite3* handle = sqliteHandle(db)) {
    d_->db = handle;
    d_->rowsPerStatement = kRowsPerSqliteStatement;
    d_->full = d_->prepare(d_->rowsPerStatement);
  } else {
    d_->rowsPerStatement = qMax(1, kValuesPerServerStatement / qMax(1, d_->columns));
    d_->fullSql = d_->statementOf(d_->rowsPerStatement);
  }
  d_->waiting.reserve(d_->rowsPerStatement * d_->columns);
}

BulkInsert::~BulkInsert() {
  if (d_->full) sqlite3_finalize(d_->full);
}

bool BulkInsert::Add(const QVariantList& values) {
  if (d_->failed) return false;
  if (values.size() != d_->columns)
    return d_->fail(
        QStringLiteral("一行有 %1 个值，表有 %2 列").arg(values.size()).arg(d_->columns));
  // Half a character would be stored as bytes other readers refuse.
  if (!TextRules::AllWellFormed(values)) {
    ShowErrorMsg(TextRules::BrokenTextMessage());
    d_->failed = true;
    return false;
  }
  d_->waiting += values;
  if (++d_->rowsWaiting < d_->rowsPerStatement) return true;
  return d_->db ? d_->runWaiting() : d_->sendWaiting(false);
}

bool BulkInsert::Finish() {
  if (d_->failed) return false;
  return d_->db ? d_->runWaiting() : d_->sendWaiting(true);
}

bool InsertSql(const QString& sql, const QVariantList& params, const QString& kind) {
  return ExecSql(sql, params, kind);
}
bool UpdateSql(const QString& sql, const QVariantList& params, const QString& kind) {
  return ExecSql(sql, params, kind);
}
bool DeleteSql(const QString& sql, const QVariantList& params, const QString& kind) {
  return ExecSql(sql, params, kind);
}

Transaction::Transaction(const QString& kind) : kind_(resolveKind(kind)) {
  if (!OpenConnection(3, kind_)) return;
  QSqlDatabase db = Connection(kind_);
  // On the server the BEGIN goes out with the first statement.
  if (void* pg = PgLink::Handle(db)) {
    PgLink::Defer(pg, QStringLiteral("BEGIN"), {});
    ok_ = true;
    kindsInTransaction().insert(kind_);
    return;
  }
  ok_ = db.transaction();
  if (!ok_) ShowErrorReport(QStringLiteral("ExecSql"), kDbError, errorText(db.lastError()));
  if (ok_) kindsInTransaction().insert(kind_);
}

bool InTransaction(const QString& kind) {
  return kindsInTransaction().contains(resolveKind(kind));
}

Transaction::~Transaction() {
  if (ok_ && !done_) Rollback();
}

bool Transaction::Commit() {
  if (!ok_ || done_) return false;
  QString error;
  if (CommitQuietly(&error)) return true;
  ShowErrorReport(QStringLiteral("ExecSql"), kDbError, error);
  return false;
}

bool Transaction::CommitQuietly(QString* errorOut) {
  if (!ok_ || done_) return false;
  done_ = true;
  kindsInTransaction().remove(kind_);
  QString error;
  QSqlDatabase db = Connection(kind_);
  if (void* pg = PgLink::Handle(db)) {
    // The writes still waiting go out with the commit: one round trip.
    if (PgLink::Run(pg, QStringLiteral("COMMIT"), {}, nullptr, &error)) return true;
    // A statement before the commit failed: the transaction is still open, aborted.
    QString ignored;
    PgLink::Run(pg, QStringLiteral("ROLLBACK"), {}, nullptr, &ignored);
  } else {
    if (db.commit()) return true;
    error = errorText(db.lastError());
    db.rollback();
  }
  if (errorOut) *errorOut = error;
  return false;
}

void Transaction::Rollback() {
  if (!ok_ || done_) return;
  done_ = true;
  kindsInTransaction().remove(kind_);
  QSqlDatabase db = Connection(kind_);
  if (void* pg = PgLink::Handle(db)) {
    // A transaction the server has not seen yet ends here.
    const bool begun = !PgLink::BeginDeferred(pg);
    PgLink::Discard(pg);
    QString error;
    if (begun) PgLink::Run(pg, QStringLiteral("ROLLBACK"), {}, nullptr, &error);
    return;
  }
  db.rollback();
}

bool DecryptString(const QString& cipher, const QString& key, QString& result) {
  auto hexPair = [&](int pos, bool* ok) { return cipher.mid(pos, 2).toInt(ok, 16); };
  const int L = key.size();
  bool ok = cipher.size() > 2;
  int offset = ok ? hexPair(0, &ok) : 0;
  if (!ok || L == 0) {
    ShowErrorReport(QStringLiteral("DecryptString"), QStringLiteral("EConvertError"),
                    QStringLiteral("'%1' is not a valid integer value")
                        .arg(cipher.size() > 2 ? cipher.left(2) : QStringLiteral("$")));
    return false;
  }
  QString out;
  int p = 0;
  // pos counts from 0 here; the first encoded pair is at index 2.
  for (int pos = 2; pos < cipher.size(); pos += 2) {
    if (pos + 1 >= cipher.size()) break;  // a trailing single character is ignored
    const int b = hexPair(pos, &ok);
    if (!ok) {
      ShowErrorReport(QStringLiteral("DecryptString"), QStringLiteral("EConvertError"),
                      QStringLiteral("'$%1' is not a valid integer value").arg(cipher.mid(pos, 2)));
      return false;
    }
    p = p < L ? p + 1 : 1;
    int t = key.at(p - 1).unicode() ^ b;
    t = t <= offset ? t + 255 - offset : t - offset;
    out += QChar(t);
    offset = b;
  }
  result = out;
  return true;
}

QString EncryptString(const QString& plain, const QString& key, int seed) {
  const int L = key.size();
  if (L == 0) return QString();
  int offset = seed & 0xFF;
  QString out = QStringLiteral("%1").arg(offset, 2, 16, QLatin1Char('0')).toUpper();
  int p = 0;
  for (const QChar c : plain) {
    p = p < L ? p + 1 : 1;
    // The decrypter takes `offset` off (key ^ b), wrapping below at 255.
    int x = c.unicode() + offset;
    if (x > 255) x -= 255;
    const int b = (key.at(p - 1).unicode() ^ x) & 0xFF;
    out += QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0')).toUpper();
    offset = b;
  }
  return out;
}

}  // namespace Database
