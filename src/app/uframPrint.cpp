/*
 * The print navigation frame, named framPrint: its tree calls sTreeView1Click, which opens the
 * print, print-settings or template window by the chosen entry's exact label, passing the window's
 * class name to FormRegistry; other labels open nothing.
 */
#include "uframPrint.h"

#include "FormRegistry.h"
#include "NavFrame.h"
#include "ui_uframPrint.h"

TframPrint::TframPrint(QWidget* parent) : QWidget(parent), ui(new Ui::TframPrint) {
  ui->setupUi(this);
  setObjectName(QStringLiteral("framPrint"));
  SetupNavTree(ui->sTreeView1, [this] { sTreeView1Click(); });
}

TframPrint::~TframPrint() {}

void TframPrint::sTreeView1Click() {
  const QString text = SelectedEntryText(ui->sTreeView1);
  if (text == QStringLiteral("打印收据"))
    FormRegistry::Show(QStringLiteral("TfrmPrint"));
  else if (text == QStringLiteral("打印设置"))
    FormRegistry::Show(QStringLiteral("TfrmPrintSetting"));
  else if (text == QStringLiteral("打印模板"))
    FormRegistry::Show(QStringLiteral("TfrmTemplate"));
}
