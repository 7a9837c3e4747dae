#include "ServerBackup.h"

#include <QFileInfo>

#include "BackupCopy.h"
#include "Database.h"
#include "ServerConnection.h"

namespace ServerBackup {

bool IsServerKind() {
  return Database::CurrentKind() == Database::kPgsql;
}

QString BackupServerDatabase(const QString& fileName) {
  const BackupCopy::ServerJob job =
      BackupCopy::PrepareServer(QStringLiteral("vesmor-receipts-backup"));
  if (job.pgDump.isEmpty()) return BackupCopy::NoPgDumpText();
  const QString failed = QStringLiteral("备份数据库失败！\r\r");
  if (QFileInfo::exists(fileName)) return failed + QStringLiteral("文件已存在: ") + fileName;
  // Opening the server first gives a clear reason when it cannot be reached,
  // and the tables of a database nobody has used yet.
  if (!Database::OpenConnection(3, Database::kPgsql)) return failed + ServerConnection::LastError();
  const QString problem = BackupCopy::DumpServer(job, fileName);
  return problem.isEmpty() ? QString() : failed + problem;
}

QString RestoreRefusedText() {
  return QStringLiteral(
             "当前使用的是数据库服务器上的数据库，不能在这里还原。\r\r"
             "还原要删除并重建数据表，需要数据库的所有者角色；本机以收据台的角色 %1 连接，"
             "没有这个权限。请把备份文件交给数据库服务器管理员，由其以所有者角色用 "
             "pg_restore 还原，再运行 --setup-server 为收据台的角色授权。")
      .arg(ServerConnection::ReadSettings().user);
}

}  // namespace ServerBackup
