/*
 * Reads the old Config.ini as GB18030 text, walks it line by line as an INI file and writes each
 * key into this program's settings file through SettingsFile::WriteIniString. Each key ends up in
 * either taken or left. Passwords of the old connection sections and our own Main keys go to left
 * with a reason; every other key is written under the section and key name as found.
 */
#include "OldConfig.h"

#include <unicode/ucnv.h>

#include <QFile>
#include <QList>
#include <QPair>

#include "SettingsFile.h"

namespace OldConfig {
namespace {

// Our own settings the old program never wrote: an old file does not steer
// them (the database kind, its keys, the backups).
const QStringList kOursOnly{"DatabaseKind",       "DecryptKey",        "AccessPassword",
                            "BackupDir",          "AutoBackupDays",    "AutoBackupWeeks",
                            "AutoBackupMonths",   "AutoBackupPending", "BackupLevel",
                            "PrintWithoutDialog", "MoneyBigFinancial"};
// The old program's other database kinds; their passwords stay behind.
const QStringList kConnectionSections{"mssql", "sybase_oledb", "sybase_odbc"};

std::optional<QString> FromGb18030(const QByteArray& bytes) {
  UErrorCode status = U_ZERO_ERROR;
  UConverter* conv = ucnv_open("GB18030", &status);
  if (U_FAILURE(status)) return std::nullopt;
  // Two UTF-16 units per input byte is more than any GB18030 sequence yields, and the extra unit
  // takes the terminating NUL; n excludes it, so truncate keeps just the text.
  QString out(bytes.size() * 2 + 1, Qt::Uninitialized);
  const int32_t n = ucnv_toUChars(conv, reinterpret_cast<UChar*>(out.data()), int32_t(out.size()),
                                  bytes.constData(), int32_t(bytes.size()), &status);
  ucnv_close(conv);
  if (U_FAILURE(status)) return std::nullopt;
  out.truncate(n);
  return out;
}

}  // namespace

std::optional<Carried> CarryOver(const QString& path, QString* why) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    if (why) *why = QString("旧版设置文件 %1 读不出：%2").arg(path, file.errorString());
    return std::nullopt;
  }
  const auto text = FromGb18030(file.readAll());
  if (!text) {
    if (why) *why = QString("旧版设置文件 %1 不是 GB18030 文本").arg(path);
    return std::nullopt;
  }
  Carried carried;
  QString section;
  for (QString line : text->split('\n')) {
    // Splitting on '\n' and trimming also drops the '\r' of Windows line ends.
    line = line.trimmed();
    if (line.isEmpty() || line.startsWith(';') || line.startsWith('#')) continue;
    if (line.startsWith('[') && line.endsWith(']')) {
      section = line.mid(1, line.size() - 2).trimmed();
      continue;
    }
    const qsizetype eq = line.indexOf('=');
    // Lines without '=', with an empty key, or before the first section header are skipped.
    if (eq <= 0 || section.isEmpty()) continue;
    const QString key = line.left(eq).trimmed();
    const QString value = line.mid(eq + 1).trimmed();
    const QString where = section + '/' + key;
    // Section names match in any letter case, so [MSSQL] counts as mssql.
    if (kConnectionSections.contains(section, Qt::CaseInsensitive) &&
        key.compare("Password", Qt::CaseInsensitive) == 0) {
      carried.left << where + "：旧版的密码只以弱加密保存，未带入";
      continue;
    }
    if (section.compare("Main", Qt::CaseInsensitive) == 0 &&
        kOursOnly.contains(key, Qt::CaseInsensitive)) {
      carried.left << where + "：本程序自己的设置，旧版设置不改动它";
      continue;
    }
    // A failed write ends the carry at once; the keys written before it stay written.
    if (!SettingsFile::WriteIniString(section, key, value, kConfigIni)) {
      if (why) *why = QString("设置 %1 写不进设置文件").arg(where);
      return std::nullopt;
    }
    carried.taken << QString("%1 = %2").arg(where, value);
  }
  return carried;
}

}  // namespace OldConfig
