// What only the server kind has: creating the tables on an empty server
// database, desks starting together, an unreachable or restarted server,
// pg_dump backups, the copy of a local database and the password helper.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>
#include <QtTest>
#include <atomic>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "../db/OldSchema.h"
#include "AppPaths.h"
#include "AuditLog.h"
#include "Database.h"
#include "LoginUsers.h"
#include "NameListStore.h"
#include "PgTestServer.h"
#include "Schema.h"
#include "ServerBackup.h"
#include "ServerConnection.h"
#include "ServerTools.h"
#include "SettingsFile.h"

// QtTest runs initTestCase before every other slot and each remaining slot as one test; a slot
// ending in _data fills rows for the test of the same name, which then runs once per row.
class TestPgServer : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void emptyDatabaseGetsTablesOnce();
  void desksStartingTogether();
  void databaseWithSomeTablesIsRefused();
  void unreachableServer_data();
  void unreachableServer();
  void silentServerCostsOneTryPerAction();
  void serverStopsAndComesBack();
  void twoDesksInsertOneNumber();
  void backupArchiveRestores();
  void backupFailures();
  void copyToServerRoundTrip();
  void copyFromFileWithoutSaleKeys();
  void copyToServerRefusals();
  void encryptPassword_data();
  void encryptPassword();
};

namespace {

// Copies host, port, user and password of a server into connection settings and takes the database
// from the caller, so one server can serve many throwaway databases.
ServerConnection::Settings settingsOf(const PgServer& s, const QString& database) {
  ServerConnection::Settings out;
  out.host = s.host;
  out.port = s.port;
  out.user = s.user;
  out.password = s.password;
  out.database = database;
  return out;
}

// A raw connection of its own, outside the database access unit.
class RawConnection {
 public:
  RawConnection(const PgServer& s, const QString& database) {
    // The static counter gives every instance its own registered name (raw_0, raw_1, ...), so
    // connections made at the same time from several threads, as in twoDesksInsertOneNumber, never
    // share a name in Qt's connection registry.
    static std::atomic<int> n{0};
    name_ = QStringLiteral("raw_%1").arg(n++);
    QSqlDatabase db = QSqlDatabase::addDatabase("QPSQL", name_);
    ServerConnection::Configure(db, settingsOf(s, database), 5);
    // The open result is not checked here; a failed open shows up later as "<failed>" from
    // scalar().
    db.open();
  }
  ~RawConnection() {
    { QSqlDatabase::database(name_, false).close(); }
    QSqlDatabase::removeDatabase(name_);
  }
  // Passing false looks the connection up without trying to open it again.
  QSqlDatabase db() const { return QSqlDatabase::database(name_, false); }
  // Gives the first column of the first row as text, or "<failed>" when the statement fails or
  // returns no row, so a QCOMPARE prints a visible mismatch instead of an empty string.
  QString scalar(const QString& sql) const {
    QSqlQuery q(db());
    return q.exec(sql) && q.next() ? q.value(0).toString() : QStringLiteral("<failed>");
  }

 private:
  QString name_;
};

// Reads a whole table through the access unit of the given kind, one string per row with the cells
// joined by '|'; a row with ID 2 and name 一中 becomes "2|一中". Rows of two kinds can then be
// compared as plain lists.
QStringList tableRows(const QString& table, const QString& kind) {
  DataSet ds;
  // tb_Setting is sorted by Item; every other table is sorted by its first column ("order by 1"),
  // which gives both kinds the same row order.
  const QString order = table.compare("tb_Setting", Qt::CaseInsensitive) == 0 ? "Item" : "1";
  Database::GetQuery(ds, QStringLiteral("select * from %1 order by %2").arg(table, order), {},
                     kind);
  QStringList rows;
  for (; !ds.Eof(); ds.Next()) {
    QStringList cells;
    for (int i = 0; i < ds.FieldCount(); ++i) cells << ds.AsString(i);
    rows << cells.join('|');
  }
  return rows;
}

// Runs an external PostgreSQL tool with the password passed in PGPASSWORD rather than on the
// command line, and returns its exit code, or -1 if it does not finish within 120 seconds or never
// starts.
int runTool(const QString& program, const QStringList& args, const PgServer& s) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("PGPASSWORD", s.password);
  p.setProcessEnvironment(env);
  p.start(program, args);
  if (!p.waitForFinished(120000)) return -1;
  return p.exitCode();
}

}  // namespace

