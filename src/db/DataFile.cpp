/*
 * Judges a database file before the program opens it, and checks backup copies. Inspect reads the
 * first 100 header bytes directly to tell apart an Access file, a foreign or newer SQLite file and
 * a truncated file. It then opens the file read-only with SQLite to list its tables and answers
 * with a Verdict: Fresh, Ours, Unstamped or Refused, possibly marked read-only. CheckCopy applies
 * a stricter test to copies, with a full integrity check. Stamp writes the identifiers Inspect
 * reads back, and two process-wide strings hold the last problem and a read-only note for other
 * code to fetch.
 */
#include "DataFile.h"

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>

namespace DataFile {

namespace {

// Function-local statics, made on first use and shared by every caller through the getters and
// setters at the end.
QString& lastProblem() {
  static QString p;
  return p;
}
QString& readOnlyNote() {
  static QString n;
  return n;
}

const QString kUntouched = QStringLiteral("文件未作任何改动。");

// Reads a big-endian 32-bit integer, the byte order of SQLite's header fields; the bytes 00 00 01
// 00 at `at` give 256. The caller must make sure `at + 3` lies inside `h`.
quint32 be32(const QByteArray& h, int at) {
  return (quint32(quint8(h[at])) << 24) | (quint32(quint8(h[at + 1])) << 16) |
         (quint32(quint8(h[at + 2])) << 8) | quint32(quint8(h[at + 3]));
}

Verdict refused(const QString& problem) {
  Verdict v;
  v.kind = Verdict::Refused;
  v.problem = problem;
  return v;
}

QString notOurs(const QString& path) {
  return QStringLiteral("文件 %1 不是本程序的数据库，不能使用。\r\r%2")
      .arg(QDir::toNativeSeparators(path), kUntouched);
}

QString damaged(const QString& path, const QString& what) {
  return QStringLiteral("数据库文件 %1 已损坏：%2\r\r%3请用备份还原。")
      .arg(QDir::toNativeSeparators(path), what, kUntouched);
}

// Opens `path` read-only with SQLite. A file in write-ahead-log mode without
// its log is opened as immutable, so that not even the shared-memory file is
// made beside it.
sqlite3* openReadOnly(const QString& path, bool walMode, QString* error) {
  // The path goes through a file URI so that query options can be appended; mode=ro makes SQLite
  // refuse any write.
  QString uri =
      QString::fromLatin1(QUrl::fromLocalFile(path).toEncoded()) + QStringLiteral("?mode=ro");
  if (walMode && !QFileInfo::exists(path + QStringLiteral("-wal")))
    uri += QStringLiteral("&immutable=1");
  sqlite3* h = nullptr;
  const int rc = sqlite3_open_v2(uri.toUtf8().constData(), &h,
                                 SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
  if (rc != SQLITE_OK) {
    if (error) *error = QString::fromUtf8(h ? sqlite3_errmsg(h) : sqlite3_errstr(rc));
    // sqlite3_open_v2 may hand back a handle even when it fails, so the handle is closed here;
    // closing a null handle does nothing.
    sqlite3_close(h);
    return nullptr;
  }
  sqlite3_busy_timeout(h, 5000);
  return h;
}

// The first column of every row of `sql`; false with `error` on failure.
bool rows(sqlite3* h, const char* sql, QStringList* out, QString* error) {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(h, sql, -1, &st, nullptr) != SQLITE_OK) {
    *error = QString::fromUtf8(sqlite3_errmsg(h));
    return false;
  }
  int rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW)
    *out << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
  if (rc != SQLITE_DONE) *error = QString::fromUtf8(sqlite3_errmsg(h));
  sqlite3_finalize(st);
  return rc == SQLITE_DONE;
}

// What the integrity check says about an open file, or empty when it is whole.
QString integrityProblem(sqlite3* h, bool quick) {
  QStringList out;
  QString error;
  // At most five problems are reported. A whole file answers exactly one row, "ok".
  if (!rows(h, quick ? "PRAGMA quick_check(5)" : "PRAGMA integrity_check(5)", &out, &error))
    return error;
  if (out == QStringList{QStringLiteral("ok")}) return QString();
  return out.join(QStringLiteral("；"));
}

bool holdsOurTables(const QStringList& tables) {
  for (const QString& t : {QStringLiteral("tb_User"), QStringLiteral("tb_ReceiptMain"),
                           QStringLiteral("tb_ReceiptDetail"), QStringLiteral("tb_Student")})
    if (!tables.contains(t, Qt::CaseInsensitive)) return false;
  return true;
}

}  // namespace

