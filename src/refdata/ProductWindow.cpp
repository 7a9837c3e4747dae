/*
 * Edits course items. The grid lists every product, narrowed by the search box, and a row click
 * loads one into the code, name, price, unit and remark inputs. Add, update and delete check the
 * inputs into input_, write through ProductStore, show the outcome in the hint line and rebind the
 * list. The unit and remark boxes are filled from their name lists on showing and again by their
 * refresh pictures. A key filter on the price box keeps out characters a price cannot hold.
 */
#include "ProductWindow.h"

#include <QKeyEvent>
#include <QTimer>

#include "ComboFill.h"
#include "Database.h"
#include "FormCommon.h"
#include "HintLine.h"
#include "ListGrid.h"
#include "Money.h"
#include "NameListStore.h"
#include "ProductStore.h"
#include "StringGrid.h"
#include "ui_ProductWindow.h"

ProductWindow::ProductWindow(QWidget* parent) : WorkWindowBase(parent), ui(new Ui::ProductWindow) {
  ui->setupUi(this);
  setObjectName(QStringLiteral("frmProduct"));
  setWindowTitle(QStringLiteral("课程项目"));
  FormCommon::SetPixelFont(this, 13);
  FormCommon::SetEditButtons(this, ui->btnAdd, ui->btnUpdate, ui->btnDelete, ui->btnClean);
  FormCommon::SetRefreshPicture(ui->imgRefreshUnit);
  FormCommon::SetRefreshPicture(ui->imgRefreshRemark);
  // No unit or remark is selected until one is chosen or a row is loaded.
  ui->cbUnit->setCurrentIndex(-1);
  ui->cbRemark->setCurrentIndex(-1);
  // The window filters the price box's keys itself, in eventFilter.
  ui->edtPrice->installEventFilter(this);

  hint_ = FormCommon::MakeHintLine(this, ui->lblMsg, &tmrAutoHideMsg);

  connect(ui->btnAdd, &QPushButton::clicked, this, &ProductWindow::addProduct);
  connect(ui->btnUpdate, &QPushButton::clicked, this, &ProductWindow::updateProduct);
  connect(ui->btnDelete, &QPushButton::clicked, this, &ProductWindow::deleteProduct);
  connect(ui->btnClean, &QPushButton::clicked, this, &ProductWindow::clearInput);
  connect(ui->imgRefreshUnit, &QToolButton::clicked, this, &ProductWindow::refreshUnits);
  connect(ui->imgRefreshRemark, &QToolButton::clicked, this, &ProductWindow::refreshRemarks);
  connect(ui->sgList, &StringGrid::CellClicked, this, [this](int, int) { showSelectedRow(); });
  // The list narrows as the clerk types.
  connect(ui->edtSearch, &QLineEdit::textChanged, this, &ProductWindow::filterList);
}

ProductWindow::~ProductWindow() {}

void ProductWindow::ShowHint(const QString& result) {
  hint_->Show(result);
}

// The grid columns are set before the rows arrive, and the combo boxes are filled before any row
// click can select an item in them.
void ProductWindow::FormShow() {
  InitGrid();
  ComboFill::BindNameComboBox(NameList::ProductUnit, ui->cbUnit);
  ComboFill::BindNameComboBox(NameList::Remark, ui->cbRemark);
  BindGrid();
}

void ProductWindow::BindGrid() {
  // The filter keeps all rows and shows those matching the current search text, so rebinding after
  // a change keeps the search. The group title reports the filter's total count.
  filter_.SetRows(ProductStore::ProductRows(), ProductStore::kSearchColumns);
  ui->sgList->SetPackedRows(filter_.Rows(ui->edtSearch->text()));
  ui->gbList->setTitle(QStringLiteral("记录总数: %1").arg(filter_.TotalRows()));
}

void ProductWindow::filterList(const QString& text) {
  ui->sgList->SetPackedRows(filter_.Rows(text));
}

void ProductWindow::InitGrid() {
  ListGrid::InitGrid(ui->sgList, {{QStringLiteral("序号"), 60},
                                  {QStringLiteral("ID"), -1},
                                  {QStringLiteral("助记码"), 120},
                                  {QStringLiteral("课程项目"), 400},
                                  {QStringLiteral("单位"), 135},
                                  {QStringLiteral("单价"), 135},
                                  {QStringLiteral("备注"), 190}});
}

