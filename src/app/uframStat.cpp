/*
 * The statistics navigation frame, named framStat: its tree calls sTreeView1Click, which opens the
 * receipt-statistics, sales-statistics or day-closing window by exact label, passing its class
 * name to FormRegistry; other labels open nothing.
 */
#include "uframStat.h"

#include "FormRegistry.h"
#include "NavFrame.h"
#include "ui_uframStat.h"

TframStat::TframStat(QWidget* parent) : QWidget(parent), ui(new Ui::TframStat) {
  ui->setupUi(this);
  setObjectName(QStringLiteral("framStat"));
  SetupNavTree(ui->sTreeView1, [this] { sTreeView1Click(); });
}

TframStat::~TframStat() {}

void TframStat::sTreeView1Click() {
  const QString text = SelectedEntryText(ui->sTreeView1);
  if (text == QStringLiteral("收据统计"))
    FormRegistry::Show(QStringLiteral("TfrmStatReceipt"));
  else if (text == QStringLiteral("销量统计"))
    FormRegistry::Show(QStringLiteral("TfrmStatSale"));
  else if (text == QStringLiteral("日结"))
    FormRegistry::Show(QStringLiteral("TfrmDayClosing"));
}