void TestPgServer::initTestCase() {
  // Because this slot runs first, the check here comes ahead of every test in the case.
  REQUIRE_PG_SERVER();
}

// The first open on an empty server database must create the citext extension, make ReceiptNO a
// citext column and add the vb_student view; a second open must find the tables and add no second
// set of default rows.
void TestPgServer::emptyDatabaseGetsTablesOnce() {
  SERVER_DATA(data);
  TestUi ui;
  QVERIFY(Database::OpenConnection(3, QString()));
  RawConnection raw(PgServer::shared(), data.database());
  // citext is the PostgreSQL extension for case-insensitive text; the query names it only when it
  // is installed in this database.
  QCOMPARE(raw.scalar("select extname from pg_extension where extname = 'citext'"),
           QString("citext"));
  QCOMPARE(raw.scalar("select data_type || '/' || udt_name from information_schema.columns where "
                      "table_name = 'tb_receiptmain' and column_name = 'receiptno'"),
           QString("USER-DEFINED/citext"));
  QCOMPARE(raw.scalar("select count(*) from pg_views where viewname = 'vb_student'"), QString("1"));
  // a second start finds the tables and adds nothing
  Database::CloseAll();
  QVERIFY(Database::OpenConnection(3, QString()));
  // Exactly one user and one print setting after two starts show that the default rows were
  // inserted once, not once per start.
  QCOMPARE(Database::GetStringList("select count(*) from tb_User"), QStringList{"1"});
  QCOMPARE(Database::GetStringList("select count(*) from tb_PrintSetting"), QStringList{"1"});
  VERIFY_NO_REPORTS(ui);
}

void TestPgServer::desksStartingTogether() {
  // Four threads each open their own connection to one fresh database and call PrepareServer at
  // the same moment; all four must succeed, and the seed rows must exist once: 1 user and 4 pay
  // types.
  ServerDatabase db(PgServer::shared());
  QVERIFY2(db.ok(), qPrintable(db.error));
  const ServerConnection::Settings settings = settingsOf(PgServer::shared(), db.name());
  constexpr int kDesks = 4;
  std::atomic<int> ready{0}, succeeded{0};
  QList<QThread*> desks;
  for (int i = 0; i < kDesks; ++i) {
    // Captures by reference; ready, succeeded and settings outlive the threads because each thread
    // is waited for before this test returns.
    desks << QThread::create([&, i] {
      const QString name = QStringLiteral("desk_%1").arg(i);
      {
        QSqlDatabase conn = QSqlDatabase::addDatabase("QPSQL", name);
        ServerConnection::Configure(conn, settings, 5);
        if (conn.open()) {
          // ready is raised on both branches; if a thread that failed to open skipped it, the
          // others would spin at the barrier forever.
          ++ready;
          while (ready.load() < kDesks) QThread::yieldCurrentThread();
          if (Schema::PrepareServer(conn)) ++succeeded;
        } else {
          ++ready;
        }
        conn.close();
      }
      QSqlDatabase::removeDatabase(name);
    });
  }
  for (QThread* t : desks) t->start();
  for (QThread* t : desks) {
    QVERIFY(t->wait(120000));
    delete t;
  }
  QCOMPARE(succeeded.load(), kDesks);
  RawConnection raw(PgServer::shared(), db.name());
  QCOMPARE(raw.scalar("select count(*) from tb_user"), QString("1"));
  QCOMPARE(raw.scalar("select count(*) from tb_paytype"), QString("4"));
}

void TestPgServer::databaseWithSomeTablesIsRefused() {
  // A database holding one of the program's tables but not the rest must be refused, the problem
  // text must name the database, and no further tables may be added to it.
  TempData data;
  TestUi ui;
  ServerDatabase db(PgServer::shared());
  QVERIFY2(db.ok(), qPrintable(db.error));
  {
    RawConnection raw(PgServer::shared(), db.name());
    QSqlQuery q(raw.db());
    QVERIFY(q.exec("create table tb_receiptmain (id int)"));
  }
  UseServer(PgServer::shared(), db.name());
  QVERIFY(!Database::OpenConnection(3, QString()));
  const QString problem = Database::DescribeConnectionProblem();
  QVERIFY2(problem.contains("无法在服务器数据库中建立数据表"), qPrintable(problem));
  QVERIFY(problem.contains(db.name()));
  // nothing of ours was left behind
  RawConnection raw(PgServer::shared(), db.name());
  // Still one matching table, the one made by hand, shows the refused start created nothing.
  QCOMPARE(raw.scalar("select count(*) from pg_tables where tablename like 'tb_%'"), QString("1"));
  VERIFY_NO_REPORTS(ui);
}

