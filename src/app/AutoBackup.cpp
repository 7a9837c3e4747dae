#include "AutoBackup.h"

#include <sqlite3.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QThread>
#include <filesystem>
#include <memory>
#include <system_error>

#include "ADOHelper.h"
#include "AppPaths.h"
#include "AuditLog.h"
#include "Clock.h"
#include "Config.h"
#include "DbMaintenance.h"
#include "IniHelper.h"
#include "ServerBackup.h"
#include "ServerConnection.h"
#include "UiHandler.h"

namespace AutoBackup {

namespace {

const QString kPrefix = QStringLiteral("Auto_");
const QString kStamp = QStringLiteral("yyyy-MM-dd-hhmmss");

QString failedText(const QString& why) {
  return QStringLiteral("自动备份数据库失败！\r\r") + why;
}

// What the worker needs, read on the main thread before it starts.
struct Job {
  bool server = false;
  QString database;  // the SQLite file
  ServerConnection::Settings settings;
  QString pgDump, pgRestore;
  QString target;
};

Job prepare(const QDateTime& when) {
  // A data folder's file is made on first use; the copy needs it there.
  ADOHelper::OpenConnection(3, QString());
  Job j;
  j.server = ServerBackup::IsServerKind();
  j.database = AppPaths::databasePath();
  if (j.server) {
    j.settings = ServerConnection::ReadSettings();
    j.pgDump = QStandardPaths::findExecutable(QStringLiteral("pg_dump"));
    j.pgRestore = QStandardPaths::findExecutable(QStringLiteral("pg_restore"));
  }
  j.target = FileName(when);
  return j;
}

// A consistent copy of the file through a connection of its own, so it runs
// on any thread while the program goes on writing (the journal lets readers
// and the writer pass each other).
QString copySqlite(const QString& database, const QString& part) {
  sqlite3* src = nullptr;
  sqlite3* dst = nullptr;
  QString problem;
  if (sqlite3_open_v2(database.toUtf8().constData(), &src, SQLITE_OPEN_READONLY, nullptr) !=
      SQLITE_OK) {
    problem = QStringLiteral("无法打开数据库文件");
  } else if (sqlite3_open_v2(part.toUtf8().constData(), &dst,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
    problem = QStringLiteral("无法写入备份文件 ") + QDir::toNativeSeparators(part);
  } else {
    sqlite3_busy_timeout(src, 10000);
    sqlite3_backup* b = sqlite3_backup_init(dst, "main", src, "main");
    int rc = b ? sqlite3_backup_step(b, -1) : SQLITE_ERROR;
    for (int tries = 0; (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) && tries < 100; ++tries) {
      QThread::msleep(100);
      rc = sqlite3_backup_step(b, -1);
    }
    if (b && sqlite3_backup_finish(b) != SQLITE_OK) rc = SQLITE_ERROR;
    if (rc != SQLITE_DONE) problem = QString::fromUtf8(sqlite3_errmsg(dst));
  }
  if (dst) sqlite3_close(dst);
  if (src) sqlite3_close(src);
  return problem;
}

QString dumpServer(const Job& j, const QString& part) {
  if (j.pgDump.isEmpty()) return StartNote();
  const ServerConnection::Settings& s = j.settings;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // The password travels in the child's environment, never on its command line.
  env.insert(QStringLiteral("PGPASSWORD"), s.password);
  env.insert(QStringLiteral("PGCONNECT_TIMEOUT"), QStringLiteral("5"));
  env.insert(QStringLiteral("PGAPPNAME"), QStringLiteral("vesmor-receipts-autobackup"));
  QProcess p;
  p.setProcessEnvironment(env);
  p.start(j.pgDump, {QStringLiteral("--format=custom"), QStringLiteral("--no-owner"),
                     QStringLiteral("--no-privileges"), QStringLiteral("--host=") + s.host,
                     QStringLiteral("--port=") + QString::number(s.port),
                     QStringLiteral("--username=") + s.user, QStringLiteral("--no-password"),
                     QStringLiteral("--dbname=") + s.database, QStringLiteral("--file=") + part});
  const bool finished = p.waitForStarted(10000) && p.waitForFinished(-1);
  if (!finished || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
    QString why =
        ServerConnection::Sanitized(QString::fromLocal8Bit(p.readAllStandardError()).trimmed(), s);
    return why.isEmpty() ? p.errorString() : why;
  }
  // The check: the archive's table of contents reads back.
  if (!j.pgRestore.isEmpty()) {
    QProcess list;
    list.start(j.pgRestore, {QStringLiteral("--list"), part});
    if (!list.waitForStarted(10000) || !list.waitForFinished(-1) || list.exitCode() != 0)
      return QStringLiteral("备份文件检查未通过");
  }
  return QString();
}

// Runs the job: copy under a temporary name, check, rename. Any thread.
QString run(const Job& j) {
  const QString dir = QFileInfo(j.target).absolutePath();
  if (!QFileInfo(dir).isDir() && !QDir().mkdir(dir))
    return failedText(QStringLiteral("无法建立备份目录 ") + QDir::toNativeSeparators(dir));
  if (QFileInfo::exists(j.target))
    return failedText(QStringLiteral("文件已存在: ") + QDir::toNativeSeparators(j.target));
  const QString part = j.target + QStringLiteral(".part");
  QFile::remove(part);
  QString problem = j.server ? dumpServer(j, part) : copySqlite(j.database, part);
  if (problem.isEmpty() && !j.server) CheckSqliteCopy(part, &problem);
  if (problem.isEmpty()) {
    std::error_code ec;
    std::filesystem::rename(std::filesystem::path(part.toStdU16String()),
                            std::filesystem::path(j.target.toStdU16String()), ec);
    if (ec) problem = QString::fromStdString(ec.message());
  }
  if (!problem.isEmpty()) {
    QFile::remove(part);
    return j.server && j.pgDump.isEmpty() ? problem : failedText(problem);
  }
  return QString();
}

// On the main thread: the log row, then the message of a failure, then the
// rotation (only after a good backup, so that failures never thin out the
// good ones).
void finish(const QString& file, const QString& problem) {
  AuditLog::Record(
      AuditLog::kAutoBackup, QString(),
      problem.isEmpty() ? QFileInfo(file).fileName() : QStringLiteral("失败：") + problem);
  if (!problem.isEmpty()) {
    ShowErrorMsg(problem);
    return;
  }
  Rotate();
}

std::unique_ptr<QThread>& running() {
  static std::unique_ptr<QThread> t;
  return t;
}

}  // namespace

int KeepCount() {
  const int n = Config::Integer(Config::Key::AutoBackupKeep);
  return n < 1 ? kDefaultKeep : n;
}

QString FileName(const QDateTime& when) {
  return DbMaintenance::BackupDir() + QLatin1Char('/') + kPrefix + when.toString(kStamp) +
         QStringLiteral(".bak");
}

QStringList Existing() {
  QStringList out;
  const QDir dir(DbMaintenance::BackupDir());
  // The names sort by their time.
  for (const QString& name :
       dir.entryList({kPrefix + QStringLiteral("*.bak")}, QDir::Files, QDir::Name))
    out << dir.filePath(name);
  return out;
}

bool DoneOn(const QDate& day) {
  const QString stem = kPrefix + day.toString(QStringLiteral("yyyy-MM-dd-"));
  for (const QString& f : Existing())
    if (QFileInfo(f).fileName().startsWith(stem)) return true;
  return false;
}

QStringList Rotate() {
  QStringList files = Existing();
  QStringList removed;
  while (files.size() > KeepCount()) {
    const QString f = files.takeFirst();
    if (QFile::remove(f)) removed << f;
  }
  return removed;
}

bool CheckSqliteCopy(const QString& path, QString* problem) {
  sqlite3* db = nullptr;
  bool ok =
      sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK;
  QString result;
  if (ok) {
    sqlite3_stmt* st = nullptr;
    ok = sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK &&
         sqlite3_step(st) == SQLITE_ROW;
    if (ok) result = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    ok = ok && result == QLatin1String("ok");
  }
  if (db) sqlite3_close(db);
  if (!ok && problem)
    *problem = QStringLiteral("备份文件检查未通过（integrity_check: %1）")
                   .arg(result.isEmpty() ? QStringLiteral("无法读取") : result);
  return ok;
}

QString RunNow(QString* file) {
  const Job j = prepare(Clock::now());
  if (file) *file = j.target;
  const QString problem = run(j);
  if (problem.isEmpty()) Rotate();
  return problem;
}

QString StartNote() {
  if (!ServerBackup::IsServerKind()) return QString();
  if (!QStandardPaths::findExecutable(QStringLiteral("pg_dump")).isEmpty()) return QString();
  return QStringLiteral(
      "本电脑未安装 PostgreSQL 客户端（pg_dump），不能自动备份服务器数据库。\r"
      "请安装 Debian 软件包 postgresql-client，或由数据库服务器管理员备份。");
}

void AtStart() {
  const QString note = StartNote();
  if (!note.isEmpty()) {
    ShowHintMsg(note);
    return;
  }
  if (running() || DoneOn(Clock::today())) return;
  const Job j = prepare(Clock::now());
  QThread* t = QThread::create([j] {
    const QString problem = run(j);
    // The outcome is handled on the main thread, as soon as it is there.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [file = j.target, problem] { finish(file, problem); },
        Qt::QueuedConnection);
  });
  running().reset(t);
  t->start(QThread::LowPriority);
}

void Wait() {
  if (!running()) return;
  running()->wait();
  running().reset();
  // The outcome queued by the worker.
  QCoreApplication::processEvents();
}

void AtExit() {
  Wait();
  if (!StartNote().isEmpty()) return;
  QString file;
  const QString problem = RunNow(&file);
  AuditLog::Record(
      AuditLog::kAutoBackup, QString(),
      problem.isEmpty() ? QFileInfo(file).fileName() : QStringLiteral("失败：") + problem);
  if (!problem.isEmpty()) ShowErrorMsg(problem);
}

}  // namespace AutoBackup
