/*
 * Keeps the operation log's last row outside the database and checks the live log against it.
 * Write reads the newest Seq and Hash from tb_AuditLog and saves them, with the log's clock and
 * the database's identity, as key=value lines in a text file. Newest scans a folder for files
 * ending in ".anchor" and keeps only those whose Database line equals thisDatabase(), so it only
 * finds anchors written while the same database was open. Check then compares that anchor's row
 * with the log as it stands now.
 */
#include "AuditAnchor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextStream>

#include "AppPaths.h"
#include "AuditLog.h"
#include "DataSet.h"
#include "Database.h"
#include "ServerConnection.h"

namespace AuditAnchor {

namespace {

const QString kSuffix = QStringLiteral(".anchor");

// Which database an anchor belongs to: the server and database, or the file.
QString thisDatabase() {
  // On a server the connection's display text identifies the database; otherwise the absolute path
  // of the file does, so a relative path and its absolute form give the same text.
  if (Database::CurrentKind() == Database::kPgsql)
    return ServerConnection::ReadSettings().display();
  return QFileInfo(AppPaths::databasePath()).absoluteFilePath();
}

// The value is everything after the first '=', so a value that contains '=' stays whole. The
// leading '#' line and unknown keys match no key and are skipped. `file` is set only when Seq
// parsed as a number, so an unreadable or malformed file yields an Anchor with an empty file,
// which means "none".
Anchor read(const QString& path) {
  Anchor a;
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return a;
  QTextStream in(&f);
  bool seq = false;
  while (!in.atEnd()) {
    const QString line = in.readLine().trimmed();
    const QString key = line.section(QLatin1Char('='), 0, 0);
    const QString value = line.section(QLatin1Char('='), 1);
    if (key == QLatin1String("Seq")) a.seq = value.toLongLong(&seq);
    if (key == QLatin1String("Hash")) a.hash = value;
    if (key == QLatin1String("Time")) a.time = value;
    if (key == QLatin1String("Database")) a.database = value;
  }
  if (seq) a.file = path;
  return a;
}

}  // namespace

// completeBaseName drops only the last suffix: "bak/Data.2.db" gives "bak/Data.2.anchor".
QString PathFor(const QString& backupFile) {
  const QFileInfo fi(backupFile);
  return fi.dir().filePath(fi.completeBaseName() + kSuffix);
}

// The name ends in ".anchor", so Newest picks this file up together with the anchors of the
// backups.
QString RestorePath(const QString& folder, const QString& stamp) {
  return QDir(folder).filePath(QStringLiteral("Restore_") + stamp + kSuffix);
}

bool Write(const QString& path) {
  DataSet ds;
  Database::GetQuery(ds,
                     QStringLiteral("select Seq, Hash from tb_AuditLog order by Seq desc limit 1"));
  if (!ds.Active()) return false;
  // An empty log is anchored as Seq 0 with no hash, which Check treats as nothing to compare.
  const qlonglong seq = ds.Eof() ? 0 : ds.Value(0).toLongLong();
  const QString hash = ds.Eof() ? QString() : ds.AsString(1);
  ds.Close();
  // QSaveFile replaces `path` only on commit(), so a failed write leaves any earlier anchor in
  // place.
  QSaveFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Text)) return false;
  QTextStream out(&f);
  out << "# 操作日志在备份时的最后一条记录，供 --verify-audit 核对\n"
      << "Seq=" << seq << "\nHash=" << hash << "\nTime=" << AuditLog::Now()
      << "\nDatabase=" << thisDatabase() << "\n";
  out.flush();
  return f.commit();
}

Anchor Newest(const QString& folder) {
  const QDir dir(folder);
  const QString database = thisDatabase();
  Anchor newest;
  for (const QString& name :
       dir.entryList({QStringLiteral("*") + kSuffix}, QDir::Files, QDir::Name)) {
    // `newest.time` starts empty and any text compares >= empty, so the first valid anchor of this
    // database is always taken. On equal times the later name in name order wins.
    const Anchor a = read(dir.filePath(name));
    // The log's clock writes times that sort as text.
    if (!a.file.isEmpty() && a.database == database && a.time >= newest.time) newest = a;
  }
  return newest;
}

QString Check(const Anchor& a) {
  // An empty result means the check passed, so an absent anchor or an anchor of an empty log
  // passes.
  if (a.file.isEmpty() || a.seq == 0) return QString();
  DataSet ds;
  Database::GetQuery(ds, QStringLiteral("select max(Seq) from tb_AuditLog"));
  if (!ds.Active()) return QStringLiteral("无法读取操作日志");
  // On an empty table, max() returns one row holding null, which counts as 0.
  const qlonglong last = ds.Eof() || ds.Value(0).isNull() ? 0 : ds.Value(0).toLongLong();
  ds.Close();
  const QString where = QFileInfo(a.file).fileName();
  // For example, an anchor at Seq 120 against a log whose max is 100 reports that rows after 100
  // are gone.
  if (last < a.seq)
    return QStringLiteral(
               "操作日志被截短了: %1（%2）记录到第 %3 条，现在的日志只到第 %4 条，"
               "此后的记录已被删除")
        .arg(where, a.time)
        .arg(a.seq)
        .arg(last);
  // Only the stored Hash of the anchored row is compared here. Whether the rows before it still
  // chain together is checked by AuditLog::Verify.
  Database::GetQuery(ds, QStringLiteral("select Hash from tb_AuditLog where Seq = ?"), {a.seq});
  if (!ds.Active()) return QStringLiteral("无法读取操作日志");
  if (ds.Eof() || ds.AsString(0) != a.hash)
    return QStringLiteral("操作日志被改写了: 第 %1 条及之前的记录与 %2（%3）记下的不一致")
        .arg(a.seq)
        .arg(where, a.time);
  return QString();
}

}  // namespace AuditAnchor
