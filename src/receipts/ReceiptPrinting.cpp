/*
 * Runs a receipt template. PrintReceipt has PrepareReceipt check, in order, the receipt number,
 * the template name, the template file and the stored receipt. It then reads the template and lays
 * it out over LoadReceiptData's Setting, Main and Detail datasets and pictures. The laid-out
 * report goes to a modal preview, the printer or a PDF file, and each print or export that
 * completes is counted through ReceiptMarks::CountPrint.
 */
#include "ReceiptPrinting.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QStandardPaths>

#include "AppPaths.h"
#include "Money.h"
#include "PrintOptions.h"
#include "PrintSettingStore.h"
#include "ReceiptMarks.h"
#include "ReceiptStore.h"
#include "ReportEngine.h"
#include "ReportIO.h"
#include "ReportPreview.h"
#include "ReportPrinter.h"
#include "ReportRender.h"
#include "UiHandler.h"

namespace {

// The rows `open` reads, as the dataset `name` of a template.
template <typename Open>
Report::Dataset rows(const QString& name, const QString& receiptNo, Open open) {
  // The DataSet is closed only after FromDataSet has read its rows.
  DataSet ds;
  open(ds, receiptNo);
  Report::Dataset out = Report::Dataset::FromDataSet(name, ds);
  ds.Close();
  return out;
}

// A picture file that exists and decodes; a null image otherwise.
QImage picture(const QString& path) {
  // A blank path, or one that is not a regular file, gives a null image without any decoding. A
  // file that fails to decode also gives null, from read().
  if (path.trimmed().isEmpty() || !QFileInfo(path).isFile()) return QImage();
  QImageReader reader(path);
  // Applies the orientation stored in the image file, so a rotated photo prints upright.
  reader.setAutoTransform(true);
  return reader.read();
}

}  // namespace

QString TemplateFilePath(const QString& templateName) {
  return AppPaths::templateDir() + QLatin1Char('/') + templateName + QStringLiteral(".fr3");
}

Report::ReportData LoadReceiptData(const QString& receiptNo) {
  Report::ReportData data;
  const Report::Dataset setting = PrintSettingStore::AsDataset();
  data.add(setting);
  for (const auto& [field, object] :
       {std::pair{"Logo", "picLogo"}, std::pair{"QRCode", "picQRCode"}}) {
    // Each picture path is read from row 0 of Setting. A missing or undecodable picture leaves its
    // object without an image.
    const QImage img = picture(setting.value(0, QLatin1String(field)).toString());
    if (!img.isNull()) data.pictures.insert(QLatin1String(object), img);
  }
  Report::Dataset main = rows(QStringLiteral("Main"), receiptNo, ReceiptStore::OpenPrintMain);
  // What this print carries: the reprint mark from the second print on (the
  // preview shows what the next print would), the stamp of a voided receipt.
  const ReceiptMarks::Marks marks = ReceiptMarks::Of(receiptNo);
  // Two computed columns are appended to Main, and each row gets the two values in the same order,
  // so the field list and the rows stay aligned.
  main.fields << QStringLiteral("ReprintMark") << QStringLiteral("VoidMark");
  for (auto& row : main.rows)
    row << ReceiptMarks::ReprintMark(marks.printCount)
        << (marks.voided ? ReceiptMarks::VoidStamp() : QString());
  // The capital figures on paper in the accountant's form, when 打印设置 asks
  // for it; the stored ones stay as they are.
  const int big = main.fieldIndex(QStringLiteral("TotalMoneyBig"));
  const int total = main.fieldIndex(QStringLiteral("TotalMoney"));
  // This happens only when the option is on and both columns exist. A row whose financial text
  // comes back empty keeps its stored capital figures.
  if (PrintOptions::MoneyBigFinancial() && big >= 0 && total >= 0)
    for (QVector<QVariant>& row : main.rows) {
      const QString financial = Money::GetMoneyBigFinancial(row[total].toDouble());
      if (!financial.isEmpty()) row[big] = financial;
    }
  data.add(main);
  data.add(rows(QStringLiteral("Detail"), receiptNo, ReceiptStore::OpenPrintLines));
  return data;
}

