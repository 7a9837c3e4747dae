#pragma once
#include <QDateTime>
#include <QVector>

// Which automatic backups stay, by age, the way backup tools keep theirs: the
// newest copy of each of the last `days` days that have one; before those,
// the newest of each of `weeks` weeks; before those, the newest of each of
// `months` months. Backups made by hand are not the schedule's.
namespace BackupSchedule {

struct Policy {
  int days = 7;
  int weeks = 5;
  int months = 12;
};

// Settings Main/AutoBackupDays, AutoBackupWeeks, AutoBackupMonths (each at
// least 0; a schedule of all zeros keeps the newest copy).
Policy ReadPolicy();

// For each copy (by the time it was made, any order): true when it stays.
QVector<bool> Kept(const QVector<QDateTime>& copies, const Policy& policy);

}  // namespace BackupSchedule
