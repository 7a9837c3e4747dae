#pragma once
#include <QString>

class QWidget;

enum class PrintMode { Preview, Print, Pdf };

// Runs the template `templateName` (file Data/Template/<name>.fr3) on the
// stored receipt `receiptNo`: preview window, the system's print dialog, or a
// PDF file at `pdfPath`. Shows its own messages; true when the run completed.
bool PrintReceipt(const QString& receiptNo, const QString& templateName, PrintMode mode,
                  QWidget* parent, const QString& pdfPath = QString());
