#pragma once
#include <QString>

// One value of the settings file per call. Section and key names ignore letter
// case; nothing is cached, so a value written anywhere is seen by the next read.
// The file name "Data\Config.ini" means the settings file of the data folder.
namespace SettingsFile {
QString ReadIniString(const QString& section, const QString& key, const QString& def,
                      const QString& fileName);
int ReadIniInteger(const QString& section, const QString& key, int def, const QString& fileName);
bool ReadIniBool(const QString& section, const QString& key, bool def, const QString& fileName);
bool WriteIniString(const QString& section, const QString& key, const QString& value,
                    const QString& fileName);
bool WriteIniInteger(const QString& section, const QString& key, int value,
                     const QString& fileName);
bool WriteIniBool(const QString& section, const QString& key, bool value, const QString& fileName);
}  // namespace SettingsFile

// The settings file every caller uses.
inline const QString kConfigIni = QStringLiteral("Data\\Config.ini");
