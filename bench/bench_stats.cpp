// The receipt and sales statistics over a large store (200,000 receipts with
// about 600,000 lines over five years), for all data and for one year, next
// to the same statements run bare through the SQLite C API.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>
#include <string>

#include "AppPaths.h"
#include "Database.h"
#include "ReceiptStatsWindow.h"
#include "SalesStatsWindow.h"
#include "StatConditions.h"
#include "StatRun.h"
#include "StatStore.h"
#include "StringGrid.h"

namespace {

// The receipt count Fill writes, and so the row count of tb_ReceiptMain; the number of lines
// follows from the per-receipt formula in Fill and averages three per receipt.
constexpr int kReceipts = 200000;

// Treats SQLITE_OK, SQLITE_DONE and SQLITE_ROW alike as success, so the same check serves open,
// exec, prepare and step; any other code ends the process with SQLite's message for that handle.
void Check(int rc, sqlite3* db) {
  if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
    qFatal("sqlite: %s", sqlite3_errmsg(db));
}

// Receipts from 2011 to 2015, one to five lines each (three on average).
void Fill(const QByteArray& path) {
  // Fill inserts into tables it does not create itself; if the file lacks them, the prepare fails
  // and Check ends the run.
  sqlite3* db = nullptr;
  Check(sqlite3_open(path.constData(), &db), db);
  // WAL mode and one transaction around every insert, so all 200,000 receipts and their lines are
  // written by the single COMMIT at the end.
  Check(sqlite3_exec(db, "PRAGMA journal_mode=WAL; BEGIN;", nullptr, nullptr, nullptr), db);
  sqlite3_stmt* main = nullptr;
  sqlite3_stmt* line = nullptr;
  // TotalMoneyBig is written as the literal empty text, which is why the header statement takes
  // nine parameters for its ten columns.
  Check(sqlite3_prepare_v2(db,
                           "INSERT INTO tb_ReceiptMain (ReceiptNO, ReceiptDate, CardNo, PayType, "
                           "Accountant, Recheck, Cashier, TotalMoney, TotalMoneyBig, Remark) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, '', ?)",
                           -1, &main, nullptr),
        db);
  Check(sqlite3_prepare_v2(db,
                           "INSERT INTO tb_ReceiptDetail (\"index\", ReceiptNO, Product, ProUnit, "
                           "Price, Num, SubTotal, Remark) VALUES (?, ?, ?, ?, ?, ?, ?, '')",
                           -1, &line, nullptr),
        db);
  const char* pays[] = {"现金", "微信", "支付宝", "银行卡"};
  const char* staff[] = {"张会计", "李会计", "王会计"};
  const char* majors[] = {"英语", "数学", "美术", "钢琴", "舞蹈", "书法", "编程", "围棋"};
  const char* levels[] = {"初级班", "中级班", "高级班", "暑期集训", "周末班", "一对一辅导"};
  const char* units[] = {"课时", "学期", "月"};
  for (int i = 1; i <= kReceipts; ++i) {
    const std::string no = "SJ" + std::to_string(100000000 + i);
    // Spreads the receipts evenly over 1826 days in order of number, e.g. i = 100000 gives day
    // 913, so a higher receipt number never has an earlier date.
    const int day = i * 1826 / kReceipts;  // five years of days
    const QDateTime when =
        QDateTime(QDate(2011, 1, 1).addDays(day), QTime(8 + i % 10, i % 60, (i * 7) % 60));
    const QByteArray date = when.toString("yyyy-MM-dd hh:mm:ss").toUtf8();
    // One to five lines, e.g. i = 1 gives 1 + 7 % 5 = 3.
    const int lines = 1 + (i * 7) % 5;
    double total = 0;
    for (int l = 0; l < lines; ++l) {
      // p runs over 48 values: p % 8 picks the major and p / 8 the level, so there are 48 distinct
      // item names, and p % 3 picks the unit.
      const int p = (i * 13 + l * 5) % 48;
      const std::string product = std::string(majors[p % 8]) + levels[p / 8];
      const double price = 80 + (p % 12) * 25 + ((i + l) % 3 == 0 ? 0.5 : 0);
      const double num = 1 + (i + l) % 4 + ((i + l) % 7 == 0 ? 0.5 : 0);
      total += price * num;
      sqlite3_bind_int(line, 1, l);
      // The number and item strings are temporaries, so SQLite must copy them; the unit texts
      // point at string literals and can be bound static.
      sqlite3_bind_text(line, 2, no.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(line, 3, product.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(line, 4, units[p % 3], -1, SQLITE_STATIC);
      sqlite3_bind_double(line, 5, price);
      sqlite3_bind_double(line, 6, num);
      sqlite3_bind_double(line, 7, price * num);
      Check(sqlite3_step(line), db);
      // Reset lets the same prepared statement take the next line; every parameter is bound again
      // before the next step.
      sqlite3_reset(line);
    }
    sqlite3_bind_text(main, 1, no.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(main, 2, date.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(main, 3, "S001", -1, SQLITE_STATIC);
    sqlite3_bind_text(main, 4, pays[i % 4], -1, SQLITE_STATIC);
    sqlite3_bind_text(main, 5, staff[i % 3], -1, SQLITE_STATIC);
    sqlite3_bind_text(main, 6, "复核甲", -1, SQLITE_STATIC);
    sqlite3_bind_text(main, 7, "出纳甲", -1, SQLITE_STATIC);
    sqlite3_bind_double(main, 8, total);
    // Only every fifth receipt (i % 5 == 0) carries the remark; all others store an empty text.
    sqlite3_bind_text(main, 9, i % 5 ? "" : "分两次缴清", -1, SQLITE_STATIC);
    Check(sqlite3_step(main), db);
    sqlite3_reset(main);
  }
  sqlite3_finalize(main);
  sqlite3_finalize(line);
  Check(sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr), db);
  sqlite3_close(db);
}

// A function-local static, so the directory is created on first use and removed when the process
// exits.
QTemporaryDir& Dir() {
  static QTemporaryDir dir;
  return dir;
}

// Derived from the data directory, so the path is only meaningful after Prepare has set it.
QByteArray DatabaseFile() {
  return AppPaths::databasePath().toUtf8();
}

void Prepare() {
  // Prepare must run in this order: point the data directory into the temporary directory, let the
  // program open its connection once, close every connection so Fill's own handle writes alone,
  // then fill.
  AppPaths::setDataDir(Dir().path() + "/Data");
  QDir().mkpath(AppPaths::dataDir());
  if (!Database::OpenConnection(3, QString())) qFatal("cannot create the bench database");
  Database::CloseAll();
  Fill(DatabaseFile());
}

// No conditions set: every receipt is counted.
StatConditions::Values AllData() {
  return {};
}
// One calendar year, the fourth of the five years Fill covers.
StatConditions::Values OneYear() {
  StatConditions::Values v;
  v.useDate = true;
  v.begin = QDate(2014, 1, 1);
  v.end = QDate(2014, 12, 31);
  return v;
}
// The benchmark argument: Arg(0) for all data, any other value for the one year.
StatConditions::Values ByRange(int range) {
  return range ? OneYear() : AllData();
}
const char* RangeName(int range) {
  return range ? "one year" : "all data";
}

// The statement with its bound values, stepped to the end, every column read.
int RunBare(const StatStore::Clause& q) {
  sqlite3* db = nullptr;
  // Each call opens its own read-only connection, so the bare time includes the open and the
  // prepare, like a fresh query.
  Check(sqlite3_open_v2(DatabaseFile().constData(), &db, SQLITE_OPEN_READONLY, nullptr), db);
  sqlite3_stmt* st = nullptr;
  const QByteArray sql = q.text.toUtf8();
  Check(sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr), db);
  for (int i = 0; i < q.params.size(); ++i) {
    const QByteArray v = q.params[i].toString().toUtf8();
    // Every parameter is bound as text whatever its QVariant type, with an explicit byte length;
    // TRANSIENT because v is gone after this iteration.
    sqlite3_bind_text(st, i + 1, v.constData(), v.size(), SQLITE_TRANSIENT);
  }
  int rows = 0;
  const int cols = sqlite3_column_count(st);
  // A step error ends the loop just as SQLITE_DONE does; only SQLITE_ROW results are counted.
  while (sqlite3_step(st) == SQLITE_ROW) {
    // Forces the text conversion of every column so the bare run pays for reading the values the
    // program reads.
    for (int c = 0; c < cols; ++c) benchmark::DoNotOptimize(sqlite3_column_text(st, c));
    ++rows;
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  return rows;
}

void BM_SaleStat(benchmark::State& state) {
  state.SetLabel(RangeName(state.range(0)));
  int rows = 0;
  for (auto _ : state)
    rows = StatRun::RunSaleStat(ByRange(state.range(0)), StatRun::Want::Rows).count;
  state.counters["groups"] = rows;
}

void BM_SaleStatBare(benchmark::State& state) {
  state.SetLabel(RangeName(state.range(0)));
  int rows = 0;
  // The statement text and parameters come from the same StatStore builder the program uses, so
  // the bare and program runs execute identical SQL.
  for (auto _ : state) rows = RunBare(StatStore::SaleStatQuery(ByRange(state.range(0))));
  state.counters["groups"] = rows;
}

void BM_ReceiptStat(benchmark::State& state) {
  state.SetLabel(RangeName(state.range(0)));
  int rows = 0;
  for (auto _ : state)
    rows = StatRun::RunReceiptStat(ByRange(state.range(0)), StatRun::Want::Rows).count;
  state.counters["receipts"] = rows;
}

void BM_ReceiptStatBare(benchmark::State& state) {
  state.SetLabel(RangeName(state.range(0)));
  int rows = 0;
  for (auto _ : state) rows = RunBare(StatStore::ReceiptStatQuery(ByRange(state.range(0))));
  state.counters["receipts"] = rows;
}

// What a click on "统计" costs in the window: query, grid fill and totals.
template <typename Window>
void WindowRun(benchmark::State& state, const char* gridName) {
  // A new window for every benchmark run, built and shown before timing starts.
  Window w;
  w.resize(1200, 800);
  w.show();
  QApplication::processEvents();
  // Clicking rather than setChecked lets each box's handlers run, leaving no condition ticked.
  for (QCheckBox* c : w.template findChildren<QCheckBox*>())
    if (c->isChecked()) c->click();
  // All boxes are unchecked by now, so this click turns the date condition on.
  if (state.range(0)) {
    w.template findChild<QCheckBox*>("chkReceiptDate")->click();
    w.template findChild<QDateEdit*>("deBegein")->setDate(OneYear().begin);
    w.template findChild<QDateEdit*>("deEnd")->setDate(OneYear().end);
  }
  auto* grid = w.template findChild<StringGrid*>(gridName);
  for (auto _ : state) {
    // Calls the statistics slot directly instead of clicking the button; processEvents then lets
    // the grid's updates run inside the timed loop.
    w.runStatistics();
    QApplication::processEvents();
  }
  state.SetLabel(RangeName(state.range(0)));
  // RowCount() minus the title row.
  state.counters["rows"] = grid->RowCount() - 1;
}
void BM_ReceiptWindow(benchmark::State& state) {
  WindowRun<ReceiptStatsWindow>(state, "sgMain");
}
void BM_SaleWindow(benchmark::State& state) {
  WindowRun<SalesStatsWindow>(state, "sg1");
}

// Three fixed iterations per argument, because each run over the full store is long.
BENCHMARK(BM_SaleStatBare)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SaleStat)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SaleWindow)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReceiptStatBare)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReceiptStat)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReceiptWindow)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  // Set before QApplication exists so the windows can be shown without a display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  // Filling takes place before benchmark::Initialize, so no benchmark measures it.
  Prepare();  // build the data before any timing
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  Database::CloseAll();
  return 0;
}
