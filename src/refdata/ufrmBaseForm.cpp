/*
 * Runs a generic name-list editor whose table, caption and behaviour flags come from the
 * NameListKind passed in, so one form serves several reference tables. FormShow builds the grid
 * and fills it from the table. A grid click copies the row's ID and name into id_, name_ and the
 * edit box, and enables update and delete. Add, update and delete validate through CheckInput into
 * inputName_ and call the MyHelper store routine. After a change they show a hint, and AfterChange
 * rebinds the grid and, for kinds that ask for it, has the receipt entry window reload its list of
 * the same table.
 */
#include "ufrmBaseForm.h"

#include <QTimer>

#include "FormCommon.h"
#include "FormRegistry.h"
#include "GridFill.h"
#include "HintLine.h"
#include "ListGrid.h"
#include "MyHelper.h"
#include "ReceiptEntryLink.h"
#include "StringGrid.h"
#include "ui_ufrmBaseForm.h"

TfrmBaseForm::TfrmBaseForm(const NameListKind& kind, QWidget* parent)
    : TWorkForm(parent), kind_(kind), ui(new Ui::TfrmBaseForm) {
  ui->setupUi(this);
  // mid(1) drops only the leading character of the kind's class name; an empty className gives an
  // empty object name.
  setObjectName(kind_.className.mid(1));  // frmSchool, frmPayType …
  setWindowTitle(kind_.caption);
  FormCommon::SetPixelFont(this, 13);
  FormCommon::SetEditButtons(this, ui->btnAdd, ui->btnUpdate, ui->btnDelete, ui->btnClean);

  // The hint line writes into lblMsg and receives the address of tmrAutoHideMsg, which nothing
  // else in this form assigns.
  hint_ = FormCommon::MakeHintLine(this, ui->lblMsg, &tmrAutoHideMsg);

  connect(ui->btnAdd, &QPushButton::clicked, this, &TfrmBaseForm::btnAddClick);
  connect(ui->btnUpdate, &QPushButton::clicked, this, &TfrmBaseForm::btnUpdateClick);
  connect(ui->btnDelete, &QPushButton::clicked, this, &TfrmBaseForm::btnDeleteClick);
  connect(ui->btnClean, &QPushButton::clicked, this, &TfrmBaseForm::btnCleanClick);
  // The clicked cell's coordinates are dropped; sgListClick reads the grid's current row instead.
  connect(ui->sgList, &StringGrid::CellClicked, this, [this](int, int) { sgListClick(); });
}

TfrmBaseForm::~TfrmBaseForm() {}

void TfrmBaseForm::FormShow() {
  InitGrid();
  BindGrid();
}

void TfrmBaseForm::InitGrid() {
  // Column 0 holds the running number, column 1 the ID (width -1) and column 2 the name under the
  // kind's caption. sgListClick reads columns 1 and 2 by these positions, so a change of order
  // here must be matched there.
  ListGrid::InitGrid(
      ui->sgList,
      {{QStringLiteral("序号"), 60}, {QStringLiteral("ID"), -1}, {kind_.caption, 1020}});
}

void TfrmBaseForm::BindGrid() {
  FillGrid(ui->sgList, MyHelper::NameRows(kind_.table), ui->gbList);
}

void TfrmBaseForm::ShowHint(const QString& result) {
  hint_->Show(result);
}

void TfrmBaseForm::sgListClick() {
  const int row = ui->sgList->Row();
  // Row 0 is the header row, so a click there, or no current row at all, leaves the selection and
  // buttons unchanged.
  if (row < 1) return;
  id_ = ui->sgList->Cell(1, row);
  name_ = ui->sgList->Cell(2, row);
  ui->edtName->setText(name_);
  ui->btnUpdate->setEnabled(true);
  ui->btnDelete->setEnabled(true);
}

bool TfrmBaseForm::CheckInput() {
  inputName_ = ui->edtName->text().trimmed();
  // Kinds that accept an empty name skip the check, so inputName_ may reach the store empty.
  if (kind_.acceptsEmptyName) return true;
  if (inputName_.isEmpty()) {
    ShowHint(QStringLiteral("请填写名称！"));
    ui->edtName->setFocus();
    return false;
  }
  return true;
}

void TfrmBaseForm::ClearInput() {
  ui->edtName->clear();
}

// The receipt entry window lives in another library: reach it through the
// registry (created hidden when it does not exist yet) and let it refill its
// list of this table.
void TfrmBaseForm::RefreshPrintList() {
  if (!kind_.refreshesPrintList) return;
  // When Instance() yields null the refresh is skipped without a hint.
  if (ReceiptEntryLink* print = ReceiptEntryLink::Instance()) print->RefreshNameList(kind_.table);
}

void TfrmBaseForm::AfterChange() {
  BindGrid();
  RefreshPrintList();
}

void TfrmBaseForm::btnAddClick() {
  if (!CheckInput()) return;
  // The duplicate check runs before the insert, so a repeated name gets its own hint instead of a
  // store failure; update makes no such check.
  if (MyHelper::NameExists(kind_.table, inputName_)) {
    ShowHint(QStringLiteral("名称已存在: ") + inputName_);
    return;
  }
  if (!MyHelper::InsertName(kind_.table, inputName_)) {
    ShowHint(QStringLiteral("增加失败！"));
    return;
  }
  ShowHint(QStringLiteral("增加成功！"));
  AfterChange();
  ClearInput();
}

void TfrmBaseForm::btnUpdateClick() {
  if (!CheckInput()) return;
  // id_ comes from the last grid click, so the update applies to that row even if the edit box was
  // retyped since.
  if (!MyHelper::UpdateName(kind_.table, id_, inputName_)) {
    ShowHint(QStringLiteral("修改失败！"));
    return;
  }
  ShowHint(QStringLiteral("修改成功！"));
  AfterChange();
  // With disableAfterChange off, the buttons stay enabled and id_ still names the changed row, so
  // a further update or delete applies to it again.
  if (kind_.disableAfterChange) {
    ui->btnUpdate->setEnabled(false);
    ui->btnDelete->setEnabled(false);
  }
  ClearInput();
}

void TfrmBaseForm::btnDeleteClick() {
  // Delete asks for no confirmation and reads no input: it removes the row whose ID the last grid
  // click stored.
  if (!MyHelper::DeleteName(kind_.table, id_)) {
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

void TfrmBaseForm::btnCleanClick() {
  // Only the edit box is cleared; id_ and the enabled buttons stay as they were.
  ClearInput();
}
