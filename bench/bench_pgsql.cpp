// The two engines side by side: storing one 40-line receipt in one
// transaction, and the sales statistics (lines of the receipts in a date range
// totalled per item, unit and price). The SQLite file lives in a temporary data
// folder; the server is the one VESMOR_PG_HOST, VESMOR_PG_PORT, VESMOR_PG_USER,
// VESMOR_PG_PASSWORD and VESMOR_PG_DATABASE name, on which a fresh database is
// created for the run and dropped after it. Without a server the PostgreSQL
// benchmarks report why they did not run.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>

#include "ADOHelper.h"
#include "AppPaths.h"
#include "IniHelper.h"
#include "UiHandler.h"

namespace {

constexpr int kSeedReceipts = 5000;
constexpr int kSeedLines = 8;
constexpr int kLines = 40;

// Error reports go to the terminal; a benchmark has nobody to click OK.
class PrintingUi : public UiHandler {
 public:
  bool message(Kind, const QString&, const QString& text) override {
    std::fprintf(stderr, "%s\n", qPrintable(text));
    return false;
  }
  QString openFileName(QWidget*, const QString&, const QString&, const QString&) override {
    return {};
  }
  QString saveFileName(QWidget*, const QString&, const QString&, const QString&) override {
    return {};
  }
};

const char* const kProducts[] = {"钢琴", "Piano", "舞蹈", "书法", "编程", "英语", "数学", "美术"};

bool storeReceipt(const QString& kind, const QString& no, const QString& date, int lines) {
  ADOHelper::Transaction t(kind);
  if (!t.ok()) return false;
  double total = 0;
  for (int i = 1; i <= lines; ++i) {
    const double price = 50.0 + (i % 7) * 25;
    const double num = 1 + i % 3;
    const double sub = price * num;
    total += sub;
    if (!ADOHelper::InsertSql(
            "insert into tb_ReceiptDetail(\"index\", ReceiptNO, Product, ProUnit, Price, Num, "
            "SubTotal, Remark, Money9, Money8, Money7, Money6, Money5, Money4, Money3, Money2, "
            "Money1) values(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {i, no, QString::fromUtf8(kProducts[i % 8]), QStringLiteral("课时"),
             QString::number(price, 'f', 2), QString::number(num, 'f', 2),
             QString::number(sub, 'f', 2), QString(), QString(), QString(), QString(), QString(),
             QStringLiteral("￥"), QStringLiteral("1"), QStringLiteral("5"), QStringLiteral("0"),
             QStringLiteral("0")},
            kind))
      return false;
  }
  if (!ADOHelper::InsertSql(
          "insert into tb_ReceiptMain(ReceiptNO, ReceiptDate, CardNo, PayType, Accountant, "
          "Recheck, Cashier, TotalMoney, TotalMoneyBig, Remark) values(?, ?, ?, ?, ?, ?, ?, ?, ?, "
          "?)",
          {no, date, QStringLiteral("S0001"), QStringLiteral("现金"), QStringLiteral("会计"),
           QStringLiteral("复核"), QStringLiteral("出纳"), QString::number(total, 'f', 2),
           QStringLiteral("壹仟元整"), QString()},
          kind))
    return false;
  return t.Commit();
}

struct Setup {
  QTemporaryDir dir;
  bool server = false;
  QString serverWhy;
  QString serverDb;
  int stored = 0;

  Setup() {
    AppPaths::setDataDir(dir.path() + "/Data");
    seed(ADOHelper::kAccess);
    if (!QSqlDatabase::isDriverAvailable("QPSQL")) {
      serverWhy = "the Qt PostgreSQL driver is not installed";
      return;
    }
    if (qEnvironmentVariableIsEmpty("VESMOR_PG_HOST")) {
      serverWhy = "VESMOR_PG_HOST is not set (scripts/pg-cluster start DIR; . DIR/env)";
      return;
    }
    serverDb = QStringLiteral("bench_%1").arg(QRandomGenerator::global()->bounded(1 << 30));
    if (!admin(QStringLiteral("CREATE DATABASE %1").arg(serverDb))) {
      serverWhy = "cannot create a database on the server";
      return;
    }
    const QString ini = AppPaths::configIniPath();
    IniHelper::WriteIniString("pgsql", "DataSource",
                              qEnvironmentVariable("VESMOR_PG_HOST") + ":" +
                                  qEnvironmentVariable("VESMOR_PG_PORT", "5432"),
                              ini);
    IniHelper::WriteIniString("pgsql", "Database", serverDb, ini);
    IniHelper::WriteIniString("pgsql", "UserID", qEnvironmentVariable("VESMOR_PG_USER"), ini);
    IniHelper::WriteIniString("pgsql", "Password",
                              ADOHelper::EncryptString(qEnvironmentVariable("VESMOR_PG_PASSWORD"),
                                                       ADOHelper::DecryptKey(), 77),
                              ini);
    server = ADOHelper::OpenConnection(5, ADOHelper::kPgsql);
    if (!server) serverWhy = "the server database cannot be opened";
    if (server) seed(ADOHelper::kPgsql);
  }
  ~Setup() {
    ADOHelper::CloseAll();
    if (!serverDb.isEmpty())
      admin(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(serverDb));
  }

