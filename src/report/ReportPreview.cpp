/*
 * Shows a prepared report in a dialog, with PageView stacking the pages vertically with a fixed
 * pixel gap and painting each through PaintPage, and ReportPreview placing that view in a scroll
 * area between a toolbar and a status line. Zoom and page navigation both rely on the view's
 * pageTop geometry: a zoom change resizes the view through sizeHint, and a page jump sets the
 * vertical scroll bar. The dialog keeps its own copy of the report, and the view points at that
 * copy. Printing and PDF export hand the report to the printer and render functions, then, when an
 * issue callback is set, run it and close the dialog.
 */
#include "ReportPreview.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>
#include <cmath>

#include "ReportPrinter.h"
#include "ReportRender.h"
#include "UiHandler.h"

namespace Report {

namespace {
constexpr int kPageGap = 16;  // pixels around and between pages
}

PageView::PageView(QWidget* parent) : QWidget(parent) {
  // The grey window colour fills the area around the white pages, and auto-fill makes Qt paint it
  // before paintEvent runs.
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, QColor(0x80, 0x80, 0x80));
  setPalette(pal);
}

void PageView::setReport(const PreparedReport* report) {
  report_ = report;
  // The scroll area only scrolls over the widget's own size, so the view must resize whenever the
  // report or zoom changes, or it keeps its old extent.
  resize(sizeHint());
  update();
}

void PageView::setZoom(double zoom) {
  // Zoom is clamped to 10%–800%, so repeated 1.25 steps stop at 8.0 instead of growing the widget
  // without bound.
  zoom_ = qBound(0.1, zoom, 8.0);
  resize(sizeHint());
  update();
}

double PageView::pxPerMm() const {
  // Millimetres to screen pixels: at 96 logical dpi and zoom 1 this is about 3.78 px per mm, so a
  // 210 mm page is about 794 px wide.
  return logicalDpiX() / 25.4 * zoom_;
}

int PageView::pageTop(int index) const {
  // Sums a leading gap, then each earlier page's rounded-up height plus one gap; two 100 mm pages
  // at 3.78 px/mm give tops 16 and 410, and pageTop(2) gives the total of 804 that sizeHint uses.
  int y = kPageGap;
  for (int i = 0; report_ && i < index && i < report_->pages.size(); ++i)
    y += int(std::ceil(report_->pages[i].size.height() * pxPerMm())) + kPageGap;
  return y;
}

int PageView::pageAt(int y) const {
  if (!report_) return 0;
  // Walks back from the last page and returns the first whose top, less one gap, is at or above y,
  // so the gap above a page counts as part of it; anything higher, or an empty report, gives 0.
  for (int i = report_->pages.size() - 1; i > 0; --i)
    if (y >= pageTop(i) - kPageGap) return i;
  return 0;
}

QSize PageView::sizeHint() const {
  if (!report_ || report_->pages.isEmpty()) return QSize(200, 200);
  double w = 0;
  for (const PreparedPage& p : report_->pages) w = qMax(w, p.size.width());
  // The width is the widest page plus a gap on each side, and the height is the top of an imagined
  // page after the last one.
  return QSize(int(std::ceil(w * pxPerMm())) + 2 * kPageGap, pageTop(report_->pages.size()));
}

void PageView::paintEvent(QPaintEvent* e) {
  QPainter p(this);
  if (!report_) return;
  const double scale = pxPerMm();
  for (int i = 0; i < report_->pages.size(); ++i) {
    const PreparedPage& page = report_->pages[i];
    // Each page is centred horizontally, so pages of different widths share one centre axis.
    const QRectF r((width() - page.size.width() * scale) / 2, pageTop(i), page.size.width() * scale,
                   page.size.height() * scale);
    // Pages that miss the exposed area are skipped, so scrolling repaints only the visible pages;
    // the 4 px growth covers the 3 px shadow.
    if (!r.toAlignedRect().adjusted(-4, -4, 4, 4).intersects(e->rect())) continue;
    // The shadow is a translucent copy offset down and right, drawn first so the white page covers
    // all of it but one edge.
    p.fillRect(r.translated(3, 3), QColor(0, 0, 0, 90));
    p.fillRect(r, Qt::white);
    PaintPage(p, page, scale, r.topLeft());
  }
}

