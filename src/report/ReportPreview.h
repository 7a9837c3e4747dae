#pragma once
#include <functional>
#include <QDialog>

#include "ReportEngine.h"

class QLabel;
class QScrollArea;

namespace Report {

// Shows prepared pages one under the other at a chosen zoom.
class PageView : public QWidget {
  Q_OBJECT
 public:
  explicit PageView(QWidget* parent = nullptr);
  void setReport(const PreparedReport* report);
  void setZoom(double zoom);  // 1.0: paper size on screen
  double zoom() const { return zoom_; }
  double pxPerMm() const;
  // Top of a page in widget pixels.
  int pageTop(int index) const;
  int pageAt(int y) const;
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  const PreparedReport* report_ = nullptr;
  double zoom_ = 1.0;
};

// The preview window: the receipt as it prints, with 打印 and 导出PDF.
class ReportPreview : public QDialog {
  Q_OBJECT
 public:
  explicit ReportPreview(const PreparedReport& report, QWidget* parent = nullptr);
  const PreparedReport& report() const { return report_; }
  PageView* pageView() const { return view_; }
  // The default file name offered by 导出PDF (without folder).
  void setPdfName(const QString& name) { pdfName_ = name; }
  // The template the pages come from: 打印 uses (and remembers) its printer.
  void setTemplateName(const QString& name) { templateName_ = name; }
  int currentPage() const;
  // Run after a print or PDF made from the preview (true: a PDF); the
  // preview then closes, so that a further print is prepared afresh (a
  // receipt's reprint mark changes with every print).
  void setOnIssued(std::function<void(bool pdf)> f) { onIssued_ = std::move(f); }

  // The actions, public for the toolbar and for tests.
  bool printReport();  // the print dialog (unless one-click printing), then the printer
  bool exportPdf();    // asks for a file name, writes the PDF
  void zoomIn();
  void zoomOut();
  void fitWidth();
  void showPage(int index);

 private:
  void updateStatus();
  PreparedReport report_;
  PageView* view_;
  QScrollArea* scroll_;
  QLabel* status_;
  QString pdfName_;
  std::function<void(bool)> onIssued_;
  QString templateName_;
};

}  // namespace Report
