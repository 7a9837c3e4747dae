/*
 * Edits the product list: code, name, unit, price and remark, with unit and remark picked from
 * name lists kept in their own tables. FormShow builds the grid, fills both combo boxes and loads
 * all products into filter_. From filter_, the search box narrows what the grid shows without
 * going back to the store. A grid click copies the row into the edit fields and keeps its ID in
 * id_. CheckInput validates the fields into input_, which add and update hand to ProductStore. The
 * price box is guarded by an event filter that drops the keystrokes ProductStore::PriceKeyAccepted
 * refuses.
 */
#include "ufrmProduct.h"

#include <QKeyEvent>
#include <QTimer>

#include "ADOHelper.h"
#include "ComboFill.h"
#include "FormCommon.h"
#include "HintLine.h"
#include "ListGrid.h"
#include "Money.h"
#include "MyHelper.h"
#include "StringGrid.h"
#include "ui_ufrmProduct.h"

TfrmProduct::TfrmProduct(QWidget* parent) : TWorkForm(parent), ui(new Ui::TfrmProduct) {
  ui->setupUi(this);
  setObjectName(QStringLiteral("frmProduct"));
  setWindowTitle(QStringLiteral("课程项目"));
  FormCommon::SetPixelFont(this, 13);
  FormCommon::SetEditButtons(this, ui->btnAdd, ui->btnUpdate, ui->btnDelete, ui->btnClean);
  FormCommon::SetRefreshPicture(ui->imgRefreshUnit);
  FormCommon::SetRefreshPicture(ui->imgRefreshRemark);
  // Both boxes start with no choice shown until FormShow fills them.
  ui->cbUnit->setCurrentIndex(-1);
  ui->cbRemark->setCurrentIndex(-1);
  // With the form installed as filter, the price box's key presses pass through eventFilter before
  // the box handles them.
  ui->edtPrice->installEventFilter(this);

  hint_ = FormCommon::MakeHintLine(this, ui->lblMsg, &tmrAutoHideMsg);

  connect(ui->btnAdd, &QPushButton::clicked, this, &TfrmProduct::btnAddClick);
  connect(ui->btnUpdate, &QPushButton::clicked, this, &TfrmProduct::btnUpdateClick);
  connect(ui->btnDelete, &QPushButton::clicked, this, &TfrmProduct::btnDeleteClick);
  connect(ui->btnClean, &QPushButton::clicked, this, &TfrmProduct::btnCleanClick);
  connect(ui->imgRefreshUnit, &QToolButton::clicked, this, &TfrmProduct::imgRefreshUnitClick);
  connect(ui->imgRefreshRemark, &QToolButton::clicked, this, &TfrmProduct::imgRefreshRemarkClick);
  // The cell coordinates are ignored; sgListClick reads the grid's current row.
  connect(ui->sgList, &StringGrid::CellClicked, this, [this](int, int) { sgListClick(); });
  // The list narrows as the clerk types.
  connect(ui->edtSearch, &QLineEdit::textChanged, this, &TfrmProduct::edtSearchChange);
}

TfrmProduct::~TfrmProduct() {}

void TfrmProduct::ShowHint(const QString& result) {
  hint_->Show(result);
}

void TfrmProduct::FormShow() {
  InitGrid();
  ComboFill::BindNameComboBox(QStringLiteral("tb_ProductUnit"), ui->cbUnit);
  ComboFill::BindNameComboBox(QStringLiteral("tb_Remark"), ui->cbRemark);
  BindGrid();
}

void TfrmProduct::BindGrid() {
  // SetRows replaces filter_'s rows with a fresh read of every product, searched on
  // kSearchColumns. The grid then shows the rows matching the current search text, and the title
  // reports filter_.TotalRows().
  filter_.SetRows(ProductStore::ProductRows(), ProductStore::kSearchColumns);
  ui->sgList->SetPackedRows(filter_.Rows(ui->edtSearch->text()));
  ui->gbList->setTitle(QStringLiteral("记录总数: %1").arg(filter_.TotalRows()));
}

void TfrmProduct::edtSearchChange(const QString& text) {
  // Typing only re-filters the rows already read; the store is read again only through BindGrid,
  // after a change on this form.
  ui->sgList->SetPackedRows(filter_.Rows(text));
}

void TfrmProduct::InitGrid() {
  // The column order fixes the indexes sgListClick reads: 1 ID, 2 code, 3 name, 4 unit, 5 price, 6
  // remark.
  ListGrid::InitGrid(ui->sgList, {{QStringLiteral("序号"), 60},
                                  {QStringLiteral("ID"), -1},
                                  {QStringLiteral("助记码"), 120},
                                  {QStringLiteral("课程项目"), 400},
                                  {QStringLiteral("单位"), 135},
                                  {QStringLiteral("单价"), 135},
                                  {QStringLiteral("备注"), 190}});
}

bool TfrmProduct::eventFilter(QObject* watched, QEvent* event) {
  // Only key presses on the price box are judged here.
  if (watched == ui->edtPrice && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    // Only characters are filtered; moving keys (arrows, Home, Delete) pass.
    // A control chord (Ctrl+V …) types a control character and is discarded too,
    // but Enter still reaches the default button.
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) return false;
    // Backspace becomes character 8 and any Ctrl chord character 1, so PriceKeyAccepted always
    // gets one character per key. Keys without text, such as arrows, reach the last branch and are
    // let through.
    QChar typed;
    if (key->key() == Qt::Key_Backspace) {
      typed = QChar(8);
    } else if (key->modifiers() & Qt::ControlModifier) {
      typed = QChar(1);
    } else if (!key->text().isEmpty()) {
      typed = key->text().at(0);
    } else {
      return false;
    }
    // Returning true consumes the event, so the box never sees a refused character.
    return edtPriceKeyPress(typed);
  }
  // Other widgets' events, and the price box's events other than key presses, go to the base
  // class.
  return TWorkForm::eventFilter(watched, event);
}

