// bench_pgsql: the program's own actions on the server kind at a network's
// distance, next to the same actions on the SQLite file.
//
//   bench_pgsql [--data=DIR | --size=small|medium|full] [--delays=0,1,20] [--runs=N]
//   bench_pgsql --server-folder=DIR [--delays=...] [--runs=N]
//   --keep-database leaves the server's copy in place (its name is printed).
//   --only=TEXT measures the actions whose name holds TEXT (for example "all").
//
// The server is the one VESMOR_PG_HOST, VESMOR_PG_PORT, VESMOR_PG_USER,
// VESMOR_PG_PASSWORD and VESMOR_PG_DATABASE name (scripts/pg-cluster start DIR
// --durable; . DIR/env): a fresh database is made on it for the run, filled
// from the data folder with the program's own --copy-to-server, and dropped
// after. The program reaches it through DelayProxy, which adds each delay of
// --delays (ms, each way) and counts the round trips of every action.
//
// DIR is a data folder written by gen-data (copied first, never changed);
// without it a data set of --size (default medium) is generated.
// --server-folder names a data folder of the server kind instead (what
// bench_all hands on when it is given one): its database is copied on its
// server (CREATE DATABASE ... TEMPLATE, so nobody may be connected to it) and
// measured there, without the file's figures.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>

#include "AppPaths.h"
#include "BenchServer.h"
#include "Clock.h"
#include "DataGenerator.h"
#include "DataSet.h"
#include "Database.h"
#include "DbMaintenance.h"
#include "DelayProxy.h"
#include "FatalUi.h"
#include "LoginState.h"
#include "LoginUsers.h"
#include "LoginWindow.h"
#include "Money.h"
#include "ReceiptEntryWindow.h"
#include "ReceiptNumber.h"
#include "ReceiptStore.h"
#include "ServerBackup.h"
#include "ServerConnection.h"
#include "ServerTools.h"
#include "SettingsFile.h"
#include "ShippedTemplates.h"
#include "StatRun.h"
#include "UiHandler.h"

