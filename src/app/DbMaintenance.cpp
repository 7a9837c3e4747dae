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

#include "ADOHelper.h"
#include "AppPaths.h"
#include "AuditLog.h"
#include "Clock.h"
#include "ServerBackup.h"
#include "IniHelper.h"
#include "LoginState.h"
#include "Schema.h"
#include "UiHandler.h"

namespace DbMaintenance {

const QString kRestoreConfirmText = QStringLiteral(
    "此操作将删除当前使用的数据库，且不能恢复！\r\r先【是】执行操作，选【否】取消操作");

namespace {

std::function<void()>& exitHandler() {
  static std::function<void()> h;
  return h;
}
std::function<void(const QString&)>& openFolderHandler() {
  static std::function<void(const QString&)> h;
  return h;
}

std::filesystem::path fsPath(const QString& p) {
  return std::filesystem::path(p.toStdU16String());
}

sqlite3* rawHandle(const QSqlDatabase& db) {
  if (!db.isValid() || !db.isOpen() || !db.driver()) return nullptr;
  const QVariant v = db.driver()->handle();
  if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0) return nullptr;
  return *static_cast<sqlite3* const*>(v.constData());
}

// The open SQLite connection of the program, or nullptr when the database in
// use is not the embedded file.
sqlite3* openSqliteHandle() {
  if (ADOHelper::CurrentKind() != ADOHelper::kAccess) return nullptr;
  if (!ADOHelper::OpenConnection(3, ADOHelper::kAccess)) return nullptr;
  return rawHandle(ADOHelper::Database(ADOHelper::kAccess));
}

void removeSqliteFile(const QString& path) {
  QFile::remove(path);
  QFile::remove(path + QStringLiteral("-wal"));
  QFile::remove(path + QStringLiteral("-shm"));
  QFile::remove(path + QStringLiteral("-journal"));
}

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
  QString dir = IniHelper::ReadIniString(QStringLiteral("Main"), QStringLiteral("BackupDir"),
                                         QString(), kConfigIni)
                    .trimmed();
  if (dir.isEmpty()) dir = DefaultBackupDir();
  return QDir::cleanPath(QDir::fromNativeSeparators(dir));
}

QString BackupFileName(const QDateTime& when) {
  return BackupDir() + QStringLiteral("/Data_") +
         when.toString(QStringLiteral("yyyy-MM-dd-hhmmss")) + QStringLiteral(".bak");
}

bool CopyDatabaseTo(const QString& target) {
  sqlite3* source = openSqliteHandle();
  if (!source) return false;
  // Claim the name first: an existing file is never touched.
  {
    QFile claim(target);
    if (!claim.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return false;
  }
  sqlite3* dest = nullptr;
  bool ok = sqlite3_open_v2(target.toUtf8().constData(), &dest, SQLITE_OPEN_READWRITE, nullptr) ==
            SQLITE_OK;
  if (ok) {
    sqlite3_backup* backup = sqlite3_backup_init(dest, "main", source, "main");
    ok = backup != nullptr;
    if (backup) {
      const int rc = sqlite3_backup_step(backup, -1);
      ok = rc == SQLITE_DONE;
      if (sqlite3_backup_finish(backup) != SQLITE_OK) ok = false;
    }
  }
  if (dest && sqlite3_close(dest) != SQLITE_OK) ok = false;
  if (!ok) removeSqliteFile(target);
  return ok;
}

QString BackupDatabase() {
  const QString dir = BackupDir();
  // Only the one folder is made; a missing parent (drive) makes the backup fail.
  if (!QFileInfo(dir).isDir() && !QDir().mkdir(dir)) return QString();
  const QString target = BackupFileName(Clock::now());
  return CopyDatabaseTo(target) ? target : QString();
}

bool IsSystemDatabase(const QString& path) {
  if (!QFileInfo(path).isFile()) return false;
  const QString name =
      QStringLiteral("restore_check_") + QUuid::createUuid().toString(QUuid::Id128);
  bool ok = false;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(path);
    if (db.open()) {
      QSqlQuery q(db);
      // A file that is not a database fails here; a damaged one fails the check.
      ok = q.exec(QStringLiteral("PRAGMA quick_check")) && q.next() &&
           q.value(0).toString() == QLatin1String("ok");
      q.finish();
      if (ok) {
        const QStringList tables = db.tables(QSql::Tables);
        for (const QString& t : Schema::AllTables())
          if (!tables.contains(t, Qt::CaseInsensitive)) ok = false;
      }
      db.close();
    }
  }
  QSqlDatabase::removeDatabase(name);
  return ok;
}