bool ProductWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == ui->edtPrice && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    // Only characters are filtered; moving keys (arrows, Home, Delete) pass.
    // A control chord (Ctrl+V …) types a control character and is discarded too,
    // but Enter still reaches the default button.
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) return false;
    QChar typed;
    // Backspace becomes character 8, which the store accepts. A Ctrl chord becomes character 1,
    // which it never accepts. A key with no text, such as an arrow, passes unfiltered.
    if (key->key() == Qt::Key_Backspace) {
      typed = QChar(8);
    } else if (key->modifiers() & Qt::ControlModifier) {
      typed = QChar(1);
    } else if (!key->text().isEmpty()) {
      typed = key->text().at(0);
    } else {
      return false;
    }
    // Returning true swallows the key, so a refused character never reaches the box.
    return filterPriceKey(typed);
  }
  return WorkWindowBase::eventFilter(watched, event);
}

bool ProductWindow::filterPriceKey(QChar key) {
  return !ProductStore::PriceKeyAccepted(key, ui->edtPrice->text());
}

void ProductWindow::refreshUnits() {
  ComboFill::BindNameComboBox(NameList::ProductUnit, ui->cbUnit);
  ShowHint(QStringLiteral("刷新单位列表成功！"));
}

void ProductWindow::refreshRemarks() {
  ComboFill::BindNameComboBox(NameList::Remark, ui->cbRemark);
  ShowHint(QStringLiteral("刷新备注列表成功！"));
}

void ProductWindow::showSelectedRow() {
  const int row = ui->sgList->Row();
  // Row 0 is the title row. Columns 1 to 6 hold ID, code, name, unit, price and remark, with the
  // unit and remark matched to items of their boxes.
  if (row < 1) return;
  StringGrid* g = ui->sgList;
  id_ = g->Cell(1, row);
  ui->edtCode->setText(g->Cell(2, row));
  ui->edtName->setText(g->Cell(3, row));
  ui->edtPrice->setText(g->Cell(5, row));
  ComboFill::SetComboBoxItemIndex(ui->cbUnit, g->Cell(4, row));
  ComboFill::SetComboBoxItemIndex(ui->cbRemark, g->Cell(6, row));
  ui->btnUpdate->setEnabled(true);
  ui->btnDelete->setEnabled(true);
}

bool ProductWindow::CheckInput() {
  const QString name = ui->edtName->text().trimmed();
  const QString price = ui->edtPrice->text().trimmed();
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
  // A text such as "abc" that ParseMoney cannot read gets the "must be a number" hint quoting it.
  // A text ParseMoney reads but ParsePrice refuses gets ParsePrice's own reason after "单价".
  const std::optional<double> value = ProductStore::ParsePrice(price, &why);
  if (!value) {
    // Not a number at all, or a number the receipt cannot carry.
    ShowHint(Money::ParseMoney(price) ? QStringLiteral("单价") + why
                                      : QStringLiteral("单价必须是数字: ") + price);
    ui->edtPrice->setFocus();
    return false;
  }
  // input_ changes only when every check passes. The unit keeps its surrounding blanks, while the
  // code and remark are trimmed.
  input_.code = ui->edtCode->text().trimmed();
  input_.name = name;
  input_.unit = ui->cbUnit->currentText();  // as shown, blanks included
  input_.price = *value;
  input_.remark = ui->cbRemark->currentText().trimmed();
  return true;
}

// The unit and remark boxes, the selected ID and the search text are left as they are.
void ProductWindow::ClearInput() {
  ui->edtCode->clear();
  ui->edtName->clear();
  ui->edtPrice->clear();
}

// disableButtons is false after an add, which leaves 修改 and 删除 as they were. It is true after an
// update or delete, so those buttons stay off until another row is clicked.
void ProductWindow::AfterChange(bool disableButtons) {
  BindGrid();
  if (disableButtons) {
    ui->btnUpdate->setEnabled(false);
    ui->btnDelete->setEnabled(false);
  }
  ClearInput();
}

void ProductWindow::addProduct() {
  if (!CheckInput()) return;
  // Only adding checks for a stored item of the same name; a duplicate writes nothing.
  if (ProductStore::NameExists(input_.name)) {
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

void ProductWindow::updateProduct() {
  if (!CheckInput()) return;
  if (!ProductStore::UpdateProduct(id_, input_)) {
    ShowHint(QStringLiteral("修改失败！"));
    return;
  }
  ShowHint(QStringLiteral("修改成功！"));
  AfterChange(true);
}

void ProductWindow::deleteProduct() {
  // Delete uses the ID of the last clicked row, without checking the inputs.
  if (!ProductStore::DeleteProduct(id_)) {
    ShowHint(QStringLiteral("删除失败！"));
    return;
  }
  ShowHint(QStringLiteral("删除成功！"));
  AfterChange(true);
}

void ProductWindow::clearInput() {
  ClearInput();
}