namespace {

// Exits with status 3. std::exit does not unwind the stack, so automatic objects in main, such as
// Drop and the temporary folders, are not destroyed.
[[noreturn]] void Die(const QString& what) {
  std::fprintf(stderr, "bench_pgsql: %s\n", qPrintable(what));
  std::exit(3);
}

using bench::Server;

// Stops the run unless the environment names a server.
Server serverFromEnv() {
  const Server s = bench::ServerFromEnv();
  if (!s.named())
    Die("VESMOR_PG_HOST / VESMOR_PG_PORT are not set (scripts/pg-cluster start DIR --durable; "
        ". DIR/env)");
  return s;
}

// A statement on the maintenance database, straight to the server.
QStringList admin(const Server& s, const QString& sql) {
  // Collects the first column of every result row as text. A server that cannot be reached or
  // refuses the statement ends the run.
  QStringList out;
  {
    // The handle lives in an inner scope so it is gone before removeDatabase, as Qt requires when
    // a named connection is removed.
    QSqlDatabase db = bench::OpenServerDb(s, s.database, "bench_admin");
    if (!db.isOpen()) Die("cannot reach the server");
    QSqlQuery q(db);
    if (!q.exec(sql)) Die("the server refused: " + sql);
    while (q.next()) out << q.value(0).toString();
    db.close();
  }
  QSqlDatabase::removeDatabase("bench_admin");
  return out;
}

void writeServerSettings(const QString& dataDir, const QString& host, int port, const Server& s,
                         const QString& database, const QString& kind) {
  // Also points the program's data folder at dataDir. That side effect is relied on right after
  // the call in main.
  AppPaths::setDataDir(dataDir);
  const QString ini = dataDir + "/Config.ini";
  // The kind is a parameter, so a folder can carry the server's fields while it still opens as the
  // file kind.
  SettingsFile::WriteIniString("Main", "DatabaseKind", kind, ini);
  SettingsFile::WriteIniString("pgsql", "DataSource", host + ":" + QString::number(port), ini);
  SettingsFile::WriteIniString("pgsql", "Database", database, ini);
  SettingsFile::WriteIniString("pgsql", "UserID", s.user, ini);
  // The password is stored encrypted with the program's own routine, as the program expects to
  // read it.
  SettingsFile::WriteIniString(
      "pgsql", "Password", Database::EncryptString(s.password, Database::DecryptKey(), 77), ini);
}

// Destination files are removed first, because QFile::copy does not overwrite. A missing source
// file is skipped, Template copy failures are ignored, and false comes only from a file that
// exists but fails to copy.
bool copyFolder(const QString& from, const QString& to, bool withDatabase) {
  QDir().mkpath(to + "/Template");
  QStringList files{"Config.ini"};
  if (withDatabase) files << "Data.mdb";
  for (const QString& f : files) {
    QFile::remove(to + "/" + f);
    if (QFileInfo::exists(from + "/" + f) && !QFile::copy(from + "/" + f, to + "/" + f))
      return false;
  }
  for (const QString& f : QDir(from + "/Template").entryList(QDir::Files))
    QFile::copy(from + "/Template/" + f, to + "/Template/" + f);
  return true;
}

void useFolder(const QString& dir) {
  // Every connection is closed before the folder changes, so the next open uses the new folder's
  // settings and nothing stays open on the old one.
  Database::CloseAll();
  AppPaths::setDataDir(dir);
  if (!Database::OpenConnection(5, QString())) Die("cannot open the data of " + dir);
}

// ---------------------------------------------------------------------------
// The actions.

struct Env {
  // These are the two data folders. The file folder holds the file kind and connects directly,
  // while the server folder reaches the server only through the proxy.
  QString fileDir, serverDir;
  QDate lastDay;
  QStringList cardNos;
  QString self;
  // Shared by nextNumber and backupFile. Both increment it, so receipt numbers and backup names
  // never repeat within a run.
  int serial = 0;
};
Env env;

// Builds forty grid lines with price 150 + k, quantity 2 and amount price times 2. Every fifth
// line gets a remark: for k = 5 the price is 155.00, the amount 310.00, and the remark is set.
QVector<ReceiptStore::ReceiptDetail> fortyLines() {
  QVector<ReceiptStore::GridLine> rows;
  for (int k = 1; k <= 40; ++k) {
    const double price = 150 + k;
    rows.append({QStringLiteral("钢琴初级一对一 %1").arg(k), QStringLiteral("课时"), "2",
                 QString::number(price, 'f', 2), QString::number(price * 2, 'f', 2),
                 k % 5 ? QString() : QStringLiteral("含教材费")});
  }
  QVector<ReceiptStore::ReceiptDetail> lines;
  if (ReceiptStore::CollectLines(rows, &lines)) Die("the 40 lines do not collect");
  return lines;
}

ReceiptStore::ReceiptMain header(const QString& no, const QVector<ReceiptStore::ReceiptDetail>& l) {
  // The total is the sum of the collected lines' subTotal, formatted by Money.
  double total = 0;
  for (const auto& d : l) total += d.subTotal;
  ReceiptStore::ReceiptMain m;
  m.receiptNo = no;
  // The date matches the clock that main sets, the last data day at 17:30.
  m.receiptDate = env.lastDay.toString("yyyy-MM-dd") + " 17:30:00";
  // The first sampled student, the same one for every stored receipt.
  m.cardNo = env.cardNos.value(0);
  m.payType = QStringLiteral("现金");
  m.accountant = QStringLiteral("会计");
  m.recheck = QStringLiteral("复核");
  m.cashier = QStringLiteral("出纳");
  m.totalMoney = Money::FormatMoney(total);
  m.totalMoneyBig = QStringLiteral("壹万元整");
  return m;
}

QString nextNumber() {
  // Combines a random part below 2^20, which varies between processes, with the serial padded to
  // six digits. Serial 7 gives "BENCH-<random>-000007".
  return QStringLiteral("BENCH-%1-%2")
      .arg(QRandomGenerator::global()->bounded(1 << 20))
      .arg(++env.serial, 6, 10, QLatin1Char('0'));
}

StatConditions::Values range(int days) {
  StatConditions::Values v;
  v.useDate = true;
  v.end = env.lastDay;
  // A value of 31 means the current month, from its first day to the last data day. Any other
  // value means one year ending on the last day: subtracting a year and adding a day keeps the end
  // inclusive. An end on 10 March gives a begin of 11 March a year earlier.
  v.begin = days == 31 ? QDate(v.end.year(), v.end.month(), 1) : v.end.addYears(-1).addDays(1);
  return v;
}

struct Action {
  const char* name;
  // This is the base run count. measure also does one untimed warm-up, and at 10 ms or more only
  // up to three base runs are kept.
  int runs;                      // at no delay; fewer at a distance
  // This limit is compared with the worst average of round trips across all server delays.
  int targetTrips;               // 0: none
  double targetMsAt20;           // 0: none
  std::function<void()> before;  // not timed
  std::function<bool()> run;     // timed
  std::function<void()> after;   // not timed
};

// Set by the store action and by the untimed before steps of edit and delete, and then read by
// their timed runs.
QString lastStored;
QString backupFile() {
  // Static, so the folder exists until the program exits. Each call names a new file in it.
  static QTemporaryDir d;
  return d.filePath(QStringLiteral("backup-%1.bak").arg(++env.serial));
}

// The start of the program, to the main window painted, in a new process
// (bench_all's start probe, which runs main.cpp's sequence).
bool startProgram() {
  QProcess p;
  p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  // Runs bench_all from this executable's own directory in probe mode, on the current data folder.
  // During the server columns that is the server folder, so the probe starts through the proxy.
  const QString probe = QFileInfo(env.self).absolutePath() + "/bench_all";
  p.start(probe, {"--probe=start", "--data=" + AppPaths::dataDir()});
  // Allows up to 120 s. The action counts as successful only on a normal exit with status 0.
  return p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

std::vector<Action> actions() {
  // Static, so the forty lines are collected once and shared by every action.
  static const QVector<ReceiptStore::ReceiptDetail> lines = fortyLines();
  std::vector<Action> a;
  a.push_back({"start to the main window", 3, 10, 1000, {}, startProgram, {}});
  a.push_back({"log in (admin)",
               10,
               2,
               0,
               {},
               [] { return AttemptLogin(QStringLiteral("admin"), QString(), true).has_value(); },
               {}});
  a.push_back({"打印收据 opened on 当月单据",
               3,
               0,
               0,
               [] { SettingsFile::WriteIniInteger("Main", "ReceiptListFilter", 2, kConfigIni); },
               [] {
                 auto* w = new ReceiptEntryWindow;
                 w->resize(1400, 900);
                 w->show();
                 // One pass of the event loop lets the window show before it is checked and
                 // deleted. Each run builds a new window.
                 QApplication::processEvents();
                 const bool ok = w->isVisible();
                 delete w;
                 return ok;
               },
               {}});
  a.push_back(
      {"student lookup",
       30,
       1,
       0,
       {},
       [] {
         // The index is static, so it keeps cycling through the sampled cards across runs and
         // delays instead of restarting.
         static int i = 0;
         return ReceiptStore::FindStudent(env.cardNos.at(i++ % env.cardNos.size())).has_value();
       },
       {}});
  a.push_back({"picker search",
               30,
               1,
               0,
               {},
               [] { return !ReceiptStore::SearchProduct(QStringLiteral("钢琴")).isEmpty(); },
               {}});
  a.push_back({"store a 40-line receipt",
               10,
               3,
               150,
               {},
               [] {
                 auto m = header(nextNumber(), lines);
                 const bool ok = ReceiptStore::AddReceipt(&m, lines);
                 lastStored = m.receiptNo;
                 return ok;
               },
               {}});
  a.push_back({"edit it (40 lines)",
               10,
               3,
               0,
               [] {
                 // A fresh receipt is stored outside the timing, so the timed run only rewrites an
                 // existing one.
                 auto m = header(nextNumber(), lines);
                 ReceiptStore::AddReceipt(&m, lines);
                 lastStored = m.receiptNo;
               },
               [] {
                 auto m = header(lastStored, lines);
                 m.remark = QStringLiteral("改");
                 // The stored number is passed as the key of the receipt being replaced.
                 return ReceiptStore::StoreReceipt(m, lines, lastStored);
               },
               {}});
  a.push_back({"delete it",
               10,
               0,
               0,
               [] {
                 // A fresh receipt is stored outside the timing, so the timed run only deletes.
                 auto m = header(nextNumber(), lines);
                 ReceiptStore::AddReceipt(&m, lines);
                 lastStored = m.receiptNo;
               },
               [] { return ReceiptStore::DeleteReceipt(lastStored); },
               {}});
  a.push_back({"全部单据 first screen",
               10,
               2,
               0,
               {},
               [] {
                 const QDateTime now = Clock::now();
                 ReceiptStore::ReceiptListReader r(QStringLiteral("全部单据"), now);
                 // Reads the first 200 rows. The action fails when fewer come back.
                 const auto rows = r.Read(200);
                 // The caption's count, from the counts the database keeps.
                 if (!r.AtEnd()) ReceiptStore::ReceiptListCount(QStringLiteral("全部单据"), now);
                 return rows.size() == 200;
               },
               {}});
  a.push_back(
      {"全部单据 count for the caption",
       3,
       0,
       0,
       {},
       [] { return ReceiptStore::ReceiptListCount(QStringLiteral("全部单据"), Clock::now()) > 0; },
       {}});
  a.push_back({"receipt statistics, one month",
               5,
               2,
               0,
               {},
               [] { return StatRun::RunReceiptStat(range(31), StatRun::Want::Rows).ok; },
               {}});
  a.push_back({"receipt statistics, one year",
               3,
               2,
               1000,
               {},
               [] { return StatRun::RunReceiptStat(range(365), StatRun::Want::Rows).ok; },
               {}});
  a.push_back({"sales statistics, one month",
               5,
               2,
               0,
               {},
               [] { return StatRun::RunSaleStat(range(31), StatRun::Want::Rows).ok; },
               {}});
  a.push_back({"sales statistics, one year",
               3,
               2,
               1000,
               {},
               [] { return StatRun::RunSaleStat(range(365), StatRun::Want::Rows).ok; },
               {}});
  // Every receipt: how the time grows with the data (no target).
  a.push_back({"receipt statistics, all",
               1,
               2,
               0,
               {},
               [] { return StatRun::RunReceiptStat({}, StatRun::Want::Rows).ok; },
               {}});
  a.push_back({"sales statistics, all",
               1,
               2,
               0,
               {},
               [] { return StatRun::RunSaleStat({}, StatRun::Want::Rows).ok; },
               {}});
  a.push_back({"backup",
               2,
               0,
               0,
               {},
               [] {
                 // Picks the backup path by the kind now open. The server backup signals success
                 // with an empty result, and the file copy returns a boolean.
                 if (Database::CurrentKind() == Database::kPgsql)
                   return ServerBackup::BackupServerDatabase(backupFile()).isEmpty();
                 return DbMaintenance::CopyDatabaseTo(backupFile());
               },
               {}});
  return a;
}

struct Figure {
  // -1 means not measured, and cell prints it as "-".
  double ms = -1;     // median
  double trips = -1;  // per run
};

// Runs the action once untimed as a warm-up and then times each run. before, after and the proxy
// reset stay outside the clock, so the round trips count only the run itself. Any failed run ends
// the program.
Figure measure(Action& a, DelayProxy* proxy, int runs) {
  std::vector<double> ms;
  int64_t trips = 0;
  // Once untimed: caches and connections as a desk has them.
  if (a.before) a.before();
  if (!a.run()) Die(QString("the action failed: ") + a.name);
  for (int i = 0; i < runs; ++i) {
    if (a.before) a.before();
    if (proxy) proxy->Reset();
    QElapsedTimer t;
    t.start();
    if (!a.run()) Die(QString("the action failed: ") + a.name);
    ms.push_back(double(t.nsecsElapsed()) / 1e6);
    if (proxy) trips += proxy->RoundTrips();
    if (a.after) a.after();
  }
  std::sort(ms.begin(), ms.end());
  Figure f;
  // Takes the median after sorting. For an even count it takes the upper middle value, index 2 of
  // 4. Callers always pass at least one run.
  f.ms = ms[ms.size() / 2];
  // Round trips are averaged over the timed runs. Without a proxy they stay -1.
  if (proxy) f.trips = double(trips) / runs;
  return f;
}

QString cell(double v, int decimals = 1) {
  // Negative values print as "-", so unmeasured cells stay blank in the table.
  return v < 0 ? QStringLiteral("-") : QString::number(v, 'f', decimals);
}

}  // namespace

int main(int argc, char** argv) {
  // Set before QApplication, so the entry window and the probe can show windows without a display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  env.self = QCoreApplication::applicationFilePath();
  FatalUi ui;
  UiHandler::install(&ui);
  // The figures include edits and deletes, which are the administrator's.
  LoginState::Set("admin", "管理员", "管理员");
  QString source;
  BenchData::Size size = BenchData::Size::Medium;
  QList<double> delays{0, 1, 20};
  int runScale = 1;
  QString only;  // the actions whose name holds this text
  QString serverFolder;
  bool keep = false;  // the database stays, for EXPLAIN ANALYZE after the run
  for (const QString& a : app.arguments().mid(1)) {
    if (a.startsWith("--data=")) {
      source = a.mid(7);
    } else if (a.startsWith("--size=")) {
      if (!BenchData::ParseSize(a.mid(7), &size)) Die("--size: small, medium or full");
    } else if (a.startsWith("--delays=")) {
      delays.clear();
      // Each comma-separated item is read as milliseconds. An item that does not parse becomes 0.
      for (const QString& d : a.mid(9).split(',')) delays << d.toDouble();
    } else if (a == "--keep-database") {
      keep = true;
    } else if (a.startsWith("--server-folder=")) {
      serverFolder = a.mid(16);
    } else if (a.startsWith("--only=")) {
      only = a.mid(7);
    } else if (a.startsWith("--runs=")) {
      // The multiplier is at least 1, so every action gets at least its base runs.
      runScale = qMax(1, a.mid(7).toInt());
    } else {
      // Any argument not listed here stops the run before the server is touched.
      Die("unknown argument " + a);
    }
  }
  Server server;
  QString templateDb;
  if (!serverFolder.isEmpty()) {
    // The server and database of the folder; the copy is made next to it.
    AppPaths::setDataDir(QDir(serverFolder).absolutePath());
    const ServerConnection::Settings cs = ServerConnection::ReadSettings();
    if (!cs.problem.isEmpty()) Die(cs.problem);
    server.host = cs.host;
    server.user = cs.user;
    server.password = cs.password;
    server.database = QStringLiteral("postgres");
    server.port = cs.port;
    templateDb = cs.database;
  } else {
    server = serverFromEnv();
  }

  // The data folder: the file kind in one copy, the server kind in another.
  QTemporaryDir work;
  env.fileDir = work.filePath("file");
  env.serverDir = work.filePath("server");
  if (!serverFolder.isEmpty()) {
    // The database file is left out, because with a server folder the data lives on the server.
    if (!copyFolder(QDir(serverFolder).absolutePath(), env.fileDir, false))
      Die("cannot copy " + serverFolder);
  } else if (!source.isEmpty()) {
    if (!copyFolder(QDir(source).absolutePath(), env.fileDir, true)) Die("cannot copy " + source);
  } else {
    BenchData::Options o;
    o.size = size;
    QString error;
    std::fprintf(stderr, "generating a data set ...\n");
    if (!BenchData::Generate(env.fileDir, o, nullptr, &error)) Die(error);
  }
  // Installs the shipped templates into the file folder's Template folder, which the server folder
  // later copies.
  InstallShippedTemplates(env.fileDir + "/Template");
  // The database name carries a random number below 2^30.
  const QString database =
      QStringLiteral("bench_%1").arg(QRandomGenerator::global()->bounded(1 << 30));
  // With a template, PostgreSQL copies the folder's database, and this fails while anyone is
  // connected to it. Without one, the new database starts empty.
  admin(server, "CREATE DATABASE " + database +
                    (templateDb.isEmpty() ? QString() : " TEMPLATE \"" + templateDb + "\""));
  // These settings are read now and shown above the table, so undurable figures are marked.
  const QStringList durable = {admin(server, "show fsync").value(0),
                               admin(server, "show synchronous_commit").value(0)};
  struct Drop {
    Server s;
    QString db;
    bool keep;
    // Runs when main returns. It closes the program's connections first and then drops the
    // database, with FORCE ending any remaining sessions, unless --keep-database asked to print
    // its name instead.
    ~Drop() {
      Database::CloseAll();
      if (keep)
        std::printf("the database %s is kept\n", qPrintable(db));
      else
        admin(s, "DROP DATABASE IF EXISTS " + db + " WITH (FORCE)");
    }
  } drop{server, database, keep};

  // The copy to the server: the program's own, straight (no delay).
  writeServerSettings(env.fileDir, server.host, server.port, server, database, "access");
  AppPaths::setDataDir(env.fileDir);
  // The program's copy runs only for an empty new database. A template copy already holds the
  // data.
  if (templateDb.isEmpty()) {
    QElapsedTimer t;
    t.start();
    QString out, err;
    QTextStream o(&out), e(&err);
    if (ServerTools::CopyToServer(o, e) != 0) Die("the copy to the server failed: " + err);
    // Closed after the copy, so no connection stays open on either side while the next setup steps
    // run.
    Database::CloseAll();
    std::fprintf(stderr, "copied to the server in %.1f s\n", double(t.elapsed()) / 1000.0);
  }
  admin(server, "VACUUM ANALYZE");  // on the maintenance database: harmless
  {
    // The new database itself, as a server's nightly maintenance leaves it.
    QSqlDatabase db = QSqlDatabase::addDatabase("QPSQL", "bench_analyze");
    db.setHostName(server.host);
    db.setPort(server.port);
    db.setUserName(server.user);
    db.setPassword(server.password);
    db.setDatabaseName(database);
    // The new database is analysed directly. If it does not open, the step is skipped.
    if (db.open()) QSqlQuery(db).exec("VACUUM ANALYZE");
    db.close();
  }
  QSqlDatabase::removeDatabase("bench_analyze");

  DelayProxy proxy;
  std::string perr;
  // The proxy forwards to the real server. A failure to start it ends the run with the proxy's
  // message.
  if (!proxy.Start(server.host.toStdString(), server.port, &perr))
    Die(QString::fromStdString(perr));
  if (!copyFolder(env.fileDir, env.serverDir, false)) Die("cannot write the server's folder");
  // The server folder points at the proxy on the local port, so every action on it passes through
  // the delay and the trip count.
  writeServerSettings(env.serverDir, "127.0.0.1", proxy.Port(), server, database, "pgsql");

  // What the actions work on, from the file (or the server's copy).
  if (!templateDb.isEmpty())
    writeServerSettings(env.fileDir, server.host, server.port, server, database, "pgsql");
  useFolder(env.fileDir);
  LoginUsers::SetDirectLogin(true);
  {
    DataSet ds;
    // The same setup queries as bench_all, run through the program's own data layer on whichever
    // database the file folder opens.
    Database::GetQuery(ds, "select max(ReceiptDate) from tb_ReceiptMain");
    env.lastDay = QDate::fromString(ds.AsString(0).left(10), "yyyy-MM-dd");
    Database::GetQuery(ds, "select StudentCardNo from tb_Student where ID % 97 = 1 order by ID");
    for (; !ds.Eof(); ds.Next()) env.cardNos << ds.AsString(0);
    Database::GetQuery(ds,
                       "select count(*), (select count(*) from tb_ReceiptDetail) from "
                       "tb_ReceiptMain");
    std::printf("data: %s receipts, %s lines\n", qPrintable(ds.AsString(0)),
                qPrintable(ds.AsString(1)));
  }
  // An empty table or an empty student sample stops the run here.
  if (!env.lastDay.isValid() || env.cardNos.isEmpty()) Die("the data folder holds no receipts");
  // The clock is set to the time used in receipt headers, so "this month" holds receipts.
  Clock::setNow(QDateTime(env.lastDay, QTime(17, 30)));
  // The server folder is left open, though each measuring loop opens its own folder again.
  useFolder(env.serverDir);
  LoginUsers::SetDirectLogin(true);

  std::vector<Action> list = actions();
  if (!only.isEmpty()) {
    // Keeps only the actions whose name contains the --only text, which is case-sensitive.
    std::erase_if(list, [&only](const Action& a) { return !QString(a.name).contains(only); });
    if (list.empty()) Die("--only: no action is called that");
  }
  // file, then each delay
  std::map<std::string, std::vector<Figure>> figures;
  if (templateDb.isEmpty()) {
    std::fprintf(stderr, "the SQLite file ...\n");
    useFolder(env.fileDir);
    // The file column is always at index 0 of each action's list, ahead of the delays.
    for (Action& a : list) figures[a.name].push_back(measure(a, nullptr, a.runs * runScale));
  } else {
    // With a template there is no file to measure, so an empty Figure with ms of -1 keeps the
    // server columns at indices 1 and up.
    for (Action& a : list) figures[a.name].push_back(Figure{});
  }
  for (double d : delays) {
    std::fprintf(stderr, "the server at %.1f ms each way ...\n", d);
    // The delay is given in microseconds, so 20 ms becomes 20000.
    proxy.SetDelay(std::chrono::microseconds(qint64(d * 1000)));
    useFolder(env.serverDir);
    for (Action& a : list) {
      // At 10 ms or more, at most three base runs are used. Student lookup runs 30 times at 0 ms
      // and 1 ms but 3 times at 20 ms, each multiplied by --runs.
      const int runs = qMax(1, d >= 10 ? qMin(a.runs, 3) * runScale : a.runs * runScale);
      figures[a.name].push_back(measure(a, &proxy, runs));
    }
  }
  Database::CloseAll();

  // The server is marked durable only when both settings read "on".
  std::printf("\nServer: fsync %s, synchronous_commit %s%s\n", qPrintable(durable[0]),
              qPrintable(durable[1]),
              durable[0] == "on" && durable[1] == "on"
                  ? " (durable, as the file)"
                  : "  NOT DURABLE: figures flatter the server");
  std::printf("%-32s %9s", "action (ms, median)", "file");
  for (double d : delays) std::printf(" %9s %5s", qPrintable(QString("%1 ms").arg(d)), "trips");
  std::printf("  %-10s %s\n", "trips max", "verdicts");
  for (const Action& a : list) {
    const auto& f = figures[a.name];
    std::printf("%-32s %9s", a.name, qPrintable(cell(f[0].ms, 2)));
    QStringList verdicts;
    for (int i = 0; i < delays.size(); ++i) {
      // f[0] is the file column, so the i-th delay is found at index i + 1.
      const Figure& g = f[size_t(i + 1)];
      std::printf(" %9s %5s", qPrintable(cell(g.ms, 2)), qPrintable(cell(g.trips, 1)));
      // The ratio to the file is given only for a first delay of 0 with a measured file time.
      // Backup is excluded from this ratio.
      if (i == 0 && delays[i] == 0 && f[0].ms > 0 && a.name != std::string("backup"))
        verdicts << QString("0 ms %1 x file").arg(g.ms / f[0].ms, 0, 'f', 2);
      // The time target is judged only for a delay of exactly 20 ms.
      if (delays[i] == 20 && a.targetMsAt20 > 0)
        verdicts << QString("20 ms %1").arg(g.ms <= a.targetMsAt20 ? "met" : "MISSED");
    }
    if (a.targetTrips > 0) {
      double worst = 0;
      // The file column, whose trips are -1, is skipped by starting at index 1. The worst server
      // column decides.
      for (size_t i = 1; i < f.size(); ++i) worst = std::max(worst, f[i].trips);
      // Prepended, so the trip verdict comes before the time verdicts.
      verdicts.prepend(QString("trips %1").arg(worst <= a.targetTrips ? "met" : "MISSED"));
    }
    std::printf("  %-10s %s\n",
                a.targetTrips ? qPrintable(QString("<= %1").arg(a.targetTrips)) : "",
                qPrintable(verdicts.join(", ")));
  }
  return 0;
}
