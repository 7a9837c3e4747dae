/*
 * A dialog showing one student's payments. The constructor sets up an unsortable grid from
 * StudentPayments' titles and widths, runs the query once and fills the grid and captions.
 * Preview, print and the exports then reuse result_ without querying again. Open rejects an empty
 * card number or "0" and otherwise creates a top-level window that deletes itself when closed.
 */
#include "StudentPaymentsWindow.h"

#include "ReportEngine.h"
#include "SheetOutput.h"
#include "StatMoney.h"
#include "StringGrid.h"
#include "UiHandler.h"
#include "ui_StudentPaymentsWindow.h"

StudentPaymentsWindow::StudentPaymentsWindow(const QString& cardNo, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::StudentPaymentsWindow>()) {
  ui->setupUi(this);
  // Sorting would separate lines from their receipt, because the receipt columns are filled only
  // on a receipt's first row.
  ui->sgPayments->SetSortable(false);  // a receipt's lines stay under it
  const QStringList titles = StudentPayments::ColumnTitles();
  ui->sgPayments->SetColCount(titles.size());
  ui->sgPayments->SetTitles(titles);
  const QVector<int> widths = StudentPayments::ColumnWidths();
  for (int c = 0; c < widths.size(); ++c) ui->sgPayments->SetColWidth(c, widths[c]);
  connect(ui->btnPreview, &QPushButton::clicked, this, &StudentPaymentsWindow::previewReport);
  connect(ui->btnPrint, &QPushButton::clicked, this, &StudentPaymentsWindow::printReport);
  connect(ui->btnExportExcel, &QPushButton::clicked, this, &StudentPaymentsWindow::exportXlsx);
  connect(ui->btnExportDoc, &QPushButton::clicked, this, &StudentPaymentsWindow::exportDocx);
  connect(ui->btnExportHtml, &QPushButton::clicked, this, &StudentPaymentsWindow::exportHtml);
  connect(ui->btnClose, &QPushButton::clicked, this, &QDialog::close);

  // A failed query leaves no rows and a count of 0; the window still opens and shows those values.
  result_ = StudentPayments::Run(cardNo);
  ui->sgPayments->SetRows(result_.rows);
  setWindowTitle(StudentPayments::Caption(result_));
  ui->lblStudent->setText(
      QStringLiteral("学生: %1    学生编号: %2")
          .arg(result_.name.isEmpty() ? QStringLiteral("(未登记)") : result_.name, result_.cardNo));
  ui->gbResult->setTitle(QStringLiteral("缴费记录 - 收据: %1张    合计: %2")
                             .arg(result_.count)
                             .arg(StatMoney::CentsText(result_.totalCents)));
}

StudentPaymentsWindow::~StudentPaymentsWindow() = default;

StudentPaymentsWindow* StudentPaymentsWindow::Open(QWidget* parent, const QString& cardNo) {
  // "0" is treated like a blank card number: no student is selected.
  if (cardNo.trimmed().isEmpty() || cardNo.trimmed() == QStringLiteral("0")) {
    ShowHintMsg(QStringLiteral("请先选择学生！"));
    return nullptr;
  }
  auto* w = new StudentPaymentsWindow(cardNo, parent);
  // The window deletes itself when closed, so the returned pointer is valid only while it is open;
  // Qt::Window makes it a separate top-level window even though it has a parent.
  w->setAttribute(Qt::WA_DeleteOnClose);
  w->setWindowFlag(Qt::Window);
  w->show();
  return w;
}

void StudentPaymentsWindow::previewReport() {
  SheetOutput::PrintReport(this, StudentPayments::TemplatePath(),
                           StudentPayments::ReportData(result_), SheetOutput::PrintMode::Preview,
                           StudentPayments::Caption(result_));
}

void StudentPaymentsWindow::printReport() {
  SheetOutput::PrintReport(this, StudentPayments::TemplatePath(),
                           StudentPayments::ReportData(result_), SheetOutput::PrintMode::Print,
                           StudentPayments::Caption(result_));
}

// The export gets a title row first and a total row last, with the sum under the receipt-amount
// column (4). Columns 4, 7, 8 and 9 hold receipt amount, quantity, price and amount and go out as
// numbers; column 1, the date, goes out as a date cell. The int is cast back to SheetOutput::Kind.
void StudentPaymentsWindow::exportAs(int kind) {
  GridExport::Sheet sheet;
  sheet.name = StudentPayments::Caption(result_);
  sheet.rows = result_.rows;
  sheet.rows.prepend(StudentPayments::ColumnTitles());
  sheet.rows << QStringList{QStringLiteral("合计"), QString(), QString(), QString(),
                            StatMoney::CentsText(result_.totalCents)};
  sheet.widths = StudentPayments::ColumnWidths();
  sheet.numericCols = {4, 7, 8, 9};
  sheet.dateCols = {1};
  SheetOutput::Export(this, SheetOutput::Kind(kind), sheet.name, sheet, &lastExportDir_);
}

void StudentPaymentsWindow::exportXlsx() {
  exportAs(int(SheetOutput::Kind::Excel));
}
void StudentPaymentsWindow::exportDocx() {
  exportAs(int(SheetOutput::Kind::Word));
}
void StudentPaymentsWindow::exportHtml() {
  exportAs(int(SheetOutput::Kind::Html));
}
