/*
 * The print navigation panel: each click or Enter in its entry tree runs openSelectedEntry, which
 * opens the work window matching the selected entry's text; any other text, including none, opens
 * nothing.
 */
#include "PrintPanel.h"

#include "FormRegistry.h"
#include "NavFrame.h"
#include "ui_PrintPanel.h"

PrintPanel::PrintPanel(QWidget* parent) : QWidget(parent), ui(new Ui::PrintPanel) {
  ui->setupUi(this);
  setObjectName(QStringLiteral("framPrint"));
  SetupNavTree(ui->sTreeView1, [this] { openSelectedEntry(); });
}

PrintPanel::~PrintPanel() {}

void PrintPanel::openSelectedEntry() {
  const QString text = SelectedEntryText(ui->sTreeView1);
  if (text == QStringLiteral("打印收据"))
    FormRegistry::Show(WorkWindow::ReceiptEntry);
  else if (text == QStringLiteral("打印设置"))
    FormRegistry::Show(WorkWindow::PrintSettings);
  else if (text == QStringLiteral("打印模板"))
    FormRegistry::Show(WorkWindow::Templates);
}
