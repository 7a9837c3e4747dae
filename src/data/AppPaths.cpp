/*
 * Builds every path from one data folder: the setDataDir override, else "Data" beside the
 * executable, or in the working folder when no application object exists yet.
 */
#include "AppPaths.h"

#include <QCoreApplication>
#include <QDir>

namespace {
QString& overrideDir() {
  static QString dir;
  return dir;
}
}  // namespace

namespace AppPaths {

void setDataDir(const QString& dir) {
  // Kept absolute, so a later change of working folder does not move it.
  overrideDir() = dir.isEmpty() ? QString() : QDir(dir).absolutePath();
}

QString dataDir() {
  if (!overrideDir().isEmpty()) return overrideDir();
  const QString exe =
      QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
  return QDir(exe).absoluteFilePath("Data");
}

QString databasePath() {
  return dataDir() + "/Data.mdb";
}
QString configIniPath() {
  return dataDir() + "/Config.ini";
}
QString templateDir() {
  return dataDir() + "/Template";
}

QString resolveIniName(const QString& fileName) {
  // Only these two exact spellings match; case counts.
  if (fileName == QLatin1String("Data\\Config.ini") || fileName == QLatin1String("Data/Config.ini"))
    return configIniPath();
  return fileName;
}

QString exeDirWithSlash() {
  const QString exe =
      QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
  return QDir::toNativeSeparators(exe + "/");
}

}  // namespace AppPaths
