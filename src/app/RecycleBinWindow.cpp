/*
 * A work window listing deleted receipts in a grid, with buttons to restore one, refresh the list
 * or empty the bin. Each action goes through RecycleBin and then reloads the grid with
 * refreshList, which numbers the rows and puts the count in the group title; showing the window
 * reloads it too. The hidden id column holds the key that restoreSelected passes back to
 * RecycleBin::Restore.
 */
#include "RecycleBinWindow.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "FormRegistry.h"
#include "ReceiptEntryLink.h"
#include "RecycleBin.h"
#include "StringGrid.h"
#include "UiHandler.h"

namespace {
// Grid columns: 0 number, 1 the bin's id (hidden), 2 receipt number ...
constexpr int kColId = 1, kColNo = 2;
}  // namespace

RecycleBinWindow::RecycleBinWindow(QWidget* parent) : WorkWindowBase(parent) {
  setObjectName(QStringLiteral("frmRecycleBin"));
  auto* top = new QVBoxLayout(this);
  auto* bar = new QHBoxLayout;
  top->addLayout(bar);
  // Makes one button of the bar, connects its click to the given member handler, and adds it in
  // order from the left.
  auto button = [this, bar](const char* name, const QString& text, void (RecycleBinWindow::*h)()) {
    auto* b = new QPushButton(text, this);
    b->setObjectName(QLatin1String(name));
    connect(b, &QPushButton::clicked, this, h);
    bar->addWidget(b);
  };
  button("btnRestore", QStringLiteral("恢复选中收据(&R)"), &RecycleBinWindow::restoreSelected);
  button("btnRefresh", QStringLiteral("刷新(&F)"), &RecycleBinWindow::refreshList);
  button("btnEmpty", QStringLiteral("清空已删除收据(&E)"), &RecycleBinWindow::emptyBin);
  bar->addStretch();
  gbBin_ = new QGroupBox(this);
  gbBin_->setObjectName(QStringLiteral("gbBin"));
  auto* inner = new QVBoxLayout(gbBin_);
  sgBin_ = new StringGrid(gbBin_);
  sgBin_->setObjectName(QStringLiteral("sgBin"));
  inner->addWidget(sgBin_);
  top->addWidget(gbBin_, 1);
  sgBin_->SetColCount(10);
  sgBin_->SetRowCount(1);
  sgBin_->SetTitles({QStringLiteral("序号"), QStringLiteral("ID"), QStringLiteral("收据单号"),
                     QStringLiteral("收据日期"), QStringLiteral("学生编号"),
                     QStringLiteral("总金额"), QStringLiteral("行数"), QStringLiteral("删除时间"),
                     QStringLiteral("删除人"), QStringLiteral("电脑")});
  const int widths[] = {45, -1, 110, 150, 90, 90, 50, 150, 80, 110};
  for (int c = 0; c < 10; ++c) sgBin_->SetColWidth(c, widths[c]);
  sgBin_->SetRowSelect(true);
  sgBin_->SetNumberedFirstCol(true);
}

void RecycleBinWindow::FormShow() {
  refreshList();
}

void RecycleBinWindow::refreshList() {
  QVector<QStringList> rows = RecycleBin::Rows();
  // The number column is added in front, because the rows from RecycleBin start with the id
  // column. Example: the third row gets "3".
  for (int i = 0; i < rows.size(); ++i) rows[i].prepend(QString::number(i + 1));
  gbBin_->setTitle(QStringLiteral("【已删除收据】 总数: %1").arg(rows.size()));
  sgBin_->SetRows(std::move(rows));
}

void RecycleBinWindow::restoreSelected() {
  const int row = sgBin_->Row();
  // A row below 1 or a row with an empty id cell (as in an empty list) has no receipt to restore.
  if (row < 1 || sgBin_->Cell(kColId, row).isEmpty()) {
    ShowHintMsg(QStringLiteral("请先选择要恢复的收据！"));
    return;
  }
  // The number is read first, because refreshList below replaces the grid's contents.
  const QString no = sgBin_->Cell(kColNo, row);
  // An empty text means the restore worked; anything else is the error shown.
  const QString problem = RecycleBin::Restore(sgBin_->Cell(kColId, row).toLongLong());
  if (!problem.isEmpty()) {
    ShowErrorMsg(problem);
    return;
  }
  refreshList();
  // The receipts window shows it again when it is open.
  if (ReceiptEntryLink* print = ReceiptEntryLink::Instance(false)) print->RefreshReceiptList();
  ShowDoneMsg(QStringLiteral("收据 %1 已恢复！").arg(no));
}

void RecycleBinWindow::emptyBin() {
  const int n = RecycleBin::Count();
  if (n == 0) {
    ShowHintMsg(QStringLiteral("没有已删除的收据！"));
    return;
  }
  // A non-empty text is the refusal shown when the current user may not empty the bin.
  if (const QString refused = RecycleBin::OwnerNeeded(); !refused.isEmpty()) {
    ShowErrorMsg(refused);
    return;
  }
  if (!AskConfirm(QStringLiteral("将永久清除 %1 张已删除收据，清除后不能恢复！\n\n选【是】继续，"
                                 "选【否】取消操作")
                      .arg(n)))
    return;
  int removed = 0;
  // The success message uses the count Empty reports, not `n`; a false result is told to the user
  // as no change made.
  if (!RecycleBin::Empty(&removed)) {
    ShowErrorMsg(QStringLiteral("清空已删除收据失败，未作任何改动！"));
    return;
  }
  refreshList();
  ShowDoneMsg(QStringLiteral("已清除 %1 张已删除收据！").arg(removed));
}
