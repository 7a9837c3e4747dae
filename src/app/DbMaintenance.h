#pragma once
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

// Backing up and restoring the database file, and the backup folder.
namespace DbMaintenance {

// The backup folder: the setting Main/BackupDir, by default
// "D:\Vesmor教育培训学校收据打印数据库备份" on Windows and the folder of that name
// in the user's home folder elsewhere.
QString DefaultBackupDir();
QString BackupDir();
// What the backup folder holds, for the database panel: where it is, how many
// finished backups (automatic and by hand) and the room they take.
struct BackupFolder {
  QString dir;
  int automatic = 0;
  int byHand = 0;
  qint64 bytes = 0;
};
BackupFolder ReadBackupFolder();
// "12 份备份（自动 9 份），共 310.5 MB" and the folder on the next line.
QString BackupFolderText(const BackupFolder& folder);
// backup folder + "/Data_yyyy-MM-dd-hhmmss.bak"
QString BackupFileName(const QDateTime& when);

// Writes a backup of the database in use to `target` (a byte copy of the file,
// or a pg_dump archive of the server), also while the program holds it open.
// The copy is made under a temporary name beside `target` and checked
// (integrity check, the system's tables) before it takes its name, so a file
// under `target` is always whole. Never overwrites. Empty on success;
// otherwise the message to show, starting with "备份数据库失败！" and saying
// why; nothing is left behind then.
QString WriteCheckedBackup(const QString& target);
// The same for the embedded file only; true on success.
bool CopyDatabaseTo(const QString& target, QString* why = nullptr);
// Creates the backup folder when missing (the one folder, not its parents)
// and backs up to a new file named after Clock::now(). Returns the file name,
// or an empty text on failure (`why` then says why).
QString BackupDatabase(QString* why = nullptr);

// Removes what a backup, safety copy or restore cut short left behind: the
// temporary copies beside the database and in the backup folder. Returns the
// files removed, for a note at start.
QStringList CleanLeftovers();

// True when `path` is a database file of this system (it opens and holds the
// system's tables).
bool IsSystemDatabase(const QString& path);
// Replaces the database by the backup `source`. The current database stays
// in place until the new one is completely there (copy under a temporary
// name, check, one rename), and a safety copy of it goes to the backup
// folder first. On success the connection is left closed; on failure nothing
// has changed.
bool RestoreDatabase(const QString& source, QString* why = nullptr);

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
