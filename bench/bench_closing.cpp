// 日结 of the busiest day and 缴费记录 of a student on both engines, at the
// size of the data folder given (the five-year set of gen-data):
//
//   bench_closing --data=DIR [Google Benchmark flags]
//
// DIR is copied into a temporary folder first. The SQLite figures run on that
// copy; for the server figures its rows are copied (as --copy-to-server does)
// into a fresh database on the PostgreSQL server that VESMOR_PG_HOST,
// VESMOR_PG_PORT, VESMOR_PG_USER, VESMOR_PG_PASSWORD and VESMOR_PG_DATABASE
// name (scripts/pg-cluster start DIR writes them to DIR/env); the database is
// dropped at the end. Without a server the server figures say why they did
// not run.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>
#include <cstdio>
#include <cstdlib>

#include "AppPaths.h"
#include "DataSet.h"
#include "Database.h"
#include "DayClosing.h"
#include "FatalUi.h"
#include "ServerTools.h"
#include "SettingsFile.h"
#include "StudentPayments.h"
#include "UiHandler.h"

namespace {

[[noreturn]] void Die(const QString& why) {
  std::fprintf(stderr, "bench_closing: %s\n", qPrintable(why));
  // Setup failures exit with code 2, apart from Die's code 3 used in the shared helpers.
  std::exit(2);
}

bool CopyFolder(const QString& from, const QString& to) {
  QDir().mkpath(to);
  // Walks the tree and makes each directory or copies each file, stopping at the first failure.
  QDirIterator it(from, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    const QString target = to + '/' + QDir(from).relativeFilePath(path);
    if (it.fileInfo().isDir() ? !QDir().mkpath(target) : !QFile::copy(path, target)) return false;
  }
  return true;
}

// Each call makes a short-lived connection named "admin" to the database named in the environment
// and runs one statement.
bool Admin(const QString& sql) {
  bool ok = false;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("admin"));
    db.setHostName(qEnvironmentVariable("VESMOR_PG_HOST"));
    db.setPort(qEnvironmentVariableIntValue("VESMOR_PG_PORT"));
    db.setUserName(qEnvironmentVariable("VESMOR_PG_USER"));
    db.setPassword(qEnvironmentVariable("VESMOR_PG_PASSWORD"));
    db.setDatabaseName(qEnvironmentVariable("VESMOR_PG_DATABASE"));
    // False when either the connect or the statement fails; no error text is kept.
    ok = db.open() && QSqlQuery(db).exec(sql);
    db.close();
  }
  // The QSqlDatabase object went out of scope in the block above, so no handle is still in use
  // when the connection is removed.
  QSqlDatabase::removeDatabase(QStringLiteral("admin"));
  return ok;
}

// Built once in main and alive for the whole run; the data copy lives in `dir` and is removed with
// it.
struct Setup {
  QTemporaryDir dir;
  QString ini;
  QDate busiestDay;
  QStringList cardNos;
  QString serverDb;
  QString serverWhy;  // empty when the server holds the data

  explicit Setup(const QString& source) {
    if (!QFile::exists(source + "/Data.mdb")) Die("no Data.mdb in " + source);
    if (!CopyFolder(source, dir.path() + "/Data")) Die("cannot copy " + source);
    // The program's paths now point at the copy, so the ini the program reads and writes is the
    // copy's.
    AppPaths::setDataDir(dir.path() + "/Data");
    ini = AppPaths::configIniPath();
    // The first reads go through the Access kind, on the copied file.
    UseKind(Database::kAccess);
    {
      DataSet ds;
      // The day is the first 10 characters of the stored ReceiptDate text; the day with the most
      // receipts comes first, and `limit 1` keeps only it.
      Database::GetQuery(ds,
                         QStringLiteral("select substr(ReceiptDate, 1, 10) as Day, count(*) as N "
                                        "from tb_ReceiptMain group by substr(ReceiptDate, 1, 10) "
                                        "order by N desc limit 1"));
      if (ds.Eof()) Die("no receipts");
      busiestDay = QDate::fromString(ds.AsString(0), QStringLiteral("yyyy-MM-dd"));
    }
    {
      // Every 97th student: students with many receipts and with few.
      DataSet ds;
      // IDs 1, 98, 195 and so on are spread across the whole ID range.
      Database::GetQuery(
          ds, QStringLiteral("select StudentCardNo from tb_Student where ID % 97 = 1 order by ID"));
      for (; !ds.Eof(); ds.Next()) cardNos << ds.AsString(0);
      if (cardNos.isEmpty()) Die("no students");
    }
    Database::CloseAll();
    OpenServer();
  }

  ~Setup() {
    Database::CloseAll();
    // The database is dropped only if it was created; WITH (FORCE) also ends sessions still
    // connected to it.
    if (!serverDb.isEmpty())
      Admin(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(serverDb));
  }

