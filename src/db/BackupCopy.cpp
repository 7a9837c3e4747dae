#include "BackupCopy.h"

#include <sqlite3.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <algorithm>
#include <thread>

#include "CompressedFile.h"
#include "Config.h"
#include "DataFile.h"

namespace BackupCopy {

namespace {

const QString kPartSuffix = QStringLiteral(".part");

// The part under its final name; never over an existing file.
QString takeName(const QString& part, const QString& target) {
  if (QFileInfo::exists(target)) return QStringLiteral("文件已存在: ") + target;
  // QFile::rename never replaces an existing file.
  QFile f(part);
  if (!f.rename(target))
    return QStringLiteral("无法改名为 ") + target + QStringLiteral("（") + f.errorString() +
           QStringLiteral("）");
  return QString();
}

// An empty part of our own: a second backup under the same name fails here
// instead of writing into the first.
QString claim(const QString& part) {
  RemovePart(part);
  QFile f(part);
  if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly))
    return QStringLiteral("无法写入文件: ") + QDir::toNativeSeparators(part) +
           QStringLiteral("（") + f.errorString() + QStringLiteral("）");
  return QString();
}

// With `cancel`, the pages go over a few at a time so that a copy can be
// stopped; without it, in one step, which a writer on another connection
// cannot make start over.
QString copySqlite(const QString& database, const QString& part, const std::atomic_bool* cancel) {
  sqlite3* src = nullptr;
  sqlite3* dst = nullptr;
  QString problem;
  if (sqlite3_open_v2(database.toUtf8().constData(), &src, SQLITE_OPEN_READONLY, nullptr) !=
      SQLITE_OK) {
    problem = QStringLiteral("无法打开数据库文件");
  } else if (sqlite3_open_v2(part.toUtf8().constData(), &dst, SQLITE_OPEN_READWRITE, nullptr) !=
             SQLITE_OK) {
    problem = QStringLiteral("无法写入备份文件 ") + QDir::toNativeSeparators(part);
  } else {
    sqlite3_busy_timeout(src, 10000);
    sqlite3_backup* b = sqlite3_backup_init(dst, "main", src, "main");
    const int pages = cancel ? 2048 : -1;
    int rc = b ? sqlite3_backup_step(b, pages) : SQLITE_ERROR;
    for (int tries = 0; rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED;) {
      if (cancel && cancel->load()) {
        problem = QStringLiteral("已取消");
        break;
      }
      if (rc != SQLITE_OK) {
        if (++tries >= 100) break;
        QThread::msleep(100);
      }
      rc = sqlite3_backup_step(b, pages);
    }
    if (b && sqlite3_backup_finish(b) != SQLITE_OK) rc = SQLITE_ERROR;
    if (rc != SQLITE_DONE && problem.isEmpty()) problem = QString::fromUtf8(sqlite3_errmsg(dst));
  }
  if (dst && sqlite3_close(dst) != SQLITE_OK && problem.isEmpty())
    problem = QStringLiteral("复制未完成");
  if (src) sqlite3_close(src);
  return problem;
}

}  // namespace

