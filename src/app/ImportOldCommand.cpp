/*
 * Runs the old-version import from the command line, with no display. The database is opened
 * first, and a command-line user is set in LoginState for the log. The given path is resolved to
 * the old file, then OldImport runs while progress lines go to the error output. After a
 * successful import, the report goes to the standard output and is saved beside the backups. The
 * return value is the process exit code.
 */
#include "ImportOldCommand.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextStream>

#include "Clock.h"
#include "Database.h"
#include "DbMaintenance.h"
#include "LoginState.h"
#include "OldImport.h"
#include "ServerConnection.h"

QString OldFileIn(const QString& path) {
  const QFileInfo info(path);
  // A non-directory path is returned unchanged, even when no such file exists.
  if (!info.isDir()) return path;
  for (const QString& name : {QStringLiteral("Data.mdb"), QStringLiteral("Data/Data.mdb")})
    if (QFileInfo::exists(QDir(path).filePath(name))) return QDir(path).filePath(name);
  return path;
}

QString SaveImportReport(const QString& text, QString* why) {
  const QString dir = DbMaintenance::BackupDir();
  // Unlike the backup itself, this creates missing parent folders too.
  if (!QDir().mkpath(dir)) {
    if (why) *why = QString("无法创建备份文件夹 %1").arg(dir);
    return {};
  }
  const QString path = QDir(dir).filePath(
      QString("旧版数据导入报告_%1.txt").arg(Clock::now().toString("yyyyMMdd_hhmmss")));
  QSaveFile file(path);
  // QSaveFile writes under a temporary name and renames only on commit. A failure at any of the
  // three steps leaves no partial report.
  if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit()) {
    if (why) *why = QString("报告无法保存到 %1：%2").arg(path, file.errorString());
    return {};
  }
  return path;
}

int ImportOldCommand(const QString& path) {
  QTextStream out(stdout), err(stderr);
  if (!Database::OpenConnection(5, QString())) {
    err << Database::DescribeConnectionProblem() << "\n";
    // Exit code 2 means the database could not be opened.
    return 2;
  }
  // The log names who imported: the machine's user, from the command line.
  const QString user = qEnvironmentVariable("USER", qEnvironmentVariable("USERNAME"));
  LoginState::Set(QString("%1（命令行）").arg(user), user, QStringLiteral("管理员"));
  const QString file = OldFileIn(path);
  err << QString("导入旧版数据：%1\n").arg(QFileInfo(file).absoluteFilePath());
  err.flush();
  const OldImport::Result result = OldImport::Import(file, [&](const QString& step, qint64 done) {
    err << QString("  %1：%2 行\n").arg(step).arg(done);
    err.flush();
    // Returning true after each step lets the import run to its end.
    return true;
  });
  if (!result.ok) {
    err << "没有导入：" << result.refusal << "\n";
    return 1;
  }
  // The report is printed before saving, so it still reaches the standard output when saving
  // fails. A save failure does not change the exit code of 0.
  out << result.report.Text();
  QString why;
  const QString saved = SaveImportReport(result.report.Text(), &why);
  if (saved.isEmpty())
    err << why << "\n";
  else
    out << QString("报告已保存：%1\n").arg(saved);
  return 0;
}