  void OpenServer() {
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL"))) {
      serverWhy = QStringLiteral("the Qt PostgreSQL driver is not installed");
      return;
    }
    if (qEnvironmentVariableIsEmpty("VESMOR_PG_HOST")) {
      serverWhy =
          QStringLiteral("VESMOR_PG_HOST is not set (scripts/pg-cluster start DIR; . DIR/env)");
      return;
    }
    // The random suffix keeps runs from clashing on a shared server; the name has only letters,
    // digits and underscores, so it goes unquoted into CREATE.
    const QString name =
        QStringLiteral("bench_closing_%1").arg(QRandomGenerator::global()->bounded(1 << 30));
    if (!Admin(QStringLiteral("CREATE DATABASE %1").arg(name))) {
      serverWhy = QStringLiteral("cannot create a database on the server");
      return;
    }
    serverDb = name;
    // The copy's ini names the server for the program; the port falls back to 5432 when its
    // variable is unset.
    SettingsFile::WriteIniString(QStringLiteral("pgsql"), QStringLiteral("DataSource"),
                                 qEnvironmentVariable("VESMOR_PG_HOST") + ':' +
                                     qEnvironmentVariable("VESMOR_PG_PORT", "5432"),
                                 ini);
    SettingsFile::WriteIniString(QStringLiteral("pgsql"), QStringLiteral("Database"), name, ini);
    SettingsFile::WriteIniString(QStringLiteral("pgsql"), QStringLiteral("UserID"),
                                 qEnvironmentVariable("VESMOR_PG_USER"), ini);
    // The password is stored encrypted with the program's key, in the form the program reads back.
    SettingsFile::WriteIniString(QStringLiteral("pgsql"), QStringLiteral("Password"),
                                 Database::EncryptString(qEnvironmentVariable("VESMOR_PG_PASSWORD"),
                                                         Database::DecryptKey(), 77),
                                 ini);
    QString log;
    // CopyToServer's progress goes into `log`, which is never printed; its errors go to stderr.
    QTextStream out(&log), err(stderr);
    QElapsedTimer clock;
    clock.start();
    if (ServerTools::CopyToServer(out, err) != 0) {
      serverWhy = QStringLiteral("copying the data to the server failed");
      return;
    }
    std::fprintf(stderr, "bench_closing: data copied to the server in %.1f s\n",
                 double(clock.elapsed()) / 1000.0);
  }

  // The engine the next figures run on.
  void UseKind(const QString& kind) {
    // When the ini already names this kind nothing changes. Otherwise every connection is closed,
    // so the next query opens one of the new kind.
    if (SettingsFile::ReadIniString(QStringLiteral("Main"), QStringLiteral("DatabaseKind"),
                                    QString(), ini) == kind)
      return;
    Database::CloseAll();
    SettingsFile::WriteIniString(QStringLiteral("Main"), QStringLiteral("DatabaseKind"), kind, ini);
  }
};

Setup* setup = nullptr;

bool Ready(benchmark::State& state, const QString& kind) {
  // Server figures skip with the reason when the server does not hold the data; `setup` must
  // already be set.
  if (kind == Database::kPgsql && !setup->serverWhy.isEmpty()) {
    state.SkipWithError(qPrintable("no PostgreSQL server: " + setup->serverWhy));
    return false;
  }
  setup->UseKind(kind);
  return true;
}

// 日结 of the busiest day, for everyone: every figure, from the store.
void BM_DayClosing(benchmark::State& state, const QString& kind) {
  if (!Ready(state, kind)) return;
  const QDate day = setup->busiestDay;
  DayClosing::Result r;
  for (auto _ : state) {
    // Start and end are both the busiest day; `r` keeps the last result for the counters below.
    r = DayClosing::Run({day, day, {}});
    // SkipWithError marks the figure as failed and ends its run, so counters from a failed closing
    // are not reported.
    if (!r.ok) state.SkipWithError("the closing failed");
  }
  state.counters["receipts"] = r.count;
  state.counters["items"] = r.items.size();
}

// 缴费记录 of one student after another: the receipts and their lines.
void BM_StudentPayments(benchmark::State& state, const QString& kind) {
  if (!Ready(state, kind)) return;
  const QStringList& cards = setup->cardNos;
  int i = 0, rows = 0;
  for (auto _ : state) {
    // `i++ % size` cycles through the card numbers, so a long run visits students again.
    const StudentPayments::Result r = StudentPayments::Run(cards[i++ % cards.size()]);
    if (!r.ok) state.SkipWithError("the payments failed");
    rows += r.rows.size();
  }
  // kAvgIterations divides the total by the iteration count, giving rows per call.
  state.counters["rows"] = benchmark::Counter(rows, benchmark::Counter::kAvgIterations);
}

}  // namespace

int main(int argc, char** argv) {
  // The offscreen platform is used unless another one is set, so the QApplication starts without a
  // display.
  qputenv("QT_QPA_PLATFORM",
          qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
  QApplication app(argc, argv);
  FatalUi ui;
  UiHandler::install(&ui);
  // Initialize removes the flags it knows from argv, leaving --data for the loop below.
  benchmark::Initialize(&argc, argv);
  QString data;
  for (int i = 1; i < argc; ++i) {
    const QString a = QString::fromLocal8Bit(argv[i]);
    // mid(7) drops "--data="; when the flag is given twice, the last one wins.
    if (a.startsWith(QLatin1String("--data="))) data = a.mid(7);
  }
  if (data.isEmpty()) Die("usage: bench_closing --data=DIR (a data folder of gen-data)");
  Setup s(QDir(data).absolutePath());
  setup = &s;
  // Each figure is registered once per engine, named as day_closing_busy/ followed by the kind.
  for (const QString& kind : {Database::kAccess, Database::kPgsql}) {
    const std::string k = kind.toStdString();
    benchmark::RegisterBenchmark(("day_closing_busy/" + k).c_str(), BM_DayClosing, kind)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark(("student_payments/" + k).c_str(), BM_StudentPayments, kind)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // `setup` is cleared before `s` is destroyed at the end of main; its destructor drops the server
  // database.
  setup = nullptr;
  return 0;
}
