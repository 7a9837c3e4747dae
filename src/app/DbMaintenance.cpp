/*
 * Backs up and restores the embedded SQLite database file and reports on the backup folder, with
 * server databases handed to ServerBackup. Every backup path goes through BackupDir, then
 * BackupFileName, then CopyDatabaseTo, which refuses existing targets and leaves the byte copy to
 * BackupCopy. RestoreDatabase works in a fixed order: unpack and check a temporary copy, save a
 * safety copy, close all connections, then rename the copy into place. The click handlers wrap
 * these calls with the admin check, confirmation, audit log entries and messages. Exiting and
 * opening a folder go through replaceable handlers held in function-local statics.
 */
#include "DbMaintenance.h"

#include <sqlite3.h>

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QUrl>
#include <QUuid>
#include <filesystem>
#include <system_error>

#include "AppPaths.h"
#include "AuditAnchor.h"
#include "AuditLog.h"
#include "BackupCopy.h"
#include "Clock.h"
#include "Config.h"
#include "DataFile.h"
#include "Database.h"
#include "LoginState.h"
#include "Schema.h"
#include "ServerBackup.h"
#include "SettingsFile.h"
#include "UiHandler.h"

namespace DbMaintenance {

const QString kRestoreConfirmText = QStringLiteral(
    "此操作将删除当前使用的数据库，且不能恢复！\r\r先【是】执行操作，选【否】取消操作");

namespace {

// The static is created on first call, so setting or reading the handler never depends on static
// initialisation order. An empty function means the default is used.
std::function<void()>& exitHandler() {
  static std::function<void()> h;
  return h;
}
std::function<void(const QString&)>& openFolderHandler() {
  static std::function<void(const QString&)> h;
  return h;
}

std::filesystem::path fsPath(const QString& p) {
  // Building the path from UTF-16 keeps non-ASCII characters, such as those in the backup folder
  // name, intact on every platform.
  return std::filesystem::path(p.toStdU16String());
}

sqlite3* rawHandle(const QSqlDatabase& db) {
  if (!db.isValid() || !db.isOpen() || !db.driver()) return nullptr;
  const QVariant v = db.driver()->handle();
  // The driver's handle is used only when its type name is exactly "sqlite3*". The QVariant then
  // stores the pointer itself, which is read out here.
  if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0) return nullptr;
  return *static_cast<sqlite3* const*>(v.constData());
}

// The open SQLite connection of the program, or nullptr when the database in
// use is not the embedded file.
sqlite3* openSqliteHandle() {
  if (Database::CurrentKind() != Database::kAccess) return nullptr;
  // This opens the connection when needed. Failure yields nullptr, which CopyDatabaseTo reports as
  // an unopenable database.
  if (!Database::OpenConnection(3, Database::kAccess)) return nullptr;
  return rawHandle(Database::Connection(Database::kAccess));
}

// What a backup is called while it is written and checked.
const QString kPartSuffix = QStringLiteral(".part");

}  // namespace

QString DefaultBackupDir() {
  const QString name = QStringLiteral("Vesmor教育培训学校收据打印数据库备份");
#ifdef Q_OS_WIN
  return QStringLiteral("D:/") + name;
#else
  return QDir::homePath() + QLatin1Char('/') + name;
#endif
}

QString BackupDir() {
  QString dir = Config::String(Config::Key::BackupDir).trimmed();
  if (dir.isEmpty()) dir = DefaultBackupDir();
  // Backslashes and trailing separators are normalised, so "D:\Backup\" becomes "D:/Backup". This
  // matters because callers append "/Data_..." directly.
  return QDir::cleanPath(QDir::fromNativeSeparators(dir));
}