ReportPreview::ReportPreview(const PreparedReport& report, QWidget* parent)
    : QDialog(parent), report_(report) {
  setObjectName(QStringLiteral("frmPreview"));
  setWindowTitle(QStringLiteral("打印预览 - %1").arg(report_.name));
  setWindowFlag(Qt::WindowMaximizeButtonHint, true);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto* bar = new QToolBar(this);
  bar->setObjectName(QStringLiteral("tbPreview"));
  bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  // Each action gets a standard style icon, an object name and a triggered connection to its
  // lambda, and it is returned so the print button can take focus later.
  const auto add = [&](const char* name, const QString& text, QStyle::StandardPixmap icon,
                       auto slot) {
    QAction* a = bar->addAction(style()->standardIcon(icon), text);
    a->setObjectName(QLatin1String(name));
    connect(a, &QAction::triggered, this, slot);
    return a;
  };
  QAction* print =
      add("actPrint", QStringLiteral("打印"), QStyle::SP_DialogOkButton, [this] { printReport(); });
  add("actPdf", QStringLiteral("导出PDF"), QStyle::SP_DialogSaveButton, [this] { exportPdf(); });
  bar->addSeparator();
  add("actZoomIn", QStringLiteral("放大"), QStyle::SP_ArrowUp, [this] { zoomIn(); });
  add("actZoomOut", QStringLiteral("缩小"), QStyle::SP_ArrowDown, [this] { zoomOut(); });
  add("actFitWidth", QStringLiteral("适合宽度"), QStyle::SP_TitleBarMaxButton,
      [this] { fitWidth(); });
  bar->addSeparator();
  add("actPrevPage", QStringLiteral("上一页"), QStyle::SP_ArrowLeft,
      [this] { showPage(currentPage() - 1); });
  add("actNextPage", QStringLiteral("下一页"), QStyle::SP_ArrowRight,
      [this] { showPage(currentPage() + 1); });
  bar->addSeparator();
  add("actClose", QStringLiteral("关闭"), QStyle::SP_DialogCloseButton, [this] { accept(); });
  layout->addWidget(bar);
  // Texts cut to their boxes are told before the receipt goes on paper.
  auto* cut = new QLabel(this);
  cut->setObjectName(QStringLiteral("lblCutTexts"));
  cut->setContentsMargins(8, 4, 8, 4);
  cut->setWordWrap(true);
  cut->setStyleSheet(QStringLiteral("QLabel { color: #b00000; background: #fff3d0; }"));
  cut->setText(QStringLiteral("注意：有 %1 处文字超出了模板中的框，只印出框内能容下的部分，"
                              "并以“…”结尾。请缩短文字，或在模板中加大这些框。")
                   .arg(report_.cutTexts));
  // The warning row stays hidden when no text was cut.
  cut->setVisible(report_.cutTexts > 0);
  layout->addWidget(cut);

  scroll_ = new QScrollArea(this);
  scroll_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  scroll_->setBackgroundRole(QPalette::Dark);
  view_ = new PageView;
  // The view points at the dialog's member copy, not at the constructor argument, so the pointer
  // stays valid as long as the dialog does.
  view_->setReport(&report_);
  scroll_->setWidget(view_);
  // A stretch of 1 gives the scroll area all the height the other rows leave.
  layout->addWidget(scroll_, 1);
  status_ = new QLabel(this);
  status_->setObjectName(QStringLiteral("lblPage"));
  status_->setContentsMargins(8, 3, 8, 3);
  layout->addWidget(status_);
  // Scrolling by any means, including showPage, refreshes the page number.
  connect(scroll_->verticalScrollBar(), &QScrollBar::valueChanged, this,
          [this] { updateStatus(); });
  resize(1000, 760);
  updateStatus();
  // The tool bar's buttons take the keyboard (Tab walks them, Space or Enter
  // presses), and the preview opens on 打印: a clerk who cannot see the page
  // hears where he is and what Enter does; Esc closes.
  for (QAction* a : bar->actions())
    if (QWidget* b = bar->widgetForAction(a)) b->setFocusPolicy(Qt::TabFocus);
  scroll_->setAccessibleName(QStringLiteral("收据预览"));
  if (QWidget* b = bar->widgetForAction(print)) b->setFocus(Qt::OtherFocusReason);
}

