/*
 * A scratch SQLite store for receipt numbers. It is filled during the survey, questioned after it,
 * and later checked against the numbers already stored. Create opens it with a transaction that
 * AddHeader and AddLine then write into. Finish must come next: it commits, indexes the headers,
 * and collapses the lines into one sum per number. The find queries and ForEachNumber follow.
 * AddStored then opens its own transaction, which Clashes commits before comparing. Number matches
 * are exact except in Twins and Clashes, which compare lowercase copies.
 */
#include "OldReceiptNumbers.h"

#include <sqlite3.h>

namespace {

// The byte count is halved to UTF-16 units. A NULL column gives a null QString.
QString ColumnText(sqlite3_stmt* st, int column) {
  const void* text = sqlite3_column_text16(st, column);
  const int bytes = sqlite3_column_bytes16(st, column);
  return text ? QString(static_cast<const QChar*>(text), bytes / int(sizeof(QChar))) : QString();
}

int BindText(sqlite3_stmt* st, int index, const QString& text) {
  // SQLite copies it: the statements run after the caller's text is gone.
  return sqlite3_bind_text16(st, index, text.constData(), int(text.size() * sizeof(QChar)),
                             SQLITE_TRANSIENT);
}

}  // namespace

// No journal and no syncing to disk, and the cache is capped at 8192 KiB (a negative cache_size
// means KiB). The BEGIN at the end holds every insert of the survey in one transaction.
std::unique_ptr<OldReceiptNumbers> OldReceiptNumbers::Create(QString* why) {
  std::unique_ptr<OldReceiptNumbers> numbers(new OldReceiptNumbers);
  // An empty name is a private file of SQLite's own in the temporary folder,
  // removed from its folder as it is made; only its cache stays in memory.
  if (sqlite3_open_v2("", &numbers->db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
          SQLITE_OK ||
      !numbers->exec("PRAGMA encoding = 'UTF-16le'") ||
      !numbers->exec("PRAGMA journal_mode = OFF") || !numbers->exec("PRAGMA synchronous = OFF") ||
      !numbers->exec("PRAGMA cache_size = -8192") ||
      !numbers->exec("CREATE TABLE heads (seq INTEGER PRIMARY KEY, no TEXT, lower TEXT, total "
                     "INTEGER)") ||
      !numbers->exec("CREATE TABLE lines (no TEXT, cents INTEGER, n INTEGER)") ||
      !numbers->exec("CREATE TABLE stored (lower TEXT)") || !numbers->exec("BEGIN")) {
    // error_ is set only if an exec failed. A failed open leaves it empty, so SQLite's own message
    // is used.
    if (why)
      *why = QString("无法建立导入用的临时文件：%1")
                 .arg(numbers->error_.isEmpty() ? QString::fromUtf8(sqlite3_errmsg(numbers->db_))
                                                : numbers->error_);
    return nullptr;
  }
  numbers->addHeader_ = numbers->prepare("INSERT INTO heads(no, lower, total) VALUES(?, ?, ?)");
  numbers->addLine_ = numbers->prepare("INSERT INTO lines(no, cents, n) VALUES(?, ?, ?)");
  numbers->addStored_ = numbers->prepare("INSERT INTO stored(lower) VALUES(?)");
  if (!numbers->addHeader_ || !numbers->addLine_ || !numbers->addStored_) {
    if (why) *why = QString("无法建立导入用的临时文件：%1").arg(numbers->error_);
    return nullptr;
  }
  return numbers;
}

OldReceiptNumbers::~OldReceiptNumbers() {
  // holds_ may never have been prepared, and finalizing a null statement does nothing.
  for (sqlite3_stmt* st : {addHeader_, addLine_, addStored_, holds_}) sqlite3_finalize(st);
  sqlite3_close(db_);
}

bool OldReceiptNumbers::exec(const char* sql) {
  char* message = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
  error_ = QString::fromUtf8(message ? message : sqlite3_errmsg(db_));
  sqlite3_free(message);
  return false;
}

sqlite3_stmt* OldReceiptNumbers::prepare(const char* sql) {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db_, sql, -1, &st, nullptr) != SQLITE_OK) {
    error_ = QString::fromUtf8(sqlite3_errmsg(db_));
    return nullptr;
  }
  return st;
}

// Runs an insert to its end and makes it ready for the next values.
bool OldReceiptNumbers::step(sqlite3_stmt* st) {
  const int rc = sqlite3_step(st);
  sqlite3_reset(st);
  sqlite3_clear_bindings(st);
  if (rc == SQLITE_DONE) return true;
  error_ = QString::fromUtf8(sqlite3_errmsg(db_));
  return false;
}

// The lowercase copy serves the case-insensitive twin and clash checks. The seq column keeps file
// order for every list.
bool OldReceiptNumbers::AddHeader(const QString& number, qint64 totalCents) {
  BindText(addHeader_, 1, number);
  BindText(addHeader_, 2, number.toLower());
  sqlite3_bind_int64(addHeader_, 3, totalCents);
  ++headers_;
  return step(addHeader_);
}

// Consecutive lines with the same number are summed in memory and stored as one row. Lines A, A, B
// store (A, sum, 2), and B waits for the next change or Finish. Lines of one number that are not
// adjacent give several rows, which the GROUP BY in Finish adds up.
bool OldReceiptNumbers::AddLine(const QString& number, qint64 cents) {
  if (runLines_ > 0 && number != runNumber_ && !flushLines()) return false;
  runNumber_ = number;
  runCents_ += cents;
  ++runLines_;
  return true;
}

