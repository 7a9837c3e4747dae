#pragma once
#include <QStringList>

// Options of the command line.
struct StartOptions {
  QString dataDir;        // --data DIR
  bool selfTest = false;  // --self-test
  QString error;          // set when the arguments cannot be understood
};
StartOptions ParseStartOptions(const QStringList& args);

// Fonts with real Chinese glyphs and the common look of every window.
void ApplyLook();
// Prepares the data folder: settings, database, templates. False when the
// database cannot be opened or created.
bool PrepareDataFolder();
