#pragma once
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

// Backups the program makes on its own, into the backup folder, under names
// of their own ("Auto_…") so that rotation never touches a backup made by
// hand: at the first start of each day, and at exit when the data changed
// since the last copy. Each copy is written and checked by the runner the
// backup button uses (BackupCopy). The copies stay by age (BackupSchedule).
namespace AutoBackup {

// How long the exit waits for its copy. A copy that takes longer is stopped
// (nothing of it stays), and the next start makes it.
inline constexpr int kExitWaitMs = 2000;
// backup folder + "/Auto_yyyy-MM-dd-hhmmss.bak"
QString FileName(const QDateTime& when);
// The automatic backups in the folder, oldest first.
QStringList Existing();
// True when an automatic backup of `day` is in the folder.
bool DoneOn(const QDate& day);

// Copies, checks and rotates now, on the calling thread. Empty on success,
// else the message to show. `file` gets the backup's name.
QString RunNow(QString* file = nullptr);
// Removes the automatic backups the schedule no longer keeps (by the time in
// their names); the names removed.
QStringList Rotate();
// True when data was written since the last automatic copy was taken (or,
// with no copy this run, since the program started), or a copy is still owed
// from a run whose exit could not finish it.
bool ChangedSinceCopy();
// The check of a finished SQLite copy (BackupCopy::CheckFile).
bool CheckSqliteCopy(const QString& path, QString* problem = nullptr);

// At start: runs in the background when today has no automatic backup yet,
// or when a copy is owed; the clerk goes on working. A failure is shown as
// soon as it is known; the outcome goes into the operation log.
void AtStart();
// At exit: waits for a running backup, then, when something changed, makes
// the exit backup, waiting at most `waitMs` for it (none at all for 0).
void AtExit(int waitMs = kExitWaitMs);
// Waits until a background backup has ended (its outcome handled).
void Wait();
// The note shown once at start when automatic backups cannot run (server
// kind without pg_dump); empty otherwise.
QString StartNote();

}  // namespace AutoBackup
