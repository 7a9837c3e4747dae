#include "AutoBackup.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QStandardPaths>
#include <QThread>
#include <memory>

#include "AppPaths.h"
#include "AuditLog.h"
#include "BackupCopy.h"
#include "Clock.h"
#include "Config.h"
#include "Database.h"
#include "DbMaintenance.h"
#include "ServerBackup.h"
#include "ServerConnection.h"
#include "SettingsFile.h"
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
  BackupCopy::ServerJob dump;
  QString target;
};

Job prepare(const QDateTime& when) {
  // A data folder's file is made on first use; the copy needs it there.
  Database::OpenConnection(3, QString());
  Job j;
  j.server = ServerBackup::IsServerKind();
  j.database = AppPaths::databasePath();
  if (j.server) j.dump = BackupCopy::PrepareServer(QStringLiteral("vesmor-receipts-autobackup"));
  j.target = FileName(when);
  return j;
}

// Runs the job through the one runner of its kind. Any thread.
QString run(const Job& j) {
  const QString dir = QFileInfo(j.target).absolutePath();
  if (!QFileInfo(dir).isDir() && !QDir().mkdir(dir))
    return failedText(QStringLiteral("无法建立备份目录 ") + QDir::toNativeSeparators(dir));
  if (j.server && j.dump.pgDump.isEmpty()) return StartNote();
  const QString problem = j.server ? BackupCopy::DumpServer(j.dump, j.target)
                                   : BackupCopy::CopyFile(j.database, j.target);
  return problem.isEmpty() ? QString() : failedText(problem);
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
  const QString why = BackupCopy::CheckFile(path);
  if (!why.isEmpty() && problem) *problem = QStringLiteral("备份文件检查未通过（%1）").arg(why);
  return why.isEmpty();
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
