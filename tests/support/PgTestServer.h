#pragma once
#include <QApplication>
#include <QString>
#include <QStringList>
#include <QTest>
#include <memory>

#include "TestSupport.h"

// A PostgreSQL server for tests. The one named by VESMOR_PG_HOST and friends
// (scripts/test starts it), else a private throwaway cluster started through
// scripts/pg-cluster for this test program. `available()` false means there is
// none; `why()` then says so. Under CI=true a missing server is a failure.
struct PgServer {
  QString host;
  int port = 0;
  QString user;
  QString password;
  QString database;    // an existing database the role may connect to
  QString clusterDir;  // set when this program started the cluster itself
  // The link: libpq's sslmode and the CA file (empty: libpq's defaults).
  QString sslMode;
  QString sslRootCert;
  // The role the desks log in as, with no rights until a database is set up
  // for it (empty when the server has none).
  QString deskUser;
  QString deskPassword;

  static const PgServer& shared();
  bool available() const { return port > 0; }
  QString why() const { return reason; }
  QString reason;
};

// Starts a cluster of its own in a temporary folder (for tests that stop and
// start the server). Destroyed with the object.
class PrivateCluster {
 public:
  // `flags` for scripts/pg-cluster start (--plain: a server without TLS).
  explicit PrivateCluster(const QStringList& flags = {});
  ~PrivateCluster();
  bool start();  // first start or start again after stop()
  bool stop();
  const PgServer& server() const { return server_; }

 private:
  QString dir_;
  QStringList flags_;
  PgServer server_;
};

// Creates a fresh empty database on `server` and drops it again.
class ServerDatabase {
 public:
  explicit ServerDatabase(const PgServer& server);
  ~ServerDatabase();
  bool ok() const { return !name_.isEmpty(); }
  const QString& name() const { return name_; }
  QString error;

 private:
  PgServer server_;
  QString name_;
};

// Points the settings file of the current data folder at `db` on `server`:
// DatabaseKind pgsql and the section [pgsql] with the encrypted password and
// the server's TLS settings, as `server.user`.
void UseServer(const PgServer& server, const QString& database);
// The same as the desk role, as the desks of a school run.
void UseServerAsDesk(const PgServer& server, const QString& database);
// Sets `database` up as its owner (the tables, the desk role's rights: what
// --setup-server does) and points the settings at it as the desk role; as
// the owner when the server has no desk role. Empty, or what failed.
QString UseServerForDesks(const PgServer& server, const QString& database);

// On a data folder on the server (TempData): the settings now as the
// database's owner, for what a desk's role may not do (tampering with the
// log, taking receipts out of the recycle bin). Nothing on the SQLite file.
void UseServerAsOwner(const TempData& data);

// Either engine for the same test body: the SQLite file of a temporary data
// folder, or a fresh database on the test server.
enum class Engine { Sqlite, Pgsql };
// One set of tests for both engines; the two classes (one per engine) give
// the runs their names. A program runs on the SQLite file, or on the server
// when the environment asks for it (VESMOR_TEST_KIND=pgsql, the `_pg` run
// that vesmor_add_pg_variant registers): each engine is its own ctest entry,
// and a missing server shows as a skip there.
template <class OnSqlite, class OnPgsql>
int RunOnBothEngines(int argc, char** argv) {
  QApplication app(argc, argv);
  if (TestsOnServer()) {
    OnPgsql pgsql;
    return QTest::qExec(&pgsql, argc, argv);
  }
  OnSqlite sqlite;
  return QTest::qExec(&sqlite, argc, argv);
}

class EngineData {
 public:
  explicit EngineData(Engine engine);  // the SQLite file whatever the environment says
  ~EngineData();
  Engine engine() const { return engine_; }
  bool ok() const { return ok_; }
  QString error() const { return error_; }
  TempData& temp() { return temp_; }
  QString root() const { return temp_.root(); }
  // The server database the settings point at (empty on the SQLite file).
  QString database() const { return db_ ? db_->name() : QString(); }

 private:
  Engine engine_;
  TempData temp_;
  std::unique_ptr<ServerDatabase> db_;
  bool ok_ = true;
  QString error_;
};

// In a test function: a temporary data folder whose settings point at a fresh
// database on the test server, dropped again at the end of the scope.
#define SERVER_DATA(var)         \
  EngineData var(Engine::Pgsql); \
  QVERIFY2(var.ok(), qPrintable(var.error()))

// In a test function: the whole program is skipped (exit code 77, which ctest
// shows as a skip, with the reason) when there is no server outside CI; under
// CI it fails.
bool RequirePgServer();
#define REQUIRE_PG_SERVER()         \
  do {                              \
    if (!RequirePgServer()) return; \
  } while (0)