bool RestoreDatabase(const QString& source) {
  if (ADOHelper::CurrentKind() != ADOHelper::kAccess) return false;
  const QString dbPath = AppPaths::databasePath();
  if (!QFileInfo(source).isFile()) return false;
  if (QFileInfo(source).canonicalFilePath() == QFileInfo(dbPath).canonicalFilePath()) return false;

  // 1. The new database under a temporary name beside the current one, checked.
  const QString temp = dbPath + QStringLiteral(".restore");
  removeSqliteFile(temp);
  if (!QFile::copy(source, temp)) return false;
  QFile(temp).setPermissions(QFile(temp).permissions() | QFileDevice::WriteOwner);
  if (!IsSystemDatabase(temp)) {
    removeSqliteFile(temp);
    return false;
  }

  // 2. A safety copy of the database being replaced.
  const QString dir = BackupDir();
  const QString stem = dir + QStringLiteral("/Data_") +
                       Clock::now().toString(QStringLiteral("yyyy-MM-dd-hhmmss")) +
                       QStringLiteral("_还原前");
  bool saved = QFileInfo(dir).isDir() || QDir().mkdir(dir);
  if (saved) {
    // A name already taken gets a running number; nothing is overwritten.
    QString safety = stem + QStringLiteral(".bak");
    for (int n = 2; QFileInfo::exists(safety) && n < 100; ++n)
      safety = stem + QStringLiteral("_%1.bak").arg(n);
    saved = CopyDatabaseTo(safety);
  }
  if (!saved) {
    removeSqliteFile(temp);
    return false;
  }

  // 3. Let go of the current file. A write-ahead log still there after our
  // connection closed means another program holds the database.
  ADOHelper::CloseAll();
  if (QFileInfo::exists(dbPath + QStringLiteral("-wal"))) {
    removeSqliteFile(temp);
    ADOHelper::OpenConnection(3, QString());
    return false;
  }
  QFile::remove(dbPath + QStringLiteral("-shm"));

  // 4. One rename puts the new database in place.
  std::error_code ec;
  std::filesystem::rename(fsPath(temp), fsPath(dbPath), ec);
  if (ec) {
    removeSqliteFile(temp);
    ADOHelper::OpenConnection(3, QString());
    return false;
  }
  return true;
}

void BackupDatabaseClick() {
  if (ServerBackup::IsServerKind()) {
    QDir().mkpath(BackupDir());
    const QString file = BackupFileName(Clock::now());
    const QString problem = ServerBackup::BackupServerDatabase(file);
    AuditLog::Record(AuditLog::kBackup, QString(),
                     problem.isEmpty() ? QFileInfo(file).fileName() : QStringLiteral("失败"));
    if (problem.isEmpty())
      ShowDoneMsg(QStringLiteral("备份数据库成功！"));
    else
      ShowErrorMsg(problem);
    return;
  }
  const QString file = BackupDatabase();
  AuditLog::Record(AuditLog::kBackup, QString(),
                   file.isEmpty() ? QStringLiteral("失败") : QFileInfo(file).fileName());
  if (!file.isEmpty())
    ShowDoneMsg(QStringLiteral("备份数据库成功！"));
  else
    ShowErrorMsg(QStringLiteral("备份数据库失败！"));
}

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
  if (!RestoreDatabase(file)) {
    ShowErrorMsg(QStringLiteral("恢复数据库失败！"));
    return;
  }
  // The row goes into the database now in place (the one restored).
  AuditLog::Record(AuditLog::kRestore, QString(), QFileInfo(file).fileName());
  ADOHelper::CloseAll();
  ShowDoneMsg(QStringLiteral("恢复数据库成功，请重新运行程序！"));
  if (exitHandler())
    exitHandler()();
  else
    QCoreApplication::exit(0);
}

void OpenBackupFolderClick() {
  const QString dir = BackupDir();
  if (!QFileInfo(dir).isDir()) return;
  if (openFolderHandler())
    openFolderHandler()(dir);
  else
    QDesktopServices::openUrl(QUrl::fromLocalFile(dir));
}

void SetExitHandler(std::function<void()> handler) {
  exitHandler() = std::move(handler);
}
void SetOpenFolderHandler(std::function<void(const QString&)> handler) {
  openFolderHandler() = std::move(handler);
}

}  // namespace DbMaintenance