void TestPgServer::unreachableServer_data() {
  // Three rows: port 1 where nothing listens, a wrong password, and a database that does not
  // exist; why is text the problem description must contain for that row.
  QTest::addColumn<int>("port");
  QTest::addColumn<QString>("password");
  QTest::addColumn<QString>("database");
  QTest::addColumn<QString>("why");
  const PgServer& s = PgServer::shared();
  QTest::newRow("nothing listens") << 1 << s.password << s.database << "Connection refused";
  QTest::newRow("wrong password") << s.port << "Wrong-Pass-123" << s.database << "password";
  QTest::newRow("no such database") << s.port << s.password << "no_such_db"
                                    << "no_such_db";
}

void TestPgServer::unreachableServer() {
  QFETCH(int, port);
  QFETCH(QString, password);
  QFETCH(QString, database);
  QFETCH(QString, why);
  TempData data;
  TestUi ui;
  // A copy of the shared settings, so changing port and password here leaves every other test
  // untouched.
  PgServer s = PgServer::shared();
  s.port = port;
  s.password = password;
  UseServer(s, database);
  // every operation yields its failure result without a word
  QVERIFY(!Database::OpenConnection(3, QString()));
  QVERIFY(!Database::ExecSql("update tb_School set Name = ?", {"x"}));
  QVERIFY(!Database::Exists("tb_User", "UserName", "admin", true));
  QVERIFY(Database::GetStringList("select Name from tb_School").isEmpty());
  QVERIFY(!LoginUsers::CheckLogin("admin", "").has_value());
  Database::Transaction t;
  QVERIFY(!t.ok());
  QCOMPARE(ui.shown().size(), 0);
  // one clear message names the server, never the password
  const QString problem = Database::DescribeConnectionProblem();
  QVERIFY2(problem.startsWith(QStringLiteral("无法连接数据库服务器 %1:%2（数据库 %3，用户 %4）")
                                  .arg(s.host)
                                  .arg(port)
                                  .arg(database, s.user)),
           qPrintable(problem));
  QVERIFY2(problem.contains(why), qPrintable(problem));
  // For the wrong-password row this checks that the rejected password is not echoed into the
  // message either.
  QVERIFY(!problem.contains(password));
}

// A server that takes the connection and never answers (a host gone quiet on
// the network): an action waits for one connect time-out, not one per
// statement, and a later action tries again.
void TestPgServer::silentServerCostsOneTryPerAction() {
  // A listening socket that is never answered: the system completes the
  // connections, and they wait in its queue until taken here to be counted.
  const int silent = ::socket(AF_INET, SOCK_STREAM, 0);
  // Binding a zero-filled address leaves port 0, so the system picks a free loopback port;
  // getsockname reads back which one.
  QVERIFY(silent >= 0);
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof at;
  QVERIFY(::bind(silent, reinterpret_cast<sockaddr*>(&at), len) == 0);
  // A backlog of 16 lets the system complete the incoming connections without this test ever
  // accepting them until takeAll.
  QVERIFY(::listen(silent, 16) == 0);
  QVERIFY(::getsockname(silent, reinterpret_cast<sockaddr*>(&at), &len) == 0);
  ::fcntl(silent, F_SETFL, O_NONBLOCK);
  QList<int> held;
  // Accepts every queued connection and returns the running total held, so the count is
  // cumulative: 1 after the first action, 2 after the second.
  auto takeAll = [&] {
    for (int c; (c = ::accept(silent, nullptr, nullptr)) >= 0;) held << c;
    return held.size();
  };
  // Closes every held connection and the listening socket on any exit, including an early return
  // from a failed QVERIFY.
  auto cleanup = qScopeGuard([&] {
    for (int c : held) ::close(c);
    ::close(silent);
  });

  TempData data;
  TestUi ui;
  PgServer s = PgServer::shared();
  s.host = QStringLiteral("127.0.0.1");
  s.port = ntohs(at.sin_port);
  UseServer(s, s.database);
  QElapsedTimer action;
  action.start();
  // These four operations form one action; takeAll() == 1 afterwards shows they made a single
  // connection attempt between them.
  QVERIFY(!Database::OpenConnection(3, QString()));
  QVERIFY(!NameListStore::InsertName(NameList::School, "while away"));
  QVERIFY(Database::GetStringList("select Name from tb_School").isEmpty());
  QVERIFY(!LoginUsers::CheckLogin("admin", "").has_value());
  qInfo("one action against a silent server took %lld ms", action.elapsed());
  QCOMPARE(takeAll(), 1);
  QVERIFY2(
      Database::DescribeConnectionProblem().contains(QStringLiteral("127.0.0.1:%1").arg(s.port)),
      qPrintable(Database::DescribeConnectionProblem()));
  QCOMPARE(ui.shown().size(), 0);
  // The next action, a moment later, makes its own single try.
  QTest::qWait(1600);
  QVERIFY(!NameListStore::NameExists(NameList::School, "before"));
  QCOMPARE(takeAll(), 2);
}

