#include "BackgroundCount.h"

#include <QAtomicInteger>
#include <QCoreApplication>
#include <QPointer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThreadPool>

#include "AppPaths.h"
#include "Database.h"
#include "PgDriver.h"
#include "ServerConnection.h"

namespace BackgroundCount {

namespace {

QThreadPool& pool() {
  static QThreadPool p;
  // A count still running when the program ends finishes while the
  // application object, which it reports to, is still there.
  static const bool waitsAtExit = [] {
    qAddPostRoutine([] { pool().waitForDone(); });
    return true;
  }();
  Q_UNUSED(waitsAtExit);
  return p;
}

// Where the worker connects: read on the main thread (the settings file is
// not read from a worker).
struct Target {
  bool server = false;
  QString path;
  ServerConnection::Settings settings;
};

int count(const Target& t, const QString& sql, const QVariantList& params) {
  static QAtomicInteger<int> serial;
  // Not "vesmor_": those are the main thread's connections.
  const QString name = QStringLiteral("count_%1").arg(serial.fetchAndAddRelaxed(1));
  int n = -1;
  {
    QSqlDatabase db =
        QSqlDatabase::addDatabase(t.server ? PgDriver::kName : QStringLiteral("QSQLITE"), name);
    if (t.server) {
      ServerConnection::Configure(db, t.settings, 5);
    } else {
      db.setDatabaseName(t.path);
      db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=5000"));
    }
    if (db.open()) {
      QSqlQuery q(db);
      q.setForwardOnly(true);
      if (q.prepare(sql)) {
        for (const QVariant& p : params) q.addBindValue(p);
        if (q.exec() && q.next()) n = q.value(0).toInt();
      }
      q.finish();
      db.close();
    }
  }
  QSqlDatabase::removeDatabase(name);
  return n;
}

}  // namespace

void Start(const QString& sql, const QVariantList& params, QObject* receiver,
           std::function<void(int)> done) {
  Target t;
  t.server = Database::CurrentKind() == Database::kPgsql;
  if (t.server) {
    PgDriver::Register();
    t.settings = ServerConnection::ReadSettings();
  } else {
    t.path = AppPaths::databasePath();
  }
  QPointer<QObject> to(receiver);
  pool().start([t, sql, params, to, done = std::move(done)] {
    const int n = t.server && !t.settings.problem.isEmpty() ? -1 : count(t, sql, params);
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [to, done, n] {
          if (to) done(n);
        },
        Qt::QueuedConnection);
  });
}

void WaitAll() {
  pool().waitForDone();
}

}  // namespace BackgroundCount
