#pragma once
#include <QString>

// The old version kept its Access file where the store's file now lives
// (Data/Data.mdb). To import it there, the old file steps aside under a name
// of its own in the same folder, bytes unchanged; a failed import puts it back.
namespace OldFileAside {

// Whether the file at `path` is an Access (Jet) file, as the old version wrote.
bool IsOldAccessFile(const QString& path);

// The name the old file at `path` takes beside itself: Data_旧版_<time>.mdb.
QString AsideName(const QString& path);

// Renames the old file at `path` to `aside` (AsideName, as the user was
// told). False with `why` (in the user's words) when it could not.
bool MoveAside(const QString& path, const QString& aside, QString* why);

// Undoes MoveAside: removes a store file made at `path` in the meantime (with
// its log files) and gives the old file its name back. False with `why` when
// it could not.
bool PutBack(const QString& aside, const QString& path, QString* why);

}  // namespace OldFileAside
