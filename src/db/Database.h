#pragma once
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <memory>
#include <optional>

#include "DataSet.h"
#include "UiHandler.h"

// The only door to the database. Every statement takes its values bound to `?`
// placeholders; the statement text itself never holds user input. Failures
// show the error report and yield the operation's failure result.
namespace Database {

inline const QString kAccess = QStringLiteral("access");
inline const QString kPgsql = QStringLiteral("pgsql");
// An empty kind argument means the kind in use (CurrentKind()).

// The connection string of a kind, as the settings describe it. Informational:
// connections are made from the settings directly.
QString GetConnString(const QString& kind);

// True when the database of that kind can be used now. Keeps one open
// connection per kind; a missing database file is created with the schema.
bool OpenConnection(int timeoutSeconds, const QString& kind);

// True when a row of `table` has `value` in `field`. `table` must be a table of
// the system and `field` a plain column name.
bool Exists(const QString& table, const QString& field, const QString& value, bool ignoreCase);

// Runs a query; `ds` is left open on the result, or closed on failure.
void GetQuery(DataSet& ds, const QString& sql, const QVariantList& params = {},
              const QString& kind = QString());
// The first column of every row.
QStringList GetStringList(const QString& sql, const QVariantList& params = {},
                          const QString& kind = QString());
// `field` of every row; nullopt, reported under the name "BindComboBox1" (what
// fills combo boxes with it), when the statement fails or has no such field.
std::optional<QStringList> ColumnValues(const QString& sql, const QString& field,
                                        const QVariantList& params = {},
                                        const QString& kind = QString());

// Runs a command; true when it changed at least one row.
bool ExecSql(const QString& sql, const QVariantList& params = {}, const QString& kind = QString());
bool InsertSql(const QString& sql, const QVariantList& params = {},
               const QString& kind = QString());
bool UpdateSql(const QString& sql, const QVariantList& params = {},
               const QString& kind = QString());
bool DeleteSql(const QString& sql, const QVariantList& params = {},
               const QString& kind = QString());
// Runs a command and returns the number of changed rows, or -1 on failure.
int ExecSqlCount(const QString& sql, const QVariantList& params = {},
                 const QString& kind = QString());
// A write inside a Transaction whose changed rows nobody needs to know. On the
// server it goes out with the next statement or with the commit (a round trip
// saved each time); should it fail, that statement or the commit fails. Runs at
// once elsewhere. False when it failed at once.
bool ExecDeferred(const QString& sql, const QVariantList& params = {},
                  const QString& kind = QString());

// A bulk load on the file for as long as it lives; made before the load's
// Transaction begins. Each insert into a table with triggers keeps the
// pages it changes until it is done, to undo it should it fail; SQLite keeps
// them in memory only up to 64 KB and, once one statement needed more, in a
// temporary file for the rest of the transaction: a write for every page of
// every row. Here they stay in memory (a statement's worth at a time), and
// the page cache holds 64 MB, so the indexes that grow in no particular order
// are not written out and read back before the commit. Nothing changes on the
// server; everything is as before once it is gone.
class BulkLoad {
 public:
  explicit BulkLoad(const QString& kind = QString());
  ~BulkLoad();
  BulkLoad(const BulkLoad&) = delete;
  BulkLoad& operator=(const BulkLoad&) = delete;

 private:
  QString kind_;
  int cacheBefore_ = 0;       // PRAGMA cache_size to give back; 0: unchanged
  int tempStoreBefore_ = -1;  // PRAGMA temp_store to give back; -1: unchanged
};

// One insert run for row after row inside a Transaction: a bulk load (the old
// version's file brings hundreds of thousands of rows) that costs little
// beyond the database's own work per row. Rows go in many to a statement: on
// the file a few dozen, bound directly to a statement compiled once (a
// statement with triggers keeps the pages it changes to undo itself, once
// for all its rows); on the server a few hundred, the statements sent in
// flights and their answers awaited, so the memory stays the same whatever
// the number of rows. Values are stored as ExecSql stores them (a null text
// as the empty one; a broken text refused with its message). A failed
// statement shows the error report; its failure may come out only with a
// later Add or with Finish, and the transaction then fails as a whole.
class BulkInsert {
 public:
  // `table` and `columns` go into the statement as they are: names of the
  // system, never input.
  BulkInsert(const QString& table, const QStringList& columns, const QString& kind = QString());
  ~BulkInsert();
  BulkInsert(const BulkInsert&) = delete;
  BulkInsert& operator=(const BulkInsert&) = delete;
  // One row, a value for each column; false when it (or a row before it)
  // could not be stored. Nothing is stored after a failure.
  bool Add(const QVariantList& values);
  // Stores the rows still waiting (on the server: and waits for its answer);
  // false when any row could not be stored.
  bool Finish();

 private:
  struct State;
  std::unique_ptr<State> d_;
};

// How many writes this program has sent (statements that may change data),
// so that the automatic backup can tell whether anything changed since its
// copy. Writes made while an UncountedWrites lives are left out: the log's
// rows of logins and backups change nothing a backup is for.
quint64 WriteCount();
class UncountedWrites {
 public:
  UncountedWrites();
  ~UncountedWrites();
  UncountedWrites(const UncountedWrites&) = delete;
  UncountedWrites& operator=(const UncountedWrites&) = delete;
};

// Several statements as one unit: every write between Begin and Commit lands
// together or not at all. Rollback on destruction unless committed.
class Transaction {
 public:
  explicit Transaction(const QString& kind = QString());
  ~Transaction();
  bool ok() const { return ok_; }
  bool Commit();
  // A commit whose failure the caller handles: nothing is shown; `error`
  // (when given) says why. The transaction is rolled back as a whole.
  bool CommitQuietly(QString* error = nullptr);
  void Rollback();

 private:
  QString kind_;
  bool ok_ = false;
  bool done_ = false;
};

// True while a Transaction of that kind is open: statements then belong to it.
bool InTransaction(const QString& kind = QString());

// Decrypts a password of the settings file. On success writes `result` and
// returns true; a bad cipher text shows the report and leaves `result` unchanged.
bool DecryptString(const QString& cipher, const QString& key, QString& result);
// The inverse of DecryptString with the given seed (0..255).
QString EncryptString(const QString& plain, const QString& key, int seed);
// The key configured passwords are decrypted with (setting `Main/DecryptKey`).
QString DecryptKey();

// The open connection of a kind (invalid when it cannot be opened). For the
// few callers that need the driver itself: backup, schema copy, benchmarks.
QSqlDatabase Connection(const QString& kind = QString());
// The kind the program uses: `Main/DatabaseKind` of the settings file, default "access".
// Read once; CloseAll() forgets it.
QString CurrentKind();
// Closes every connection (data folder changed, restore, tests).
void CloseAll();
// Placeholder-safe dialect fragment: `field = ?` comparing with letter case counting.
QString ExactCompare(const QString& field, const QString& kind = QString());

}  // namespace Database