  void seed(const QString& kind) {
    for (int r = 0; r < kSeedReceipts; ++r) {
      const QString date = QStringLiteral("2024-%1-%2 10:00:00")
                               .arg(1 + r % 12, 2, 10, QLatin1Char('0'))
                               .arg(1 + r % 28, 2, 10, QLatin1Char('0'));
      storeReceipt(kind, QStringLiteral("SEED%1").arg(r), date, kSeedLines);
    }
  }

  static bool admin(const QString& sql) {
    bool ok = false;
    {
      QSqlDatabase db = QSqlDatabase::addDatabase("QPSQL", "bench_admin");
      db.setHostName(qEnvironmentVariable("VESMOR_PG_HOST"));
      db.setPort(qEnvironmentVariableIntValue("VESMOR_PG_PORT"));
      db.setUserName(qEnvironmentVariable("VESMOR_PG_USER"));
      db.setPassword(qEnvironmentVariable("VESMOR_PG_PASSWORD"));
      db.setDatabaseName(qEnvironmentVariable("VESMOR_PG_DATABASE"));
      ok = db.open() && QSqlQuery(db).exec(sql);
      db.close();
    }
    QSqlDatabase::removeDatabase("bench_admin");
    return ok;
  }
};

Setup* setup = nullptr;

bool ready(benchmark::State& state, const QString& kind) {
  if (kind == ADOHelper::kPgsql && !setup->server) {
    state.SkipWithError(qPrintable("no PostgreSQL server: " + setup->serverWhy));
    return false;
  }
  return true;
}

void BM_StoreReceipt40(benchmark::State& state, const QString& kind) {
  if (!ready(state, kind)) return;
  for (auto _ : state) {
    const QString no = QStringLiteral("B%1").arg(setup->stored++);
    if (!storeReceipt(kind, no, QStringLiteral("2024-06-15 09:30:00"), kLines)) {
      state.SkipWithError("storing failed");
      return;
    }
  }
  state.SetItemsProcessed(state.iterations() * (kLines + 1));
}

void BM_SalesStatistics(benchmark::State& state, const QString& kind) {
  if (!ready(state, kind)) return;
  int rows = 0;
  for (auto _ : state) {
    DataSet ds;
    ADOHelper::GetQuery(ds,
                        "select d.Product, d.ProUnit, d.Price, sum(d.Num) as Num, "
                        "sum(d.SubTotal) as SubTotal from tb_ReceiptDetail d, tb_ReceiptMain m "
                        "where d.ReceiptNO = m.ReceiptNO and m.ReceiptDate between ? and ? "
                        "and lower(m.PayType) = lower(?) "
                        "group by d.Product, d.ProUnit, d.Price order by d.Product",
                        {"2024-01-01 00:00:00", "2024-12-31 23:59:59", "现金"}, kind);
    double sum = 0;
    for (rows = 0; !ds.Eof(); ds.Next(), ++rows) sum += ds.AsFloat("SubTotal");
    benchmark::DoNotOptimize(sum);
  }
  state.counters["groups"] = rows;
}

}  // namespace

BENCHMARK_CAPTURE(BM_StoreReceipt40, sqlite, ADOHelper::kAccess)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StoreReceipt40, pgsql, ADOHelper::kPgsql)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SalesStatistics, sqlite, ADOHelper::kAccess)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SalesStatistics, pgsql, ADOHelper::kPgsql)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  PrintingUi ui;
  UiHandler::install(&ui);
  benchmark::Initialize(&argc, argv);
  Setup s;
  setup = &s;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  setup = nullptr;
  UiHandler::install(nullptr);
  return 0;
}
