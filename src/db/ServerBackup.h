#pragma once
#include <QString>

// Backup and restore when the data lives on the PostgreSQL server.
namespace ServerBackup {

// True when the kind in use keeps its data on the server.
bool IsServerKind();

// The backup button's server copy: BackupCopy::DumpServer into `fileName`,
// never overwriting a file. Empty on success; otherwise the whole message to
// show with ShowErrorMsg (pg_dump missing, server unreachable …).
QString BackupServerDatabase(const QString& fileName);

// The message that refuses a restore of the server database.
QString RestoreRefusedText();

}  // namespace ServerBackup
