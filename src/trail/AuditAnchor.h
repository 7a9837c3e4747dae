#pragma once
#include <QString>

// The operation log's end, kept outside the database: each automatic backup
// writes the log's last row (its number and hash) into a small text file
// beside the backup. Whoever can rewrite the log in the database can compute
// its chain anew, but not the anchors already written: a log cut back or
// rewritten since the newest anchor no longer holds that row as it was.
namespace AuditAnchor {

struct Anchor {
  QString file;       // empty: none found
  qlonglong seq = 0;  // the log's last row then (0: the log was empty)
  QString hash;
  QString time;      // when it was written (the log's clock)
  QString database;  // the database it belongs to
};

// The anchor beside the backup `backupFile` (its name with ".anchor").
QString PathFor(const QString& backupFile);
// A restore puts an older log in place on purpose: the anchor written after
// it, in `folder`, named after `stamp`.
QString RestorePath(const QString& folder, const QString& stamp);
// Writes the log's last row now to `path`. False when the log cannot be read
// or the file cannot be written.
bool Write(const QString& path);
// The newest anchor of this database in `folder` (by the time it holds).
Anchor Newest(const QString& folder);
// The live log against `anchor`: empty when it still holds the anchored row
// unchanged; else what happened since, in the words the check prints.
QString Check(const Anchor& anchor);

}  // namespace AuditAnchor
