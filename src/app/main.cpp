#include <QApplication>
#include <cstdio>

#include "ADOHelper.h"
#include "AppPaths.h"
#include "AppStart.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationDisplayName(QStringLiteral("Vesmor教育培训学校收据打印软件 V2.0"));
  const StartOptions options = ParseStartOptions(QApplication::arguments());
  if (!options.error.isEmpty()) {
    std::fprintf(stderr, "%s\n", qPrintable(options.error));
    return 2;
  }
  if (!options.dataDir.isEmpty()) AppPaths::setDataDir(options.dataDir);
  ApplyLook();
  if (!PrepareDataFolder()) {
    std::fprintf(stderr, "cannot open the database in %s\n", qPrintable(AppPaths::dataDir()));
    return 1;
  }
  if (options.selfTest) return 0;
  return 0;
}
