// The settings reader on arbitrary files: reading never crashes and never
// changes the file; a value written is read back.
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include "SettingsFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Static, so one temporary folder is made once and reused by every fuzz input; each run
  // overwrites the same Config.ini.
  static QTemporaryDir dir;
  const QString file = dir.path() + QStringLiteral("/Config.ini");
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  {
    // The inner scope closes the file, so the bytes are flushed before the reads below open it.
    QFile f(file);
    // An input whose file cannot be written is skipped without running any reads.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
    f.write(bytes);
  }
  SettingsFile::ReadIniString(QStringLiteral("Main"), QStringLiteral("DatabaseKind"), QString(),
                              file);
  SettingsFile::ReadIniInteger(QStringLiteral("Main"), QStringLiteral("ReceiptNOBeginNum"), 0,
                               file);
  SettingsFile::ReadIniBool(QStringLiteral("Main"), QStringLiteral("DirectLogin"), false, file);
  SettingsFile::ReadIniString(QStringLiteral("pgsql"), QStringLiteral("Password"), QString(), file);
  {
    QFile f(file);
    // Any read that rewrote or normalised the file makes the bytes differ and traps.
    if (!f.open(QIODevice::ReadOnly) || f.readAll() != bytes) __builtin_trap();  // read-only
  }
  // The check runs only when the write reports success. The value mixes a non-ASCII character and
  // a space, and both must come back unchanged.
  if (SettingsFile::WriteIniString(QStringLiteral("Fuzz"), QStringLiteral("Key"),
                                   QStringLiteral("值 value"), file) &&
      SettingsFile::ReadIniString(QStringLiteral("Fuzz"), QStringLiteral("Key"), QString(), file) !=
          QStringLiteral("值 value"))
    __builtin_trap();
  return 0;
}