void TestPgServer::serverStopsAndComesBack() {
  // A private cluster that can be stopped and started without disturbing the shared server the
  // other tests use.
  PrivateCluster cluster;
  QVERIFY2(cluster.start(), qPrintable(cluster.server().why()));
  TempData data;
  TestUi ui;
  ServerDatabase db(cluster.server());
  QVERIFY2(db.ok(), qPrintable(db.error));
  UseServer(cluster.server(), db.name());
  QVERIFY(NameListStore::InsertName(NameList::School, "before"));

  QVERIFY(cluster.stop());
  // While the server is down, writes fail, reads return empty and the problem text names
  // host:port.
  QVERIFY(!NameListStore::InsertName(NameList::School, "while away"));
  QVERIFY(Database::GetStringList("select Name from tb_School").isEmpty());
  QVERIFY(!NameListStore::NameExists(NameList::School, "before"));
  QVERIFY(Database::DescribeConnectionProblem().contains(
      QStringLiteral("%1:%2").arg(cluster.server().host).arg(cluster.server().port)));

  QVERIFY(cluster.start());
  // After a failed connect the program makes no new try for a moment (one try
  // per action); then the next operation works, without closing anything by hand.
  QTest::qWait(1600);
  // After the restart and the pause, the same settings work again, and both rows come back in ID
  // order.
  QVERIFY(NameListStore::InsertName(NameList::School, "after"));
  QCOMPARE(Database::GetStringList("select Name from tb_School order by ID"),
           (QStringList{"before", "after"}));
  QCOMPARE(ui.shown().size(), 0);
}

// Desk A is storing number N1 (its transaction still open) when desk B
// inserts N1 as well: B waits for A, then finds the number taken without an
// error, and stores under the next number. Both receipts are kept.
void TestPgServer::twoDesksInsertOneNumber() {
  SERVER_DATA(data);
  TestUi ui;
  QVERIFY(Database::OpenConnection(3, QString()));
  const QString insert =
      "insert into tb_ReceiptMain(ReceiptNO, ReceiptDate, CardNo, TotalMoney) "
      "values(?, ?, ?, ?) on conflict do nothing";
  const PgServer server = PgServer::shared();
  const QString dbName = data.database();
  std::atomic<int> stage{0};  // 1: A inserted, 2: A saw B waiting and committed
  std::atomic<bool> aOk{false};
  QThread* deskA = QThread::create([&] {
    RawConnection raw(server, dbName);
    QSqlDatabase conn = raw.db();
    QSqlQuery q(conn);
    // If desk A cannot even begin, stage jumps to 2 so the main thread stops waiting, and aOk
    // stays false so the test fails below.
    if (!conn.transaction() ||
        !q.exec("insert into tb_receiptmain(receiptno, receiptdate, cardno, totalmoney) values "
                "('N1', '2026-05-01 09:00:00', 'desk A', 10)")) {
      stage = 2;
      return;
    }
    stage = 1;
    // commit once desk B is waiting for this transaction's lock
    for (int i = 0; i < 6000; ++i) {
      if (raw.scalar("select count(*) from pg_stat_activity where datname = current_database() "
                     "and wait_event_type = 'Lock'") == "1")
        break;
      QThread::msleep(10);
    }
    aOk = conn.commit();
    stage = 2;
  });
  deskA->start();
  while (stage.load() == 0) QThread::msleep(5);
  // Desk B writes "n1" in lower case; because ReceiptNO is citext it collides with 'N1', waits for
  // A's commit, then inserts nothing.
  QVERIFY(!Database::InsertSql(insert, {"n1", "2026-05-01 09:00:01", "desk B", "20"}));
  QVERIFY(deskA->wait(120000));
  delete deskA;
  QVERIFY(aOk.load());
  // The retry under the next number is stored, and both receipts remain.
  QVERIFY(Database::InsertSql(insert, {"N2", "2026-05-01 09:00:01", "desk B", "20"}));
  QCOMPARE(Database::GetStringList("select ReceiptNO || ' ' || CardNo from tb_ReceiptMain "
                                   "order by ReceiptNO"),
           (QStringList{"N1 desk A", "N2 desk B"}));
  VERIFY_NO_REPORTS(ui);
}

