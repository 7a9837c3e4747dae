/*
 * Reads and writes single values of an INI file through SimpleIni, loading the whole file again on
 * every call. load() strips a UTF-8 byte order mark. When the bytes are not valid UTF-8, it
 * re-decodes them as GB18030, so SimpleIni always parses UTF-8. A write loads the file, changes
 * one key, serialises it and replaces the file through QSaveFile, so other sections and keys stay.
 * Integer and boolean reads parse trimmed text and fall back to the caller's default when the key
 * is missing or is not a number.
 */
#include "SettingsFile.h"

#include <sys/stat.h>
#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <optional>

#include "AppPaths.h"

#define SI_CONVERT_ICU
#include <SimpleIni.h>

namespace {

// Reads the file into `ini`. A missing file is an empty file. Files written by
// older Windows installations are GB18030; they are converted to UTF-8 here.
bool load(const QString& path, CSimpleIniA& ini) {
  // Unicode mode makes SimpleIni take the text as UTF-8. Single-key mode keeps one value per key.
  ini.SetUnicode(true);
  ini.SetMultiKey(false);
  QFile f(path);
  // A missing file loads as empty, so the first write creates it.
  if (!f.exists()) return true;
  if (!f.open(QIODevice::ReadOnly)) return false;
  QByteArray bytes = f.readAll();
  if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
  // With a stateless decoder, hasError() afterwards tells whether any byte sequence was invalid
  // UTF-8.
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = utf8.decode(bytes);
  if (utf8.hasError()) {
    QStringDecoder gb("GB18030");
    // If the GB18030 codec is unavailable, the original bytes go to SimpleIni unchanged.
    if (gb.isValid()) {
      text = gb.decode(bytes);
      bytes = text.toUtf8();
    }
  }
  return ini.LoadData(bytes.constData(), size_t(bytes.size())) >= 0;
}

std::optional<QString> readValue(const QString& section, const QString& key,
                                 const QString& fileName) {
  CSimpleIniA ini;
  if (!load(AppPaths::resolveIniName(fileName), ini)) return std::nullopt;
  // The nullptr default tells a missing key apart from a key with an empty value.
  const char* v = ini.GetValue(section.toUtf8().constData(), key.toUtf8().constData(), nullptr);
  if (!v) return std::nullopt;
  return QString::fromUtf8(v);
}

// Replaces the file atomically: other sections, keys and comments stay.
bool writeValue(const QString& section, const QString& key, const QString& value,
                const QString& fileName) {
  const QString path = AppPaths::resolveIniName(fileName);
  CSimpleIniA ini;
  if (!load(path, ini)) return false;
  // SetValue adds the section or the key when it is absent. A negative result is an error and
  // leaves the file untouched.
  if (ini.SetValue(section.toUtf8().constData(), key.toUtf8().constData(),
                   value.toUtf8().constData()) < 0)
    return false;
  std::string out;
  if (ini.Save(out) < 0) return false;
  QSaveFile f(path);
  if (!f.open(QIODevice::WriteOnly)) return false;
  // A file that holds the server's password is its owner's alone, from
  // before it takes the file's name.
  const char* password = ini.GetValue("pgsql", "Password", "");
  // This runs before any bytes are written. Once the [pgsql] Password value is non-empty, the
  // temporary file is made owner read/write only, so commit() renames a file that is already
  // restricted.
  if (password && *password && ::fchmod(f.handle(), S_IRUSR | S_IWUSR) != 0) {
    f.cancelWriting();
    return false;
  }
  // A short write cancels the save, which leaves the previous file in place.
  if (f.write(out.data(), qint64(out.size())) != qint64(out.size())) {
    f.cancelWriting();
    return false;
  }
  return f.commit();
}

// Surrounding spaces are ignored: " 12 " gives 12, while "12a" or an empty text gives nullopt.
std::optional<int> toInt(const QString& text) {
  bool ok = false;
  const int v = text.trimmed().toInt(&ok);
  if (!ok) return std::nullopt;
  return v;
}

}  // namespace

namespace SettingsFile {

QString ReadIniString(const QString& section, const QString& key, const QString& def,
                      const QString& fileName) {
  CSimpleIniA ini;
  if (!load(AppPaths::resolveIniName(fileName), ini)) return QString();
  const char* v = ini.GetValue(section.toUtf8().constData(), key.toUtf8().constData(), nullptr);
  return v ? QString::fromUtf8(v) : def;
}

int ReadIniInteger(const QString& section, const QString& key, int def, const QString& fileName) {
  CSimpleIniA ini;
  if (!load(AppPaths::resolveIniName(fileName), ini)) return -1;
  const char* v = ini.GetValue(section.toUtf8().constData(), key.toUtf8().constData(), nullptr);
  if (!v) return def;
  return toInt(QString::fromUtf8(v)).value_or(def);
}

// Any non-zero number reads as true, so "2" is true. A non-number such as "yes" falls back to def.
bool ReadIniBool(const QString& section, const QString& key, bool def, const QString& fileName) {
  const auto v = readValue(section, key, fileName);
  if (!v) return def;
  const auto n = toInt(*v);
  return n ? *n != 0 : def;
}

bool WriteIniString(const QString& section, const QString& key, const QString& value,
                    const QString& fileName) {
  return writeValue(section, key, value, fileName);
}

bool WriteIniInteger(const QString& section, const QString& key, int value,
                     const QString& fileName) {
  return writeValue(section, key, QString::number(value), fileName);
}

bool WriteIniBool(const QString& section, const QString& key, bool value, const QString& fileName) {
  return writeValue(section, key, value ? QStringLiteral("1") : QStringLiteral("0"), fileName);
}

}  // namespace SettingsFile
