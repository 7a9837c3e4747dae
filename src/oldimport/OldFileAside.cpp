/*
 * Moves the old Access file aside under a timestamped name in its own folder, and back again.
 * IsOldAccessFile recognises the file, AsideName picks the new name, MoveAside renames it, and
 * PutBack clears a newly made store file before renaming it back.
 */
#include "OldFileAside.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "Clock.h"

namespace OldFileAside {

bool IsOldAccessFile(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return false;
  const QByteArray head = f.read(19);
  // A Jet file carries "Standard Jet DB" at bytes 4 to 18; a file that is unreadable or shorter
  // than 19 bytes does not count as one.
  return head.size() == 19 && head.mid(4, 15) == "Standard Jet DB";
}

QString AsideName(const QString& path) {
  const QFileInfo info(path);
  // The time goes down to the second, so two asides in one second get the same name, which
  // MoveAside then refuses.
  return info.dir().filePath(
      QStringLiteral("Data_旧版_%1.mdb").arg(Clock::now().toString("yyyyMMdd_hhmmss")));
}

bool MoveAside(const QString& path, const QString& aside, QString* why) {
  if (QFileInfo::exists(aside)) {
    if (why) *why = QStringLiteral("文件 %1 已存在").arg(QDir::toNativeSeparators(aside));
    return false;
  }
  QFile file(path);
  if (!file.rename(aside)) {
    if (why)
      *why = QStringLiteral("旧版数据文件 %1 无法改名：%2")
                 .arg(QDir::toNativeSeparators(path), file.errorString());
    return false;
  }
  return true;
}

bool PutBack(const QString& aside, const QString& path, QString* why) {
  for (const QString& suffix :
       {QString(), QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")})
    if (QFileInfo::exists(path + suffix) && !QFile::remove(path + suffix)) {
      if (why) *why = QStringLiteral("新建的数据库文件 %1 无法删除").arg(path + suffix);
      return false;
    }
  QFile file(aside);
  if (!file.rename(path)) {
    if (why)
      *why = QStringLiteral("旧版数据文件 %1 无法改回原名 %2：%3")
                 .arg(QDir::toNativeSeparators(aside), QDir::toNativeSeparators(path),
                      file.errorString());
    return false;
  }
  return true;
}

}  // namespace OldFileAside