void RemovePart(const QString& part) {
  for (const QString& s :
       {QString(), QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")})
    QFile::remove(part + s);
}

int Level() {
  return std::clamp(Config::Integer(Config::Key::BackupLevel), 0, 19);
}

QString Unpack(const QString& source, const QString& target) {
  if (CompressedFile::IsCompressed(source)) return CompressedFile::Decompress(source, target);
  if (!QFile::copy(source, target)) return QStringLiteral("无法复制到 ") + target;
  return QString();
}

QString CheckFile(const QString& path) {
  if (!CompressedFile::IsCompressed(path)) return DataFile::CheckCopy(path);
  // A packed copy is checked as what it unpacks to.
  const QString plain = path + QStringLiteral(".check") + kPartSuffix;
  RemovePart(plain);
  QString problem = CompressedFile::Decompress(path, plain);
  if (problem.isEmpty()) problem = DataFile::CheckCopy(plain);
  RemovePart(plain);
  return problem;
}

QString CopyFile(const QString& database, const QString& target, const std::atomic_bool* cancel) {
  if (QFileInfo::exists(target)) return QStringLiteral("文件已存在: ") + target;
  const QString part = target + kPartSuffix;
  const QString packed = target + QStringLiteral(".zst") + kPartSuffix;
  const int level = Level();
  QString problem = claim(part);
  if (problem.isEmpty()) problem = copySqlite(database, part, cancel);
  if (problem.isEmpty() && level > 0) {
    // The copy is checked and packed at once (both only read it); the frame's
    // checksum then shows the packed file reads back whole.
    QFile::remove(packed);
    QString packing;
    std::thread packer([&] {
      packing = CompressedFile::Compress(part, packed, level, cancel, 1);
      if (packing.isEmpty()) packing = CompressedFile::Verify(packed);
    });
    problem = DataFile::CheckCopy(part);
    packer.join();
    if (problem.isEmpty()) problem = packing;
    if (problem.isEmpty()) {
      RemovePart(part);
      problem = takeName(packed, target);
    }
  } else if (problem.isEmpty()) {
    problem = DataFile::CheckCopy(part);
    if (problem.isEmpty()) problem = takeName(part, target);
  }
  if (!problem.isEmpty()) {
    RemovePart(part);
    QFile::remove(packed);
  }
  return problem;
}

ServerJob PrepareServer(const QString& appName) {
  ServerJob j;
  j.settings = ServerConnection::ReadSettings();
  j.pgDump = QStandardPaths::findExecutable(QStringLiteral("pg_dump"));
  j.pgRestore = QStandardPaths::findExecutable(QStringLiteral("pg_restore"));
  j.appName = appName;
  return j;
}

QString NoPgDumpText() {
  return QStringLiteral(
      "未找到 pg_dump，无法备份服务器数据库。\r请安装 PostgreSQL 客户端（Debian 软件包 "
      "postgresql-client），或由数据库服务器管理员备份。");
}

QString CheckServer(const QString& path, const QString& pgRestore) {
  // A finished archive starts with its signature.
  QFile written(path);
  if (!written.open(QIODevice::ReadOnly) || written.read(5) != "PGDMP")
    return QStringLiteral("pg_dump 写出的文件不完整");
  written.close();
  if (pgRestore.isEmpty()) return QStringLiteral("未找到 pg_restore，无法检查备份文件");
  QProcess list;
  list.start(pgRestore, {QStringLiteral("--list"), path});
  if (!list.waitForStarted(10000) || !list.waitForFinished(-1) ||
      list.exitStatus() != QProcess::NormalExit || list.exitCode() != 0)
    return QStringLiteral("备份文件检查未通过（pg_restore 读不出其目录）");
  return QString();
}

QString DumpServer(const ServerJob& j, const QString& target, const std::atomic_bool* cancel) {
  if (j.pgDump.isEmpty()) return NoPgDumpText();
  if (QFileInfo::exists(target)) return QStringLiteral("文件已存在: ") + target;
  const QString part = target + kPartSuffix;
  if (const QString problem = claim(part); !problem.isEmpty()) return problem;
  const ServerConnection::Settings& s = j.settings;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // The password travels in the child's environment, never on its command line.
  // Without a password in the settings pg_dump reads ~/.pgpass as the program does.
  if (!s.password.isEmpty()) env.insert(QStringLiteral("PGPASSWORD"), s.password);
  // The same encrypted, checked link as the program's own.
  if (!s.sslMode.isEmpty()) env.insert(QStringLiteral("PGSSLMODE"), s.sslMode);
  if (!s.sslRootCert.isEmpty()) env.insert(QStringLiteral("PGSSLROOTCERT"), s.sslRootCert);
  env.insert(QStringLiteral("PGCONNECT_TIMEOUT"), QStringLiteral("5"));
  env.insert(QStringLiteral("PGAPPNAME"), j.appName);
  QProcess p;
  p.setProcessEnvironment(env);
  // The whole database: a dump of single tables would hold the triggers
  // without their functions and fail to restore.
  p.start(j.pgDump, {QStringLiteral("--format=custom"), QStringLiteral("--no-owner"),
                     QStringLiteral("--no-privileges"), QStringLiteral("--host=") + s.host,
                     QStringLiteral("--port=") + QString::number(s.port),
                     QStringLiteral("--username=") + s.user, QStringLiteral("--no-password"),
                     QStringLiteral("--dbname=") + s.database, QStringLiteral("--file=") + part});
  bool finished = p.waitForStarted(10000);
  while (finished && !p.waitForFinished(100)) {
    if (p.state() == QProcess::NotRunning) break;
    if (cancel && cancel->load()) {
      p.kill();
      p.waitForFinished(-1);
      RemovePart(part);
      return QStringLiteral("已取消");
    }
  }
  QString problem;
  if (!finished || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
    problem = ServerConnection::ConnectError(
        QString::fromLocal8Bit(p.readAllStandardError()).trimmed(), s);
    if (problem.isEmpty()) problem = p.errorString();
  }
  if (problem.isEmpty()) problem = CheckServer(part, j.pgRestore);
  if (problem.isEmpty()) problem = takeName(part, target);
  if (!problem.isEmpty()) RemovePart(part);
  return problem;
}

}  // namespace BackupCopy