void TestPgServer::backupArchiveRestores() {
  SERVER_DATA(data);
  TestUi ui;
  const PgServer& server = PgServer::shared();
  QVERIFY(ServerBackup::IsServerKind());
  // A name with a quote and non-ASCII characters checks that quoting and encoding survive the dump
  // and restore.
  QVERIFY(NameListStore::InsertName(NameList::School, "O'Neil 一中"));
  QVERIFY(
      Database::InsertSql("insert into tb_ReceiptMain(ReceiptNO, ReceiptDate, TotalMoney) "
                          "values(?, ?, ?)",
                          {"B1", "2026-02-03 04:05:06", "12.50"}));

  const QString file = data.root() + "/备份/Data_2026-02-03-040506.bak";
  QDir().mkpath(QFileInfo(file).path());
  // An empty string from BackupServerDatabase means success.
  QCOMPARE(ServerBackup::BackupServerDatabase(file), QString());
  QFile f(file);
  QVERIFY(f.open(QIODevice::ReadOnly));
  // pg_dump archives in custom format begin with the bytes "PGDMP".
  QCOMPARE(f.read(5), QByteArray("PGDMP"));
  f.close();
  // No file with the .part suffix may remain beside the finished backup.
  QVERIFY(!QFile::exists(file + ".part"));

  // the archive brings the rows back into an empty database
  ServerDatabase copy(server);
  QVERIFY2(copy.ok(), qPrintable(copy.error));
  {
    RawConnection raw(server, copy.name());
    QSqlQuery q(raw.db());
    // The restored columns use the citext type, so the extension has to exist in the empty
    // database first.
    QVERIFY(q.exec("create extension citext"));
  }
  // --no-owner makes the restored objects belong to the connecting user instead of the roles
  // recorded in the archive.
  QCOMPARE(runTool("pg_restore",
                   {"--no-owner", "-h", server.host, "-p", QString::number(server.port), "-U",
                    server.user, "-d", copy.name(), file},
                   server),
           0);
  RawConnection raw(server, copy.name());
  QCOMPARE(raw.scalar("select name from tb_school"), QString("O'Neil 一中"));
  QCOMPARE(raw.scalar("select totalmoney || ' ' || receiptdate from tb_receiptmain"),
           QString("12.50 2026-02-03 04:05:06"));
  QCOMPARE(raw.scalar("select count(*) from tb_user"), QString("1"));
  QCOMPARE(raw.scalar("select count(*) from vb_student"), QString("0"));
  // keys go on after the restored rows
  QSqlQuery q(raw.db());
  QVERIFY(q.exec("insert into tb_school(name) values('next')"));
  // One restored school has ID 1 and the new row gets 2, so key generation continues after the
  // restored rows.
  QCOMPARE(raw.scalar("select max(id) from tb_school"), QString("2"));
  VERIFY_NO_REPORTS(ui);
}

