#pragma once
#include <QString>

// Where the program keeps its files. The data folder is, in this order:
// the folder named by `--data DIR`; `Data` beside the executable when it
// exists, or when the executable's folder can be written and is not a system
// program folder (a portable copy, the build tree); else `Data` in the user's
// data location (an installed program, e.g. ~/.local/share/vesmor-receipts/Data).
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

// The data folder for a program in `exeDir` when no folder is named.
QString defaultDataDir(const QString& exeDir);
// `Data` in the user's data location (QStandardPaths::AppDataLocation).
QString userDataDir();
// True for the folders packages install programs into (/usr/bin and the
// like, and the install folder this program was built for): a program there
// keeps its data in the user's data location even when it may write there.
bool isSystemProgramDir(const QString& dir);
}  // namespace AppPaths
