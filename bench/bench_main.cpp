// bench_all: the figures of the program on a school's five years of data.
//
//   bench_all [--data=DIR] [--size=small|medium|full] [Google Benchmark flags]
//
// DIR is a data folder written by gen-data; it is copied into a temporary
// folder first, so the stores measured here never change it. Without --data a
// data set of --size (default small) is generated into the temporary folder.
//
// Where the work is a query, the same statement is also run bare through the
// SQLite C API on the same file, and the summary at the end prints the ratio.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <unistd.h>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QTemporaryDir>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "ADOHelper.h"
#include "AppPaths.h"
#include "Clock.h"
#include "DataGenerator.h"
#include "DataSet.h"
#include "UiHandler.h"

namespace {

// ---------------------------------------------------------------------------
// The data folder under test.

struct Env {
  QString dataDir;      // the working copy
  QByteArray dbPath;    // its Data.mdb
  QString sourceLabel;  // where the data came from
  QDate firstDay, lastDay;
  QStringList cardNos;  // students to look up
  QStringList studentNames;
  int receipts = 0, lines = 0, students = 0, products = 0;
  qint64 dbBytes = 0;
};

Env& env() {
  static Env e;
  return e;
}

QTemporaryDir& workDir() {
  static QTemporaryDir d;
  return d;
}

// Error reports of the data layer end the run: a figure of a failing statement means nothing.
class FatalUi : public UiHandler {
 public:
  bool message(Kind kind, const QString& caption, const QString& text) override {
    std::fprintf(stderr, "%s: %s\n", qPrintable(caption), qPrintable(text));
    if (kind == Kind::ErrorReport || kind == Kind::Error) std::exit(3);
    return true;
  }
  QString openFileName(QWidget*, const QString&, const QString&, const QString&) override {
    return QString();
  }
  QString saveFileName(QWidget*, const QString&, const QString&, const QString&) override {
    return QString();
  }
};

void Die(const char* what, sqlite3* db = nullptr) {
  std::fprintf(stderr, "bench_all: %s%s%s\n", what, db ? ": " : "", db ? sqlite3_errmsg(db) : "");
  std::exit(3);
}

// ---------------------------------------------------------------------------
// Bare SQLite: one connection kept open, as the program keeps its own.

sqlite3* Bare() {
  static sqlite3* db = [] {
    sqlite3* d = nullptr;
    if (sqlite3_open_v2(env().dbPath.constData(), &d, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
      Die("cannot open the database", d);
    sqlite3_busy_timeout(d, 5000);
    sqlite3_exec(d, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    return d;
  }();
  return db;
}

class Stmt {
 public:
  Stmt(sqlite3* db, const char* sql) {
    if (sqlite3_prepare_v2(db, sql, -1, &st_, nullptr) != SQLITE_OK) Die("prepare", db);
  }
  ~Stmt() { sqlite3_finalize(st_); }
  Stmt& bind(int i, const QString& v) {
    const QByteArray u = v.toUtf8();
    sqlite3_bind_text(st_, i, u.constData(), int(u.size()), SQLITE_TRANSIENT);
    return *this;
  }
  Stmt& bind(int i, double v) {
    sqlite3_bind_double(st_, i, v);
    return *this;
  }
  Stmt& bind(int i, int v) {
    sqlite3_bind_int(st_, i, v);
    return *this;
  }
  bool step() {
    const int rc = sqlite3_step(st_);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) Die("step", sqlite3_db_handle(st_));
    return rc == SQLITE_ROW;
  }
  void reset() {
    sqlite3_reset(st_);
    sqlite3_clear_bindings(st_);
  }
  int column(const char* name) const {
    for (int i = 0; i < sqlite3_column_count(st_); ++i)
      if (sqlite3_stricmp(sqlite3_column_name(st_, i), name) == 0) return i;
    Die(name);
    return -1;
  }
  int columns() const { return sqlite3_column_count(st_); }
  std::string text(int c) const {
    const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st_, c));
    return t ? std::string(t, size_t(sqlite3_column_bytes(st_, c))) : std::string();
  }

 private:
  sqlite3_stmt* st_ = nullptr;
};

void BareExec(const char* sql) {
  char* err = nullptr;
  if (sqlite3_exec(Bare(), sql, nullptr, nullptr, &err) != SQLITE_OK) Die(err ? err : sql);
}

// Reads every row of a statement, keeping the named columns as text.
using BareRows = std::vector<std::vector<std::string>>;
BareRows BareRead(Stmt& st, const std::vector<const char*>& names) {
  BareRows rows;
  std::vector<int> cols;
  bool first = true;
  while (st.step()) {
    if (first) {
      for (const char* n : names) cols.push_back(st.column(n));
      first = false;
    }
    auto& row = rows.emplace_back();
    row.reserve(cols.size());
    for (int c : cols) row.push_back(st.text(c));
  }
  return rows;
}

// The same through the program's data layer: one text a column, as a grid row holds it.
QVector<QStringList> ProgramRead(const QString& sql, const QVariantList& params,
                                 const QStringList& names) {
  DataSet ds;
  ADOHelper::GetQuery(ds, sql, params);
  QVector<int> cols;
  for (const QString& n : names) cols << ds.FieldIndex(n);
  QVector<QStringList> rows;
  for (; !ds.Eof(); ds.Next()) {
    QStringList row;
    row.reserve(cols.size());
    for (int c : cols) row << ds.AsString(c);
    rows << row;
  }
  return rows;
}

// ---------------------------------------------------------------------------
// Statements, as the windows send them.

const char kListSql[] =
    " select * "
    " from tb_ReceiptMain a, tb_Student b "
    " where a.CardNo = b.StudentCardNo "
    " order by a.ID desc ";
const char kListRangeSql[] =
    " select * "
    " from tb_ReceiptMain a, tb_Student b "
    " where a.CardNo = b.StudentCardNo "
    " and (ReceiptDate between ? and ?)"
    " order by a.ID desc ";
const std::vector<const char*> kListCols = {
    "ReceiptNO", "ReceiptDate", "TotalMoney", "StudentCardNo", "StudentName",
    "PayType",   "Accountant",  "Recheck",    "Cashier",       "Remark"};
const char kLookupSql[] =
    " select  * "
    "   from  vb_Student a   "
    "  where  a.StudentCardNo = ?"
    "     or  a.StudentName   = ?";
const char kPickerSql[] =
    " select Code, Name, Unit, Price, Remark "
    " from tb_Product "
    " where Code like ?"
    " or    Name like ?"
    " order by id desc ";
// The receipt statistics as written for the Access store format the date in
// the statement: format(ReceiptDate,'yyyy-MM-dd hh:mm:ss') is strftime here.
const char kStatReceiptSql[] =
    " select ReceiptNO, strftime('%Y-%m-%d %H:%M:%S', ReceiptDate) as ReceiptDate, "
    " Accountant, Recheck, Cashier, PayType, TotalMoney, Remark "
    " from tb_ReceiptMain ";
const char kStatReceiptRangeSql[] =
    " select ReceiptNO, strftime('%Y-%m-%d %H:%M:%S', ReceiptDate) as ReceiptDate, "
    " Accountant, Recheck, Cashier, PayType, TotalMoney, Remark "
    " from tb_ReceiptMain "
    " where  (ReceiptDate between ? and ?)";
const std::vector<const char*> kStatReceiptCols = {"ReceiptNO",  "ReceiptDate", "PayType",
                                                   "Accountant", "Recheck",     "Cashier",
                                                   "TotalMoney", "Remark"};
const char kStatSaleSql[] =
    " select Product, ProUnit, Price,  "
    " sum(Num) as TotalNum,  sum(SubTotal) as SubTotal "
    " from tb_ReceiptMain as m, tb_ReceiptDetail as d "
    " where m.ReceiptNO = d.ReceiptNO "
    " "
    " group by Product, ProUnit, Price  ";
const char kStatSaleRangeSql[] =
    " select Product, ProUnit, Price,  "
    " sum(Num) as TotalNum,  sum(SubTotal) as SubTotal "
    " from tb_ReceiptMain as m, tb_ReceiptDetail as d "
    " where m.ReceiptNO = d.ReceiptNO "
    " and (ReceiptDate between ? and ?)"
    " group by Product, ProUnit, Price  ";
const std::vector<const char*> kStatSaleCols = {"Product", "ProUnit", "Price", "TotalNum",
                                                "SubTotal"};
const char kInsertMainSql[] =
    " insert into tb_ReceiptMain "
    "(ReceiptNO, ReceiptDate, CardNo, PayType, Accountant, "
    " Recheck, Cashier, TotalMoney, TotalMoneyBig, Remark ) "
    " values(?,?,?,?,?,?,?,?,?,?)";
const char kInsertDetailSql[] =
    " insert into tb_ReceiptDetail "
    "(\"index\",  ReceiptNO, Product, ProUnit, Price, Num, SubTotal, Remark, "
    " Money9, Money8, Money7, "
    " Money6, Money5, Money4, "
    " Money3, Money2, Money1 ) "
    " values(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)";

QStringList Names(const std::vector<const char*>& v) {
  QStringList out;
  for (const char* s : v) out << QString::fromLatin1(s);
  return out;
}

// The current month of the data set, as "当月单据" sees it on its last day.
std::pair<QString, QString> MonthRange() {
  const QDate d = env().lastDay;
  const QDate first(d.year(), d.month(), 1);
  return {first.toString("yyyy-MM-dd") + " 00:00:00",
          first.addMonths(1).addDays(-1).toString("yyyy-MM-dd") + " 23:59:59"};
}

// The last year of the data set.
std::pair<QString, QString> YearRange() {
  const QDate d = env().lastDay;
  return {d.addYears(-1).addDays(1).toString("yyyy-MM-dd") + " 00:00:00",
          d.toString("yyyy-MM-dd") + " 23:59:59"};
}

void SetRows(benchmark::State& state, size_t rows) {
  state.counters["rows"] = benchmark::Counter(double(rows));
}

// ---------------------------------------------------------------------------
// Receipt list.

void BM_ListAll_Bare(benchmark::State& state) {
  size_t n = 0;
  for (auto _ : state) {
    Stmt st(Bare(), kListSql);
    BareRows rows = BareRead(st, kListCols);
    n = rows.size();
    benchmark::DoNotOptimize(rows.data());
  }
  SetRows(state, n);
}

void BM_ListAll_Data(benchmark::State& state) {
  size_t n = 0;
  for (auto _ : state) {
    auto rows = ProgramRead(kListSql, {}, Names(kListCols));
    n = size_t(rows.size());
    benchmark::DoNotOptimize(rows.data());
  }
  SetRows(state, n);
}

void BM_ListMonth_Bare(benchmark::State& state) {
  const auto [from, to] = MonthRange();
  size_t n = 0;
  for (auto _ : state) {
    Stmt st(Bare(), kListRangeSql);
    st.bind(1, from).bind(2, to);
    BareRows rows = BareRead(st, kListCols);
    n = rows.size();
    benchmark::DoNotOptimize(rows.data());
  }
  SetRows(state, n);
}

void BM_ListMonth_Data(benchmark::State& state) {
  const auto [from, to] = MonthRange();
  size_t n = 0;
  for (auto _ : state) {
    auto rows = ProgramRead(kListRangeSql, {from, to}, Names(kListCols));
    n = size_t(rows.size());
    benchmark::DoNotOptimize(rows.data());
  }
  SetRows(state, n);
}

// ---------------------------------------------------------------------------
// Student lookup and picker search.

void BM_StudentLookup_Bare(benchmark::State& state) {
  const QStringList& cards = env().cardNos;
  int i = 0, found = 0;
  for (auto _ : state) {
    const QString& card = cards.at(i++ % cards.size());
    Stmt st(Bare(), kLookupSql);
    st.bind(1, card).bind(2, card);
    if (st.step()) {
      for (int c = 0; c < st.columns(); ++c) benchmark::DoNotOptimize(st.text(c));
      ++found;
    }
  }
  if (found != i) state.SkipWithError("a student was not found");
}

void BM_StudentLookup_Data(benchmark::State& state) {
  const QStringList& cards = env().cardNos;
  int i = 0, found = 0;
  for (auto _ : state) {
    const QString& card = cards.at(i++ % cards.size());
    DataSet ds;
    ADOHelper::GetQuery(ds, kLookupSql, {card, card});
    if (!ds.Eof()) {
      for (int c = 0; c < ds.FieldCount(); ++c) benchmark::DoNotOptimize(ds.AsString(c));
      ++found;
    }
  }
  if (found != i) state.SkipWithError("a student was not found");
}

// What a clerk types into the item column, one text per search.
const QStringList& PickerTexts() {
  static const QStringList t = {"英语", "GQ", "初级", "钢琴一对一", "YDY", "暑假", "编程", "s"};
  return t;
}

void BM_PickerSearch_Bare(benchmark::State& state) {
  int i = 0;
  size_t n = 0;
  for (auto _ : state) {
    const QString like = "%" + PickerTexts().at(i++ % PickerTexts().size()) + "%";
    Stmt st(Bare(), kPickerSql);
    st.bind(1, like).bind(2, like);
    BareRows rows = BareRead(st, {"Code", "Name", "Unit", "Price", "Remark"});
    n += rows.size();
  }
  state.counters["rows"] = benchmark::Counter(double(n) / double(std::max(1, i)));
}

void BM_PickerSearch_Data(benchmark::State& state) {
  int i = 0;
  size_t n = 0;
  for (auto _ : state) {
    const QString like = "%" + PickerTexts().at(i++ % PickerTexts().size()) + "%";
    auto rows = ProgramRead(kPickerSql, {like, like}, {"Code", "Name", "Unit", "Price", "Remark"});
    n += size_t(rows.size());
  }
  state.counters["rows"] = benchmark::Counter(double(n) / double(std::max(1, i)));
}

// ---------------------------------------------------------------------------
// Storing a 40-line receipt durably (WAL, synchronous commit).

struct ReceiptLine {
  QString product, unit, amount, remark;
  double price, num;
  QStringList digits;  // Money9 .. Money1
};

const QVector<ReceiptLine>& FortyLines() {
  static const QVector<ReceiptLine> lines = [] {
    QVector<ReceiptLine> v;
    for (int k = 1; k <= 40; ++k) {
      ReceiptLine l;
      l.product = QStringLiteral("钢琴初级一对一 %1").arg(k);
      l.unit = QStringLiteral("课时");
      l.price = 150 + k;
      l.num = 2;
      l.amount = QString::number(l.price * l.num, 'f', 2);
      l.remark = k % 5 ? QStringLiteral("") : QStringLiteral("含教材费");
      const QString text = l.amount;
      for (int idx : {10, 9, 8, 7, 6, 5, 4, 2, 1}) {
        const int len = int(text.size());
        l.digits << (idx <= len       ? text.mid(len - idx, 1)
                     : idx == len + 1 ? QStringLiteral("￥")
                                      : QString(""));
      }
      v << l;
    }
    return v;
  }();
  return lines;
}

QString NextBenchNumber(const char* kind) {
  static int n = 0;
  return QStringLiteral("BENCH-%1-%2").arg(QLatin1String(kind)).arg(++n, 7, 10, QLatin1Char('0'));
}

void BM_StoreReceipt40_Bare(benchmark::State& state) {
  const QString card = env().cardNos.first();
  for (auto _ : state) {
    const QString no = NextBenchNumber("bare");
    BareExec("BEGIN");
    {
      Stmt m(Bare(), kInsertMainSql);
      m.bind(1, no).bind(2, QStringLiteral("2026-11-30 10:00:00")).bind(3, card);
      m.bind(4, QStringLiteral("微信")).bind(5, QString("")).bind(6, QString(""));
      m.bind(7, QString(""))
          .bind(8, 12820.0)
          .bind(9, QStringLiteral("壹万贰千捌佰贰拾零元零角零分"));
      m.bind(10, QString(""));
      m.step();
      Stmt d(Bare(), kInsertDetailSql);
      int index = 0;
      for (const ReceiptLine& l : FortyLines()) {
        d.bind(1, ++index).bind(2, no).bind(3, l.product).bind(4, l.unit).bind(5, l.price);
        d.bind(6, l.num).bind(7, l.amount.toDouble()).bind(8, l.remark);
        for (int k = 0; k < 9; ++k) d.bind(9 + k, l.digits.at(k));
        d.step();
        d.reset();
      }
    }
    BareExec("COMMIT");
  }
}

// The floor under every durable store on this disk: one row, one synchronous commit.
void BM_CommitOneRow_Bare(benchmark::State& state) {
  for (auto _ : state) {
    BareExec("BEGIN");
    BareExec("insert into tb_Setting (Item, Content) values ('bench', '')");
    BareExec("COMMIT");
  }
  BareExec("delete from tb_Setting where Item = 'bench'");
}

void BM_StoreReceipt40_Data(benchmark::State& state) {
  const QString card = env().cardNos.first();
  for (auto _ : state) {
    const QString no = NextBenchNumber("data");
    ADOHelper::Transaction t;
    bool ok = ADOHelper::InsertSql(
        kInsertMainSql, {no, QStringLiteral("2026-11-30 10:00:00"), card, QStringLiteral("微信"),
                         QString(""), QString(""), QString(""), 12820.0,
                         QStringLiteral("壹万贰千捌佰贰拾零元零角零分"), QString("")});
    int index = 0;
    for (const ReceiptLine& l : FortyLines()) {
      QVariantList v{++index, no, l.product, l.unit, l.price, l.num, l.amount.toDouble(), l.remark};
      for (const QString& d : l.digits) v << d;
      ok = ADOHelper::InsertSql(kInsertDetailSql, v) && ok;
    }
    if (!ok || !t.Commit()) state.SkipWithError("store failed");
  }
}

// ---------------------------------------------------------------------------
// Statistics.

template <bool kSale, bool kYear>
void BM_Stat_Bare(benchmark::State& state) {
  const auto [from, to] = YearRange();
  const char* sql = kSale ? (kYear ? kStatSaleRangeSql : kStatSaleSql)
                          : (kYear ? kStatReceiptRangeSql : kStatReceiptSql);
  size_t n = 0;
  for (auto _ : state) {
    Stmt st(Bare(), sql);
    if (kYear) st.bind(1, from).bind(2, to);
    BareRows rows = BareRead(st, kSale ? kStatSaleCols : kStatReceiptCols);
    n = rows.size();
    benchmark::DoNotOptimize(rows.data());
  }
  SetRows(state, n);
}

template <bool kSale, bool kYear>
void BM_Stat_Data(benchmark::State& state) {
  const auto [from, to] = YearRange();
  const char* sql = kSale ? (kYear ? kStatSaleRangeSql : kStatSaleSql)
                          : (kYear ? kStatReceiptRangeSql : kStatReceiptSql);
  QVariantList params;
  if (kYear) params << from << to;
  size_t n = 0;
  for (auto _ : state) {
    auto rows = ProgramRead(sql, params, Names(kSale ? kStatSaleCols : kStatReceiptCols));
    n = size_t(rows.size());
    benchmark::DoNotOptimize(rows.data());
  }
  SetRows(state, n);
}

// ---------------------------------------------------------------------------
// Backup of the database while the program holds it open.

QString BackupTarget(const char* name) {
  return workDir().filePath(QString("backup-%1.bak").arg(name));
}

void BM_Backup_BackupApi(benchmark::State& state) {
  const QByteArray target = BackupTarget("api").toUtf8();
  for (auto _ : state) {
    state.PauseTiming();
    QFile::remove(QString::fromUtf8(target));
    state.ResumeTiming();
    sqlite3* out = nullptr;
    if (sqlite3_open(target.constData(), &out) != SQLITE_OK) Die("backup target", out);
    sqlite3_backup* b = sqlite3_backup_init(out, "main", Bare(), "main");
    if (!b) Die("backup", out);
    sqlite3_backup_step(b, -1);
    if (sqlite3_backup_finish(b) != SQLITE_OK) Die("backup", out);
    sqlite3_close(out);
  }
  state.counters["MB"] = double(QFileInfo(QString::fromUtf8(target)).size()) / 1e6;
}

void BM_Backup_VacuumInto(benchmark::State& state) {
  const QString target = BackupTarget("vacuum");
  for (auto _ : state) {
    state.PauseTiming();
    QFile::remove(target);
    state.ResumeTiming();
    Stmt st(Bare(), "VACUUM INTO ?");
    st.bind(1, target);
    st.step();
  }
  state.counters["MB"] = double(QFileInfo(target).size()) / 1e6;
}

// A byte copy of the file: fast, but not consistent while writes sit in the WAL.
void BM_Backup_FileCopy(benchmark::State& state) {
  const QString target = BackupTarget("copy");
  for (auto _ : state) {
    state.PauseTiming();
    QFile::remove(target);
    state.ResumeTiming();
    if (!QFile::copy(QString::fromUtf8(env().dbPath), target)) state.SkipWithError("copy failed");
  }
}

// ---------------------------------------------------------------------------
// Registration. Heavy figures run a fixed few times; light ones as long as needed.

void Register() {
  using benchmark::kMillisecond;
  auto heavy = [](benchmark::internal::Benchmark* b) {
    b->Unit(kMillisecond)->UseRealTime()->MinTime(1.0);
  };
  auto light = [](benchmark::internal::Benchmark* b) {
    b->Unit(benchmark::kMicrosecond)->UseRealTime();
  };
  heavy(benchmark::RegisterBenchmark("list_all/bare", BM_ListAll_Bare));
  heavy(benchmark::RegisterBenchmark("list_all/data", BM_ListAll_Data));
  heavy(benchmark::RegisterBenchmark("list_month/bare", BM_ListMonth_Bare));
  heavy(benchmark::RegisterBenchmark("list_month/data", BM_ListMonth_Data));
  light(benchmark::RegisterBenchmark("student_lookup/bare", BM_StudentLookup_Bare));
  light(benchmark::RegisterBenchmark("student_lookup/data", BM_StudentLookup_Data));
  light(benchmark::RegisterBenchmark("picker_search/bare", BM_PickerSearch_Bare));
  light(benchmark::RegisterBenchmark("picker_search/data", BM_PickerSearch_Data));
  light(benchmark::RegisterBenchmark("store_receipt_40/bare", BM_StoreReceipt40_Bare));
  light(benchmark::RegisterBenchmark("store_receipt_40/data", BM_StoreReceipt40_Data));
  light(benchmark::RegisterBenchmark("commit_one_row/bare", BM_CommitOneRow_Bare));
  heavy(benchmark::RegisterBenchmark("stat_receipt_all/bare", BM_Stat_Bare<false, false>));
  heavy(benchmark::RegisterBenchmark("stat_receipt_all/data", BM_Stat_Data<false, false>));
  heavy(benchmark::RegisterBenchmark("stat_receipt_year/bare", BM_Stat_Bare<false, true>));
  heavy(benchmark::RegisterBenchmark("stat_receipt_year/data", BM_Stat_Data<false, true>));
  heavy(benchmark::RegisterBenchmark("stat_sale_all/bare", BM_Stat_Bare<true, false>));
  heavy(benchmark::RegisterBenchmark("stat_sale_all/data", BM_Stat_Data<true, false>));
  heavy(benchmark::RegisterBenchmark("stat_sale_year/bare", BM_Stat_Bare<true, true>));
  heavy(benchmark::RegisterBenchmark("stat_sale_year/data", BM_Stat_Data<true, true>));
  heavy(benchmark::RegisterBenchmark("backup/backup_api", BM_Backup_BackupApi));
  heavy(benchmark::RegisterBenchmark("backup/vacuum_into", BM_Backup_VacuumInto));
  heavy(benchmark::RegisterBenchmark("backup/file_copy", BM_Backup_FileCopy));
}

// ---------------------------------------------------------------------------
// Summary: each figure next to its bare statement and the target.

class SummaryReporter : public benchmark::ConsoleReporter {
 public:
  SummaryReporter() : ConsoleReporter(isatty(fileno(stdout)) ? OO_ColorTabular : OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      if (r.run_type != Run::RT_Iteration || r.error_occurred) continue;
      const double seconds =
          r.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(r.time_unit);
      const std::string& name = r.run_name.function_name;
      auto it = seconds_.find(name);
      if (it == seconds_.end() || seconds < it->second) {
        seconds_[name] = seconds;
        cpu_[name] = r.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(r.time_unit);
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  bool has(const std::string& name) const { return seconds_.count(name) > 0; }
  double get(const std::string& name) const {
    auto it = seconds_.find(name);
    return it == seconds_.end() ? -1 : it->second;
  }
  double cpu(const std::string& name) const {
    auto it = cpu_.find(name);
    return it == cpu_.end() ? -1 : it->second;
  }

 private:
  std::map<std::string, double> seconds_;  // wall clock
  std::map<std::string, double> cpu_;      // CPU time of the benchmark thread
};

struct Figure {
  const char* label;
  const char* program;  // benchmark name
  const char* bare;     // benchmark name of the bare statement, or nullptr
  double maxRatio;      // target as a ratio to `bare` (0: none)
  double maxSeconds;    // target in seconds (0: none)
  const char* target;   // the target as the issue words it
};

QString Millis(double s) {
  if (s < 0) return QStringLiteral("-");
  return s < 0.01 ? QString::number(s * 1000.0, 'f', 3) : QString::number(s * 1000.0, 'f', 1);
}

void PrintSummary(const SummaryReporter& rep) {
  static const Figure figures[] = {
      {"全部单据: all rows, data layer", "list_all/data", "list_all/bare", 1.5, 0,
       "whole list <= 1.5 x bare"},
      {"当月单据: data layer", "list_month/data", "list_month/bare", 0, 0, ""},
      {"student lookup", "student_lookup/data", "student_lookup/bare", 0, 0.0005, "< 0.5 ms"},
      {"picker search (2,000 items)", "picker_search/data", "picker_search/bare", 0, 0.002,
       "< 2 ms"},
      {"store 40-line receipt", "store_receipt_40/data", "store_receipt_40/bare", 0, 0.005,
       "< 5 ms"},
      {"one-row synchronous commit (floor)", "commit_one_row/bare", nullptr, 0, 0, ""},
      {"receipt statistics, all", "stat_receipt_all/data", "stat_receipt_all/bare", 0, 0, ""},
      {"receipt statistics, one year", "stat_receipt_year/data", "stat_receipt_year/bare", 1.2, 0,
       "<= 1.2 x bare"},
      {"sales statistics, all", "stat_sale_all/data", "stat_sale_all/bare", 1.0, 0, "< bare"},
      {"sales statistics, one year", "stat_sale_year/data", "stat_sale_year/bare", 0.5, 0,
       "< 0.5 x bare"},
      {"backup (backup API)", "backup/backup_api", nullptr, 0, 1.0, "< 1 s"},
      {"backup (VACUUM INTO)", "backup/vacuum_into", nullptr, 0, 1.0, "< 1 s"},
      {"backup (byte copy, not consistent)", "backup/file_copy", nullptr, 0, 0, ""},
  };
  std::printf("\nSummary (%s: %d receipts, %d lines, %d students, %d items, %.0f MB)\n",
              qPrintable(env().sourceLabel), env().receipts, env().lines, env().students,
              env().products, double(env().dbBytes) / 1e6);
  std::printf("%-36s %12s %12s %8s %12s %12s %9s  %-24s %s\n", "figure", "program ms", "bare ms",
              "ratio", "program cpu", "bare cpu", "cpu ratio", "target", "");
  for (const Figure& f : figures) {
    if (!rep.has(f.program)) continue;
    const double p = rep.get(f.program);
    const double b = f.bare ? rep.get(f.bare) : -1;
    const double ratio = b > 0 ? p / b : -1;
    QString verdict;
    if (f.maxRatio > 0 && ratio > 0) verdict = ratio <= f.maxRatio ? "met" : "MISSED";
    if (f.maxSeconds > 0) verdict = p <= f.maxSeconds ? "met" : "MISSED";
    const double pc = rep.cpu(f.program);
    const double bc = f.bare ? rep.cpu(f.bare) : -1;
    auto ratioText = [](double r) { return r > 0 ? QString::number(r, 'f', 2) : QString("-"); };
    std::printf("%-36s %12s %12s %8s %12s %12s %9s  %-24s %s\n", f.label, qPrintable(Millis(p)),
                qPrintable(Millis(b)), qPrintable(ratioText(ratio)), qPrintable(Millis(pc)),
                qPrintable(Millis(bc)), qPrintable(ratioText(bc > 0 ? pc / bc : -1)), f.target,
                qPrintable(verdict));
  }
}

// ---------------------------------------------------------------------------
// Setup.

bool CopyDataFolder(const QString& from, const QString& to) {
  QDir().mkpath(to);
  for (const QString& f : {QStringLiteral("Data.mdb"), QStringLiteral("Config.ini")}) {
    if (QFileInfo::exists(from + "/" + f) && !QFile::copy(from + "/" + f, to + "/" + f))
      return false;
  }
  const QDir templates(from + "/Template");
  if (templates.exists()) {
    QDir().mkpath(to + "/Template");
    for (const QString& f : templates.entryList(QDir::Files))
      QFile::copy(templates.filePath(f), to + "/Template/" + f);
  }
  return QFileInfo::exists(to + "/Data.mdb");
}

void Prepare(const QString& source, BenchData::Size size) {
  const QString dir = workDir().filePath("Data");
  if (!source.isEmpty()) {
    if (!CopyDataFolder(QDir(source).absolutePath(), dir)) Die("cannot copy the data folder");
    env().sourceLabel = QDir(source).absolutePath();
  } else {
    BenchData::Options o;
    o.size = size;
    QString error;
    std::fprintf(stderr, "generating a data set into %s ...\n", qPrintable(dir));
    if (!BenchData::Generate(dir, o, nullptr, &error)) Die(qPrintable(error));
    env().sourceLabel = QStringLiteral("generated");
  }
  env().dataDir = dir;
  env().dbPath = (dir + "/Data.mdb").toUtf8();
  env().dbBytes = QFileInfo(dir + "/Data.mdb").size();
  AppPaths::setDataDir(dir);
  if (!ADOHelper::OpenConnection(3, ADOHelper::kAccess)) Die("cannot open the data folder");

  auto scalar = [](const char* sql) {
    Stmt st(Bare(), sql);
    return st.step() ? QString::fromStdString(st.text(0)) : QString();
  };
  env().receipts = scalar("select count(*) from tb_ReceiptMain").toInt();
  env().lines = scalar("select count(*) from tb_ReceiptDetail").toInt();
  env().students = scalar("select count(*) from tb_Student").toInt();
  env().products = scalar("select count(*) from tb_Product").toInt();
  env().firstDay = QDate::fromString(scalar("select min(ReceiptDate) from tb_ReceiptMain").left(10),
                                     "yyyy-MM-dd");
  env().lastDay = QDate::fromString(scalar("select max(ReceiptDate) from tb_ReceiptMain").left(10),
                                    "yyyy-MM-dd");
  if (!env().lastDay.isValid()) Die("the data folder holds no receipts");
  // "Now" is the last day of the data, so the current month has its receipts.
  Clock::setNow(QDateTime(env().lastDay, QTime(17, 30)));
  Stmt st(Bare(), "select StudentCardNo from tb_Student where ID % 97 = 1 order by ID");
  while (st.step()) env().cardNos << QString::fromStdString(st.text(0));
  if (env().cardNos.isEmpty()) Die("the data folder holds no students");
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // Our own flags come out before Google Benchmark reads the rest.
  QString source;
  BenchData::Size size = BenchData::Size::Small;
  std::vector<char*> rest;
  for (int i = 0; i < argc; ++i) {
    const QString a = QString::fromLocal8Bit(argv[i]);
    if (a.startsWith("--data=")) {
      source = a.mid(7);
    } else if (a.startsWith("--size=")) {
      if (!BenchData::ParseSize(a.mid(7), &size)) Die("--size: small, medium or full");
    } else {
      rest.push_back(argv[i]);
    }
  }
  int restCount = int(rest.size());
  QApplication app(restCount, rest.data());
  FatalUi ui;
  UiHandler::install(&ui);
  Prepare(source, size);
  Register();
  benchmark::Initialize(&restCount, rest.data());
  if (benchmark::ReportUnrecognizedArguments(restCount, rest.data())) return 1;
  SummaryReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  PrintSummary(reporter);
  benchmark::Shutdown();
  ADOHelper::CloseAll();
  return 0;
}
