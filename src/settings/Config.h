#pragma once
#include <QString>

// Every key of the settings file Data\Config.ini, typed: its section, its name
// and its default live in one table (Config.cpp). Nothing is cached: a value
// written anywhere is seen by the next read.
namespace Config {

enum class Key {
  // [Main]
  DatabaseKind,          // "access" (the SQLite file) or "pgsql"
  DecryptKey,            // the key of the server password's encrypted form
  AccessPassword,        // the old Windows version's file password
  BackupDir,             // where 备份数据库 writes (empty: the default folder)
  AutoBackupDays,        // automatic backups kept: one a day for so many days,
  AutoBackupWeeks,       // then one a week for so many weeks,
  AutoBackupMonths,      // then one a month for so many months
  AutoBackupPending,     // "1": the data changed after the last automatic backup
  BackupLevel,           // zstd level of the backups of the file (0: not packed)
  ReceiptNOPreCustom,    // receipt number: the fixed prefix
  ReceiptNOPreDate,      // receipt number: "-1" puts the date after the prefix
  ReceiptNOBeginNum,     // receipt number: the running number
  ReceiptTemplateIndex,  // 打印收据: the chosen template
  ReceiptListFilter,     // 打印收据: 当月单据 / 全部单据 …
  PrintWithoutDialog,    // print with the template's remembered printer
  MoneyBigFinancial,     // capital figures in the accountant's form
  StatReceiptDate,       // the statistics' conditions switched on
  StatReceiptNO,
  StatPayType,
  StatAccount,
  StatRecheck,
  StatCashier,
  StatShowStyle,  // grid or chart
  // [pgsql]
  ServerDataSource,  // host:port
  ServerDatabase,
  ServerUserID,
  ServerPassword,     // in the encrypted form only; may be left out for ~/.pgpass
  ServerSslMode,      // libpq's sslmode; absent in a setting from before it was read
  ServerSslRootCert,  // the CA's certificate that signed the server's
};

// Sections whose key names are chosen at run time.
enum class Group {
  TemplatePrinter,  // one printer per template name
  ColumnWidths,     // one list of widths per window's grid
};

QString String(Key key);
int Integer(Key key);
bool Bool(Key key);
bool Set(Key key, const QString& value);
bool Set(Key key, int value);
bool Set(Key key, bool value);

// The same key name in another section (the old connection kinds share the
// names of the server's keys).
QString String(Key key, const QString& section);

QString String(Group group, const QString& name);
bool Set(Group group, const QString& name, const QString& value);

// Where a key stands in the file: "[Main] DatabaseKind" (for messages).
QString Place(Key key);

}  // namespace Config
