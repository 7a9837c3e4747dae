#pragma once
// What the figures of bench_all share: the data folder under test, the bare
// SQLite connection, the statements as the windows send them, and the
// registration of each group of figures.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QDate>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariantList>
#include <QVector>
#include <string>
#include <utility>
#include <vector>

namespace bench {

// ---------------------------------------------------------------------------
// The data folder under test.

struct Env {
  QString dataDir;      // the working copy
  QByteArray dbPath;    // its Data.mdb
  QString sourceLabel;  // where the data came from
  QDate firstDay, lastDay;
  QStringList cardNos;  // students to look up
  int receipts = 0, lines = 0, students = 0, products = 0;
  qint64 dbBytes = 0;
  QString self;  // this program, for the figures that start a process
};
Env& env();
QTemporaryDir& workDir();

// Ends the run: a figure of a failing statement means nothing.
[[noreturn]] void Die(const char* what, sqlite3* db = nullptr);

// ---------------------------------------------------------------------------
// Bare SQLite: one connection kept open, as the program keeps its own.

sqlite3* Bare();
void BareExec(const char* sql);

class Stmt {
 public:
  Stmt(sqlite3* db, const char* sql);
  ~Stmt();
  Stmt(const Stmt&) = delete;
  Stmt& operator=(const Stmt&) = delete;
  Stmt& bind(int i, const QString& v);
  Stmt& bind(int i, double v);
  Stmt& bind(int i, int v);
  bool step();
  void reset();
  int column(const char* name) const;
  int columns() const;
  std::string text(int c) const;

 private:
  sqlite3_stmt* st_ = nullptr;
};

// Reads every row of a statement, keeping the named columns as text.
using BareRows = std::vector<std::vector<std::string>>;
BareRows BareRead(Stmt& st, const std::vector<const char*>& names);

// The same through the program's data layer: one text a column, as a grid row holds it.
QVector<QStringList> ProgramRead(const QString& sql, const QVariantList& params,
                                 const QStringList& names);
QStringList Names(const std::vector<const char*>& v);

// ---------------------------------------------------------------------------
// Statements, as the windows describe them.

extern const char kListSql[];
extern const char kListRangeSql[];
extern const std::vector<const char*> kListCols;
extern const char kLookupSql[];
extern const char kPickerSql[];
extern const char kStatReceiptSql[];
extern const char kStatReceiptRangeSql[];
extern const std::vector<const char*> kStatReceiptCols;
extern const char kStatSaleSql[];
extern const char kStatSaleRangeSql[];
extern const std::vector<const char*> kStatSaleCols;
extern const char kInsertMainSql[];
extern const char kInsertDetailSql[];

// The current month of the data set, as "当月单据" sees it on its last day.
std::pair<QString, QString> MonthRange();
// The last year of the data set.
std::pair<QString, QString> YearRange();

void SetRows(benchmark::State& state, size_t rows);

// A receipt of 40 lines, the most the entry window holds.
struct ReceiptLine {
  QString product, unit, amount, remark;
  double price, num;
  QStringList digits;  // Money9 .. Money1
};
const QVector<ReceiptLine>& FortyLines();
QString NextBenchNumber(const char* kind);

// Resident and peak memory of this process, in kB.
qint64 RssKb();
qint64 PeakRssKb();

// ---------------------------------------------------------------------------
// The groups of figures.

void RegisterDataFigures();      // the data layer against the bare statements
void RegisterProgramFigures();   // the program's own windows and functions
void RegisterWindowFigures();    // the receipt entry window
void RegisterStatFigures();      // the statistics windows
void RegisterSearchFigures();    // finding students and items as the clerk types
// A child process run of bench_all (--probe=...); answers the exit code.
int RunProbe(const QString& probe, int argc, char** argv);

}  // namespace bench
