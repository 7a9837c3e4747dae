/*
 * A statistics navigation panel named framStat: its tree, set up through SetupNavTree, calls
 * openSelectedEntry, which opens the receipt-statistics, sales-statistics or day-closing window
 * through FormRegistry.
 */
#include "StatsPanel.h"

#include "FormRegistry.h"
#include "NavFrame.h"
#include "ui_StatsPanel.h"

StatsPanel::StatsPanel(QWidget* parent) : QWidget(parent), ui(new Ui::StatsPanel) {
  ui->setupUi(this);
  setObjectName(QStringLiteral("framStat"));
  SetupNavTree(ui->sTreeView1, [this] { openSelectedEntry(); });
}

StatsPanel::~StatsPanel() {}

void StatsPanel::openSelectedEntry() {
  // Entries are matched on their exact label text; any other text opens nothing.
  const QString text = SelectedEntryText(ui->sTreeView1);
  if (text == QStringLiteral("收据统计"))
    FormRegistry::Show(WorkWindow::ReceiptStats);
  else if (text == QStringLiteral("销量统计"))
    FormRegistry::Show(WorkWindow::SalesStats);
  else if (text == QStringLiteral("日结"))
    FormRegistry::Show(WorkWindow::DayClosing);
}
