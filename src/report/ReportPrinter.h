#pragma once
#include <QList>
#include <QPageLayout>
#include <QString>

class QPrinter;
class QWidget;

// Sending a prepared report to a printer: with the template's paper and
// orientation, through the print dialog or straight to the printer last used.
namespace Report {

struct PreparedReport;

// The layout a job of the report asks the printer for: the template's paper
// (any size; one no printer lists goes as a custom size) and orientation,
// without margins.
QPageLayout JobPageLayout(const PreparedReport& report);

// Puts that layout on the printer, with the page drawn from its very corner.
// Must come after the printer is chosen: choosing one (and accepting the print
// dialog) puts that printer's own paper back. False when the printer does not
// take the layout.
bool ApplyJobLayout(const PreparedReport& report, QPrinter* printer);

// The pages (from 0) a job prints: the page range chosen in the dialog, else all.
QList<int> JobPages(const PreparedReport& report, const QPrinter& printer);

// Prints the report. When 打印时不显示打印对话框 is on and the printer last
// used for `templateName` is still installed, the job goes there at once;
// otherwise the print dialog asks (that printer chosen first). The printer
// used is remembered for the template. Shows its own messages; true when the
// job was handed to the printer.
bool PrintReport(const PreparedReport& report, const QString& templateName, QWidget* parent);

}  // namespace Report
