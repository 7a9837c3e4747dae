// The desks' role on a server set up for it: what the windows need works,
// and what would rewrite the operation log or the schema is refused by the
// server itself, tried with psql and the desk's own password.
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QtTest>
#include <atomic>
#include <thread>

#include "AuditLog.h"
#include "DataSet.h"
#include "Database.h"
#include "PgTestServer.h"
#include "ServerConnection.h"
#include "ServerSetup.h"
#include "SettingsFile.h"

// Each slot runs against the shared PostgreSQL test server. QtTest calls initTestCase first, and
// if it fails, none of the other slots run.
class TestDeskRole : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void refusedToTheDesk_data();
  void refusedToTheDesk();
  void aRowThatFollowsIsTaken();
  void desksAppendingTogetherKeepTheChain();
  void deskOnADatabaseNotSetUpNamesTheCommand();
  void setupCommandMakesTheDeskRole();
  void setupCommandRefusals_data();
  void setupCommandRefusals();
};

namespace {

// The newest audit row's Seq and Hash. When the log has no rows, seq stays 0 and hash stays empty.
struct Tail {
  qlonglong seq = 0;
  QString hash;
};

// Reads through the program's own Database connection, not the desk's. The newest row is the one
// with the highest Seq, and an empty result leaves the defaults in place.
Tail lastRow() {
  DataSet ds;
  Database::GetQuery(ds, "select Seq, Hash from tb_AuditLog order by Seq desc limit 1");
  Tail t;
  if (!ds.Eof()) {
    t.seq = ds.Value(0).toLongLong();
    t.hash = ds.AsString(1);
  }
  return t;
}

// Builds the row as literal SQL text, so the tests can put placeholders such as %HASH in the
// PrevHash slot. With seq 0, the VALUES list starts with "(0,", which is the only such text in the
// statement. The _data rows rewrite exactly that text to move Seq. Hash is always 'ab'.
// aRowThatFollowsIsTaken still expects the server to take the row, so the server judges only Seq
// and PrevHash.
QString logRow(qlonglong seq, const QString& prevHash) {
  return QStringLiteral(
             "INSERT INTO tb_AuditLog (Seq, LogTime, UserName, Desk, Action, ReceiptNO, OldTotal, "
             "NewTotal, OldLines, NewLines, Detail, PrevHash, Hash) VALUES (%1, "
             "'2026-01-01 00:00:00', 'x', 'x', 'x', '', '', '', '', '', '', '%2', 'ab')")
      .arg(seq)
      .arg(prevHash);
}

// The outcome of one psql run. code stays -1 when psql did not finish within the wait. err holds
// psql's standard error.
struct Psql {
  int code = -1;
  QString err;
};

// psql as the desks' role, with its password, over the link the desks use.
Psql psqlAsDesk(const QString& database, const QString& sql) {
  // Builds a libpq keyword/value connection string as the desk user. The two-argument arg fills %3
  // with the database and %4 with the desk user. The ssl keys are added only when the shared
  // server sets them.
  const PgServer& s = PgServer::shared();
  QString conn = QStringLiteral("host=%1 port=%2 dbname=%3 user=%4")
                     .arg(s.host)
                     .arg(s.port)
                     .arg(database, s.deskUser);
  if (!s.sslMode.isEmpty()) conn += " sslmode=" + s.sslMode;
  if (!s.sslRootCert.isEmpty()) conn += " sslrootcert=" + s.sslRootCert;
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // The password goes in through the environment, so it never appears on psql's command line.
  // PGCONNECT_TIMEOUT bounds the connect to 5 seconds.
  env.insert("PGPASSWORD", s.deskPassword);
  env.insert("PGCONNECT_TIMEOUT", "5");
  p.setProcessEnvironment(env);
  // -X skips any psqlrc and -q keeps the output quiet. ON_ERROR_STOP=1 makes a failing statement
  // end psql with a non-zero exit code, and refusedToTheDesk relies on that code.
  p.start(QStandardPaths::findExecutable("psql"),
          {"-X", "-q", "-v", "ON_ERROR_STOP=1", "-d", conn, "-c", sql});
  Psql r;
  // Waits up to 60 seconds. On a timeout, the code stays -1 and err stays empty.
  if (!p.waitForFinished(60000)) return r;
  r.code = p.exitCode();
  r.err = QString::fromLocal8Bit(p.readAllStandardError());
  return r;
}

}  // namespace

