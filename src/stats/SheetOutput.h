#pragma once
#include <QString>

#include "GridExport.h"

class QWidget;
namespace Report {
struct ReportData;
}

// What the statistics windows do with a table they show: export it to a
// file the user names (xlsx, docx, html), or print it through a report
// template. Each shows its own messages.
namespace SheetOutput {

enum class Kind { Excel, Word, Html };
// Asks for the file (proposing caption + "(统计时间…)" in *lastDir), writes
// the sheet and says how it went: "导出成功！", the cells that were cut, or
// the error. `busy` is set while the file is written.
void Export(QWidget* parent, Kind kind, const QString& caption, const GridExport::Sheet& sheet,
            QString* lastDir, bool* busy = nullptr);

enum class PrintMode { Preview, Print };
// Lays `data` out with the template file `templatePath` and previews or
// prints it. False when the template cannot be read or printing failed.
bool PrintReport(QWidget* parent, const QString& templatePath, const Report::ReportData& data,
                 PrintMode mode, const QString& name);

// The path of a report template shipped with the statistics ("日结").
QString ReportTemplate(const QString& name);

}  // namespace SheetOutput
