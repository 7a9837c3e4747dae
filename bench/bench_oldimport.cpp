// The import of an old version's Data.mdb into a fresh data folder's SQLite
// file, and with --server into a fresh database on a PostgreSQL server, with
// the peak memory of the process during the import:
//
//   tests/jet/fullset.py /tmp/old.mdb      (the full set: 200,000 receipts,
//                                           600,000 lines, 20,000 students)
//   bench_oldimport --old=/tmp/old.mdb [--server] [Google Benchmark flags]
//
// The server is the one VESMOR_PG_HOST, VESMOR_PG_PORT, VESMOR_PG_USER,
// VESMOR_PG_PASSWORD and VESMOR_PG_DATABASE name (scripts/pg-cluster start
// DIR; . DIR/env), reached directly (no delay). A database is made on it for
// each run, set up by the program as its owner before the clock starts, and
// dropped after. The peak is reset before each import (Linux), so the two
// figures of one run are each their own.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

#include "AppPaths.h"
#include "BenchServer.h"
#include "Database.h"
#include "FatalUi.h"
#include "LoginState.h"
#include "OldImport.h"
#include "SettingsFile.h"

namespace {

QString oldFile;

// The peak resident memory of the process from now on (Linux: the high-water
// mark is set back to the present size).
void ResetPeak() {
  QFile f("/proc/self/clear_refs");
  if (f.open(QIODevice::WriteOnly)) f.write("5");
}

double PeakMb() {
  QFile f("/proc/self/status");
  if (f.open(QIODevice::ReadOnly))
    for (const QByteArray& line : f.readAll().split('\n'))
      if (line.startsWith("VmHWM:"))
        return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_maxrss) / 1024.0;
}

using bench::Server;
using bench::ServerFromEnv;

// A statement on the server's maintenance database, as the owner.
bool Admin(const Server& s, const QString& sql, QString* error) {
  bool ok = false;
  {
    QSqlDatabase db = bench::OpenServerDb(s, s.database, "bench_admin");
    if (db.isOpen()) {
      QSqlQuery q(db);
      ok = q.exec(sql);
      if (!ok) *error = q.lastError().text();
    } else {
      *error = db.lastError().text();
    }
    db.close();
  }
  QSqlDatabase::removeDatabase("bench_admin");
  return ok;
}

// Points the data folder's settings at `database` on the server, as its owner.
void UseServer(const Server& s, const QString& dataDir, const QString& database) {
  const QString ini = dataDir + "/Config.ini";
  SettingsFile::WriteIniString("Main", "DatabaseKind", "pgsql", ini);
  SettingsFile::WriteIniString("pgsql", "DataSource", s.host + ":" + QString::number(s.port), ini);
  SettingsFile::WriteIniString("pgsql", "Database", database, ini);
  SettingsFile::WriteIniString("pgsql", "UserID", s.user, ini);
  SettingsFile::WriteIniString(
      "pgsql", "Password", Database::EncryptString(s.password, Database::DecryptKey(), 77), ini);
  if (!s.sslMode.isEmpty()) SettingsFile::WriteIniString("pgsql", "sslmode", s.sslMode, ini);
  if (!s.sslRootCert.isEmpty())
    SettingsFile::WriteIniString("pgsql", "sslrootcert", s.sslRootCert, ini);
}

void ImportOnce(benchmark::State& state, bool server) {
  qint64 receipts = 0;
  double peak = 0;
  int serial = 0;
  for (auto _ : state) {
    state.PauseTiming();
    QTemporaryDir dir;
    const QString dataDir = dir.path() + "/Data";
    QDir().mkpath(dataDir);
    AppPaths::setDataDir(dataDir);
    Server s;
    QString database;
    if (server) {
      s = ServerFromEnv();
      if (!s.named()) {
        state.SkipWithError(
            "VESMOR_PG_HOST / VESMOR_PG_PORT are not set (scripts/pg-cluster "
            "start DIR; . DIR/env)");
        return;
      }
      database =
          QString("bench_import_%1_%2").arg(QCoreApplication::applicationPid()).arg(++serial);
      QString error;
      if (!Admin(s, "CREATE DATABASE " + database, &error)) {
        state.SkipWithError(qPrintable("the server refused a new database: " + error));
        return;
      }
      UseServer(s, dataDir, database);
    }
    if (!Database::OpenConnection(5, QString())) {
      state.SkipWithError("the data folder's database did not open");
      return;
    }
    ResetPeak();
    state.ResumeTiming();
    const OldImport::Result result = OldImport::Import(oldFile);
    state.PauseTiming();
    peak = PeakMb();
    Database::CloseAll();
    if (server) {
      QString error;
      Admin(s, "DROP DATABASE IF EXISTS " + database + " WITH (FORCE)", &error);
    }
    if (!result.ok) {
      state.SkipWithError(qPrintable(result.refusal));
      return;
    }
    for (const auto& c : result.report.tables)
      if (c.table == "tb_ReceiptMain") receipts = c.stored;
    state.ResumeTiming();
  }
  state.counters["receipts"] = double(receipts);
  state.counters["peak_MB"] = peak;
}

void BM_ImportIntoFile(benchmark::State& state) {
  ImportOnce(state, false);
}

void BM_ImportIntoServer(benchmark::State& state) {
  ImportOnce(state, true);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  FatalUi ui;
  UiHandler::install(&ui);
  benchmark::Initialize(&argc, argv);
  bool server = false;
  for (int i = 1; i < argc; ++i) {
    const QString a = QString::fromLocal8Bit(argv[i]);
    if (a.startsWith(QLatin1String("--old="))) oldFile = QFileInfo(a.mid(6)).absoluteFilePath();
    if (a == QLatin1String("--server")) server = true;
  }
  if (oldFile.isEmpty()) {
    std::fprintf(stderr,
                 "usage: bench_oldimport --old=FILE [--server] (FILE written by "
                 "tests/jet/fullset.py)\n");
    return 2;
  }
  LoginState::Set("bench", "bench", QStringLiteral("管理员"));
  benchmark::RegisterBenchmark("import_old_file/access", BM_ImportIntoFile)
      ->Unit(benchmark::kSecond)
      ->Iterations(1)
      ->UseRealTime();
  if (server)
    benchmark::RegisterBenchmark("import_old_file/server", BM_ImportIntoServer)
        ->Unit(benchmark::kSecond)
        ->Iterations(1)
        ->UseRealTime();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