// Checks that the shared server names a desk role and that psql can be found. Both are needed by
// every psql-based slot.
void TestDeskRole::initTestCase() {
  REQUIRE_PG_SERVER();
  QVERIFY2(!PgServer::shared().deskUser.isEmpty(), "scripts/pg-cluster makes a desk role");
  QVERIFY2(!QStandardPaths::findExecutable("psql").isEmpty(), "psql (postgresql-client)");
}

// In refusedToTheDesk the log holds three rows, so %LAST is 3, %NEXT is 4, %HASH is row 3's hash
// and %OWNER is the owner user. For example, "skips a number" sends Seq "3 + 2", which the server
// evaluates to 5. "repeats" sends 3, and "another hash" sends Seq 4 chained to 'ff'.
void TestDeskRole::refusedToTheDesk_data() {
  QTest::addColumn<QString>("sql");  // %NEXT, %LAST, %HASH: the log's tail
  QTest::addColumn<QString>("why");  // what the server answers (a pattern)
  // The server answers "permission denied" for privileges the role lacks, and "must be owner" for
  // changes to objects it does not own.
  const QString denied = "permission denied";
  QTest::newRow("update a log row")
      << "UPDATE tb_AuditLog SET Action = 'x' WHERE Seq = 1" << denied;
  QTest::newRow("delete a log row") << "DELETE FROM tb_AuditLog WHERE Seq = %LAST" << denied;
  QTest::newRow("truncate the log") << "TRUNCATE tb_AuditLog" << denied;
  QTest::newRow("a row that skips a number")
      << logRow(0, "%HASH").replace("(0,", "(%LAST + 2,") << "does not follow";
  QTest::newRow("a row that repeats the last number")
      << logRow(0, "%HASH").replace("(0,", "(%LAST,") << "does not follow";
  QTest::newRow("a row chained to another hash")
      << logRow(0, "ff").replace("(0,", "(%NEXT,") << "does not follow";
  QTest::newRow("drop a table") << "DROP TABLE tb_ReceiptMain"
                                << "must be owner";
  QTest::newRow("alter a table") << "ALTER TABLE tb_ReceiptMain ADD COLUMN Extra INTEGER"
                                 << "must be owner";
  QTest::newRow("drop the log's trigger") << "DROP TRIGGER tb_auditlog_follows ON tb_AuditLog"
                                          << "must be owner";
  QTest::newRow("create a table") << "CREATE TABLE tb_Extra (x INTEGER)" << denied;
  // A grant of what the role lacks grants nothing (a warning); the delete
  // after it is still refused.
  QTest::newRow("grant itself the log")
      << "GRANT UPDATE, DELETE, TRUNCATE ON tb_AuditLog TO CURRENT_USER; "
         "DELETE FROM tb_AuditLog"
      << denied;
  QTest::newRow("make itself able to create roles")
      << "ALTER ROLE CURRENT_USER CREATEROLE" << denied;
  // Either of two wordings of this refusal counts as a match.
  QTest::newRow("join the owner's role") << "GRANT %OWNER TO CURRENT_USER"
                                         << "permission denied|must have admin option";
  QTest::newRow("empty the recycle bin") << "DELETE FROM tb_RecycleBin" << denied;
}

// Gives the log a known tail of three rows, then fills the placeholders and runs the row's SQL
// through psql as the desk. Both a non-zero exit and the expected server text are required.
void TestDeskRole::refusedToTheDesk() {
  QFETCH(QString, sql);
  QFETCH(QString, why);
  SERVER_DATA(data);
  for (int i = 0; i < 3; ++i) QVERIFY(AuditLog::Record(AuditLog::kPrint, "R1"));
  const Tail tail = lastRow();
  // Seq 3 after three records means the log started empty in this data.
  QCOMPARE(tail.seq, 3);
  // Each placeholder is replaced everywhere it occurs in the statement.
  sql.replace("%NEXT", QString::number(tail.seq + 1))
      .replace("%LAST", QString::number(tail.seq))
      .replace("%HASH", tail.hash)
      .replace("%OWNER", PgServer::shared().user);
  const Psql r = psqlAsDesk(data.database(), sql);
  QVERIFY2(r.code != 0, qPrintable(sql));
  QVERIFY2(r.err.contains(QRegularExpression(why)), qPrintable(r.err));
  // Nothing of the log changed, and the program still appends to it.
  const AuditLog::Check c = AuditLog::Verify();
  // The row count must still be exactly 3, so a delete or an extra insert that got through fails
  // here as well as in the chain check.
  QVERIFY2(c.ok, qPrintable(c.message));
  QCOMPARE(c.rows, 3);
  // Appending one more record after the refusal shows that the program's own path to the log still
  // works.
  QVERIFY(AuditLog::Record(AuditLog::kPrint, "R2"));
  QVERIFY(AuditLog::Verify().ok);
}