int ReportPreview::currentPage() const {
  // A page becomes current once its band reaches one third of the way down the viewport, not only
  // when its top reaches the edge.
  return view_->pageAt(scroll_->verticalScrollBar()->value() + scroll_->viewport()->height() / 3);
}

void ReportPreview::updateStatus() {
  // An empty report shows page 0 of 0, and the zoom is rounded to a whole percent, so 1.5625 shows
  // as 156%.
  status_->setText(QStringLiteral("第 %1 页 / 共 %2 页    缩放 %3%")
                       .arg(report_.pages.isEmpty() ? 0 : currentPage() + 1)
                       .arg(report_.pages.size())
                       .arg(int(std::lround(view_->zoom() * 100))));
}

void ReportPreview::zoomIn() {
  // zoomOut divides by the same 1.25 factor, so one step in and one step out return to the same
  // zoom unless the clamp stepped in.
  view_->setZoom(view_->zoom() * 1.25);
  updateStatus();
}

void ReportPreview::zoomOut() {
  view_->setZoom(view_->zoom() / 1.25);
  updateStatus();
}

void ReportPreview::fitWidth() {
  double w = 0;
  for (const PreparedPage& p : report_.pages) w = qMax(w, p.size.width());
  // No pages, or only zero-width ones, leave the zoom as it is and avoid a division by zero.
  if (w <= 0) return;
  const double avail = scroll_->viewport()->width() - 2 * kPageGap;
  // This zoom makes the widest page fill the viewport less its side gaps; with 600 px free, a 150
  // mm page at 96 dpi gets 600 / 567 ≈ 1.06.
  view_->setZoom(avail / (w * view_->logicalDpiX() / 25.4));
  updateStatus();
}

void ReportPreview::showPage(int index) {
  if (report_.pages.isEmpty()) return;
  index = qBound(0, index, int(report_.pages.size()) - 1);
  // Scrolls so that half a gap of grey shows above the page; the scroll bar clamps values past its
  // range, so late pages may stop short of the top.
  scroll_->verticalScrollBar()->setValue(view_->pageTop(index) - kPageGap / 2);
  updateStatus();
}

bool ReportPreview::printReport() {
  // A cancelled or failed print leaves the preview open, and the false passed to the callback
  // marks a print, not a PDF.
  if (!PrintReport(report_, templateName_, this)) return false;
  if (onIssued_) {
    onIssued_(false);
    accept();
  }
  return true;
}

bool ReportPreview::exportPdf() {
  QString dir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  // The home folder is used when no documents location is known.
  if (dir.isEmpty()) dir = QDir::homePath();
  const QString suggested =
      dir + QLatin1Char('/') + (pdfName_.isEmpty() ? report_.name : pdfName_) + ".pdf";
  QString file = GetSaveFileName(this, QStringLiteral("导出PDF"), suggested,
                                 QStringLiteral("PDF 文件 (*.pdf)"));
  if (file.isEmpty()) return false;
  // Adds the extension unless the name already ends in .pdf in any letter case.
  if (!file.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)) file += QLatin1String(".pdf");
  QString error;
  // ExportPdf fills in the message to show, and on failure the dialog stays open and the callback
  // does not run.
  if (!ExportPdf(report_, file, &error)) {
    ShowErrorMsg(error);
    return false;
  }
  ShowDoneMsg(QStringLiteral("已导出PDF文件：%1").arg(QDir::toNativeSeparators(file)));
  if (onIssued_) {
    onIssued_(true);
    accept();
  }
  return true;
}

}  // namespace Report