void TestPgServer::backupFailures() {
  SERVER_DATA(data);
  TestUi ui;
  const QString file = data.root() + "/Data_2026-01-01-000000.bak";
  // The first backup succeeds; the second call on the same path must fail and leave the file size
  // unchanged.
  QCOMPARE(ServerBackup::BackupServerDatabase(file), QString());
  // never overwrites
  const qint64 size = QFileInfo(file).size();
  QVERIFY(ServerBackup::BackupServerDatabase(file).startsWith("备份数据库失败！"));
  QCOMPARE(QFileInfo(file).size(), size);
  // a server that cannot be reached
  SettingsFile::WriteIniString("pgsql", "DataSource", "127.0.0.1:1", kConfigIni);
  const QString unreachable = ServerBackup::BackupServerDatabase(data.root() + "/b.bak");
  QVERIFY2(unreachable.startsWith("备份数据库失败！"), qPrintable(unreachable));
  QVERIFY(!unreachable.contains(PgServer::shared().password));
  QVERIFY(!QFile::exists(data.root() + "/b.bak"));
  QVERIFY(!QFile::exists(data.root() + "/b.bak.part"));
  // no pg_dump on this machine
  const QByteArray path = qgetenv("PATH");
  // PATH is set to the temporary root, which holds no pg_dump, and put back before any assertion
  // can return early.
  qputenv("PATH", data.root().toLocal8Bit());
  const QString missing = ServerBackup::BackupServerDatabase(data.root() + "/c.bak");
  qputenv("PATH", path);
  QVERIFY2(missing.startsWith("未找到 pg_dump"), qPrintable(missing));
  // restore is the server administrator's task
  QVERIFY(ServerBackup::RestoreRefusedText().contains("数据库服务器管理员"));
  QVERIFY(ServerBackup::RestoreRefusedText().contains("所有者角色"));
  VERIFY_NO_REPORTS(ui);
}

void TestPgServer::copyToServerRoundTrip() {
  TempData data;
  TestUi ui;
  // a local database with something in every kind of column
  QVERIFY(NameListStore::InsertName(NameList::School, "一中"));
  QVERIFY(NameListStore::InsertName(NameList::School, "O'Neil"));
  // Deleting the first school leaves ID 2 alone; the copy must keep that gap, and the student
  // below refers to ID 2.
  QVERIFY(NameListStore::DeleteName(NameList::School, "1"));  // keys with a gap
  QVERIFY(LoginUsers::InsertUser("Clerk", "王五", "Secret", "普通用户", "有效"));
  QVERIFY(LoginUsers::SetDirectLogin(true));
  QVERIFY(Database::InsertSql(
      "insert into tb_Student(SchoolID, Sex, StudentCardNo, StudentName) values(2, ?, ?, ?)",
      {"男", "S001", "张三"}));
  QVERIFY(Database::InsertSql(
      "insert into tb_ReceiptMain(ReceiptNO, ReceiptDate, CardNo, "
      "TotalMoney, TotalMoneyBig, Remark) values(?, ?, ?, ?, ?, ?)",
      {"A1", "2026-03-04 05:06:07", "S001", "300.50", "叁佰元伍角整", "多行\r\n备注"}));
  QVERIFY(
      Database::InsertSql("insert into tb_ReceiptDetail(\"index\", ReceiptNO, Product, Price, "
                          "Num, SubTotal, Money4, Money3) values(1, ?, ?, ?, ?, ?, ?, ?)",
                          {"A1", "钢琴", "150.25", "2.00", "300.50", "￥", "3"}));
  QVERIFY(Database::UpdateSql("update tb_PrintSetting set Logo = ? where id = 1", {"/x/logo.png"}));
  QVERIFY(AuditLog::Record(AuditLog::kPrint, "A1"));
  QVERIFY(AuditLog::Record(AuditLog::kPdf, "A1"));
  // Closing here makes the copy and the later reads open fresh connections with the server
  // settings.
  Database::CloseAll();

  ServerDatabase db(PgServer::shared());
  QVERIFY2(db.ok(), qPrintable(db.error));
  UseServer(PgServer::shared(), db.name());
  QString outText, errText;
  QTextStream out(&outText), err(&errText), in(stdin);
  QCOMPARE(ServerTools::CopyToServer(out, err), 0);
  QVERIFY2(errText.isEmpty(), qPrintable(errText));
  QVERIFY(outText.contains("tb_ReceiptDetail: 1"));
  // The copied tables come with their statistics, so the first look-ups on
  // the server use the indexes.
  QCOMPARE(Database::GetStringList("select reltuples from pg_class where relname in "
                                   "('tb_receiptdetail', 'tb_receiptmain', 'tb_student')"),
           (QStringList{"1", "1", "1"}));

  for (const QString& t : Schema::AllTables()) {
    const QStringList local = tableRows(t, "access");
    // Tables named tb_Re..., except tb_Remark and tb_ReCheck, must hold rows locally, so the
    // comparison cannot pass on two empty tables.
    QVERIFY2(!local.isEmpty() || !t.startsWith("tb_Re") || t == "tb_Remark" || t == "tb_ReCheck",
             qPrintable(t));
    QCOMPARE(tableRows(t, "pgsql"), local);
  }
  // The operation log travels along, whole, and goes on there.
  QCOMPARE(tableRows("tb_AuditLog", "pgsql"), tableRows("tb_AuditLog", "access"));
  // The two copied entries verify on the server, and one more entry makes 3.
  QVERIFY(AuditLog::Verify().ok);
  QVERIFY(AuditLog::Record(AuditLog::kPrint, "A1"));
  QCOMPARE(AuditLog::Verify().rows, 3);
  // "clerk" in lower case logs in as "Clerk" with the copied password.
  QVERIFY(LoginUsers::CheckLogin("clerk", "Secret").has_value());
  QVERIFY(LoginUsers::GetDirectLogin());
  // the server hands out keys after the copied ones
  QVERIFY(NameListStore::InsertName(NameList::School, "新校"));
  // Existing key 2 plus the new school gives 2 and 3: the server continues after the copied
  // maximum.
  QCOMPARE(Database::GetStringList("select ID from tb_School order by ID"),
           (QStringList{"2", "3"}));
  VERIFY_NO_REPORTS(ui);
}

