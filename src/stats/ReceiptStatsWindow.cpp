/*
 * Builds the receipt statistics window, which has a grid of receipts and a second grid with the
 * lines of the selected receipt. The constructor lays out the splitters and binds the main grid,
 * result box and chart to the shared statistics controls. It also wires the run button, cell
 * clicks and navigation keys. FormShow sets the grid titles, then restores the show style and
 * loads the saved conditions. Running fills the main grid through RunStat, and selecting a row
 * looks up that receipt's lines by the number in column 1.
 */
#include "ReceiptStatsWindow.h"

#include <QKeyEvent>
#include <QPushButton>
#include <algorithm>

#include "StatChart.h"
#include "StatMoney.h"
#include "StatRun.h"
#include "StringGrid.h"
#include "ui_ReceiptStatsWindow.h"

ReceiptStatsWindow::ReceiptStatsWindow(QWidget* parent)
    : StatWindowBase(parent), ui(std::make_unique<Ui::ReceiptStatsWindow>()) {
  ui->setupUi(this);
  ui->spltr2->setSizes({300, 150});
  ui->spltr1->setStretchFactor(1, 1);
  BindStatControls(ui->sgMain, ui->gbResult, ui->dbcht1, {0, 7}, {2});
  SetStatGridLook(ui->sgMain, false);
  SetStatGridLook(ui->sgDetail, false);
  connect(StatButton(), &QPushButton::clicked, this, &ReceiptStatsWindow::runStatistics);
  connect(ui->sgMain, &StringGrid::CellClicked, this, &ReceiptStatsWindow::showReceiptLines);
  // Moving through the receipts with the keys shows each one's lines, as a click does.
  connect(ui->sgMain, &StringGrid::GridKeyUp, this, [this](QKeyEvent* e) {
    // This runs on key release, when the current row has already moved. It passes CurCol only to
    // fit the click signature, and showReceiptLines ignores it.
    static const int moves[] = {Qt::Key_Up,       Qt::Key_Down, Qt::Key_PageUp,
                                Qt::Key_PageDown, Qt::Key_Home, Qt::Key_End};
    if (std::find(std::begin(moves), std::end(moves), e->key()) != std::end(moves))
      showReceiptLines(ui->sgMain->CurCol(), ui->sgMain->Row());
  });
}

ReceiptStatsWindow::~ReceiptStatsWindow() = default;

void ReceiptStatsWindow::FormShow() {
  SetGridTitles();
  RestoreShowStyle();
  LoadStatConditions();
}

void ReceiptStatsWindow::SetGridTitles() {
  const QStringList main{"序号", "收据编号", "开单日期", "付款方式", "会计",
                         "复核", "出纳",     "总金额",   "收据备注"};
  const int mainWidths[] = {60, 150, 150, 250, 100, 100, 100, 100, 200};
  ui->sgMain->SetColCount(main.size());
  ui->sgMain->SetRowCount(1);
  ui->sgMain->SetTitles(main);
  for (int c = 0; c < main.size(); ++c) ui->sgMain->SetColWidth(c, mainWidths[c]);

  const QStringList detail{"序号", "收据编号", "产品名称", "单位",
                           "数量", "单价",     "金额",     "明细备注"};
  const int detailWidths[] = {60, 150, 200, 100, 100, 100, 100, 200};
  ui->sgDetail->SetColCount(detail.size());
  ui->sgDetail->SetRowCount(1);
  ui->sgDetail->SetTitles(detail);
  for (int c = 0; c < detail.size(); ++c) ui->sgDetail->SetColWidth(c, detailWidths[c]);
}

void ReceiptStatsWindow::runStatistics() {
  // Columns 2 and 7 are 开单日期 and 总金额 in the order SetGridTitles sets.
  RunStat(&StatRun::RunReceiptStat, QStringLiteral("收据总数"), {2, 7});
}

void ReceiptStatsWindow::showReceiptLines(int, int row) {
  // The title row is no receipt.
  if (row < 1 || row >= ui->sgMain->RowCount()) return;
  // Cell takes the column first, so this reads column 1, the 收据编号 of that row.
  StatRun::Result r = StatRun::RunReceiptDetail(ui->sgMain->Cell(1, row));
  // On failure the detail grid keeps the lines it showed before.
  if (!r.ok) return;
  ui->sgDetail->SetPackedRows(std::move(r.rows));
  ui->grpDetail->setTitle(QStringLiteral("收据明细 - 明细总数: %1").arg(r.count));
}
