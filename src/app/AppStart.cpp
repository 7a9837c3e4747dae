#include "AppStart.h"

#include <QApplication>
#include <QDir>
#include <QFont>
#include <QFontDatabase>

#include "ADOHelper.h"
#include "AppPaths.h"

StartOptions ParseStartOptions(const QStringList& args) {
  StartOptions o;
  for (int i = 1; i < args.size(); ++i) {
    const QString& a = args[i];
    if (a == QLatin1String("--self-test")) {
      o.selfTest = true;
    } else if (a == QLatin1String("--data")) {
      if (i + 1 >= args.size()) {
        o.error = QStringLiteral("--data 需要一个文件夹");
        return o;
      }
      o.dataDir = args[++i];
    } else if (a.startsWith(QLatin1String("--data="))) {
      o.dataDir = a.mid(7);
    }
  }
  return o;
}

void ApplyLook() {
  QApplication::setStyle(QStringLiteral("Fusion"));
  // The automatic fallback picks Japanese glyph shapes; name a Chinese font.
  QFont f(QStringLiteral("WenQuanYi Micro Hei"));
  f.setPointSize(10);
  QApplication::setFont(f);
}

bool PrepareDataFolder() {
  QDir().mkpath(AppPaths::dataDir());
  QDir().mkpath(AppPaths::templateDir());
  return ADOHelper::OpenConnection(3, QString());
}
