/*
 * Loads Qt's own qtbase translations for the locale that QtTranslationLocale picks. It looks first
 * in a translations folder beside the executable, then in Qt's installed folder.
 * InstallQtTranslations may run more than once: it removes and deletes the translator it installed
 * before, so only one stays in place. When no file loads, the new translator is deleted and
 * QLocale::c() is returned.
 */
#include "QtTranslations.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>

QLocale QtTranslationLocale(const QLocale& system) {
  if (system.language() == QLocale::Chinese) return system;
  return QLocale(QLocale::Chinese, QLocale::SimplifiedHanScript, QLocale::China);
}

namespace {
// Beside the executable first (a program copied with its translations), then
// the folder of the installed Qt.
QStringList translationDirs() {
  QStringList dirs;
  // The executable's folder can only be asked for once a QCoreApplication exists, so without one
  // only Qt's folder is searched.
  if (QCoreApplication::instance())
    dirs << QCoreApplication::applicationDirPath() + QStringLiteral("/translations");
  dirs << QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  return dirs;
}

bool loadInto(QTranslator* translator, const QLocale& locale) {
  for (const QString& dir : translationDirs()) {
    // The first folder that yields a qtbase file for the locale wins, and the folders after it are
    // not tried.
    if (translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"), dir)) return true;
  }
  return false;
}
}  // namespace

QLocale InstallQtTranslations() {
  static QTranslator* installed = nullptr;
  if (!QCoreApplication::instance()) return QLocale::c();
  if (installed) {
    QCoreApplication::removeTranslator(installed);
    delete installed;
    installed = nullptr;
  }
  // Parented to the application object, which also deletes it at shutdown if it is never replaced.
  auto* translator = new QTranslator(QCoreApplication::instance());
  QLocale locale = QtTranslationLocale(QLocale::system());
  if (!loadInto(translator, locale)) {
    // A Chinese system whose own variant is missing still gets Simplified Chinese.
    locale = QLocale(QLocale::Chinese, QLocale::SimplifiedHanScript, QLocale::China);
    if (!loadInto(translator, locale)) {
      delete translator;
      return QLocale::c();
    }
  }
  QCoreApplication::installTranslator(translator);
  installed = translator;
  return locale;
}
