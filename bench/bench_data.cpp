// The data layer against the bare statements: each statement through
// Database::GetQuery and DataSet, next to the same statement run bare through
// the SQLite C API on the same file.
#include <QFile>
#include <QFileInfo>

#include "BenchCommon.h"
#include "DataSet.h"
#include "Database.h"

namespace bench {

namespace {

// ---------------------------------------------------------------------------
// Receipt list.

void BM_ListAll_Bare(benchmark::State& state) {
  // n keeps only the row count of the last pass, and SetRows reports it after the loop. Each pass
  // builds a fresh Stmt from the SQL, so the bare side pays for preparing the statement just as
  // the data side does.
  size_t n = 0;
  for (auto _ : state) {
    Stmt st(Bare(), kListSql);
    BareRows rows = BareRead(st, kListCols);
    n = rows.size();
    // DoNotOptimize on the row buffer keeps the compiler from dropping a read whose result is
    // otherwise never used.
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
  // The range is worked out once, outside the timed loop, so both sides bind the same two values
  // and neither side times the date arithmetic.
  const auto [from, to] = MonthRange();
  size_t n = 0;
  for (auto _ : state) {
    Stmt st(Bare(), kListRangeSql);
    // bind returns the statement, so the calls chain. Positions 1 and 2 are the two placeholders
    // of kListRangeSql, and SQLite numbers its parameters from 1.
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
    // i++ % cards.size() walks the cards round and round: with 3 cards, passes 0 to 4 use cards 0,
    // 1, 2, 0, 1.
    const QString& card = cards.at(i++ % cards.size());
    Stmt st(Bare(), kLookupSql);
    // The same card goes into both placeholders of kLookupSql.
    st.bind(1, card).bind(2, card);
    if (st.step()) {
      // Every column is read as text, so the figure includes fetching the values and not only
      // finding the row.
      for (int c = 0; c < st.columns(); ++c) benchmark::DoNotOptimize(st.text(c));
      ++found;
    }
  }
  // i counts passes and found counts the rows that came back. Any miss means part of the time went
  // to empty lookups, so the whole figure is marked as an error.
  if (found != i) state.SkipWithError("a student was not found");
}

void BM_StudentLookup_Data(benchmark::State& state) {
  const QStringList& cards = env().cardNos;
  int i = 0, found = 0;
  for (auto _ : state) {
    const QString& card = cards.at(i++ % cards.size());
    DataSet ds;
    Database::GetQuery(ds, kLookupSql, {card, card});
    // Eof is false right after GetQuery only when at least one row came back.
    if (!ds.Eof()) {
      for (int c = 0; c < ds.FieldCount(); ++c) benchmark::DoNotOptimize(ds.AsString(c));
      ++found;
    }
  }
  if (found != i) state.SkipWithError("a student was not found");
}

// What a clerk types into the item column, one text per search.
const QStringList& PickerTexts() {
  // The static list is built once and shared by both picker figures, so both sides search the same
  // texts in the same order.
  static const QStringList t = {"英语", "GQ", "初级", "钢琴一对一", "YDY", "暑假", "编程", "s"};
  return t;
}

void BM_PickerSearch_Bare(benchmark::State& state) {
  int i = 0;
  size_t n = 0;
  for (auto _ : state) {
    // Wrapping the text in % makes the LIKE match it anywhere in the field: "GQ" becomes "%GQ%".
    const QString like = "%" + PickerTexts().at(i++ % PickerTexts().size()) + "%";
    Stmt st(Bare(), kPickerSql);
    st.bind(1, like).bind(2, like);
    BareRows rows = BareRead(st, {"Code", "Name", "Unit", "Price", "Remark"});
    n += rows.size();
  }
  // The counter is the average number of rows per search: 800 rows over 100 searches gives 8.
  // std::max(1, i) keeps the division defined when the loop ran no pass.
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

void BM_StoreReceipt40_Bare(benchmark::State& state) {
  const QString card = env().cardNos.first();
  for (auto _ : state) {
    // The bare side and the data side ask for numbers under different tags.
    const QString no = NextBenchNumber("bare");
    // One BEGIN/COMMIT around the main row and all forty lines makes each pass one synchronous
    // commit rather than 41.
    BareExec("BEGIN");
    {
      Stmt m(Bare(), kInsertMainSql);
      // Ten parameters in order fill the ten placeholders of kInsertMainSql. Position 8 takes the
      // total as a number.
      m.bind(1, no).bind(2, QStringLiteral("2026-11-30 10:00:00")).bind(3, card);
      m.bind(4, QStringLiteral("微信")).bind(5, QString("")).bind(6, QString(""));
      m.bind(7, QString("")).bind(8, 13640.0).bind(9, QStringLiteral("壹万叁仟陆佰肆拾元整"));
      m.bind(10, QString(""));
      m.step();
      Stmt d(Bare(), kInsertDetailSql);
      int index = 0;
      // index is pre-incremented, so the lines are numbered 1 to 40.
      for (const ReceiptLine& l : FortyLines()) {
        d.bind(1, ++index).bind(2, no).bind(3, l.product).bind(4, l.unit).bind(5, l.price);
        d.bind(6, l.num).bind(7, l.amount.toDouble()).bind(8, l.remark);
        // The nine digit texts fill positions 9 to 17, so each line must carry at least nine
        // digits.
        for (int k = 0; k < 9; ++k) d.bind(9 + k, l.digits.at(k));
        d.step();
        // reset readies the one prepared detail statement for the next line, so it is prepared
        // once per receipt rather than forty times.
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
    // Every pass inserts the same Item value, so the cleanup after the loop removes them all with
    // a single delete.
    BareExec("insert into tb_Setting (Item, Content) values ('bench', '')");
    BareExec("COMMIT");
  }
  BareExec("delete from tb_Setting where Item = 'bench'");
}

void BM_StoreReceipt40_Data(benchmark::State& state) {
  const QString card = env().cardNos.first();
  for (auto _ : state) {
    const QString no = NextBenchNumber("data");
    // The transaction spans the main row and the forty lines, matching the bare side's
    // BEGIN/COMMIT.
    Database::Transaction t;
    bool ok = Database::InsertSql(
        kInsertMainSql,
        {no, QStringLiteral("2026-11-30 10:00:00"), card, QStringLiteral("微信"), QString(""),
         QString(""), QString(""), 13640.0, QStringLiteral("壹万叁仟陆佰肆拾元整"), QString("")});
    int index = 0;
    for (const ReceiptLine& l : FortyLines()) {
      QVariantList v{++index, no, l.product, l.unit, l.price, l.num, l.amount.toDouble(), l.remark};
      for (const QString& d : l.digits) v << d;
      // The insert is called before && so every line is still tried after a failure. ok stays
      // false once any insert fails.
      ok = Database::InsertSql(kInsertDetailSql, v) && ok;
    }
    // Because || short-circuits, Commit runs only when every insert succeeded.
    if (!ok || !t.Commit()) state.SkipWithError("store failed");
  }
}

// ---------------------------------------------------------------------------
// Statistics.

template <bool kSale, bool kYear>
void BM_Stat_Bare(benchmark::State& state) {
  const auto [from, to] = YearRange();
  // The two template flags pick one of four statements: <true, false> takes kStatSaleSql and binds
  // nothing.
  const char* sql = kSale ? (kYear ? kStatSaleRangeSql : kStatSaleSql)
                          : (kYear ? kStatReceiptRangeSql : kStatReceiptSql);
  size_t n = 0;
  for (auto _ : state) {
    Stmt st(Bare(), sql);
    // kYear is fixed at compile time, and only the range statements have the two placeholders.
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
  // The parameters are built once, outside the timed loop, as the bare side's range is.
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
  // For "api" this gives backup-api.bak in the work folder.
  return workDir().filePath(QString("backup-%1.bak").arg(name));
}

void BM_Backup_BackupApi(benchmark::State& state) {
  const QByteArray target = BackupTarget("api").toUtf8();
  for (auto _ : state) {
    // Deleting the target happens with the timer paused, so only the backup itself is timed and
    // each pass writes a new file.
    state.PauseTiming();
    QFile::remove(QString::fromUtf8(target));
    state.ResumeTiming();
    sqlite3* out = nullptr;
    if (sqlite3_open(target.constData(), &out) != SQLITE_OK) Die("backup target", out);
    // The backup copies the open database's "main" schema into the new file's "main".
    sqlite3_backup* b = sqlite3_backup_init(out, "main", Bare(), "main");
    if (!b) Die("backup", out);
    // A page count of -1 copies every page in one step.
    sqlite3_backup_step(b, -1);
    // finish releases the backup object and reports any error from the step.
    if (sqlite3_backup_finish(b) != SQLITE_OK) Die("backup", out);
    sqlite3_close(out);
  }
  // The size is that of the file from the last pass, in millions of bytes.
  state.counters["MB"] = double(QFileInfo(QString::fromUtf8(target)).size()) / 1e6;
}

void BM_Backup_VacuumInto(benchmark::State& state) {
  const QString target = BackupTarget("vacuum");
  for (auto _ : state) {
    state.PauseTiming();
    QFile::remove(target);
    state.ResumeTiming();
    // VACUUM INTO refuses a target that already holds data, which is why the file is removed
    // before each pass.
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
    // QFile::copy does not overwrite an existing file, so it relies on the removal above.
    if (!QFile::copy(QString::fromUtf8(env().dbPath), target)) state.SkipWithError("copy failed");
  }
}
}  // namespace

// ---------------------------------------------------------------------------
// Registration. Heavy figures run a fixed few times; light ones as long as needed.

void RegisterDataFigures() {
  using benchmark::kMillisecond;
  auto heavy = [](benchmark::internal::Benchmark* b) {
    // MinTime(1.0) keeps a figure running until at least a second has been measured. UseRealTime
    // measures wall-clock time, which includes waits that CPU time would miss.
    b->Unit(kMillisecond)->UseRealTime()->MinTime(1.0);
  };
  auto light = [](benchmark::internal::Benchmark* b) {
    // These figures run with Google Benchmark's default minimum time, reported in microseconds.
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

}  // namespace bench