Verdict Inspect(const QString& path) {
  const QFileInfo info(path);
  const QString dir = info.absolutePath();
  const QFileInfo dirInfo(dir);
  // A missing or zero-byte file is treated as a new database, unless its folder exists and cannot
  // be written, in which case the file could not be created.
  if (!info.exists() || (info.isFile() && info.size() == 0)) {
    if (dirInfo.isDir() && !dirInfo.isWritable())
      return refused(QStringLiteral("没有权限写入数据文件夹 %1，无法建立数据库文件。")
                         .arg(QDir::toNativeSeparators(dir)));
    Verdict v;
    v.kind = Verdict::Fresh;
    return v;
  }
  if (!info.isFile()) return refused(notOurs(path));
  QFile f(path);
  if (!info.isReadable() || !f.open(QIODevice::ReadOnly))
    return refused(QStringLiteral("没有权限读取数据库文件 %1。\r\r%2")
                       .arg(QDir::toNativeSeparators(path), kUntouched));
  const QByteArray h = f.read(100);
  f.close();

  // Bytes 4 to 18 carry the signature text of an Access database file.
  if (h.size() >= 19 && (h.mid(4, 15) == "Standard Jet DB" || h.mid(4, 15) == "Standard ACE DB"))
    return refused(
        QStringLiteral(
            "文件 %1 是旧版（Windows 版）程序的 Access 数据库，不能直接使用。"
            "启动时选择导入，或用 vesmor-receipts --import-old 把其中的数据导入本程序。\r\r%2")
            .arg(QDir::toNativeSeparators(path), kUntouched));
  if (h.size() < 100 || !h.startsWith(QByteArray("SQLite format 3", 16)))
    return refused(notOurs(path));

  // SQLite keeps the application id at offset 68 and the user version at offset 60. An id of 0
  // passes here; whether such a file is ours is decided later by its tables.
  const quint32 appId = be32(h, 68);
  const quint32 version = be32(h, 60);
  if (appId != 0 && appId != quint32(kApplicationId)) return refused(notOurs(path));
  if (appId == quint32(kApplicationId) && version > quint32(kUserVersion))
    return refused(
        QStringLiteral("数据库文件 %1 由较新版本的本程序建立，这个版本不能使用它。\r\r%2")
            .arg(QDir::toNativeSeparators(path), kUntouched));

  // A file shorter than its header says was cut off, unless a log beside it
  // still holds the rest: a program killed in the middle of a checkpoint
  // leaves the header written before the pages, and opening it replays the log.
  quint32 pageSize = (quint32(quint8(h[16])) << 8) | quint8(h[17]);
  // A stored page size of 1 stands for 65536, which does not fit in the two header bytes.
  if (pageSize == 1) pageSize = 65536;
  const quint32 pages = be32(h, 28);
  const bool pendingLog = QFileInfo(path + QStringLiteral("-wal")).size() > 0 ||
                          QFileInfo(path + QStringLiteral("-journal")).size() > 0;
  // The values at 24 and 92 match only when the page count at 28 is valid. For example, 10 pages
  // of 4096 bytes need 40960 bytes, so a file of 32768 bytes is refused as cut off.
  if (!pendingLog && be32(h, 24) == be32(h, 92) && pages > 0 &&
      qint64(pages) * pageSize > info.size())
    return refused(damaged(path, QStringLiteral("文件不完整（应有 %1 字节，只有 %2 字节）")
                                     .arg(qint64(pages) * pageSize)
                                     .arg(info.size())));

  QString error;
  // Header byte 18 is 2 for a file in write-ahead-log mode.
  sqlite3* db = openReadOnly(path, h[18] == 2, &error);
  if (!db) return refused(damaged(path, error));
  QStringList tables;
  const bool read =
      rows(db, "SELECT name FROM sqlite_master WHERE type = 'table'", &tables, &error);
  QString broken;
  // The quick check runs only when listing the tables failed, to describe the damage better; if it
  // finds nothing, the listing's own error is shown.
  if (!read) {
    broken = integrityProblem(db, true);
    if (broken.isEmpty()) broken = error;
  }
  sqlite3_close(db);
  if (!broken.isEmpty()) return refused(damaged(path, broken));
  // A stamped file with no tables counts as Fresh. An unstamped file that holds the four tables is
  // Unstamped, and any other set of tables is refused.
  const bool stamped = appId == quint32(kApplicationId);
  Verdict v;
  if (stamped && tables.isEmpty())
    v.kind = Verdict::Fresh;  // made by us, cut short before its tables
  else if (!holdsOurTables(tables))
    return refused(notOurs(path));
  else
    v.kind = stamped ? Verdict::Ours : Verdict::Unstamped;
  // The write-ahead log needs its files beside the database.
  if (!dirInfo.isWritable())
    return refused(
        QStringLiteral("没有权限写入数据文件夹 %1（数据库需要在其中建立临时文件）。\r\r%2")
            .arg(QDir::toNativeSeparators(dir), kUntouched));
  // A file that cannot be written is not refused: it opens for viewing, with readOnly set and the
  // reason in `problem`.
  if (!info.isWritable()) {
    v.readOnly = true;
    v.problem =
        QStringLiteral("数据库文件 %1 是只读的（没有写入权限）：可以查看，但现在不能保存任何数据。")
            .arg(QDir::toNativeSeparators(path));
  }
  return v;
}

