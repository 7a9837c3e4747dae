/*
 * Builds the sales statistics window, a single grid bound to the shared statistics controls and
 * chart. FormShow sets the six column titles and widths, then restores the show style and loads
 * the saved conditions. The button runs the sale statistic into the grid.
 */
#include "SalesStatsWindow.h"

#include <QPushButton>

#include "StatChart.h"
#include "StatMoney.h"
#include "StatRun.h"
#include "StringGrid.h"
#include "ui_SalesStatsWindow.h"

SalesStatsWindow::SalesStatsWindow(QWidget* parent)
    : StatWindowBase(parent), ui(std::make_unique<Ui::SalesStatsWindow>()) {
  ui->setupUi(this);
  ui->spltr1->setStretchFactor(1, 1);
  BindStatControls(ui->sg1, ui->gbResult, ui->dbcht1, {0, 3, 4, 5});
  SetStatGridLook(ui->sg1, true);
  connect(StatButton(), &QPushButton::clicked, this, &SalesStatsWindow::runStatistics);
}

SalesStatsWindow::~SalesStatsWindow() = default;

void SalesStatsWindow::FormShow() {
  SetGridTitles();
  RestoreShowStyle();
  LoadStatConditions();
}

void SalesStatsWindow::SetGridTitles() {
  const QStringList titles{"序号", "产品名称", "产品单位", "数量", "单价", "金额"};
  const int widths[] = {60, 250, 100, 100, 100, 120};
  ui->sg1->SetColCount(titles.size());
  ui->sg1->SetRowCount(1);
  ui->sg1->SetTitles(titles);
  for (int c = 0; c < titles.size(); ++c) ui->sg1->SetColWidth(c, widths[c]);
}

void SalesStatsWindow::runStatistics() {
  // Columns 1 and 5 are 产品名称 and 金额 in the order SetGridTitles sets.
  RunStat(&StatRun::RunSaleStat, QStringLiteral("记录总数"), {1, 5});
}
