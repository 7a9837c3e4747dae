// How much a full grid fill costs next to reading the same rows from SQLite.
// The database (200,000 rows × 11 columns of receipt-like data) is built once
// per run in a temporary folder.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QApplication>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <array>
#include <string>
#include <vector>

#include "AppPaths.h"
#include "Database.h"
#include "StringGrid.h"

namespace {

// The builder, the readers and the row-count checks all share these two counts.
constexpr int kRows = 200000;
constexpr int kCols = 11;
const char kSelect[] =
    "SELECT ID, ReceiptNo, StudentName, Sex, Major, Course, Amount, Paid, PayDate, Operator, "
    "Remark FROM tb_Receipt ORDER BY ID";

// SQLITE_ROW and SQLITE_DONE count as success here, so the same check can follow both step and
// exec. Anything else stops the run with SQLite's message.
void Check(int rc, sqlite3* db) {
  if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
    qFatal("sqlite: %s", sqlite3_errmsg(db));
  }
}

void CreateDatabase(const QByteArray& path) {
  sqlite3* db = nullptr;
  Check(sqlite3_open(path.constData(), &db), db);
  // One exec creates the table and opens a transaction. All 200,000 inserts then go into it and
  // are committed together further down.
  Check(sqlite3_exec(db,
                     "CREATE TABLE tb_Receipt(ID INTEGER PRIMARY KEY, ReceiptNo TEXT, "
                     "StudentName TEXT, Sex TEXT, Major TEXT, Course TEXT, Amount REAL, "
                     "Paid REAL, PayDate TEXT, Operator TEXT, Remark TEXT);"
                     "BEGIN;",
                     nullptr, nullptr, nullptr),
        db);
  sqlite3_stmt* st = nullptr;
  Check(sqlite3_prepare_v2(db, "INSERT INTO tb_Receipt VALUES(?,?,?,?,?,?,?,?,?,?,?)", -1, &st,
                           nullptr),
        db);
  const char* surnames[] = {"王", "李", "张", "刘", "陈", "杨", "赵", "黄", "周", "吴"};
  const char* given[] = {"伟", "芳", "娜", "秀英", "敏", "静", "丽", "强", "磊", "军洋"};
  const char* majors[] = {"英语", "数学", "美术", "钢琴", "舞蹈", "书法", "编程"};
  const char* courses[] = {"初级班", "中级班", "高级班", "暑期集训", "周末班", "一对一辅导"};
  const char* operators[] = {"管理员", "前台小刘", "财务张老师"};
  // Each field is a fixed function of i, so every run builds the same data.
  for (int i = 1; i <= kRows; ++i) {
    const std::string receipt = "SJ" + std::to_string(20240000000 + i);
    const std::string name = std::string(surnames[i % 10]) + given[(i / 10) % 10];
    const std::string course = std::string(majors[i % 7]) + courses[i % 6];
    // Amounts run from 100 to 5099. For i = 200: 200 * 37 = 7400, 7400 % 5000 = 2400, so the
    // amount is 2500.
    const double amount = 100.0 + (i * 37) % 5000;
    char date[32];
    std::snprintf(date, sizeof date, "2024-%02d-%02d %02d:%02d:%02d", 1 + i % 12, 1 + i % 28,
                  8 + i % 10, i % 60, (i * 7) % 60);
    // Only every fifth row has a remark; the others store an empty string rather than NULL.
    const std::string remark =
        i % 5 ? std::string() : "分两次缴清，第" + std::to_string(i % 3) + "次";
    sqlite3_bind_int(st, 1, i);
    // SQLITE_TRANSIENT makes SQLite copy the text, because these std::string values die at the end
    // of the pass. The SQLITE_STATIC columns point at literal arrays that outlive the statement.
    sqlite3_bind_text(st, 2, receipt.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 3, name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 4, i % 2 ? "男" : "女", -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 5, majors[i % 7], -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 6, course.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_double(st, 7, amount);
    // Paid is the amount less 0, 50, 100 or 150. For i = 3 the amount is 211 and paid is 61.
    sqlite3_bind_double(st, 8, amount - (i % 4) * 50);
    sqlite3_bind_text(st, 9, date, -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 10, operators[i % 3], -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 11, remark.c_str(), -1, SQLITE_TRANSIENT);
    Check(sqlite3_step(st), db);
    // reset lets the one prepared insert run again with the next row's bindings.
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  Check(sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr), db);
  sqlite3_close(db);
}

QString DatabasePath() {
  // Function-local statics build the folder and the file once, on the first call. main makes that
  // call before any timing.
  static QTemporaryDir dir;
  static const QString path = [] {
    // Named like the program's database so Database opens it as it stands.
    const QString p = dir.filePath("Data.mdb");
    CreateDatabase(p.toUtf8());
    return p;
  }();
  return path;
}

// The named connection is opened once and reused by every later call. main removes it at the end.
QSqlDatabase Database() {
  const QString name = "bench_grid";
  if (QSqlDatabase::contains(name)) return QSqlDatabase::database(name);
  QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", name);
  db.setDatabaseName(DatabasePath());
  if (!db.open()) qFatal("cannot open the bench database");
  return db;
}

// What a window's list fill does: every value as text, one QStringList a row.
QVector<QStringList> ReadWithQtSql() {
  QSqlQuery q(Database());
  // Forward-only lets QSqlQuery drop each row once it has moved on, instead of keeping rows for
  // scrolling back.
  q.setForwardOnly(true);
  if (!q.exec(kSelect)) qFatal("query failed");
  QVector<QStringList> rows;
  rows.reserve(kRows);
  while (q.next()) {
    QStringList row;
    row.reserve(kCols);
    for (int c = 0; c < kCols; ++c) row.append(q.value(c).toString());
    rows.append(std::move(row));
  }
  return rows;
}

StringGrid& Grid() {
  // The grid is made on the heap on first use. main deletes it itself while QApplication still
  // exists, rather than leaving it to a static destructor.
  static StringGrid* grid = [] {
    auto* g = new StringGrid;
    g->SetColCount(kCols);
    g->SetTitles({"序号", "收据号", "姓名", "性别", "专业", "课程", "应收", "实收", "日期",
                  "经办人", "备注"});
    g->resize(1200, 700);
    g->show();
    return g;
  }();
  return *grid;
}

void BM_SqliteCApiRead(benchmark::State& state) {
  const QByteArray path = DatabasePath().toUtf8();
  for (auto _ : state) {
    sqlite3* db = nullptr;
    // Each pass opens the file read-only and prepares the query again, so the figure includes
    // opening and preparing.
    Check(sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READONLY, nullptr), db);
    sqlite3_stmt* st = nullptr;
    Check(sqlite3_prepare_v2(db, kSelect, -1, &st, nullptr), db);
    std::vector<std::array<std::string, kCols>> rows;
    rows.reserve(kRows);
    while (sqlite3_step(st) == SQLITE_ROW) {
      auto& row = rows.emplace_back();
      for (int c = 0; c < kCols; ++c) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
        // A NULL column yields a null pointer and leaves the string empty. sqlite3_column_bytes,
        // called after sqlite3_column_text, gives the length in bytes of that UTF-8 text.
        if (text) row[c].assign(text, sqlite3_column_bytes(st, c));
      }
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    if (rows.size() != kRows) state.SkipWithError("wrong row count");
    benchmark::DoNotOptimize(rows.data());
  }
  state.counters["rows"] = kRows;
}