// Sets the two header fields Inspect reads. The second statement runs only if the first succeeded,
// and `error` gets the failing statement's message.
bool Stamp(QSqlDatabase& db, QString* error) {
  QSqlQuery q(db);
  const bool ok = q.exec(QStringLiteral("PRAGMA application_id = %1").arg(kApplicationId)) &&
                  q.exec(QStringLiteral("PRAGMA user_version = %1").arg(kUserVersion));
  if (!ok && error) *error = q.lastError().text();
  return ok;
}

// Stricter than Inspect in one way: every copy gets the full integrity check, not the quick one.
// It does not compare the user version.
QString CheckCopy(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly))
    return QStringLiteral("无法读取 %1").arg(QDir::toNativeSeparators(path));
  const QByteArray h = f.read(100);
  f.close();
  if (h.size() < 100 || !h.startsWith(QByteArray("SQLite format 3", 16)))
    return QStringLiteral("不是数据库文件");
  if (be32(h, 68) != 0 && be32(h, 68) != quint32(kApplicationId))
    return QStringLiteral("是另一个程序的数据库");
  QString error;
  sqlite3* db = openReadOnly(path, h[18] == 2, &error);
  if (!db) return error;
  QString problem = integrityProblem(db, false);
  if (problem.isEmpty()) {
    QStringList tables;
    if (!rows(db, "SELECT name FROM sqlite_master WHERE type = 'table'", &tables, &error))
      problem = error;
    else {
      if (!holdsOurTables(tables)) problem = QStringLiteral("其中没有本程序的数据表");
    }
  }
  sqlite3_close(db);
  return problem;
}

// Sorts an open error by substrings of the driver's message: a full disk first, then anything that
// reads as a permission or open failure; any other error is shown as it came.
QString DescribeOpenError(const QString& path, const QString& error) {
  const QString dir = QFileInfo(path).absolutePath();
  if (error.contains(QLatin1String("disk is full"), Qt::CaseInsensitive) ||
      error.contains(QLatin1String("No space left"), Qt::CaseInsensitive))
    return QStringLiteral("磁盘已满，无法写入数据库文件 %1。请腾出磁盘空间后再运行程序。")
        .arg(QDir::toNativeSeparators(path));
  if (error.contains(QLatin1String("readonly"), Qt::CaseInsensitive) ||
      error.contains(QLatin1String("permission"), Qt::CaseInsensitive) ||
      error.contains(QLatin1String("unable to open"), Qt::CaseInsensitive))
    return QStringLiteral("无法写入数据库文件 %1 或其文件夹 %2（没有权限）：%3")
        .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(dir), error);
  return QStringLiteral("无法打开数据库文件 %1：%2").arg(QDir::toNativeSeparators(path), error);
}

QString LastProblem() {
  return lastProblem();
}
void SetLastProblem(const QString& problem) {
  lastProblem() = problem;
}
QString ReadOnlyNote() {
  return readOnlyNote();
}
void SetReadOnlyNote(const QString& note) {
  readOnlyNote() = note;
}

}  // namespace DataFile
