// Changes proposed where a figure misses its target, measured on the same
// data: each runs through QtSql and DataSet as the program would run it.
//
// - list_all/proposal: the receipt list selecting the ten columns it shows
//   instead of every column of both tables (the same rows and texts).
#include <QSqlDatabase>
#include <QSqlDriver>

#include "ADOHelper.h"
#include "BenchCommon.h"
#include "DataSet.h"

namespace bench {

namespace {

const char kListColumnsSql[] =
    " select a.ReceiptNO, a.ReceiptDate, a.TotalMoney, b.StudentCardNo, b.StudentName, "
    " a.PayType, a.Accountant, a.Recheck, a.Cashier, a.Remark "
    " from tb_ReceiptMain a, tb_Student b "
    " where a.CardNo = b.StudentCardNo "
    " order by a.ID desc ";

void BM_ListAll_Proposal(benchmark::State& state) {
  size_t n = 0;
  for (auto _ : state) {
    auto rows = ProgramRead(kListColumnsSql, {}, Names(kListCols));
    n = size_t(rows.size());
    benchmark::DoNotOptimize(rows.data());
  }
  SetRows(state, n);
}

// The same ten columns read on the program's own connection through the
// SQLite C API (QSqlDriver::handle()), each text turned into a QString once:
// what a DataSet could do on SQLite instead of QSqlQuery's values.
void BM_ListAll_ProposalCApi(benchmark::State& state) {
  const QVariant handle = ADOHelper::Database().driver()->handle();
  sqlite3* db = handle.isValid() ? *static_cast<sqlite3* const*>(handle.data()) : nullptr;
  if (!db) Die("no sqlite handle");
  size_t n = 0;
  for (auto _ : state) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, kListColumnsSql, -1, &st, nullptr) != SQLITE_OK) Die("prepare", db);
    QVector<QStringList> rows;
    const int cols = sqlite3_column_count(st);
    for (int k = 1; sqlite3_step(st) == SQLITE_ROW; ++k) {
      QStringList row;
      row.reserve(cols + 1);
      row << QString::number(k);
      for (int c = 0; c < cols; ++c)
        row << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c)),
                                 sqlite3_column_bytes(st, c));
      rows << row;
    }
    sqlite3_finalize(st);
    n = size_t(rows.size());
    benchmark::DoNotOptimize(rows.data());
  }
  SetRows(state, n);
}

}  // namespace

void RegisterProposalFigures() {
  benchmark::RegisterBenchmark("list_all/proposal", BM_ListAll_Proposal)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime()
      ->MinTime(1.0);
  benchmark::RegisterBenchmark("list_all/proposal_capi", BM_ListAll_ProposalCApi)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime()
      ->MinTime(1.0);
}

}  // namespace bench