bool TfrmProduct::edtPriceKeyPress(QChar key) {
  // Inverts PriceKeyAccepted, which judges the character against the box's text as it stands
  // before the key is applied.
  return !ProductStore::PriceKeyAccepted(key, ui->edtPrice->text());
}

void TfrmProduct::imgRefreshUnitClick() {
  // Rebinding replaces the unit list with what tb_ProductUnit holds now.
  ComboFill::BindNameComboBox(QStringLiteral("tb_ProductUnit"), ui->cbUnit);
  ShowHint(QStringLiteral("刷新单位列表成功！"));
}

void TfrmProduct::imgRefreshRemarkClick() {
  ComboFill::BindNameComboBox(QStringLiteral("tb_Remark"), ui->cbRemark);
  ShowHint(QStringLiteral("刷新备注列表成功！"));
}

void TfrmProduct::sgListClick() {
  const int row = ui->sgList->Row();
  // Row 0 is the header row.
  if (row < 1) return;
  StringGrid* g = ui->sgList;
  id_ = g->Cell(1, row);
  ui->edtCode->setText(g->Cell(2, row));
  ui->edtName->setText(g->Cell(3, row));
  // Price sits in column 5 and unit in 4. The unit and remark boxes are matched by text through
  // SetComboBoxItemIndex, not by index.
  ui->edtPrice->setText(g->Cell(5, row));
  ComboFill::SetComboBoxItemIndex(ui->cbUnit, g->Cell(4, row));
  ComboFill::SetComboBoxItemIndex(ui->cbRemark, g->Cell(6, row));
  ui->btnUpdate->setEnabled(true);
  ui->btnDelete->setEnabled(true);
}

bool TfrmProduct::CheckInput() {
  const QString name = ui->edtName->text().trimmed();
  const QString price = ui->edtPrice->text().trimmed();
  // Name is checked before price, and focus moves to the first empty field.
  if (name.isEmpty()) {
    ShowHint(QStringLiteral("请填写名称！"));
    ui->edtName->setFocus();
    return false;
  }
  if (price.isEmpty()) {
    ShowHint(QStringLiteral("请填写单价！"));
    ui->edtPrice->setFocus();
    return false;
  }
  // The price is stored as a number: a text that is none is refused here
  // instead of failing in the store.
  QString why;
  // ParsePrice yields no value for text it will not take as a price and writes the reason into
  // why.
  const std::optional<double> value = ProductStore::ParsePrice(price, &why);
  // The hint depends on whether MyHelper::ParseMoney reads the text. If it does, the text is a
  // number ParsePrice refused and why follows the field name. If not, the text itself is quoted as
  // not a number.
  if (!value) {
    // Not a number at all, or a number the receipt cannot carry.
    ShowHint(MyHelper::ParseMoney(price) ? QStringLiteral("单价") + why
                                         : QStringLiteral("单价必须是数字: ") + price);
    ui->edtPrice->setFocus();
    return false;
  }
  // input_ is written only after every check passes, so a failed check leaves the previous input_
  // in place.
  input_.code = ui->edtCode->text().trimmed();
  input_.name = name;
  input_.unit = ui->cbUnit->currentText();  // as shown, blanks included
  input_.price = *value;
  // Unlike the unit, the remark text is trimmed.
  input_.remark = ui->cbRemark->currentText().trimmed();
  return true;
}

// Unit and remark keep their choice across a clear, so the next item starts with the same ones.
void TfrmProduct::ClearInput() {
  ui->edtCode->clear();
  ui->edtName->clear();
  ui->edtPrice->clear();
}

// Rebinding reads the store again and re-applies the search text. disableButtons is false after an
// add, which leaves update and delete as they were.
void TfrmProduct::AfterChange(bool disableButtons) {
  BindGrid();
  if (disableButtons) {
    ui->btnUpdate->setEnabled(false);
    ui->btnDelete->setEnabled(false);
  }
  ClearInput();
}

void TfrmProduct::btnAddClick() {
  if (!CheckInput()) return;
  // The name is checked against tb_Product through the generic name helper before ProductStore
  // inserts.
  if (MyHelper::NameExists(QStringLiteral("tb_Product"), input_.name)) {
    ShowHint(QStringLiteral("名称已存在: ") + input_.name);
    return;
  }
  if (!ProductStore::InsertProduct(input_)) {
    ShowHint(QStringLiteral("增加失败！"));
    return;
  }
  ShowHint(QStringLiteral("增加成功！"));
  AfterChange(false);
}

void TfrmProduct::btnUpdateClick() {
  if (!CheckInput()) return;
  // id_ from the last grid click picks the row to overwrite.
  if (!ProductStore::UpdateProduct(id_, input_)) {
    ShowHint(QStringLiteral("修改失败！"));
    return;
  }
  ShowHint(QStringLiteral("修改成功！"));
  AfterChange(true);
}

void TfrmProduct::btnDeleteClick() {
  // No confirmation is asked; the row of id_ is removed directly.
  if (!ProductStore::DeleteProduct(id_)) {
    ShowHint(QStringLiteral("删除失败！"));
    return;
  }
  ShowHint(QStringLiteral("删除成功！"));
  AfterChange(true);
}

void TfrmProduct::btnCleanClick() {
  ClearInput();
}