void BM_QtSqlRead(benchmark::State& state) {
  for (auto _ : state) {
    QVector<QStringList> rows = ReadWithQtSql();
    if (rows.size() != kRows) state.SkipWithError("wrong row count");
    benchmark::DoNotOptimize(rows.data());
  }
  state.counters["rows"] = kRows;
}

// Read with QtSql, hand the rows to the grid, and let it paint once.
void BM_GridFill(benchmark::State& state) {
  StringGrid& grid = Grid();
  for (auto _ : state) {
    grid.SetRows(ReadWithQtSql());
    QApplication::processEvents();
    // The grid counts one row more than the data rows it was given.
    if (grid.RowCount() != kRows + 1) state.SkipWithError("wrong row count");
  }
  state.counters["rows"] = kRows;
}

// The grid's share alone: rows already in memory.
void BM_GridSetRowsOnly(benchmark::State& state) {
  StringGrid& grid = Grid();
  // The rows are read once, before the timed loop, so this figure times the grid alone.
  const QVector<QStringList> rows = ReadWithQtSql();
  for (auto _ : state) {
    state.PauseTiming();
    // The copy is made with the timer paused. detach forces a deep copy, so the grid takes rows of
    // its own instead of sharing them with the saved set.
    QVector<QStringList> copy = rows;
    copy.detach();
    state.ResumeTiming();
    grid.SetRows(std::move(copy));
    QApplication::processEvents();
  }
  state.counters["rows"] = kRows;
}

// Sorting the filled grid by a text column (what a title click does).
void BM_GridSortText(benchmark::State& state) {
  StringGrid& grid = Grid();
  grid.SetRows(ReadWithQtSql());
  int n = 0;
  for (auto _ : state) {
    // The order flips every pass, so each sort really reorders the rows. Column 2 is StudentName
    // in kSelect.
    grid.SortByColumn(2, n++ % 2 ? Qt::DescendingOrder : Qt::AscendingOrder);
    QApplication::processEvents();
  }
}

// The program's own door: Database::GetQuery, every value read as text.
void BM_GetQuery(benchmark::State& state) {
  // Pointing the data folder at the temporary folder makes Database open the file that
  // DatabasePath built.
  AppPaths::setDataDir(QFileInfo(DatabasePath()).absolutePath());
  for (auto _ : state) {
    DataSet ds;
    Database::GetQuery(ds, QString::fromLatin1(kSelect));
    int n = 0;
    QVector<QStringList> rows;
    rows.reserve(kRows);
    for (; !ds.Eof(); ds.Next(), ++n) {
      QStringList row;
      row.reserve(kCols);
      for (int c = 0; c < kCols; ++c) row.append(ds.AsString(c));
      rows.append(std::move(row));
    }
    if (n != kRows) state.SkipWithError("wrong row count");
    benchmark::DoNotOptimize(rows.data());
  }
  state.counters["rows"] = kRows;
}

// Each figure runs a fixed three passes, since one read of 200,000 rows takes a long time.
BENCHMARK(BM_SqliteCApiRead)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_QtSqlRead)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_GetQuery)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_GridFill)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_GridSetRowsOnly)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_GridSortText)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  // The offscreen platform lets the grid be shown and painted without a display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  DatabasePath();  // build the data before any timing
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // The grid widget has to be deleted while QApplication is still alive.
  delete &Grid();
  QSqlDatabase::removeDatabase("bench_grid");
  Database::CloseAll();
  return 0;
}
