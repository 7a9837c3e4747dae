/*
 * Maps the six condition switches and the display style to settings keys, read and written through
 * Config. It also gives the list of style names, the start date a window proposes and the file
 * name an export proposes.
 */
#include "StatConditions.h"

#include "Config.h"
#include "SettingsFile.h"

namespace StatConditions {

Config::Key FlagKey(Flag flag) {
  switch (flag) {
    case Flag::ReceiptDate:
      return Config::Key::StatReceiptDate;
    case Flag::ReceiptNO:
      return Config::Key::StatReceiptNO;
    case Flag::PayType:
      return Config::Key::StatPayType;
    case Flag::Accountant:
      return Config::Key::StatAccount;
    case Flag::Recheck:
      return Config::Key::StatRecheck;
    case Flag::Cashier:
      return Config::Key::StatCashier;
  }
  // Reached only with a value outside the six enumerators, which then falls back to the date-range
  // key.
  return Config::Key::StatReceiptDate;
}

bool ReadFlag(Flag flag) {
  return Config::Bool(FlagKey(flag));
}

void WriteFlag(Flag flag, bool on) {
  Config::Set(FlagKey(flag), on);
}

int ReadShowStyle() {
  return Config::Integer(Config::Key::StatShowStyle);
}

void WriteShowStyle(int index) {
  Config::Set(Config::Key::StatShowStyle, index);
}

QStringList ShowStyles() {
  return {kNumbersStyle,
          QStringLiteral("条型图表"),
          QStringLiteral("饼型图表"),
          QStringLiteral("折线图表"),
          QStringLiteral("区域图表"),
          QStringLiteral("点型图表")};
}

// Keeps today's year and month and sets the day to 1.
QDate DefaultBegin(const QDate& today) {
  return QDate(today.year(), today.month(), 1);
}

// Month and day are written with two digits each, so month 3 appears as 03.
QString ExportFileName(const QString& caption, const QDate& day) {
  return caption + QStringLiteral("(统计时间") + day.toString(QStringLiteral("yyyy年MM月dd日")) +
         QLatin1Char(')');
}

}  // namespace StatConditions
