#pragma once
#include <QDateTime>
#include <QString>
#include <functional>

class QWidget;

// Backing up and restoring the database file, and the backup folder.
namespace DbMaintenance {

// The backup folder: the setting Main/BackupDir, by default
// "D:\Vesmor教育培训学校收据打印数据库备份" on Windows and the folder of that name
// in the user's home folder elsewhere.
QString DefaultBackupDir();
QString BackupDir();
// backup folder + "/Data_yyyy-MM-dd-hhmmss.bak"
QString BackupFileName(const QDateTime& when);

// Writes a consistent copy of the open database to `target`, also while the
// program holds it open. Never overwrites: false when `target` exists.
bool CopyDatabaseTo(const QString& target);
// Creates the backup folder when missing (the one folder, not its parents)
// and backs up to a new file named after Clock::now(). Returns the file name,
// or an empty text on failure.
QString BackupDatabase();

// True when `path` is a database file of this system (it opens and holds the
// system's tables).
bool IsSystemDatabase(const QString& path);
// Replaces the database by the backup `source`. The current database stays
// in place until the new one is completely there (copy under a temporary
// name, check, one rename), and a safety copy of it goes to the backup
// folder first. On success the connection is left closed; on failure nothing
// has changed.
bool RestoreDatabase(const QString& source);

// The three entries of the database panel, with their messages.
void BackupDatabaseClick();
void RestoreDatabaseClick(QWidget* parent);
void OpenBackupFolderClick();

// The confirmation asked before a restore.
extern const QString kRestoreConfirmText;

// What ends the program after a successful restore (default: leave the event
// loop) and what opens a folder in the file browser. Tests replace them;
// an empty function restores the default.
void SetExitHandler(std::function<void()> handler);
void SetOpenFolderHandler(std::function<void(const QString& dir)> handler);

}  // namespace DbMaintenance