bool OldReceiptNumbers::flushLines() {
  if (runLines_ == 0) return true;
  BindText(addLine_, 1, runNumber_);
  sqlite3_bind_int64(addLine_, 2, runCents_);
  sqlite3_bind_int64(addLine_, 3, runLines_);
  runCents_ = 0;
  runLines_ = 0;
  return step(addLine_);
}

// The last pending run must be flushed before the commit. The indexes are built after the bulk
// inserts, not during them.
bool OldReceiptNumbers::Finish() {
  // A number's lines summed once, looked up by number from then on.
  return flushLines() && exec("COMMIT") && exec("CREATE INDEX heads_no ON heads(no)") &&
         exec("CREATE INDEX heads_lower ON heads(lower)") &&
         exec("CREATE TABLE sums AS SELECT no, sum(cents) AS cents FROM lines GROUP BY no") &&
         exec("CREATE UNIQUE INDEX sums_no ON sums(no)") && exec("DELETE FROM lines");
}

// A negative atMost means every row. At the limit the loop ends on SQLITE_ROW, which is not an
// error.
QStringList OldReceiptNumbers::texts(const char* sql, int atMost) {
  QStringList out;
  sqlite3_stmt* st = prepare(sql);
  if (!st) return out;
  int rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW && (atMost < 0 || out.size() < atMost))
    out << ColumnText(st, 0);
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) error_ = QString::fromUtf8(sqlite3_errmsg(db_));
  sqlite3_finalize(st);
  return out;
}

QStringList OldReceiptNumbers::WithoutLines() {
  return texts(
      "SELECT h.no FROM heads h WHERE NOT EXISTS (SELECT 1 FROM sums s WHERE s.no = h.no) "
      "ORDER BY h.seq");
}

QStringList OldReceiptNumbers::TotalUnlikeLines() {
  return texts(
      "SELECT h.no FROM heads h JOIN sums s ON s.no = h.no WHERE s.cents <> h.total ORDER BY "
      "h.seq");
}

// Lists every spelling whose lowercase form occurs more than once, each spelling once, by first
// appearance. "A1" and "a1" both appear.
QStringList OldReceiptNumbers::Twins() {
  return texts(
      "SELECT no FROM heads WHERE lower IN (SELECT lower FROM heads GROUP BY lower HAVING "
      "count(*) > 1) GROUP BY no ORDER BY min(seq)");
}

// The match is exact in case, and the list is sorted in memory.
QStringList OldReceiptNumbers::LinesWithoutReceipt() {
  QStringList out =
      texts("SELECT s.no FROM sums s WHERE NOT EXISTS (SELECT 1 FROM heads h WHERE h.no = s.no)");
  out.sort();
  return out;
}

// Returns false when `see` stops the walk and also on a database error; only the latter sets
// error_.
bool OldReceiptNumbers::ForEachNumber(const std::function<bool(const QString&)>& see) {
  sqlite3_stmt* st = prepare("SELECT no FROM heads ORDER BY seq");
  if (!st) return false;
  int rc;
  bool going = true;
  while (going && (rc = sqlite3_step(st)) == SQLITE_ROW) going = see(ColumnText(st, 0));
  if (going && rc != SQLITE_DONE) {
    error_ = QString::fromUtf8(sqlite3_errmsg(db_));
    going = false;
  }
  sqlite3_finalize(st);
  return going;
}

// Prepared on first use and kept. A failed prepare reads as "not held".
bool OldReceiptNumbers::Holds(const QString& number) {
  if (!holds_ && !(holds_ = prepare("SELECT 1 FROM heads WHERE no = ? LIMIT 1"))) return false;
  BindText(holds_, 1, number);
  const bool found = sqlite3_step(holds_) == SQLITE_ROW;
  sqlite3_reset(holds_);
  sqlite3_clear_bindings(holds_);
  return found;
}

bool OldReceiptNumbers::AddStored(const QString& number) {
  // The first call after Finish or Clashes opens a transaction for the stored numbers.
  if (sqlite3_get_autocommit(db_) && !exec("BEGIN")) return false;
  BindText(addStored_, 1, number.toLower());
  return step(addStored_);
}

// Any pending stored numbers are committed, then indexed once. *all receives the count of every
// clashing receipt, and stays 0 if that count cannot be run; the list holds at most atMost of
// them.
QStringList OldReceiptNumbers::Clashes(int atMost, qint64* all) {
  if (!sqlite3_get_autocommit(db_) && !exec("COMMIT")) return {};
  if (!exec("CREATE INDEX IF NOT EXISTS stored_lower ON stored(lower)")) return {};
  if (all) {
    *all = 0;
    if (sqlite3_stmt* st = prepare(
            "SELECT count(*) FROM heads h WHERE EXISTS (SELECT 1 FROM stored s WHERE s.lower = "
            "h.lower)")) {
      if (sqlite3_step(st) == SQLITE_ROW) *all = sqlite3_column_int64(st, 0);
      sqlite3_finalize(st);
    }
  }
  // Importing the same file twice clashes with every receipt: only the first
  // few are named, so the list never holds them all.
  return texts(
      "SELECT h.no FROM heads h WHERE EXISTS (SELECT 1 FROM stored s WHERE s.lower = h.lower) "
      "ORDER BY h.seq",
      atMost);
}
