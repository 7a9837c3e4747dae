#pragma once
#include <QString>

// --import-old PATH: imports the old version's Data.mdb (PATH the file, or a
// folder holding Data.mdb or Data/Data.mdb) into the data folder's database
// without a display. Progress goes to the error output, the report to the
// standard output and, as a text file, beside the backups. 0 when imported,
// 1 when refused (nothing written), 2 when the database cannot be opened.
int ImportOldCommand(const QString& path);

// The old file a path names: the file itself, or Data.mdb in the folder or
// in its Data folder. The path as given when none is there.
QString OldFileIn(const QString& path);

// Saves the report beside the backups (written under a temporary name, then
// renamed). The file's path, or an empty text with `why` when it could not.
QString SaveImportReport(const QString& text, QString* why);
