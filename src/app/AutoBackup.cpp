#include "AutoBackup.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QStandardPaths>
#include <QThread>
#include <atomic>
#include <memory>

#include "AppPaths.h"
#include "AuditAnchor.h"
#include "AuditLog.h"
#include "BackupCopy.h"
#include "BackupSchedule.h"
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
QString run(const Job& j, const std::atomic_bool* cancel = nullptr) {
  const QString dir = QFileInfo(j.target).absolutePath();
  if (!QFileInfo(dir).isDir() && !QDir().mkdir(dir))
    return failedText(QStringLiteral("无法建立备份目录 ") + QDir::toNativeSeparators(dir));
  if (j.server && j.dump.pgDump.isEmpty()) return StartNote();
  const QString problem = j.server ? BackupCopy::DumpServer(j.dump, j.target, cancel)
                                   : BackupCopy::CopyFile(j.database, j.target, cancel);
  return problem.isEmpty() ? QString() : failedText(problem);
}

// The writes counted when the last copy was taken (none when the run began:
// opening and logging in write nothing that counts).
quint64& copiedAt() {
  static quint64 at = 0;
  return at;
}

// The log's end beside the copy, with this copy's log row in it. A failure
// costs the check of later rewrites, not the backup: it is told, not fatal.
void anchor(const QString& file) {
  if (!AuditAnchor::Write(AuditAnchor::PathFor(file)))
    ShowHintMsg(QStringLiteral("无法在备份旁写入操作日志锚点: ") +
                QDir::toNativeSeparators(AuditAnchor::PathFor(file)));
}

// On the main thread: the log row, then the message of a failure, then the
// rotation (only after a good backup, so that failures never thin out the
// good ones). A good copy pays what was owed.
void finish(const QString& file, const QString& problem, bool show = true) {
  AuditLog::Record(
      AuditLog::kAutoBackup, QString(),
      problem.isEmpty() ? QFileInfo(file).fileName() : QStringLiteral("失败：") + problem);
  if (!problem.isEmpty()) {
    if (show) ShowErrorMsg(problem);
    return;
  }
  Config::Set(Config::Key::AutoBackupPending, false);
  anchor(file);
  Rotate();
}

// The time in an automatic backup's name.
QDateTime madeAt(const QString& file) {
  const QString name = QFileInfo(file).completeBaseName();
  return QDateTime::fromString(name.mid(kPrefix.size(), kStamp.size()), kStamp);
}

std::unique_ptr<QThread>& running() {
  static std::unique_ptr<QThread> t;
  return t;
}

}  // namespace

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
  QStringList files;
  QVector<QDateTime> times;
  for (const QString& f : Existing()) {
    // A name that does not carry a time is not one of ours to remove.
    const QDateTime t = madeAt(f);
    if (!t.isValid()) continue;
    files << f;
    times << t;
  }
  const QVector<bool> kept = BackupSchedule::Kept(times, BackupSchedule::ReadPolicy());
  QStringList removed;
  // A copy's anchor goes with it: --verify-audit reads the newest.
  for (int i = 0; i < files.size(); ++i)
    if (!kept[i] && QFile::remove(files[i])) {
      QFile::remove(AuditAnchor::PathFor(files[i]));
      removed << files[i];
    }
  return removed;
}

bool ChangedSinceCopy() {
  return Database::WriteCount() != copiedAt() || Config::Bool(Config::Key::AutoBackupPending);
}

bool CheckSqliteCopy(const QString& path, QString* problem) {
  const QString why = BackupCopy::CheckFile(path);
  if (!why.isEmpty() && problem) *problem = QStringLiteral("备份文件检查未通过（%1）").arg(why);
  return why.isEmpty();
}

QString RunNow(QString* file) {
  const Job j = prepare(Clock::now());
  if (file) *file = j.target;
  copiedAt() = Database::WriteCount();
  const QString problem = run(j);
  if (problem.isEmpty()) {
    Config::Set(Config::Key::AutoBackupPending, false);
    anchor(j.target);
    Rotate();
  }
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
  if (running()) return;
  if (DoneOn(Clock::today()) && !Config::Bool(Config::Key::AutoBackupPending)) return;
  const Job j = prepare(Clock::now());
  copiedAt() = Database::WriteCount();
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

void AtExit(int waitMs) {
  Wait();
  if (!StartNote().isEmpty() || !ChangedSinceCopy()) return;
  // Owed until it is made: a copy stopped here, or a program killed while
  // copying, leaves the copy to the next start.
  Config::Set(Config::Key::AutoBackupPending, true);
  const Job j = prepare(Clock::now());
  copiedAt() = Database::WriteCount();
  std::atomic_bool cancel{waitMs <= 0};
  QString problem;
  std::unique_ptr<QThread> t(QThread::create([&] { problem = run(j, &cancel); }));
  t->start();
  if (!t->wait(QDeadlineTimer(std::max(0, waitMs)))) {
    cancel = true;
    t->wait();
  }
  if (cancel && !problem.isEmpty()) {
    // Stopped for time: nothing of it stays, and nobody waits for a message.
    AuditLog::Record(AuditLog::kAutoBackup, QString(),
                     QStringLiteral("未完成：退出时来不及，下次启动时备份"));
    return;
  }
  finish(j.target, problem);
}

}  // namespace AutoBackup
