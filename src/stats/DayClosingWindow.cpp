/*
 * Window that takes a date range and an optional cashier, runs DayClosing::Run() and shows the
 * rows in a grid. It keeps the last successful Result for preview, print and export. Every output
 * action goes through haveResult(), so nothing is printed or exported before a run has succeeded.
 * A failed run leaves the previous result in place. Return and Enter anywhere inside the window
 * press the statistics button.
 */
#include "DayClosingWindow.h"

#include <QHeaderView>
#include <QShortcut>

#include "Clock.h"
#include "ComboFill.h"

#include "ReportEngine.h"
#include "SheetOutput.h"
#include "StatMoney.h"
#include "StringGrid.h"
#include "UiHandler.h"
#include "ui_DayClosingWindow.h"

namespace {
// Pixel widths of the columns of ColumnTitles(), used by both the grid and the exports. FormShow
// indexes this array by title, so it must hold at least as many entries as there are titles.
const int kWidths[] = {90, 220, 90, 110, 300};
}

DayClosingWindow::DayClosingWindow(QWidget* parent)
    : WorkWindowBase(parent), ui(std::make_unique<Ui::DayClosingWindow>()) {
  ui->setupUi(this);
  ui->sgClosing->SetSortable(false);  // the sections stay in their order
  // The count and amount columns (2 and 3) are right-aligned; the row argument is ignored.
  ui->sgClosing->SetAlignmentHook([](int col, int) -> Qt::Alignment {
    return (col == 2 || col == 3 ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
  });
  connect(ui->btnStat, &QPushButton::clicked, this, &DayClosingWindow::runStatistics);
  connect(ui->btnToday, &QPushButton::clicked, this, &DayClosingWindow::showToday);
  connect(ui->chkCashier, &QCheckBox::clicked, this, &DayClosingWindow::toggleCashier);
  connect(ui->btnPreview, &QPushButton::clicked, this, &DayClosingWindow::previewReport);
  connect(ui->btnPrint, &QPushButton::clicked, this, &DayClosingWindow::printReport);
  connect(ui->btnExportExcel, &QPushButton::clicked, this, &DayClosingWindow::exportXlsx);
  connect(ui->btnExportDoc, &QPushButton::clicked, this, &DayClosingWindow::exportDocx);
  connect(ui->btnExportHtml, &QPushButton::clicked, this, &DayClosingWindow::exportHtml);
  for (int key : {Qt::Key_Return, Qt::Key_Enter}) {
    auto* sc = new QShortcut(QKeySequence(key), this);
    // Scoped to this window and its children, so Enter pressed elsewhere does not run this
    // closing.
    sc->setContext(Qt::WidgetWithChildrenShortcut);
    connect(sc, &QShortcut::activated, ui->btnStat, &QPushButton::click);
  }
}

DayClosingWindow::~DayClosingWindow() = default;

void DayClosingWindow::FormShow() {
  const QStringList titles = DayClosing::ColumnTitles();
  ui->sgClosing->SetColCount(titles.size());
  // One empty row stands until the first run fills the grid.
  ui->sgClosing->SetRowCount(1);
  ui->sgClosing->SetTitles(titles);
  for (int c = 0; c < titles.size(); ++c) ui->sgClosing->SetColWidth(c, kWidths[c]);
  showToday();
  ComboFill::BindNameComboBox(NameList::Cashier, ui->cbCashier);
}

DayClosing::Query DayClosingWindow::CurrentQuery() const {
  DayClosing::Query q;
  q.begin = ui->deBegin->date();
  q.end = ui->deEnd->date();
  // The cashier is taken only when the box is ticked; otherwise the query covers everyone.
  if (ui->chkCashier->isChecked()) q.cashier = ui->cbCashier->currentText().trimmed();
  return q;
}

void DayClosingWindow::showToday() {
  ui->deBegin->setDate(Clock::today());
  ui->deEnd->setDate(Clock::today());
}

void DayClosingWindow::toggleCashier() {
  ui->cbCashier->setEnabled(ui->chkCashier->isChecked());
}

void DayClosingWindow::runStatistics() {
  const DayClosing::Query q = CurrentQuery();
  if (q.begin > q.end) {
    ShowHintMsg(QStringLiteral("开始日期不能晚于结束日期！"));
    return;
  }
  // A ticked box with an empty name is refused, instead of being taken as every cashier.
  if (ui->chkCashier->isChecked() && q.cashier.isEmpty()) {
    ShowHintMsg(QStringLiteral("请选择收款人！"));
    return;
  }
  DayClosing::Result r = DayClosing::Run(q);
  // result_ is replaced only on success, so the previous closing stays printable after a failed
  // run.
  if (!r.ok) return;  // already reported
  result_ = std::move(r);
  ui->sgClosing->SetRows(DayClosing::Rows(result_));
  ui->gbResult->setTitle(QStringLiteral("日结结果 - %1 - 收据: %2张    合计: %3")
                             .arg(DayClosing::PeriodText(q))
                             .arg(result_.count)
                             .arg(StatMoney::CentsText(result_.totalCents)));
}

bool DayClosingWindow::haveResult() {
  if (result_.ok) return true;
  ShowHintMsg(QStringLiteral("请先点击“统计”做出日结！"));
  return false;
}

void DayClosingWindow::previewReport() {
  if (!haveResult()) return;
  SheetOutput::PrintReport(this, DayClosing::TemplatePath(), DayClosing::ReportData(result_),
                           SheetOutput::PrintMode::Preview, DayClosing::Caption(result_.query));
}

void DayClosingWindow::printReport() {
  if (!haveResult()) return;
  SheetOutput::PrintReport(this, DayClosing::TemplatePath(), DayClosing::ReportData(result_),
                           SheetOutput::PrintMode::Print, DayClosing::Caption(result_.query));
}

void DayClosingWindow::exportAs(int kind) {
  if (!haveResult()) return;
  GridExport::Sheet sheet;
  sheet.name = DayClosing::Caption(result_.query);
  sheet.rows = DayClosing::Rows(result_);
  // The titles become row 0, which every writer treats as the header row.
  sheet.rows.prepend(DayClosing::ColumnTitles());
  for (int w : kWidths) sheet.widths << w;
  // Cells of columns 2 and 3 are written as numbers where their text parses as one. Amounts with
  // exactly two decimals get the money format.
  sheet.numericCols = {2, 3};
  SheetOutput::Export(this, SheetOutput::Kind(kind), sheet.name, sheet, &lastExportDir_);
}

void DayClosingWindow::exportXlsx() {
  // The kind travels as an int through exportAs() and is cast back to SheetOutput::Kind there.
  exportAs(int(SheetOutput::Kind::Excel));
}
void DayClosingWindow::exportDocx() {
  exportAs(int(SheetOutput::Kind::Word));
}
void DayClosingWindow::exportHtml() {
  exportAs(int(SheetOutput::Kind::Html));
}