BackupFolder ReadBackupFolder() {
  BackupFolder f;
  f.dir = BackupDir();
  const QDir dir(f.dir);
  // Only the folder itself is listed, not subfolders. A missing folder lists nothing, giving zero
  // counts and zero bytes.
  const QFileInfoList files =
      dir.entryInfoList({QStringLiteral("Data_*.bak"), QStringLiteral("Auto_*.bak")}, QDir::Files);
  for (const QFileInfo& info : files) {
    (info.fileName().startsWith(QStringLiteral("Auto_")) ? f.automatic : f.byHand) += 1;
    f.bytes += info.size();
  }
  return f;
}

QString BackupFolderText(const BackupFolder& f) {
  // Sizes under 10 MB get two decimals and larger ones one. For example, 5,242,880 bytes gives
  // "5.00" and 325,582,848 bytes gives "310.5".
  const double mb = double(f.bytes) / (1024.0 * 1024.0);
  return QStringLiteral("%1 份备份（自动 %2 份），共 %3 MB\n%4")
      .arg(f.automatic + f.byHand)
      .arg(f.automatic)
      .arg(QString::number(mb, 'f', mb < 10 ? 2 : 1), QDir::toNativeSeparators(f.dir));
}

QString BackupFileName(const QDateTime& when) {
  // Names resolve to the second. A second backup within the same second gets the same name, and
  // CopyDatabaseTo refuses it as existing.
  return BackupDir() + QStringLiteral("/Data_") +
         when.toString(QStringLiteral("yyyy-MM-dd-hhmmss")) + QStringLiteral(".bak");
}

bool CopyDatabaseTo(const QString& target, QString* why) {
  auto failed = [why](const QString& reason) {
    if (why) *why = reason;
    return false;
  };
  // An existing target is refused before anything is opened, so no file is ever overwritten.
  if (QFileInfo::exists(target)) return failed(QStringLiteral("文件已存在: ") + target);
  if (!openSqliteHandle()) return failed(QStringLiteral("无法打开数据库"));
  const QString problem = BackupCopy::CopyFile(AppPaths::databasePath(), target);
  // Because of short-circuiting, failed runs only for a non-empty problem and then returns false.
  // An empty problem means success.
  return problem.isEmpty() || failed(problem);
}

QString BackupDatabase(QString* why) {
  const QString dir = BackupDir();
  // Only the one folder is made; a missing parent (drive) makes the backup fail.
  if (!QFileInfo(dir).isDir() && !QDir().mkdir(dir)) {
    if (why) *why = QStringLiteral("无法建立备份文件夹 ") + dir;
    return QString();
  }
  const QString target = BackupFileName(Clock::now());
  return CopyDatabaseTo(target, why) ? target : QString();
}

QString WriteCheckedBackup(const QString& target) {
  // Server databases are handed over whole, and ServerBackup's message is returned unchanged.
  if (ServerBackup::IsServerKind()) return ServerBackup::BackupServerDatabase(target);
  QString why;
  if (CopyDatabaseTo(target, &why)) return QString();
  return QStringLiteral("备份数据库失败！\r\r") + why;
}