// A data file from before the statistics keys: on the server every line
// finds its header and one key per item, unit and price.
void TestPgServer::copyFromFileWithoutSaleKeys() {
  TempData data;
  TestUi ui;
  QVERIFY(Database::InsertSql(
      "insert into tb_Student(SchoolID, Sex, StudentCardNo, StudentName) values(0, ?, ?, ?)",
      {"男", "S001", "张三"}));
  for (const char* no : {"A1", "A2"})
    QVERIFY(
        Database::InsertSql("insert into tb_ReceiptMain(ReceiptNO, ReceiptDate, CardNo, "
                            "TotalMoney) values(?, ?, ?, ?)",
                            {no, "2026-03-04 05:06:07", "S001", "100"}));
  const QString line =
      "insert into tb_ReceiptDetail(\"index\", ReceiptNO, Product, ProUnit, Price, Num, SubTotal) "
      "values(?, ?, ?, ?, ?, ?, ?)";
  // Both A1 piano lines and the A2 piano line share product, unit and price, which makes them one
  // sale key after the copy.
  QVERIFY(Database::InsertSql(line, {1, "A1", "钢琴", "课时", 150.25, 1, 150.25}));
  QVERIFY(Database::InsertSql(line, {2, "A1", "书法", "课时", 80, 2, 160}));
  QVERIFY(Database::InsertSql(line, {1, "A2", "钢琴", "课时", 150.25, 3, 450.75}));
  // The local file then takes the older layout without sale keys, as the comment above the test
  // describes.
  QVERIFY(makeOldSchema(false));
  Database::CloseAll();

  ServerDatabase db(PgServer::shared());
  QVERIFY2(db.ok(), qPrintable(db.error));
  UseServer(PgServer::shared(), db.name());
  QString outText, errText;
  QTextStream out(&outText), err(&errText);
  QCOMPARE(ServerTools::CopyToServer(out, err), 0);
  QVERIFY2(errText.isEmpty(), qPrintable(errText));
  // Every detail line must find its header through MainID: two lines under A1, one under A2.
  QCOMPARE(Database::GetStringList("select m.ReceiptNO || ':' || d.Product from tb_ReceiptDetail d "
                                   "join tb_ReceiptMain m on m.ID = d.MainID order by d.ID"),
           (QStringList{"A1:钢琴", "A1:书法", "A2:钢琴"}));
  // Piano appears on two lines under one key and calligraphy on one, giving 书法:1 and 钢琴:2.
  QCOMPARE(Database::GetStringList(
               "select k.Product || ':' || count(*) from tb_ReceiptDetail d "
               "join tb_SaleItem k on k.ID = d.SaleKey group by k.Product order by k.Product"),
           (QStringList{"书法:1", "钢琴:2"}));
  VERIFY_NO_REPORTS(ui);
}

