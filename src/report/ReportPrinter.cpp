#include "ReportPrinter.h"

#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>
#include <cmath>

#include "PrintOptions.h"
#include "ReportEngine.h"
#include "ReportRender.h"
#include "UiHandler.h"

namespace Report {

namespace {

QString sizeText(const QSizeF& mm) {
  return QStringLiteral("%1 × %2 毫米")
      .arg(QString::number(mm.width(), 'g', 6), QString::number(mm.height(), 'g', 6));
}

bool sameSize(const QSizeF& a, const QSizeF& b) {
  // Page sizes travel in points: a custom size comes back within a point.
  constexpr double kMmPerPt = 25.4 / 72;
  return std::fabs(a.width() - b.width()) < kMmPerPt &&
         std::fabs(a.height() - b.height()) < kMmPerPt;
}

// The installed printer of that name, or nothing when it is gone.
bool printerInstalled(const QString& name) {
  return !name.isEmpty() && !QPrinterInfo::printerInfo(name).isNull();
}

}  // namespace

QPageLayout JobPageLayout(const PreparedReport& report) {
  const QPageSize size(report.paper, QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
  return QPageLayout(size, report.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                     QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

bool ApplyJobLayout(const PreparedReport& report, QPrinter* printer) {
  printer->setFullPage(true);
  const QPageLayout wanted = JobPageLayout(report);
  printer->setPageLayout(wanted);
  const QPageLayout got = printer->pageLayout();
  return got.orientation() == wanted.orientation() &&
         sameSize(got.pageSize().size(QPageSize::Millimeter), report.paper);
}

QList<int> JobPages(const PreparedReport& report, const QPrinter& printer) {
  QList<int> pages;
  const bool range = printer.printRange() == QPrinter::PageRange;
  const QPageRanges ranges = printer.pageRanges();
  for (int i = 0; i < report.pages.size(); ++i) {
    if (range && !ranges.isEmpty() && !ranges.contains(i + 1)) continue;
    pages << i;
  }
  return pages;
}

bool PrintReport(const PreparedReport& report, const QString& templateName, QWidget* parent) {
  if (report.pages.isEmpty()) return false;
  QPrinter printer(QPrinter::HighResolution);
  printer.setDocName(report.name);
  const QString remembered = PrintOptions::TemplatePrinter(templateName);
  if (printerInstalled(remembered)) printer.setPrinterName(remembered);
  ApplyJobLayout(report, &printer);
  // A remembered printer that is gone: the dialog asks for another one.
  const bool ask = !PrintOptions::PrintWithoutDialog() || !printerInstalled(remembered);
  if (ask) {
    if (!UiHandler::current()->printDialog(&printer, parent, QStringLiteral("打印收据"),
                                           int(report.pages.size())))
      return false;
  }
  // The dialog (and a change of printer in it) puts the printer's own paper
  // back: the receipt's paper goes on again, and never silently becomes A4.
  if (!ApplyJobLayout(report, &printer)) {
    ShowErrorMsg(QStringLiteral("打印机“%1”不接受收据模板的纸张（%2），未打印。")
                     .arg(printer.printerName(), sizeText(report.paper)));
    return false;
  }
  const QList<int> pages = JobPages(report, printer);
  if (pages.isEmpty()) {
    ShowHintMsg(
        QStringLiteral("所选页码范围内没有收据页（共 %1 页），未打印。").arg(report.pages.size()));
    return false;
  }
  if (!PrintPages(report, &printer, pages)) {
    ShowErrorMsg(QStringLiteral("打印失败：无法在打印机“%1”上打印。").arg(printer.printerName()));
    return false;
  }
  if (printer.outputFormat() == QPrinter::NativeFormat && !printer.printerName().isEmpty())
    PrintOptions::SetTemplatePrinter(templateName, printer.printerName());
  return true;
}

}  // namespace Report
