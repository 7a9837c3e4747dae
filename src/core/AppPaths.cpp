/*
 * Works out the data folder and the files inside it. A folder set through setDataDir wins.
 * Otherwise defaultDataDir picks Data beside the executable or in the user's data location, and
 * dataDir caches that choice per executable folder. Every file path is built from dataDir().
 */
#include "AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
// Holds the setDataDir folder as an absolute path; empty means none.
QString& overrideDir() {
  static QString dir;
  return dir;
}

QString exeDir() {
  // Without a QCoreApplication there is no application folder, so the working folder is used
  // instead.
  return QCoreApplication::instance() ? QCoreApplication::applicationDirPath()
                                      : QDir::currentPath();
}

QString canonical(const QString& dir) {
  // canonicalFilePath resolves links but is empty for a folder that does not exist; in that case
  // the cleaned absolute path is compared instead.
  const QString c = QFileInfo(dir).canonicalFilePath();
  return c.isEmpty() ? QDir::cleanPath(QDir(dir).absolutePath()) : c;
}
}  // namespace

namespace AppPaths {

void setDataDir(const QString& dir) {
  overrideDir() = dir.isEmpty() ? QString() : QDir(dir).absolutePath();
}

QString dataDir() {
  if (!overrideDir().isEmpty()) return overrideDir();
  // Decided once per run: a folder created later must not move the data.
  static QString decided;
  static QString decidedFor;
  const QString exe = exeDir();
  // The choice is made again only when the executable folder changes, as when a QCoreApplication
  // appears after an earlier call made without one.
  if (decided.isEmpty() || decidedFor != exe) {
    decided = defaultDataDir(exe);
    decidedFor = exe;
  }
  return decided;
}

QString defaultDataDir(const QString& exeDir) {
  const QString beside = QDir(exeDir).absoluteFilePath(QStringLiteral("Data"));
  // An existing Data folder beside the executable is used even inside a system folder.
  if (QFileInfo(beside).isDir()) return beside;
  const QFileInfo folder(exeDir);
  if (folder.isDir() && folder.isWritable() && !isSystemProgramDir(exeDir)) return beside;
  return userDataDir();
}

QString userDataDir() {
  return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
         QStringLiteral("/Data");
}

bool isSystemProgramDir(const QString& dir) {
  static const char* const kSystemDirs[] = {
      "/usr/bin",
      "/usr/local/bin",
      "/bin",
      "/usr/sbin",
      "/sbin",
      "/usr/games",
#ifdef VESMOR_INSTALL_BINDIR
      VESMOR_INSTALL_BINDIR,
#endif
  };
  const QString mine = canonical(dir);
  for (const char* system : kSystemDirs) {
    // An empty entry, such as an install folder defined as empty, matches nothing.
    if (*system && mine == canonical(QString::fromUtf8(system))) return true;
  }
  return false;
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
  // Only these two exact spellings are mapped, and the comparison counts letter case.
  if (fileName == QLatin1String("Data\\Config.ini") || fileName == QLatin1String("Data/Config.ini"))
    return configIniPath();
  return fileName;
}

QString exeDirWithSlash() {
  return QDir::toNativeSeparators(exeDir() + "/");
}

}  // namespace AppPaths