bool PrepareReceipt(const QString& receiptNo, const QString& templateName,
                    Report::PreparedReport* out) {
  // The cheap checks come first, so a missing selection or a missing template file is reported
  // before the template is parsed or the database is asked.
  if (receiptNo.trimmed().isEmpty()) {
    ShowHintMsg(QStringLiteral("请先在收据列表中选择要打印的收据！"));
    return false;
  }
  if (templateName.trimmed().isEmpty()) {
    ShowErrorMsg(QStringLiteral("没有选择收据模板，请先选择收据模板。\n模板目录：%1")
                     .arg(QDir::toNativeSeparators(AppPaths::templateDir())));
    return false;
  }
  const QString path = TemplateFilePath(templateName);
  if (!QFileInfo(path).isFile()) {
    ShowErrorMsg(QStringLiteral("找不到收据模板文件：\n%1").arg(QDir::toNativeSeparators(path)));
    return false;
  }
  Report::ReportTemplate tpl;
  QString error;
  if (!Report::ReadTemplate(path, &tpl, &error)) {
    ShowErrorMsg(error);
    return false;
  }
  if (!ReceiptStore::IsStored(receiptNo)) {
    ShowHintMsg(QStringLiteral("找不到收据“%1”，无法打印！").arg(receiptNo));
    return false;
  }
  *out = Report::Prepare(tpl, LoadReceiptData(receiptNo));
  // A report with no pages counts as a failure, so an empty report never reaches the preview, the
  // printer or a PDF.
  if (out->pages.isEmpty()) {
    ShowHintMsg(QStringLiteral("收据“%1”没有可打印的内容！").arg(receiptNo));
    return false;
  }
  return true;
}

bool PrintReceipt(const QString& receiptNo, const QString& templateName, PrintMode mode,
                  QWidget* parent, const QString& pdfPath) {
  Report::PreparedReport report;
  if (!PrepareReceipt(receiptNo, templateName, &report)) return false;
  report.name = receiptNo;
  switch (mode) {
    case PrintMode::Preview: {
      Report::ReportPreview preview(report, parent);
      preview.setWindowTitle(QStringLiteral("打印预览 - %1 - %2").arg(receiptNo, templateName));
      preview.setPdfName(receiptNo);
      // The lambda captures receiptNo by reference. That holds because exec() runs the preview
      // modally within this scope. Each issue from the preview is counted with its PDF flag.
      preview.setOnIssued([&receiptNo](bool pdf) { ReceiptMarks::CountPrint(receiptNo, pdf); });
      preview.setTemplateName(templateName);
      preview.exec();
      // The keyboard goes back to the window the preview came from, also
      // where no window manager hands it back.
      if (parent) parent->window()->activateWindow();
      // Preview reports success once its window closes, whether or not anything was printed from
      // it.
      return true;
    }
    case PrintMode::Print:
      // When PrintReport returns false, this returns before anything is counted.
      if (!Report::PrintReport(report, templateName, parent)) return false;
      ReceiptMarks::CountPrint(receiptNo, false);
      return true;
    case PrintMode::Pdf: {
      QString file = pdfPath;
      // A given path is used as it is, and no message confirms it. An empty path opens a save
      // dialog that starts in Documents, or in the home folder when that location is unknown.
      const bool asked = file.isEmpty();
      if (asked) {
        QString dir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        if (dir.isEmpty()) dir = QDir::homePath();
        file = GetSaveFileName(parent, QStringLiteral("导出PDF"),
                               dir + QLatin1Char('/') + receiptNo + QStringLiteral(".pdf"),
                               QStringLiteral("PDF 文件 (*.pdf)"));
        if (file.isEmpty()) return false;
        // For example, "r1" becomes "r1.pdf", while "r1.PDF" is kept.
        if (!file.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
          file += QLatin1String(".pdf");
      }
      QString error;
      if (!Report::ExportPdf(report, file, &error)) {
        ShowErrorMsg(error);
        return false;
      }
      ReceiptMarks::CountPrint(receiptNo, true);
      if (asked)
        ShowDoneMsg(QStringLiteral("已导出PDF文件：%1").arg(QDir::toNativeSeparators(file)));
      return true;
    }
  }
  // Reached only for a value outside the three modes.
  return false;
}
