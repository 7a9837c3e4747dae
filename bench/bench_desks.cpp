// bench_desks: many front desks storing receipts on one server at once.
//
//   bench_desks [--desks=10] [--receipts=100] [--delays=0,20]
//
// Each desk is a process of its own with a data folder of its own (its
// Config.ini holds its running number), storing receipts the way the entry
// window's 添加收据 does: the number in the box checked, the receipt stored
// (another desk may take the number first: the store moves on to the next
// free one), its list row read, the running number moved on and the next
// number put in the box. Half the desks start from the same running number.
// The server is the one of VESMOR_PG_HOST and friends (scripts/pg-cluster
// start DIR --durable); a fresh database is made for the run and dropped
// after. The desks reach it through DelayProxy at each delay (ms each way).
//
// Prints per delay the stores per second and the 95th-percentile store time,
// and checks the result: every receipt stored once under a number of its
// own, whole (its lines there, its total the sum of its lines), and no desk
// shown an error.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "AppPaths.h"
#include "BenchServer.h"
#include "Clock.h"
#include "Database.h"
#include "DelayProxy.h"
#include "Money.h"
#include "ReceiptEntry.h"
#include "ReceiptNumber.h"
#include "ReceiptStore.h"
#include "ServerConnection.h"
#include "SettingsFile.h"
#include "UiHandler.h"