void TestPgServer::copyToServerRefusals() {
  // Each refusal returns 1 and explains itself in err.
  SERVER_DATA(data);
  TestUi ui;
  QString outText, errText;
  QTextStream out(&outText), err(&errText);
  // no local file
  QCOMPARE(ServerTools::CopyToServer(out, err), 1);
  QVERIFY2(errText.contains(AppPaths::databasePath()), qPrintable(errText));
  // a server database already in use keeps its rows
  QVERIFY(Database::OpenConnection(3, QString()));
  QVERIFY(NameListStore::InsertName(NameList::School, "server"));
  QVERIFY(Database::OpenConnection(3, "access"));
  QVERIFY(NameListStore::InsertName(NameList::Major, "x"));
  errText.clear();
  QCOMPARE(ServerTools::CopyToServer(out, err), 1);
  QVERIFY2(errText.contains("已有本系统的数据表"), qPrintable(errText));
  QCOMPARE(Database::GetStringList("select Name from tb_School"), QStringList{"server"});
  // an unreachable server
  SettingsFile::WriteIniString("pgsql", "DataSource", "127.0.0.1:1", kConfigIni);
  errText.clear();
  QCOMPARE(ServerTools::CopyToServer(out, err), 1);
  // The message names host:port/database, but not the password.
  QVERIFY2(errText.contains("127.0.0.1:1/" + data.database()), qPrintable(errText));
  QVERIFY(!errText.contains(PgServer::shared().password));
  // the desks' role may not create the tables: the copy names the owner's
  ServerDatabase empty(PgServer::shared());
  QVERIFY2(empty.ok(), qPrintable(empty.error));
  UseServerAsDesk(PgServer::shared(), empty.name());
  errText.clear();
  QCOMPARE(ServerTools::CopyToServer(out, err), 1);
  QVERIFY2(errText.contains("需要数据库的所有者角色"), qPrintable(errText));
  QVERIFY(!errText.contains(PgServer::shared().deskPassword));
  VERIFY_NO_REPORTS(ui);
}

void TestPgServer::encryptPassword_data() {
  QTest::addColumn<QStringList>("args");
  QTest::addColumn<QString>("input");
  QTest::addColumn<int>("rc");
  QTest::addColumn<QString>("plain");
  // For a success row plain is the password to encrypt; for a failure row it is text the error
  // must contain. Only the first line of typed input is used.
  QTest::newRow("from the argument")
      << QStringList{"s3cret pässword"} << "" << 0 << "s3cret pässword";
  QTest::newRow("from the input") << QStringList{} << "typed-in\nnext line" << 0 << "typed-in";
  QTest::newRow("two arguments") << QStringList{"a", "b"} << "" << 2 << "--encrypt-password";
  QTest::newRow("Chinese characters") << QStringList{"密码"} << "" << 1 << "字母";
}

// On success the output is one line ending in '\n' that does not contain the password and decrypts
// back to it with the program's key; on failure nothing goes to out.
void TestPgServer::encryptPassword() {
  QFETCH(QStringList, args);
  QFETCH(QString, input);
  QFETCH(int, rc);
  QFETCH(QString, plain);
  TempData data;
  TestUi ui;
  QString inText = input, outText, errText;
  QTextStream in(&inText), out(&outText), err(&errText);
  QCOMPARE(ServerTools::EncryptPassword(args, in, out, err), rc);
  if (rc != 0) {
    QVERIFY(outText.isEmpty());
    QVERIFY2(errText.contains(plain), qPrintable(errText));
    return;
  }
  QVERIFY(outText.endsWith('\n'));
  const QString cipher = outText.trimmed();
  QVERIFY(!cipher.contains(plain));
  QString back;
  QVERIFY(Database::DecryptString(cipher, Database::DecryptKey(), back));
  QCOMPARE(back, plain);
  VERIFY_NO_REPORTS(ui);
}

QTEST_MAIN(TestPgServer)
#include "tst_pgserver.moc"
