/*
 * Maps each typed settings key to its section, name and default through one table, and hands every
 * read and write to SettingsFile on kConfigIni. Each accessor finds the key's row with a linear
 * scan, then passes the section, the name and the default converted to the asked type. A key
 * absent from the file reads as that default. The Group accessors take key names chosen by the
 * caller inside a fixed section, and their default is an empty string.
 */
#include "Config.h"

#include "SettingsFile.h"

namespace Config {

namespace {

// One row of the table. Section and name are Latin-1 text, read through section() and name(). The
// default is text that each accessor converts to its own type.
struct Entry {
  Key key;
  const char* section;
  const char* name;
  const char* def;
};

// The default of a flag is "1" or "0".
constexpr Entry kEntries[] = {
    {Key::DatabaseKind, "Main", "DatabaseKind", "access"},
    {Key::DecryptKey, "Main", "DecryptKey", "VesmorReceipt"},
    {Key::AccessPassword, "Main", "AccessPassword", "qmt&bxe"},
    {Key::BackupDir, "Main", "BackupDir", ""},
    {Key::AutoBackupDays, "Main", "AutoBackupDays", "7"},
    {Key::AutoBackupWeeks, "Main", "AutoBackupWeeks", "5"},
    {Key::AutoBackupMonths, "Main", "AutoBackupMonths", "12"},
    {Key::AutoBackupPending, "Main", "AutoBackupPending", "0"},
    {Key::BackupLevel, "Main", "BackupLevel", "3"},
    {Key::ReceiptNOPreCustom, "Main", "ReceiptNOPreCustom", ""},
    {Key::ReceiptNOPreDate, "Main", "ReceiptNOPreDate", ""},
    {Key::ReceiptNOBeginNum, "Main", "ReceiptNOBeginNum", ""},
    {Key::ReceiptTemplateIndex, "Main", "ReceiptTemplateIndex", "0"},
    {Key::ReceiptListFilter, "Main", "ReceiptListFilter", "0"},
    {Key::PrintWithoutDialog, "Main", "PrintWithoutDialog", "0"},
    {Key::MoneyBigFinancial, "Main", "MoneyBigFinancial", "0"},
    // Not yet switched by the user: only the date range. A name or receipt
    // number picked for the user (the first of each list, an empty number)
    // would let the first run find nothing.
    {Key::StatReceiptDate, "Main", "StatReceiptDate", "1"},
    {Key::StatReceiptNO, "Main", "StatReceiptNO", "0"},
    {Key::StatPayType, "Main", "StatPayType", "0"},
    {Key::StatAccount, "Main", "StatAccount", "0"},
    {Key::StatRecheck, "Main", "StatRecheck", "0"},
    {Key::StatCashier, "Main", "StatCashier", "0"},
    {Key::StatShowStyle, "Main", "StatShowStyle", "0"},
    {Key::ServerDataSource, "pgsql", "DataSource", ""},
    {Key::ServerDatabase, "pgsql", "Database", ""},
    {Key::ServerUserID, "pgsql", "UserID", ""},
    {Key::ServerPassword, "pgsql", "Password", ""},
    // Empty: a setting written before the link was encrypted, which keeps
    // working as it did; the settings the program writes carry verify-full.
    {Key::ServerSslMode, "pgsql", "sslmode", ""},
    {Key::ServerSslRootCert, "pgsql", "sslrootcert", ""},
};

// Every Key needs a row here, because a key missing from kEntries falls through to Q_UNREACHABLE.
const Entry& entry(Key key) {
  for (const Entry& e : kEntries)
    if (e.key == key) return e;
  Q_UNREACHABLE();
}

QString section(const Entry& e) {
  return QString::fromLatin1(e.section);
}
QString name(const Entry& e) {
  return QString::fromLatin1(e.name);
}

// Gives the fixed section of a group. A value outside the switch yields an empty section name.
QString groupSection(Group group) {
  switch (group) {
    case Group::TemplatePrinter:
      return QStringLiteral("TemplatePrinter");
    case Group::ColumnWidths:
      return QStringLiteral("ColumnWidths");
  }
  return QString();
}

}  // namespace

QString String(Key key) {
  const Entry& e = entry(key);
  return SettingsFile::ReadIniString(section(e), name(e), QString::fromUtf8(e.def), kConfigIni);
}

// Keeps the key's name and default but reads from the caller's section, so the same key name can
// be looked up under another connection's section.
QString String(Key key, const QString& otherSection) {
  const Entry& e = entry(key);
  return SettingsFile::ReadIniString(otherSection, name(e), QString::fromUtf8(e.def), kConfigIni);
}

// The default is parsed from its text, so "7" gives 7. An empty default, such as
// ReceiptNOBeginNum's, gives 0 if that key is read as an integer.
int Integer(Key key) {
  const Entry& e = entry(key);
  return SettingsFile::ReadIniInteger(section(e), name(e), QByteArray(e.def).toInt(), kConfigIni);
}

// Only the default text "1" counts as true. "0", an empty text and any other text all give false.
bool Bool(Key key) {
  const Entry& e = entry(key);
  return SettingsFile::ReadIniBool(section(e), name(e), qstrcmp(e.def, "1") == 0, kConfigIni);
}

// Each Set overload returns what the file write returns, which is false when the file could not be
// loaded or replaced.
bool Set(Key key, const QString& value) {
  const Entry& e = entry(key);
  return SettingsFile::WriteIniString(section(e), name(e), value, kConfigIni);
}

bool Set(Key key, int value) {
  const Entry& e = entry(key);
  return SettingsFile::WriteIniInteger(section(e), name(e), value, kConfigIni);
}

bool Set(Key key, bool value) {
  const Entry& e = entry(key);
  return SettingsFile::WriteIniBool(section(e), name(e), value, kConfigIni);
}

// No default applies here, so a missing key reads as an empty string.
QString String(Group group, const QString& key) {
  return SettingsFile::ReadIniString(groupSection(group), key, QString(), kConfigIni);
}

bool Set(Group group, const QString& key, const QString& value) {
  return SettingsFile::WriteIniString(groupSection(group), key, value, kConfigIni);
}

// Built from the same table row that reads and writes use, so the text always names the place
// those calls touch.
QString Place(Key key) {
  const Entry& e = entry(key);
  return QStringLiteral("[%1] %2").arg(section(e), name(e));
}

}  // namespace Config
