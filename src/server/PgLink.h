#pragma once
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVector>
#include <memory>

// Statements on the PostgreSQL server through the connection's own libpq
// handle. Every statement costs a round trip to the server, which at a
// distance (a desk across a VPN) is the whole of its time; so a statement
// goes out in one message flight with its values bound, and writes whose
// outcome can wait (inside a transaction) go out together with the statement
// after them or with the commit.
namespace PgLink {

// The PGconn of an open server connection (the program's own driver or Qt's),
// as a void pointer; null for any other.
void* Handle(const QSqlDatabase& db);

// True when the connection still stands. Costs no round trip: a server that
// shut down or restarted has told so on the socket already.
bool Alive(void* conn);

// A statement's rows as the server sent them, read in place: the texts are
// the server's own (UTF-8), and a value is made only when one is asked for.
// A long result would otherwise cost more in values made than in the reading.
class Result {
 public:
  explicit Result(void* pgresult);  // takes it over
  ~Result();
  Result(const Result&) = delete;
  Result& operator=(const Result&) = delete;

  int rowCount() const { return rows_; }
  int columnCount() const { return columns_; }
  bool isNull(int row, int column) const;
  // The value as the server wrote it, valid while the result lives.
  const char* text(int row, int column, int* size) const;
  // How a column's texts become values.
  enum class Kind { Text, Integer, Real, Bool, Date, Time, DateTime, Bytes };
  Kind kind(int column) const { return kinds_[column]; }
  // The value with the type Qt's driver gives it.
  QVariant value(int row, int column) const;

 private:
  void* r_;
  int rows_ = 0;
  int columns_ = 0;
  QVector<Kind> kinds_;
};

struct Rows {
  QStringList names;
  std::shared_ptr<const Result> result;  // null for a command without rows
  int affected = 0;                      // rows a command changed
  int size() const { return result ? result->rowCount() : 0; }
  QVariant value(int row, int column) const {
    return result ? result->value(row, column) : QVariant();
  }
};

// Runs the statements waiting on `conn` and then `sql` with `params` bound
// (`?` placeholders), all in one round trip. False with `error` set when any
// of them fails; the ones waiting are gone either way.
bool Run(void* conn, const QString& sql, const QVariantList& params, Rows* out, QString* error);
// Keeps a statement to go out with the next Run (or Flush).
void Defer(void* conn, const QString& sql, const QVariantList& params);
// Sends what waits on its own; true when nothing waits.
bool Flush(void* conn, QString* error);
bool HasDeferred(void* conn);
// Forgets what waits (a transaction rolled back before it reached the server).
void Discard(void* conn);
// True when a "BEGIN" waits that the server has not seen yet.
bool BeginDeferred(void* conn);

// The SCRAM verifier of `password` for `role`, made here the way the server
// keeps it: a role's password then reaches the server (and its logs) only in
// that form. Empty when libpq cannot make it.
QString PasswordVerifier(void* conn, const QString& password, const QString& role);

// The statement text with `?` as $1, $2 ... (quoted text left alone).
QByteArray Numbered(const QString& sql);

}  // namespace PgLink
