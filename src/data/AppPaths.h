#pragma once
#include <QString>

// Where the program keeps its files: the folder `Data` beside the executable,
// or the folder named by `--data DIR`.
namespace AppPaths {
// Overrides the data folder (the `--data` option, tests). An empty text restores the default.
void setDataDir(const QString& dir);
QString dataDir();        // absolute, without trailing slash
QString databasePath();   // dataDir()/Data.mdb
QString configIniPath();  // dataDir()/Config.ini
QString templateDir();    // dataDir()/Template
// "Data\Config.ini" (either slash) means the settings file in the data folder;
// any other name is used as it stands.
QString resolveIniName(const QString& fileName);
// The executable's folder with a trailing separator, as the connection strings show it.
QString exeDirWithSlash();
}  // namespace AppPaths
