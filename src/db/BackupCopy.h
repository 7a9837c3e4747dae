#pragma once
#include <QString>
#include <atomic>

#include "ServerConnection.h"

// The one way a backup is written, per kind, for the backup button and the
// automatic backups alike. The copy is written as `target`.part, checked, and
// takes its name only when it passed; a failed copy leaves nothing behind (no
// part, no journal), and an existing file is never replaced. Each function
// answers empty on success, else the reason (without a password).
namespace BackupCopy {

// The file kind: a consistent copy of the SQLite file `database` through
// connections of its own, so it runs on any thread while the program goes on
// writing. The copy is checked (DataFile::CheckCopy) and then packed with
// zstd at Level(); the packed file's checksum is read back before it takes
// its name. Setting `cancel` stops the copy; nothing stays behind then.
QString CopyFile(const QString& database, const QString& target,
                 const std::atomic_bool* cancel = nullptr);
// Setting Main/BackupLevel: the zstd level of the file's copies, 0 for plain
// copies.
int Level();
// What a copy of the file must be, packed or plain: an SQLite file of this
// program (header and stamp), whole (integrity check), holding the program's
// tables. A packed copy is unpacked beside itself for the check.
QString CheckFile(const QString& path);
// A copy of the file, packed or plain, as a plain database file at the new
// path `target` (a restore's first step).
QString Unpack(const QString& source, const QString& target);

// The server kind: what a dump needs, read on the main thread.
struct ServerJob {
  ServerConnection::Settings settings;
  QString pgDump;     // empty when the PostgreSQL client is not installed
  QString pgRestore;  // the same
  QString appName;    // how the server's activity list names the dump
};
ServerJob PrepareServer(const QString& appName);
// The message when pg_dump is missing.
QString NoPgDumpText();
// The whole database (tables, views, key sequences and the functions the
// triggers call) as a pg_dump archive in custom format, which pg_dump packs
// itself. Checked by CheckServer.
// The dump is stopped, and its part removed, when `cancel` is set.
QString DumpServer(const ServerJob& job, const QString& target,
                   const std::atomic_bool* cancel = nullptr);
// What a server copy must be: a pg_dump archive whose table of contents
// pg_restore reads back.
QString CheckServer(const QString& path, const QString& pgRestore);

// Removes a copy under way: the part and the journal files SQLite may have
// made beside it.
void RemovePart(const QString& part);

}  // namespace BackupCopy
