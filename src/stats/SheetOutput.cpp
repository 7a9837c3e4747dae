/*
 * Turns a statistics grid into a file, or a template into a printed report, with the dialogs
 * around each. Export chooses the extension, filter and title by kind and proposes a name built
 * from the caption and today's date, in the last used folder or the home folder. It writes the
 * file through GridExport, shows a progress window for large sheets and reports the outcome.
 * PrintReport reads a template, fills it with the data, and either shows a modal preview or
 * prints. ReportTemplate registers the resource before it hands out a path.
 */
#include "SheetOutput.h"

#include <QDir>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <memory>

#include "Clock.h"
#include "ReportEngine.h"
#include "ReportIO.h"
#include "ReportPreview.h"
#include "ReportPrinter.h"
#include "ReportRender.h"
#include "StatConditions.h"
#include "UiHandler.h"

// The templates live in a static library: their resource is registered by hand.
static void initReportResources() {
  // The flag makes the registration happen once, on the first call.
  static bool done = false;
  if (done) return;
  done = true;
  Q_INIT_RESOURCE(reports);
}

namespace SheetOutput {

QString ReportTemplate(const QString& name) {
  initReportResources();
  // For example, a name "receipt" gives ":/reports/receipt.fr3".
  return QStringLiteral(":/reports/") + name + QStringLiteral(".fr3");
}

namespace {
// Rows exported before the progress window is worth showing.
constexpr int kProgressRows = 5000;
}  // namespace

void Export(QWidget* parent, Kind kind, const QString& caption, const GridExport::Sheet& sheet,
            QString* lastDir, bool* busy) {
  QString ext, filter, title;
  switch (kind) {
    case Kind::Excel:
      ext = QStringLiteral("xlsx");
      filter = QStringLiteral("Excel文件 (*.xlsx)");
      title = QStringLiteral("导出Excel");
      break;
    case Kind::Word:
      ext = QStringLiteral("docx");
      filter = QStringLiteral("Word文件 (*.docx)");
      title = QStringLiteral("导出Word");
      break;
    case Kind::Html:
      ext = QStringLiteral("html");
      filter = QStringLiteral("Html文件 (*.html)");
      title = QStringLiteral("导出Html");
      break;
  }
  // A null or empty lastDir falls back to the home folder.
  const QString dir = lastDir && !lastDir->isEmpty() ? *lastDir : QDir::homePath();
  const QString proposed =
      QDir(dir).filePath(StatConditions::ExportFileName(caption, Clock::today()) + '.' + ext);
  QString path = GetSaveFileName(parent, title, proposed, filter);
  // A cancelled dialog, or a path of only spaces, ends the export with no message.
  if (path.trimmed().isEmpty()) return;
  // "stats" becomes "stats.xlsx", while a path that already has any suffix, even another one, is
  // kept as typed.
  if (QFileInfo(path).suffix().isEmpty()) path += '.' + ext;
  // The folder is remembered before writing, so a failed export still changes it.
  if (lastDir) *lastDir = QFileInfo(path).absolutePath();

  std::unique_ptr<QProgressDialog> progress;
  // The row count includes the title row, so 5001 rows in all gets a progress window. Without a
  // cancel button the export cannot be stopped, and the window appears only after 300 ms.
  if (sheet.rows.size() > kProgressRows) {
    progress = std::make_unique<QProgressDialog>(QStringLiteral("正在导出，请稍候…"), QString(), 0,
                                                 int(sheet.rows.size()), parent);
    progress->setWindowTitle(title);
    progress->setWindowModality(Qt::WindowModal);
    progress->setMinimumDuration(300);
    progress->setCancelButton(nullptr);
  }
  // The total is ignored because the dialog's maximum is already the row count. setValue on a
  // modal dialog also processes events, which keeps the window responsive.
  const GridExport::Progress step = [&](int done, int) {
    if (progress) progress->setValue(done);
  };
  if (busy) *busy = true;
  QString error;
  QStringList cut;
  bool ok = false;
  switch (kind) {
    case Kind::Excel:
      ok = GridExport::WriteXlsx(path, sheet, &error, step, &cut);
      break;
    case Kind::Word:
      ok = GridExport::WriteDocx(path, sheet, &error, step);
      break;
    case Kind::Html:
      ok = GridExport::WriteHtml(path, sheet, caption, &error, step);
      break;
  }
  // busy is cleared whether the write succeeded or failed.
  if (busy) *busy = false;
  // The progress window closes before any message box opens.
  progress.reset();
  // Only the xlsx writer reports cut cells, so this hint appears only for Excel.
  if (ok && !cut.isEmpty())
    ShowHintMsg(GridExport::CutCellsMessage(cut));  // written, but not every text whole
  else if (ok)
    ShowDoneMsg(QStringLiteral("导出成功！"));
  else
    ShowErrorMsg(QStringLiteral("导出失败：") + error);
}

bool PrintReport(QWidget* parent, const QString& templatePath, const Report::ReportData& data,
                 PrintMode mode, const QString& name) {
  Report::ReportTemplate tpl;
  QString error;
  if (!Report::ReadTemplate(templatePath, &tpl, &error)) {
    ShowErrorMsg(error);
    return false;
  }
  Report::PreparedReport report = Report::Prepare(tpl, data);
  report.name = name;
  // A preview always returns true, whatever the user does in it, while printing returns the result
  // of Report::PrintReport.
  if (mode == PrintMode::Preview) {
    Report::ReportPreview preview(report, parent);
    preview.setWindowTitle(QStringLiteral("打印预览 - %1").arg(name));
    preview.setPdfName(name);
    preview.exec();
    return true;
  }
  // The A4 paper of the report reaches the printer, as a receipt's does.
  return Report::PrintReport(report, name, parent);
}

}  // namespace SheetOutput
