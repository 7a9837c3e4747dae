// The import of an old version's Data.mdb into a fresh data folder's SQLite
// file, with the peak memory of the process:
//
//   tests/jet/fullset.py /tmp/old.mdb      (the full set: 200,000 receipts,
//                                           600,000 lines, 20,000 students)
//   bench_oldimport --old=/tmp/old.mdb [Google Benchmark flags]
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

#include "AppPaths.h"
#include "Database.h"
#include "FatalUi.h"
#include "LoginState.h"
#include "OldImport.h"

namespace {

QString oldFile;

void BM_ImportOldFile(benchmark::State& state) {
  qint64 receipts = 0;
  for (auto _ : state) {
    state.PauseTiming();
    QTemporaryDir dir;
    AppPaths::setDataDir(dir.path() + "/Data");
    if (!Database::OpenConnection(3, QString())) {
      state.SkipWithError("the data folder's database did not open");
      return;
    }
    state.ResumeTiming();
    const OldImport::Result result = OldImport::Import(oldFile);
    state.PauseTiming();
    if (!result.ok) {
      state.SkipWithError(qPrintable(result.refusal));
      return;
    }
    for (const auto& c : result.report.tables)
      if (c.table == "tb_ReceiptMain") receipts = c.stored;
    Database::CloseAll();
    state.ResumeTiming();
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["receipts"] = double(receipts);
  state.counters["peak_MB"] = double(usage.ru_maxrss) / 1024.0;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  FatalUi ui;
  UiHandler::install(&ui);
  benchmark::Initialize(&argc, argv);
  for (int i = 1; i < argc; ++i) {
    const QString a = QString::fromLocal8Bit(argv[i]);
    if (a.startsWith(QLatin1String("--old="))) oldFile = QFileInfo(a.mid(6)).absoluteFilePath();
  }
  if (oldFile.isEmpty()) {
    std::fprintf(stderr, "usage: bench_oldimport --old=FILE (written by tests/jet/fullset.py)\n");
    return 2;
  }
  LoginState::Set("bench", "bench", QStringLiteral("管理员"));
  benchmark::RegisterBenchmark("import_old_file/access", BM_ImportOldFile)
      ->Unit(benchmark::kSecond)
      ->Iterations(1)
      ->UseRealTime();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
