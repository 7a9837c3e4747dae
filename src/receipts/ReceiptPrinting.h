#pragma once
#include <QString>

class QWidget;

namespace Report {
struct ReportData;
struct PreparedReport;
}  // namespace Report

enum class PrintMode { Preview, Print, Pdf };

// Runs the template `templateName` (file Data/Template/<name>.fr3) on the
// stored receipt `receiptNo`: preview window, the system's print dialog, or a
// PDF file at `pdfPath` (asked for with a save dialog when empty; then the
// written file is confirmed). Shows its own messages; true when the run completed.
bool PrintReceipt(const QString& receiptNo, const QString& templateName, PrintMode mode,
                  QWidget* parent, const QString& pdfPath = QString());

// The file of a template: the template folder + name + ".fr3".
QString TemplateFilePath(const QString& templateName);

// The data every template run receives: "Setting" (print settings row 1),
// "Main" (the receipt header joined with its student), "Detail" (its lines in
// stored order) and the pictures picLogo and picQRCode when their files exist.
// With 大写金额按财务规范书写 on, Main's TotalMoneyBig is the financial form.
Report::ReportData LoadReceiptData(const QString& receiptNo);

// Loads the template and lays the receipt out. Shows a message and returns
// false when there is no template, the file is missing or broken, or the
// receipt cannot be found.
bool PrepareReceipt(const QString& receiptNo, const QString& templateName,
                    Report::PreparedReport* out);