QStringList CleanLeftovers() {
  QStringList removed;
  auto take = [&removed](const QString& file) {
    // Only files that existed and were actually removed are listed. A file that cannot be removed,
    // for example because it is locked, stays on disk without any note.
    if (QFileInfo::exists(file) && QFile::remove(file)) removed << file;
  };
  const QString restore = AppPaths::databasePath() + QStringLiteral(".restore");
  for (const QString& s :
       {QString(), QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")})
    take(restore + s);
  const QDir dir(BackupDir());
  if (dir.exists()) {
    // Manual and automatic backups, and the safety copy before a restore.
    const QStringList parts =
        dir.entryList({QStringLiteral("Data_*") + kPartSuffix + QLatin1Char('*'),
                       QStringLiteral("Auto_*") + kPartSuffix + QLatin1Char('*')},
                      QDir::Files | QDir::Hidden);
    for (const QString& name : parts) take(dir.filePath(name));
  }
  return removed;
}

bool IsSystemDatabase(const QString& path) {
  // The file must exist and BackupCopy's check must return no problem text.
  return QFileInfo(path).isFile() && BackupCopy::CheckFile(path).isEmpty();
}

bool RestoreDatabase(const QString& source, QString* why) {
  auto failed = [why](const QString& reason) {
    if (why) *why = reason;
    return false;
  };
  // The empty reason makes RestoreDatabaseClick show its generic failure message.
  if (Database::CurrentKind() != Database::kAccess) return failed(QString());
  const QString dbPath = AppPaths::databasePath();
  if (!QFileInfo(source).isFile()) return failed(QStringLiteral("找不到文件 ") + source);
  // Canonical paths resolve links and relative parts, so the live database reached by another path
  // is still refused.
  if (QFileInfo(source).canonicalFilePath() == QFileInfo(dbPath).canonicalFilePath())
    return failed(QStringLiteral("所选文件就是当前使用的数据库"));

  // 1. The new database (unpacked when the backup is packed) under a
  // temporary name beside the current one, checked.
  const QString temp = dbPath + QStringLiteral(".restore");
  // Any temporary copy left by an earlier attempt is cleared before unpacking over it.
  BackupCopy::RemovePart(temp);
  if (const QString problem = BackupCopy::Unpack(source, temp); !problem.isEmpty()) {
    BackupCopy::RemovePart(temp);
    return failed(problem);
  }
  // Owner write permission is added so the file put in place stays writable even when the backup
  // it came from was read-only.
  QFile(temp).setPermissions(QFile(temp).permissions() | QFileDevice::WriteOwner);
  const QString problem = DataFile::CheckCopy(temp);
  if (!problem.isEmpty()) {
    BackupCopy::RemovePart(temp);
    return failed(QStringLiteral("所选文件不是本程序完好的备份：") + problem);
  }

  // 2. A safety copy of the database being replaced.
  const QString dir = BackupDir();
  const QString stem = dir + QStringLiteral("/Data_") +
                       Clock::now().toString(QStringLiteral("yyyy-MM-dd-hhmmss")) +
                       QStringLiteral("_还原前");
  // The safety copy is made while the current connection is still open, before CloseAll.
  bool saved = QFileInfo(dir).isDir() || QDir().mkdir(dir);
  if (saved) {
    // A name already taken gets a running number; nothing is overwritten.
    QString safety = stem + QStringLiteral(".bak");
    // The names tried are stem.bak, then stem_2.bak up to stem_99.bak. If all of these exist, the
    // loop stops on the taken _99 name, CopyDatabaseTo refuses it, and the restore fails.
    for (int n = 2; QFileInfo::exists(safety) && n < 100; ++n)
      safety = stem + QStringLiteral("_%1.bak").arg(n);
    saved = CopyDatabaseTo(safety, why);
  } else if (why) {
    *why = QStringLiteral("无法建立备份文件夹 ") + dir;
  }
  if (!saved) {
    BackupCopy::RemovePart(temp);
    // The reason from the copy or the folder step is prefixed here and keeps its own text.
    if (why) *why = QStringLiteral("无法保存当前数据库的安全副本：") + *why;
    return false;
  }

  // 3. Let go of the current file. A write-ahead log still there after our
  // connection closed means another program holds the database.
  Database::CloseAll();
  if (QFileInfo::exists(dbPath + QStringLiteral("-wal"))) {
    BackupCopy::RemovePart(temp);
    // Reopening the current database lets the program keep working after a refused restore.
    Database::OpenConnection(3, QString());
    return failed(QStringLiteral("另一个程序正在使用数据库"));
  }
  // With no log left, the shared-memory file belongs only to the old database and must not sit
  // beside the new one.
  QFile::remove(dbPath + QStringLiteral("-shm"));

  // 4. One rename puts the new database in place.
  std::error_code ec;
  // The temporary file sits beside the database on the same volume, so the rename replaces the
  // existing file in one step.
  std::filesystem::rename(fsPath(temp), fsPath(dbPath), ec);
  if (ec) {
    BackupCopy::RemovePart(temp);
    Database::OpenConnection(3, QString());
    return failed(QString::fromStdString(ec.message()));
  }
  // All connections stay closed, and the caller is expected to end the program.
  return true;
}

void BackupDatabaseClick() {
  if (ServerBackup::IsServerKind()) {
    // Unlike BackupDatabase, this creates missing parents too, and its result is not checked; a
    // failure surfaces through the server backup's message.
    QDir().mkpath(BackupDir());
    const QString file = BackupFileName(Clock::now());
    const QString problem = ServerBackup::BackupServerDatabase(file);
    // The log records the file name on success and a failure marker otherwise, in both branches.
    AuditLog::Record(AuditLog::kBackup, QString(),
                     problem.isEmpty() ? QFileInfo(file).fileName() : QStringLiteral("失败"));
    if (problem.isEmpty())
      ShowDoneMsg(QStringLiteral("备份数据库成功！"));
    else
      ShowErrorMsg(problem);
    return;
  }
  QString why;
  const QString file = BackupDatabase(&why);
  AuditLog::Record(AuditLog::kBackup, QString(),
                   file.isEmpty() ? QStringLiteral("失败") : QFileInfo(file).fileName());
  if (!file.isEmpty())
    ShowDoneMsg(QStringLiteral("备份数据库成功！"));
  else
    ShowErrorMsg(QStringLiteral("备份数据库失败！\r\r") + why);
}

// The checks run in order: administrator rights, server refusal, confirmation, then file choice.
// Cancelling at either dialog leaves everything unchanged.
void RestoreDatabaseClick(QWidget* parent) {
  if (!LoginState::IsAdmin()) {
    ShowHintMsg(LoginState::TipsText());
    return;
  }
  if (ServerBackup::IsServerKind()) {
    ShowErrorMsg(ServerBackup::RestoreRefusedText());
    return;
  }
  if (!AskConfirm(kRestoreConfirmText)) return;
  const QString file = GetOpenFileName(parent, QStringLiteral("还原数据库"), BackupDir(),
                                       QStringLiteral("备份文件 (*.bak)"));
  if (file.isEmpty()) return;
  QString why;
  if (!RestoreDatabase(file, &why)) {
    ShowErrorMsg(why.isEmpty() ? QStringLiteral("恢复数据库失败！")
                               : QStringLiteral("恢复数据库失败！\r\r") + why);
    return;
  }
  // The row goes into the database now in place (the one restored).
  AuditLog::Record(AuditLog::kRestore, QString(), QFileInfo(file).fileName());
  // The older log is in place on purpose; later checks start from here.
  AuditAnchor::Write(AuditAnchor::RestorePath(
      BackupDir(), Clock::now().toString(QStringLiteral("yyyy-MM-dd-hhmmss"))));
  // Connections are closed once more after the audit and anchor writes, before the program ends.
  Database::CloseAll();
  ShowDoneMsg(QStringLiteral("恢复数据库成功，请重新运行程序！"));
  if (exitHandler())
    exitHandler()();
  else
    QCoreApplication::exit(0);
}

void OpenBackupFolderClick() {
  const QString dir = BackupDir();
  // A missing folder is ignored silently.
  if (!QFileInfo(dir).isDir()) return;
  if (openFolderHandler())
    openFolderHandler()(dir);
  else
    QDesktopServices::openUrl(QUrl::fromLocalFile(dir));
}

void SetExitHandler(std::function<void()> handler) {
  // Moving in an empty function brings back the default behaviour.
  exitHandler() = std::move(handler);
}
void SetOpenFolderHandler(std::function<void(const QString&)> handler) {
  openFolderHandler() = std::move(handler);
}

}  // namespace DbMaintenance