namespace {

[[noreturn]] void Die(const QString& what) {
  std::fprintf(stderr, "bench_desks: %s\n", qPrintable(what));
  std::exit(3);
}

// Every message a desk would have shown is counted and printed.
class CountingUi : public UiHandler {
 public:
  int shown = 0;
  bool message(Kind, const QString& caption, const QString& text) override {
    ++shown;
    std::fprintf(stderr, "desk shows: %s: %s\n", qPrintable(caption), qPrintable(text));
    return false;
  }
  QString openFileName(QWidget*, const QString&, const QString&, const QString&) override {
    return {};
  }
  QString saveFileName(QWidget*, const QString&, const QString&, const QString&) override {
    return {};
  }
};

using bench::Server;

QSqlDatabase adminDb(const Server& s, const QString& database, const QString& name) {
  QSqlDatabase db = bench::OpenServerDb(s, database, name);
  if (!db.isOpen()) Die("cannot reach the server");
  return db;
}

void adminExec(const Server& s, const QString& database, const QString& sql) {
  {
    QSqlDatabase db = adminDb(s, database, "desks_admin");
    QSqlQuery q(db);
    if (!q.exec(sql)) Die("the server refused: " + sql);
  }
  QSqlDatabase::removeDatabase("desks_admin");
}

void writeSettings(const QString& dir, int port, const Server& s, const QString& database,
                   const QString& prefix) {
  AppPaths::setDataDir(dir);
  QDir().mkpath(dir);
  SettingsFile::WriteIniString("Main", "DatabaseKind", "pgsql", kConfigIni);
  SettingsFile::WriteIniString("pgsql", "DataSource", "127.0.0.1:" + QString::number(port),
                               kConfigIni);
  SettingsFile::WriteIniString("pgsql", "Database", database, kConfigIni);
  SettingsFile::WriteIniString("pgsql", "UserID", s.user, kConfigIni);
  SettingsFile::WriteIniString("pgsql", "Password",
                               Database::EncryptString(s.password, Database::DecryptKey(), 77),
                               kConfigIni);
  SettingsFile::WriteIniString("Main", "ReceiptNOPreCustom", prefix, kConfigIni);
  SettingsFile::WriteIniString("Main", "ReceiptNOPreDate", "0", kConfigIni);
  SettingsFile::WriteIniString("Main", "ReceiptNOBeginNum", "1", kConfigIni);
}

// One desk: `receipts` stores; prints one "store_ms N" line per store.
int runDesk(const QString& dir, int desk, int receipts) {
  CountingUi ui;
  UiHandler::install(&ui);
  AppPaths::setDataDir(dir);
  if (!Database::OpenConnection(5, QString())) Die("a desk cannot reach the server");
  ReceiptEntry::Input in;
  for (int k = 1; k <= 5; ++k)
    in.rows.append({QStringLiteral("课程%1-%2").arg(desk).arg(k), QStringLiteral("课时"), "2",
                    QString::number(10 + k), QString::number(2 * (10 + k)) + ".00", ""});
  in.cardNo = "S1";
  in.payType = QStringLiteral("现金");
  in.totalMoney = "130.00";  // the five lines
  in.receiptNo = ReceiptStore::NextFreeReceiptNO();
  for (int i = 0; i < receipts; ++i) {
    QElapsedTimer t;
    t.start();
    // The entry window's flow: the number in its box, the store, the list row, the next number.
    in.receiptDate = Clock::now().toString("yyyy-MM-dd hh:mm:ss");
    const ReceiptEntry::Outcome o = ReceiptEntry::Add(in);
    if (!o.stored)
      Die(QStringLiteral("desk %1: the store of %2 failed after %3 ms (%4; %5)")
              .arg(desk)
              .arg(o.receiptNo)
              .arg(t.elapsed())
              .arg(o.message, ServerConnection::LastError()));
    ReceiptStore::ReceiptListRow(o.receiptNo, QStringLiteral("当天单据"), Clock::now());
    in.receiptNo = o.nextNo;
    std::printf("store_ms %.3f\n", double(t.nsecsElapsed()) / 1e6);
  }
  std::printf("shown %d\n", ui.shown);
  std::fflush(stdout);
  Database::CloseAll();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QCoreApplication app(argc, argv);
  int desks = 10, receipts = 100, desk = -1;
  QString dir;
  QList<double> delays{0, 20};
  for (const QString& a : app.arguments().mid(1)) {
    if (a.startsWith("--desks="))
      desks = a.mid(8).toInt();
    else if (a.startsWith("--receipts="))
      receipts = a.mid(11).toInt();
    else if (a.startsWith("--desk="))
      desk = a.mid(7).toInt();
    else if (a.startsWith("--dir="))
      dir = a.mid(6);
    else if (a.startsWith("--delays=")) {
      delays.clear();
      for (const QString& d : a.mid(9).split(',')) delays << d.toDouble();
    } else
      Die("unknown argument " + a);
  }
  if (desk >= 0) return runDesk(dir, desk, receipts);

  const Server s = bench::ServerFromEnv();
  if (!s.named()) Die("VESMOR_PG_HOST / VESMOR_PG_PORT are not set");
  const QString database =
      QStringLiteral("desks_%1").arg(QRandomGenerator::global()->bounded(1 << 30));
  adminExec(s, s.database, "CREATE DATABASE " + database);
  DelayProxy proxy;
  std::string perr;
  if (!proxy.Start(s.host.toStdString(), s.port, &perr)) Die(QString::fromStdString(perr));
  QTemporaryDir work;
  CountingUi ui;
  UiHandler::install(&ui);
  // The tables, made by the program itself, and the student the desks serve.
  writeSettings(work.filePath("setup"), proxy.Port(), s, database, "X");
  if (!Database::OpenConnection(5, QString())) Die("cannot open the server database");
  Database::ExecSql("insert into tb_Student (StudentCardNo, StudentName) values ('S1', '张三')");
  Database::CloseAll();

  std::printf("%d desks x %d receipts, half of them from the same running number\n", desks,
              receipts);
  std::printf("%-10s %10s %12s %12s %12s %8s %8s  %s\n", "delay", "stores/s", "median ms", "p95 ms",
              "max ms", "stored", "shown", "check");
  int failures = 0;
  for (double d : delays) {
    adminExec(s, database, "truncate tb_ReceiptMain, tb_ReceiptDetail restart identity");
    proxy.SetDelay(std::chrono::microseconds(qint64(d * 1000)));
    std::vector<std::unique_ptr<QProcess>> procs;
    QElapsedTimer wall;
    wall.start();
    for (int i = 0; i < desks; ++i) {
      const QString deskDir = work.filePath(QStringLiteral("desk%1-%2").arg(i).arg(d));
      // Half the desks share one series; the others each have their own.
      writeSettings(deskDir, proxy.Port(), s, database,
                    i % 2 == 0 ? QStringLiteral("D") : QStringLiteral("D%1-").arg(i));
      auto p = std::make_unique<QProcess>();
      p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
      p->start(QCoreApplication::applicationFilePath(),
               {QStringLiteral("--desk=%1").arg(i), "--dir=" + deskDir,
                QStringLiteral("--receipts=%1").arg(receipts)});
      procs.push_back(std::move(p));
    }
    std::vector<double> times;
    int shown = 0;
    for (auto& p : procs) {
      if (!p->waitForFinished(1800000) || p->exitCode() != 0) ++failures;
      for (const QByteArray& line : p->readAllStandardOutput().split('\n')) {
        if (line.startsWith("store_ms ")) times.push_back(line.mid(9).toDouble());
        if (line.startsWith("shown ")) shown += line.mid(6).toInt();
      }
    }
    const double seconds = double(wall.elapsed()) / 1000.0;
    std::sort(times.begin(), times.end());
    auto pct = [&](double q) {
      return times.empty() ? -1.0 : times[std::min(times.size() - 1, size_t(q * times.size()))];
    };
    // The stored receipts, checked on the server itself.
    QStringList problems;
    int stored = 0;
    {
      QSqlDatabase db = adminDb(s, database, "desks_check");
      QSqlQuery q(db);
      q.exec("select count(*), count(distinct ReceiptNO) from tb_ReceiptMain");
      q.next();
      stored = q.value(0).toInt();
      if (stored != desks * receipts) problems << QString("%1 receipts stored").arg(stored);
      if (q.value(1).toInt() != stored) problems << "numbers stored twice";
      q.exec(
          "select count(*) from tb_ReceiptMain m where (select count(*) from "
          "tb_ReceiptDetail d where d.ReceiptNO = m.ReceiptNO) <> 5 or m.TotalMoney <> "
          "(select sum(SubTotal) from tb_ReceiptDetail d where d.ReceiptNO = m.ReceiptNO)");
      q.next();
      if (q.value(0).toInt() != 0)
        problems << QString("%1 receipts not whole").arg(q.value(0).toInt());
      q.exec(
          "select count(*) from tb_ReceiptDetail d where not exists (select 1 from "
          "tb_ReceiptMain m where m.ReceiptNO = d.ReceiptNO)");
      q.next();
      if (q.value(0).toInt() != 0) problems << "lines without a receipt";
    }
    QSqlDatabase::removeDatabase("desks_check");
    if (shown) problems << "a desk showed a message";
    if (!problems.isEmpty()) ++failures;
    std::printf("%-10s %10.1f %12.1f %12.1f %12.1f %8d %8d  %s\n",
                qPrintable(QString("%1 ms").arg(d)), double(times.size()) / seconds, pct(0.5),
                pct(0.95), times.empty() ? -1 : times.back(), stored, shown,
                problems.isEmpty() ? "ok" : qPrintable(problems.join("; ")));
    std::fflush(stdout);
  }
  proxy.Stop();
  adminExec(s, s.database, "DROP DATABASE IF EXISTS " + database + " WITH (FORCE)");
  return failures ? 1 : 0;
}
