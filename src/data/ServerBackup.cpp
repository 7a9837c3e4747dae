#include "ServerBackup.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include "ADOHelper.h"
#include "ServerConnection.h"

namespace ServerBackup {

bool IsServerKind() {
  return ADOHelper::CurrentKind() == ADOHelper::kPgsql;
}

QString BackupServerDatabase(const QString& fileName) {
  const QString failed = QStringLiteral("备份数据库失败！");
  const QString pgDump = QStandardPaths::findExecutable(QStringLiteral("pg_dump"));
  if (pgDump.isEmpty())
    return QStringLiteral(
        "未找到 pg_dump，无法备份服务器数据库。\r请安装 PostgreSQL 客户端（Debian 软件包 "
        "postgresql-client），或由数据库服务器管理员备份。");
  if (QFileInfo::exists(fileName)) return failed + QStringLiteral("\r\r文件已存在: ") + fileName;

  // Opening the server first gives a clear reason when it cannot be reached,
  // and the tables of a database nobody has used yet.
  if (!ADOHelper::OpenConnection(3, ADOHelper::kPgsql))
    return failed + QStringLiteral("\r\r") + ServerConnection::LastError();
  const ServerConnection::Settings s = ServerConnection::ReadSettings();
  QStringList args{QStringLiteral("--format=custom"),
                   QStringLiteral("--no-owner"),
                   QStringLiteral("--no-privileges"),
                   QStringLiteral("--host=") + s.host,
                   QStringLiteral("--port=") + QString::number(s.port),
                   QStringLiteral("--username=") + s.user,
                   QStringLiteral("--no-password"),
                   QStringLiteral("--dbname=") + s.database};
  // The whole database: the tables, the view, the key sequences, and the
  // functions the triggers of the receipt tables call (a dump of single tables
  // would hold the triggers without their functions and fail to restore).
  const QString part = fileName + QStringLiteral(".part");
  QFile::remove(part);
  args << QStringLiteral("--file=") + part;

  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // The password travels in the child's environment, never on its command line.
  env.insert(QStringLiteral("PGPASSWORD"), s.password);
  env.insert(QStringLiteral("PGCONNECT_TIMEOUT"), QStringLiteral("5"));
  env.insert(QStringLiteral("PGAPPNAME"), QStringLiteral("vesmor-receipts-backup"));
  p.setProcessEnvironment(env);
  p.start(pgDump, args);
  const bool finished = p.waitForStarted(10000) && p.waitForFinished(-1);
  const QString stderrText = QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
  if (!finished || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
    QFile::remove(part);
    QString why = ServerConnection::Sanitized(stderrText, s);
    if (why.isEmpty()) why = p.errorString();
    return failed + QStringLiteral("\r\r") + why;
  }
  // A finished archive starts with its signature; anything else is not whole.
  QFile written(part);
  const bool whole = written.open(QIODevice::ReadOnly) && written.read(5) == "PGDMP";
  written.close();
  if (!whole) {
    QFile::remove(part);
    return failed + QStringLiteral("\r\rpg_dump 写出的文件不完整");
  }
  if (QFileInfo::exists(fileName) || !QFile::rename(part, fileName)) {
    QFile::remove(part);
    return failed + QStringLiteral("\r\r无法写入文件: ") + fileName;
  }
  return QString();
}

QString RestoreRefusedText() {
  return QStringLiteral(
      "当前使用的是数据库服务器上的数据库，不能在这里还原。\r\r"
      "还原服务器数据库是数据库服务器管理员的工作：请把备份文件交给管理员，由其用 "
      "pg_restore 还原。");
}

}  // namespace ServerBackup
