#include "ShippedTemplates.h"

#include <QDir>
#include <QFile>

#include "TemplateFiles.h"

// The templates live in a static library: their resource must be registered by hand.
static void initResources() {
  static bool done = false;
  if (done) return;
  done = true;
  Q_INIT_RESOURCE(templates);
}

namespace {

const QString kExt = QStringLiteral(".fr3");

QString resourceDir() {
  return QStringLiteral(":/templates");
}

}  // namespace

QStringList ShippedTemplateNames() {
  initResources();
  return TemplateFiles::SearchFiles(resourceDir(), true, kExt);
}

bool InstallShippedTemplates(const QString& templateDir) {
  initResources();
  if (templateDir.isEmpty()) return false;
  if (!QDir().mkpath(templateDir)) return false;
  if (!TemplateFiles::SearchFiles(templateDir, false, kExt).isEmpty()) return true;
  for (const QString& name : ShippedTemplateNames()) {
    const QString target = templateDir + QLatin1Char('/') + name + kExt;
    if (!QFile::copy(resourceDir() + QLatin1Char('/') + name + kExt, target)) continue;
    // Files copied out of the program are read-only; the designer must be able to save them.
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                      QFile::WriteGroup | QFile::ReadOther);
  }
  return !TemplateFiles::SearchFiles(templateDir, false, kExt).isEmpty();
}
