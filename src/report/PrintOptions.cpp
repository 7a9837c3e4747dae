#include "PrintOptions.h"

#include "IniHelper.h"

namespace PrintOptions {

namespace {

const QString kMain = QStringLiteral("Main");
const QString kPrintWithoutDialog = QStringLiteral("PrintWithoutDialog");
const QString kMoneyBigFinancial = QStringLiteral("MoneyBigFinancial");
// One key per template name.
const QString kTemplatePrinter = QStringLiteral("TemplatePrinter");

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
  return IniHelper::ReadIniBool(kMain, kPrintWithoutDialog, false, kConfigIni);
}

bool SetPrintWithoutDialog(bool on) {
  return IniHelper::WriteIniBool(kMain, kPrintWithoutDialog, on, kConfigIni);
}

bool MoneyBigFinancial() {
  return IniHelper::ReadIniBool(kMain, kMoneyBigFinancial, false, kConfigIni);
}

bool SetMoneyBigFinancial(bool on) {
  return IniHelper::WriteIniBool(kMain, kMoneyBigFinancial, on, kConfigIni);
}

QString TemplatePrinter(const QString& templateName) {
  if (templateName.trimmed().isEmpty()) return QString();
  return IniHelper::ReadIniString(kTemplatePrinter, keyOf(templateName), QString(), kConfigIni)
      .trimmed();
}

bool SetTemplatePrinter(const QString& templateName, const QString& printerName) {
  if (templateName.trimmed().isEmpty()) return false;
  return IniHelper::WriteIniString(kTemplatePrinter, keyOf(templateName), printerName, kConfigIni);
}

}  // namespace PrintOptions
