#pragma once
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

// Backups the program makes on its own: at the first start of each day and
// at exit, into the backup folder, under names of their own ("Auto_…") so
// that rotation never touches a backup made by hand. Each copy is written and
// checked by the runner the backup button uses (BackupCopy). Only the last
// KeepCount() stay.
namespace AutoBackup {

inline constexpr int kDefaultKeep = 30;
// Setting Main/AutoBackupKeep (at least 1).
int KeepCount();
// backup folder + "/Auto_yyyy-MM-dd-hhmmss.bak"
QString FileName(const QDateTime& when);
// The automatic backups in the folder, oldest first.
QStringList Existing();
// True when an automatic backup of `day` is in the folder.
bool DoneOn(const QDate& day);

// Copies, checks and rotates now, on the calling thread. Empty on success,
// else the message to show. `file` gets the backup's name.
QString RunNow(QString* file = nullptr);
// Removes the oldest automatic backups beyond KeepCount(); the names removed.
QStringList Rotate();
// The check of a finished SQLite copy (BackupCopy::CheckFile).
bool CheckSqliteCopy(const QString& path, QString* problem = nullptr);

// At start: runs in the background when today has no automatic backup yet;
// the clerk goes on working. A failure is shown as soon as it is known; the
// outcome goes into the operation log.
void AtStart();
// At exit: waits for a running backup, then makes the exit backup.
void AtExit();
// Waits until a background backup has ended (its outcome handled).
void Wait();
// The note shown once at start when automatic backups cannot run (server
// kind without pg_dump); empty otherwise.
QString StartNote();

}  // namespace AutoBackup
