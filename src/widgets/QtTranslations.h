#pragma once
#include <QLocale>

// Qt's own texts (standard dialog buttons, file and print dialogs, the
// context menus of text boxes) in the language of the program's windows:
// the system's Chinese when the system speaks Chinese, Simplified Chinese
// otherwise. Returns the locale whose translations were loaded; a default
// QLocale::C when none could be found (the program goes on in Qt's English).
QLocale InstallQtTranslations();

// The locale chosen for a system locale (exposed for tests).
QLocale QtTranslationLocale(const QLocale& system);
