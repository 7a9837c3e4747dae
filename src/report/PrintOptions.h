#pragma once
#include <QString>

// What 打印设置 keeps for this desk in Config.ini, beside the print settings
// row every desk shares: one-click printing, the form of the printed capital
// figures, and the printer last used for each template.
namespace PrintOptions {

// 打印时不显示打印对话框: print straight to the template's remembered printer.
bool PrintWithoutDialog();
bool SetPrintWithoutDialog(bool on);

// 大写金额按财务规范书写: the printed capital figures in the accountant's form
// (the stored capital figures stay as they are).
bool MoneyBigFinancial();
bool SetMoneyBigFinancial(bool on);

// The printer last chosen for a template; empty when there is none.
QString TemplatePrinter(const QString& templateName);
bool SetTemplatePrinter(const QString& templateName, const QString& printerName);

}  // namespace PrintOptions
