/*
 * One window edits whichever name-list table its NameListKind names. A row click copies the hidden
 * ID and the name into the selection and the edit box. Add, update and delete validate through
 * CheckInput, write through NameListStore and show the outcome in the hint line. They then rebind
 * the grid and, for some kinds, let the receipt entry window reload its list. The grid is rebuilt
 * and refilled each time the window is shown.
 */
#include "NameListWindow.h"

#include <QTimer>

#include "FormCommon.h"
#include "FormRegistry.h"
#include "GridFill.h"
#include "HintLine.h"
#include "ListGrid.h"
#include "NameListStore.h"
#include "ReceiptEntryLink.h"
#include "StringGrid.h"
#include "ui_NameListWindow.h"

NameListWindow::NameListWindow(const NameListKind& kind, QWidget* parent)
    : WorkWindowBase(parent), kind_(kind), ui(new Ui::NameListWindow) {
  ui->setupUi(this);
  setObjectName(kind_.objectName);
  setWindowTitle(kind_.caption);
  FormCommon::SetPixelFont(this, 13);
  FormCommon::SetEditButtons(this, ui->btnAdd, ui->btnUpdate, ui->btnDelete, ui->btnClean);

  // The hint line's auto-hide timer is created here and stored in tmrAutoHideMsg.
  hint_ = FormCommon::MakeHintLine(this, ui->lblMsg, &tmrAutoHideMsg);

  connect(ui->btnAdd, &QPushButton::clicked, this, &NameListWindow::addName);
  connect(ui->btnUpdate, &QPushButton::clicked, this, &NameListWindow::updateName);
  connect(ui->btnDelete, &QPushButton::clicked, this, &NameListWindow::deleteName);
  connect(ui->btnClean, &QPushButton::clicked, this, &NameListWindow::clearInput);
  connect(ui->sgList, &StringGrid::CellClicked, this, [this](int, int) { showSelectedRow(); });
}

NameListWindow::~NameListWindow() {}

void NameListWindow::FormShow() {
  InitGrid();
  BindGrid();
}

void NameListWindow::InitGrid() {
  ListGrid::InitGrid(
      ui->sgList,
      {{QStringLiteral("序号"), 60}, {QStringLiteral("ID"), -1}, {kind_.caption, 1020}});
}

void NameListWindow::BindGrid() {
  FillGrid(ui->sgList, NameListStore::NameRows(kind_.list), ui->gbList);
}

void NameListWindow::ShowHint(const QString& result) {
  hint_->Show(result);
}

void NameListWindow::showSelectedRow() {
  const int row = ui->sgList->Row();
  // A row below 1 is the title row or no row at all, so the selection and the edit box stay as
  // they were.
  if (row < 1) return;
  id_ = ui->sgList->Cell(1, row);
  name_ = ui->sgList->Cell(2, row);
  ui->edtName->setText(name_);
  ui->btnUpdate->setEnabled(true);
  ui->btnDelete->setEnabled(true);
}

bool NameListWindow::CheckInput() {
  // inputName_ is set before the empty check, so for a kind that accepts empty names a blank entry
  // passes on as an empty string.
  inputName_ = ui->edtName->text().trimmed();
  if (kind_.acceptsEmptyName) return true;
  if (inputName_.isEmpty()) {
    ShowHint(QStringLiteral("请填写名称！"));
    ui->edtName->setFocus();
    return false;
  }
  return true;
}

void NameListWindow::ClearInput() {
  ui->edtName->clear();
}

// The receipt entry window lives in another library: reach it through the
// registry (created hidden when it does not exist yet) and let it refill its
// list of this table.
void NameListWindow::RefreshPrintList() {
  if (!kind_.refreshesPrintList) return;
  // When no receipt entry window instance is returned, nothing is refreshed.
  if (ReceiptEntryLink* print = ReceiptEntryLink::Instance()) print->RefreshNameList(kind_.list);
}

void NameListWindow::AfterChange() {
  BindGrid();
  RefreshPrintList();
}

void NameListWindow::addName() {
  if (!CheckInput()) return;
  // The duplicate check runs before the insert; a name already stored gives a hint naming it and
  // writes nothing.
  if (NameListStore::NameExists(kind_.list, inputName_)) {
    ShowHint(QStringLiteral("名称已存在: ") + inputName_);
    return;
  }
  if (!NameListStore::InsertName(kind_.list, inputName_)) {
    ShowHint(QStringLiteral("增加失败！"));
    return;
  }
  ShowHint(QStringLiteral("增加成功！"));
  AfterChange();
  ClearInput();
}

void NameListWindow::updateName() {
  if (!CheckInput()) return;
  // The update acts on the ID of the last clicked row. ClearInput leaves that ID in place, so a
  // second update goes to the same row.
  if (!NameListStore::UpdateName(kind_.list, id_, inputName_)) {
    ShowHint(QStringLiteral("修改失败！"));
    return;
  }
  ShowHint(QStringLiteral("修改成功！"));
  AfterChange();
  if (kind_.disableAfterChange) {
    ui->btnUpdate->setEnabled(false);
    ui->btnDelete->setEnabled(false);
  }
  ClearInput();
}

void NameListWindow::deleteName() {
  // Delete needs no input check and acts on the last clicked row's ID.
  if (!NameListStore::DeleteName(kind_.list, id_)) {
    ShowHint(QStringLiteral("删除失败！"));
    return;
  }
  ShowHint(QStringLiteral("删除成功！"));
  AfterChange();
  if (kind_.disableAfterChange) {
    ui->btnUpdate->setEnabled(false);
    ui->btnDelete->setEnabled(false);
  }
  ClearInput();
}

void NameListWindow::clearInput() {
  ClearInput();
}
