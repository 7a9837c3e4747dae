#include "PrintOptions.h"

#include "Config.h"

namespace PrintOptions {

namespace {

// A template name as a key of the settings file: the characters the file
// format gives a meaning (and '%') are written as %XX, the rest as it is.
QString keyOf(const QString& templateName) {
  QString key;
  for (const QChar c : templateName) {
    if (c == QLatin1Char('%') || c == QLatin1Char('=') || c == QLatin1Char(';') ||
        c == QLatin1Char('#') || c == QLatin1Char('[') || c == QLatin1Char(']') ||
        c.unicode() < 0x20)
      key += QStringLiteral("%%1").arg(c.unicode(), 2, 16, QLatin1Char('0')).toUpper();
    else
      key += c;
  }
  // Blanks at either end would be lost.
  if (key.startsWith(QLatin1Char(' '))) key.replace(0, 1, QStringLiteral("%20"));
  if (key.endsWith(QLatin1Char(' '))) key.replace(key.size() - 1, 1, QStringLiteral("%20"));
  return key;
}

}  // namespace

bool PrintWithoutDialog() {
  return Config::Bool(Config::Key::PrintWithoutDialog);
}

bool SetPrintWithoutDialog(bool on) {
  return Config::Set(Config::Key::PrintWithoutDialog, on);
}

bool MoneyBigFinancial() {
  return Config::Bool(Config::Key::MoneyBigFinancial);
}

bool SetMoneyBigFinancial(bool on) {
  return Config::Set(Config::Key::MoneyBigFinancial, on);
}

QString TemplatePrinter(const QString& templateName) {
  if (templateName.trimmed().isEmpty()) return QString();
  return Config::String(Config::Group::TemplatePrinter, keyOf(templateName)).trimmed();
}

bool SetTemplatePrinter(const QString& templateName, const QString& printerName) {
  if (templateName.trimmed().isEmpty()) return false;
  return Config::Set(Config::Group::TemplatePrinter, keyOf(templateName), printerName);
}

}  // namespace PrintOptions