// Control case for the chain rule. After one record the tail is Seq 1, so the desk inserts Seq 2
// with PrevHash set to row 1's hash, and the server must take it. This shows that the refusals
// above come from the chain rule, not from a ban on inserts.
void TestDeskRole::aRowThatFollowsIsTaken() {
  SERVER_DATA(data);
  QVERIFY(AuditLog::Record(AuditLog::kPrint, "R1"));
  const Tail tail = lastRow();
  const Psql r = psqlAsDesk(data.database(), logRow(tail.seq + 1, tail.hash));
  QVERIFY2(r.code == 0, qPrintable(r.err));
  QCOMPARE(lastRow().seq, tail.seq + 1);
}

// Desks that append without the program's lock, each on its own connection:
// a row read against a tail that moved on is refused, the desk reads again,
// and the chain comes out whole.
void TestDeskRole::desksAppendingTogetherKeepTheChain() {
  SERVER_DATA(data);
  const ServerConnection::Settings settings = ServerConnection::ReadSettings();
  // 4 desks times 15 rows each gives the 60 rows the final count expects.
  constexpr int kDesks = 4, kRows = 15;
  std::atomic<int> failures{0};
  std::vector<std::thread> desks;
  for (int d = 0; d < kDesks; ++d) {
    // A Qt SQL connection may be used only in the thread that made it. So each thread adds, opens,
    // closes and removes its own connection, named desk_0 to desk_3.
    desks.emplace_back([&, d] {
      const QString name = QStringLiteral("desk_%1").arg(d);
      {
        QSqlDatabase db = QSqlDatabase::addDatabase("QPSQL", name);
        ServerConnection::Configure(db, settings, 5);
        if (!db.open()) {
          ++failures;
          return;
        }
        // Each pass reads the tail, then inserts the next row in one transaction. When another
        // desk has committed in between, the row no longer follows and is refused, and the next
        // pass reads the new tail. After 2000 passes the desk gives up, and the final count then
        // comes out short.
        for (int written = 0, tries = 0; written < kRows && tries < 2000; ++tries) {
          QSqlQuery q(db);
          db.transaction();
          qlonglong seq = 0;
          QString prev = "";  // the first row chains to the empty text
          if (q.exec("select Seq, Hash from tb_AuditLog order by Seq desc limit 1") && q.next()) {
            seq = q.value(0).toLongLong();
            prev = q.value(1).toString();
          }
          // fields[0] is the new Seq as text; it takes part in the hash but is bound separately as
          // a number. The loop below binds fields[1] onward.
          const QStringList fields{QString::number(seq + 1),
                                   "2026-01-01 00:00:00",
                                   "u",
                                   name,
                                   AuditLog::kPrint,
                                   "",
                                   "",
                                   "",
                                   "",
                                   "",
                                   ""};
          q.prepare(
              "insert into tb_AuditLog (Seq, LogTime, UserName, Desk, Action, ReceiptNO, "
              "OldTotal, NewTotal, OldLines, NewLines, Detail, PrevHash, Hash) values "
              "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
          q.addBindValue(seq + 1);
          for (int i = 1; i < fields.size(); ++i) q.addBindValue(fields[i]);
          q.addBindValue(prev);
          // The hash covers all eleven fields plus prev, so each committed row has to pass
          // AuditLog::Verify at the end.
          q.addBindValue(AuditLog::RowHash(fields, prev));
          // A row counts only once it is committed. A refused insert aborts the PostgreSQL
          // transaction, so the rollback is needed before the connection can run the next pass.
          if (q.exec() && db.commit()) {
            ++written;
          } else {
            db.rollback();
          }
        }
        db.close();
      }
      QSqlDatabase::removeDatabase(name);
    });
  }
  // All threads are joined before the log is checked.
  for (auto& t : desks) t.join();
  // failures counts only the connections that could not open.
  QCOMPARE(failures.load(), 0);
  const AuditLog::Check c = AuditLog::Verify();
  QVERIFY2(c.ok, qPrintable(c.message));
  QCOMPARE(c.rows, kDesks * kRows);
}

namespace {

// Opens `database` as `user`; the server's answer when it cannot.
QString tryLogin(const QString& database, const QString& user, const QString& password) {
  // Returns an empty string when the login works and tb_User can be read. Otherwise it returns the
  // server's error text. The connection name is fixed, so two calls must not overlap.
  ServerConnection::Settings s;
  s.host = PgServer::shared().host;
  s.port = PgServer::shared().port;
  s.database = database;
  s.user = user;
  s.password = password;
  s.sslMode = PgServer::shared().sslMode;
  s.sslRootCert = PgServer::shared().sslRootCert;
  QString error;
  {
    // The block ends db before removeDatabase, so the connection is no longer in use when it is
    // removed.
    QSqlDatabase db = QSqlDatabase::addDatabase("QPSQL", "login_try");
    ServerConnection::Configure(db, s, 5);
    if (!db.open()) {
      error = db.lastError().text();
    } else {
      QSqlQuery q(db);
      if (!q.exec("select count(*) from tb_User") || !q.next()) error = q.lastError().text();
    }
    db.close();
  }
  QSqlDatabase::removeDatabase("login_try");
  return error;
}

// A connection of its own as the owner.
class RawOwner {
 public:
  // Opens the database as the owner under the fixed name "raw_owner", so only one RawOwner may
  // exist at a time. A failed open shows up when the caller's query fails to exec.
  explicit RawOwner(const QString& database) {
    ServerConnection::Settings s;
    s.host = PgServer::shared().host;
    s.port = PgServer::shared().port;
    s.database = database;
    s.user = PgServer::shared().user;
    s.password = PgServer::shared().password;
    s.sslMode = PgServer::shared().sslMode;
    s.sslRootCert = PgServer::shared().sslRootCert;
    QSqlDatabase db = QSqlDatabase::addDatabase("QPSQL", "raw_owner");
    ServerConnection::Configure(db, s, 5);
    db.open();
  }
  ~RawOwner() {
    { QSqlDatabase::database("raw_owner", false).close(); }
    QSqlDatabase::removeDatabase("raw_owner");
  }
  QSqlDatabase db() const { return QSqlDatabase::database("raw_owner", false); }
};

// Feeds input to ServerSetup::Run as its standard input, one answer per line. Everything it prints
// goes into outText and errText, and the function returns Run's exit code.
int runSetup(const QString& owner, const QString& input, QString* outText, QString* errText) {
  QString in = input;
  QTextStream inStream(&in), out(outText), err(errText);
  return ServerSetup::Run(owner, inStream, out, err);
}

}  // namespace

// A desk cannot create the tables itself: its start names the owner's command
// and creates nothing.
void TestDeskRole::deskOnADatabaseNotSetUpNamesTheCommand() {
  TempData temp(TempData::Where::LocalFile);
  const PgServer& server = PgServer::shared();
  ServerDatabase db(server);
  QVERIFY2(db.ok(), qPrintable(db.error));
  UseServerAsDesk(server, db.name());
  // The desk's start must name both the setup option and the desk role in its problem text.
  const QString problem = Database::DescribeConnectionProblem();
  QVERIFY2(problem.contains("--setup-server") && problem.contains(server.deskUser),
           qPrintable(problem));
  // The owner's own connection counts the tables in the public schema. Zero proves the desk's
  // start created nothing.
  RawOwner raw(db.name());
  QSqlQuery q(raw.db());
  QVERIFY(q.exec("select count(*) from pg_tables where schemaname = 'public'") && q.next());
  QCOMPARE(q.value(0).toInt(), 0);
  Database::CloseAll();
}

// On an empty database the owner's command makes the tables and a desk role
// of the name in the settings, with the password typed, and nothing of either
// password in what it prints.
void TestDeskRole::setupCommandMakesTheDeskRole() {
  TempData temp(TempData::Where::LocalFile);
  const PgServer& server = PgServer::shared();
  // The process id in the name keeps two runs at once from using the same role.
  const QString role = QStringLiteral("vt_desk_%1").arg(QCoreApplication::applicationPid());
  const QString deskPassword = "Desk-pw-7381";
  {
    ServerDatabase db(server);
    QVERIFY2(db.ok(), qPrintable(db.error));
    UseServer(server, db.name());
    // The desk role's name comes from UserID in the settings, which runSetup reads.
    SettingsFile::WriteIniString("pgsql", "UserID", role, kConfigIni);
    QString out, err;
    // The input is the owner's password line, then the new desk role's password line.
    QCOMPARE(runSetup(server.user, server.password + "\n" + deskPassword + "\n", &out, &err), 0);
    QVERIFY2(err.isEmpty(), qPrintable(err));
    QVERIFY2(out.contains(role), qPrintable(out));
    QVERIFY(!out.contains(deskPassword) && !out.contains(server.password));
    QCOMPARE(tryLogin(db.name(), role, deskPassword), QString());
    // A wrong password must give an error, so the login above was not open to any password.
    QVERIFY(!tryLogin(db.name(), role, "wrong").isEmpty());
    // Run again (after an upgrade): the role stays, its password too.
    out.clear();
    // The second run gets an empty line for the desk password. The role already exists, so it
    // keeps its password, and the next login checks that.
    QCOMPARE(runSetup(server.user, server.password + "\n\n", &out, &err), 0);
    QCOMPARE(tryLogin(db.name(), role, deskPassword), QString());
    Database::CloseAll();
  }
  // The role goes with the test; the database went first, and its rights with it.
  RawOwner raw(server.database);
  QSqlQuery q(raw.db());
  QVERIFY2(q.exec("DROP ROLE " + role), qPrintable(q.lastError().text()));
}

// Each row must end the setup with exit code 1 and put the "said" text in its error output. The
// placeholders are filled by setupCommandRefusals.
void TestDeskRole::setupCommandRefusals_data() {
  QTest::addColumn<QString>("owner");
  QTest::addColumn<QString>("desk");   // UserID of the settings
  QTest::addColumn<QString>("input");  // %OWNERPW: the owner's password
  QTest::addColumn<QString>("said");
  const QString ownerPw = "%OWNERPW\n";
  QTest::newRow("the desk role is the owner") << "%OWNER"
                                              << "%OWNER" << ownerPw << "不能与所有者角色";
  QTest::newRow("no desk role named") << "%OWNER"
                                      << "" << ownerPw << "UserID";
  QTest::newRow("a new desk role without a password") << "%OWNER"
                                                      << "vt_nobody" << ownerPw + "\n"
                                                      << "请输入它的密码";
  QTest::newRow("a wrong owner password") << "%OWNER"
                                          << "vt_nobody"
                                          << "wrong\nx\n"
                                          << "无法以所有者角色";
  // The owner slot gets the desk role and its password, so the setup runs as a role that owns
  // nothing.
  QTest::newRow("a role that owns nothing") << "%DESK"
                                            << "vt_nobody"
                                            << "%DESKPW\nx\n"
                                            << "设置服务器数据库";
}

void TestDeskRole::setupCommandRefusals() {
  QFETCH(QString, owner);
  QFETCH(QString, desk);
  QFETCH(QString, input);
  QFETCH(QString, said);
  TempData temp(TempData::Where::LocalFile);
  const PgServer& server = PgServer::shared();
  ServerDatabase db(server);
  QVERIFY2(db.ok(), qPrintable(db.error));
  UseServer(server, db.name());
  // %OWNERPW must be replaced before %OWNER, and %DESKPW before %DESK, because each shorter name
  // is a prefix of the longer one. In the other order, "%OWNERPW" would become the owner's name
  // followed by "PW".
  auto fill = [&](QString t) {
    return t.replace("%OWNERPW", server.password)
        .replace("%OWNER", server.user)
        .replace("%DESKPW", server.deskPassword)
        .replace("%DESK", server.deskUser);
  };
  SettingsFile::WriteIniString("pgsql", "UserID", fill(desk), kConfigIni);
  QString out, err;
  QCOMPARE(runSetup(fill(owner), fill(input), &out, &err), 1);
  QVERIFY2(err.contains(said), qPrintable(err));
  // The refusal text must never echo either password.
  QVERIFY(!err.contains(server.password) && !err.contains(server.deskPassword));
  // No role was made.
  RawOwner raw(db.name());
  QSqlQuery q(raw.db());
  // vt_nobody is the only new role name the rows use, so a count of zero means no role was made.
  QVERIFY(q.exec("select count(*) from pg_roles where rolname = 'vt_nobody'") && q.next());
  QCOMPARE(q.value(0).toInt(), 0);
  Database::CloseAll();
}

QTEST_MAIN(TestDeskRole)
#include "tst_deskrole.moc"
