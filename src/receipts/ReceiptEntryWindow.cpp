/*
 * Runs the receipt entry window, which has a student look-up with a pick list, an item grid with a
 * product picker and a running total, and a newest-first receipt list that is read in steps.
 * EntryInput gathers the boxes, and ReceiptEntry's Add and Edit store them. Afterwards the list is
 * either updated in place or read again. Two labels carry state between steps: lblCardNo holds the
 * chosen student ("0" for none) and lblReceiptNO the receipt loaded for an edit. The flags
 * fillingStudent_, bindingTemplates_ and storing_ keep signals from re-entering while the window
 * writes its own boxes.
 */
#include "ReceiptEntryWindow.h"

#include <QApplication>
#include <QDir>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QScopeGuard>
#include <QStyle>
#include <limits>

#include "Accessibility.h"
#include "Clock.h"
#include "ComboFill.h"
#include "Config.h"
#include "Database.h"
#include "FormRegistry.h"
#include "LoginState.h"
#include "Money.h"
#include "SettingsFile.h"

#include "ReceiptEntry.h"
#include "ReceiptMarks.h"
#include "ReceiptNumber.h"
#include "ReceiptNumberWindow.h"
#include "ReceiptPrinting.h"
#include "ReceiptRights.h"
#include "ServerConnection.h"
#include "StringGrid.h"
#include "StringGridModel.h"
#include "StudentPaymentsLink.h"
#include "TemplateFiles.h"
#include "TextLimits.h"
#include "UiHandler.h"
#include "ui_ReceiptEntryWindow.h"

using namespace Money;
using namespace ReceiptNumber;

namespace {
// Has the same shape as the date text EntryInput builds. LoadReceipt parses a stored receipt's
// date with it.
const QString kDateTimeFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");
const QString kMain = QStringLiteral("Main");

// Picker columns.
constexpr int kPickName = 2, kPickUnit = 3, kPickPrice = 4, kPickRemark = 5;
}  // namespace

ReceiptEntryWindow::ReceiptEntryWindow(QWidget* parent)
    : WorkWindowBase(parent), ui(new Ui::ReceiptEntryWindow) {
  ui->setupUi(this);

  QFont cardFont = ui->edtCardNo->font();
  cardFont.setPixelSize(16);
  cardFont.setBold(true);
  ui->edtCardNo->setFont(cardFont);
  QFont addrFont = ui->edtAddr->font();
  addrFont.setPixelSize(13);
  ui->edtAddr->setFont(addrFont);
  // The top pane starts at 400 px and keeps its size on resize, because only the lower pane has a
  // stretch factor.
  ui->spltr1->setSizes({400, 200});
  ui->spltr1->setStretchFactor(0, 0);
  ui->spltr1->setStretchFactor(1, 1);
  ui->spltr1->setStyleSheet(QStringLiteral("QSplitter::handle { background: #2e9e6a; }"));

  const QIcon reload = style()->standardIcon(QStyle::SP_BrowserReload);
  for (QToolButton* b : {ui->imgRefreshPayType, ui->imgRefreshRemarkMain, ui->imgRefreshAccountant,
                         ui->imgRefreshRecheck, ui->imgRefreshCashier})
    b->setIcon(reload);
  ui->imgClean->setIcon(style()->standardIcon(QStyle::SP_DialogResetButton));
  ui->imgPreviewReceipt->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
  ui->btnAdd->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
  ui->btnEdit->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
  ui->btnPrintReceipt->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
  // The three buttons of the desk have keys of their own (their captions
  // carry Alt+A, Alt+M, Alt+P), so a receipt is stored and printed without
  // walking to them with Tab. The hints say so; the first line of the
  // preview's hint stays its name for a screen reader.
  ui->btnAdd->setToolTip(QStringLiteral("保存这张新收据（Alt+A）"));
  ui->btnEdit->setToolTip(QStringLiteral("保存对这张收据的修改（Alt+M）"));
  ui->btnPrintReceipt->setToolTip(QStringLiteral("打印列表中选中的收据（Alt+P 或 Ctrl+P）"));
  ui->imgPreviewReceipt->setShortcut(QKeySequence(Qt::ALT | Qt::Key_V));
  ui->imgPreviewReceipt->setToolTip(QStringLiteral("预览收据\n预览列表中选中的收据（Alt+V）"));

  // Menu of the receipts list and the header panel.
  pmList = new QMenu(this);
  pmList->setObjectName(QStringLiteral("pmList"));
  // Makes one menu item with a standard icon, an object name and a member slot. It returns the
  // action so a caller can give it a shortcut.
  auto addAction = [this](QMenu* menu, const char* name, const QString& text,
                          QStyle::StandardPixmap icon, void (ReceiptEntryWindow::*handler)()) {
    QAction* a = menu->addAction(style()->standardIcon(icon), text);
    a->setObjectName(QLatin1String(name));
    connect(a, &QAction::triggered, this, handler);
    return a;
  };
  QAction* printSelected = addAction(pmList, "mnPrintSelected", QStringLiteral("打印选中收据(&P)"),
                                     QStyle::SP_DialogOkButton, &ReceiptEntryWindow::printReceipt);
  // Ctrl+P anywhere in the window prints the receipt selected in the list.
  printSelected->setShortcut(QKeySequence::Print);
  // Because the action is also added to the window itself with this context, Ctrl+P works while
  // the focus is in any child and not only while the menu is open.
  printSelected->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  this->addAction(printSelected);
  addAction(pmList, "mnPreviewSelected", QStringLiteral("预览选中收据(&V)"),
            QStyle::SP_FileDialogContentsView, &ReceiptEntryWindow::previewReceipt);
  addAction(pmList, "mnExportPdf", QStringLiteral("导出PDF(&F)"), QStyle::SP_DriveFDIcon,
            &ReceiptEntryWindow::exportPdf);
  pmList->addSeparator();
  addAction(pmList, "mnEditSelected", QStringLiteral("修改选中收据(&E)"),
            QStyle::SP_FileDialogDetailedView, &ReceiptEntryWindow::editSelectedReceipt);
  addAction(pmList, "mnDeleteSelected", QStringLiteral("删除选中收据(&D)"), QStyle::SP_TrashIcon,
            &ReceiptEntryWindow::deleteSelectedReceipt);
  addAction(pmList, "mnVoidSelected", QStringLiteral("作废收据(&Z)"), QStyle::SP_DialogCancelButton,
            &ReceiptEntryWindow::voidSelectedReceipt);
  pmList->addSeparator();
  addAction(pmList, "mnDeleteAll", QStringLiteral("删除所有收据(&C)"),
            QStyle::SP_DialogDiscardButton, &ReceiptEntryWindow::deleteListedReceipts);
  // Menu of the item grid.
  pmAdd = new QMenu(this);
  pmAdd->setObjectName(QStringLiteral("pmAdd"));
  addAction(pmAdd, "mnClearRow", QStringLiteral("清空选中行数据(&D)"),
            QStyle::SP_LineEditClearButton, &ReceiptEntryWindow::clearLine);
  addAction(pmAdd, "mnClearAll", QStringLiteral("清空所有行数据(&C)"), QStyle::SP_DialogResetButton,
            &ReceiptEntryWindow::clearAllLines);

  // A scroll area reports context-menu positions relative to its viewport, so the viewport maps
  // them to global coordinates. Other widgets map the position themselves.
  auto popupAt = [](QMenu* menu, QWidget* w) {
    return [menu, w](const QPoint& pos) {
      QWidget* anchor = qobject_cast<QAbstractScrollArea*>(w)
                            ? qobject_cast<QAbstractScrollArea*>(w)->viewport()
                            : w;
      menu->popup(anchor->mapToGlobal(pos));
    };
  };
  connect(ui->pnlAddTop, &QWidget::customContextMenuRequested, this,
          popupAt(pmList, ui->pnlAddTop));
  connect(ui->sgList, &QWidget::customContextMenuRequested, this, popupAt(pmList, ui->sgList));
  connect(ui->sgAdd, &QWidget::customContextMenuRequested, this, popupAt(pmAdd, ui->sgAdd));

  // InitGrids runs here and again in FormShow, so the grids are set up anew each time the window
  // is shown.
  InitGrids();

  // 缴费记录 of the student looked up, at the end of the list's top bar.
  auto* payments = new QPushButton(QStringLiteral("缴费记录"), ui->gbList);
  payments->setObjectName(QStringLiteral("btnPayments"));
  ui->layListTop->addWidget(payments);
  connect(payments, &QPushButton::clicked, this, &ReceiptEntryWindow::showPayments);

  // textChanged fires for setText as well as for typing. That is why FillStudent raises
  // fillingStudent_ while it writes these boxes.
  connect(ui->edtCardNo, &QLineEdit::textChanged, this, &ReceiptEntryWindow::cardNoEdited);
  connect(ui->edtStuName, &QLineEdit::textChanged, this, &ReceiptEntryWindow::studentNameEdited);
  connect(ui->edtTotalMoney, &QLineEdit::textChanged, this,
          &ReceiptEntryWindow::writeTotalInFigures);
  connect(ui->btnAdd, &QPushButton::clicked, this, &ReceiptEntryWindow::addReceipt);
  connect(ui->btnEdit, &QPushButton::clicked, this, &ReceiptEntryWindow::editReceipt);
  connect(ui->imgClean, &QToolButton::clicked, this, &ReceiptEntryWindow::clearEntry);
  connect(ui->btnPrintReceipt, &QPushButton::clicked, this, &ReceiptEntryWindow::printReceipt);
  connect(ui->imgPreviewReceipt, &QToolButton::clicked, this, &ReceiptEntryWindow::previewReceipt);
  connect(ui->cbListFilter, &QComboBox::currentIndexChanged, this,
          &ReceiptEntryWindow::changeListRange);
  connect(ui->cbTemplate, &QComboBox::currentIndexChanged, this,
          &ReceiptEntryWindow::rememberTemplate);
  connect(ui->imgRefreshPayType, &QToolButton::clicked, this,
          [this] { RefreshNameList(NameList::PayType); });
  connect(ui->imgRefreshRemarkMain, &QToolButton::clicked, this,
          [this] { RefreshNameList(NameList::Remark); });
  connect(ui->imgRefreshAccountant, &QToolButton::clicked, this,
          [this] { RefreshNameList(NameList::Accountant); });
  connect(ui->imgRefreshRecheck, &QToolButton::clicked, this,
          [this] { RefreshNameList(NameList::ReCheck); });
  connect(ui->imgRefreshCashier, &QToolButton::clicked, this,
          [this] { RefreshNameList(NameList::Cashier); });
  connect(ui->sgList, &StringGrid::CellDblClicked, this,
          &ReceiptEntryWindow::receiptListDoubleClicked);

  // Item grid and picker.
  connect(ui->sgAdd, &StringGrid::CellClicked, this, &ReceiptEntryWindow::sgAddClickCell);
  connect(ui->sgAdd, &StringGrid::GridKeyDown, this, &ReceiptEntryWindow::itemGridKeyPressed);
  // A quantity or price that is not a number is refused as a whole.
  connect(
      ui->sgAdd, &StringGrid::InputRefused, this,
      [this](int col, int row, const QString& text) {
        // ParseNumberInput is called only for the reason it writes into why. The title in row 0 of
        // the column names the field in the hint.
        QString why;
        Money::ParseNumberInput(text, &why);
        ShowHintMsg(
            QStringLiteral("第%1行“%2”：%3，未填入。").arg(row).arg(ui->sgAdd->Cell(col, 0), why));
      },
      // Shown after the editor has closed, not from inside its commit.
      Qt::QueuedConnection);
  connect(ui->sgAdd, &StringGrid::GridKeyUp, this, [this](QKeyEvent* e) {
    // No editor is open on a key release in the grid itself, so the cell's stored text stands in
    // for typed text.
    const int col = ui->sgAdd->CurCol();
    itemGridKeyReleased(e->key(), col, ui->sgAdd->Cell(col, ui->sgAdd->Row()));
  });
  connect(ui->sgAdd, &StringGrid::EditorKeyDown, this,
          [this](int, int, QKeyEvent* e) { sgAddNavigationKey(e, true); });
  // The picker belongs to the item column: it goes when the cursor or the
  // keyboard focus leaves it.
  connect(ui->sgAdd, &StringGrid::CurrentCellChanged, this, [this](int col, int) {
    if (col != 1) HidePicker();
  });
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
    // Focus that moves to another top-level window, such as a dialog, leaves the picker open. Only
    // focus on another widget of this window closes it.
    if (!now || !ui->sgSelectProduct->isVisible()) return;
    if (now == ui->sgAdd || ui->sgAdd->isAncestorOf(now) || now == ui->sgSelectProduct ||
        ui->sgSelectProduct->isAncestorOf(now))
      return;
    if (now->window() == window()) HidePicker();
  });
  connect(ui->sgAdd, &StringGrid::EditorKeyUp, this,
          [this](int col, int row, int key, const QString& text) {
            if (row == ui->sgAdd->Row() && col == ui->sgAdd->CurCol())
              itemGridKeyReleased(key, col, text);
          });
  // When an editor closes (committed or reverted) the line amount follows
  // what the cells hold, so a reverted quantity never leaves a stale amount.
  connect(ui->sgAdd->itemDelegate(), &QAbstractItemDelegate::closeEditor, this,
          [this](QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
            // closeEditor passes only the editor widget, so its centre is used to find the cell it
            // edited.
            const QModelIndex i = ui->sgAdd->indexAt(editor->geometry().center());
            if (!i.isValid()) return;
            if (i.column() == kColQty || i.column() == kColPrice)
              CalcGridTotalAt(i.column(), i.row() + 1, nullptr);
            // Esc in the item column's editor closes the picker with it.
            if (i.column() == 1 && hint == QAbstractItemDelegate::RevertModelCache) HidePicker();
          });
  // A mouse pick takes the product's own remark as well (withRemark is true).
  connect(ui->sgSelectProduct, &StringGrid::CellClicked, this, [this](int, int) { pickItem(); });
  // The students a look-up found, to choose from when there are several.
  sgPickStudent = new StringGrid(this);
  sgPickStudent->setObjectName(QStringLiteral("sgPickStudent"));
  sgPickStudent->setAccessibleName(QStringLiteral("选择学生"));
  sgPickStudent->SetColCount(4);
  sgPickStudent->SetRowCount(1);
  sgPickStudent->SetTitles({QStringLiteral("学生编号"), QStringLiteral("学生姓名"),
                            QStringLiteral("在读学校"), QStringLiteral("专业课程")});
  const int pickStudentWidths[] = {130, 100, 160, 160};
  for (int c = 0; c < 4; ++c) sgPickStudent->SetColWidth(c, pickStudentWidths[c]);
  sgPickStudent->SetRowSelect(true);
  sgPickStudent->SetSortable(false);
  // The width is the sum of the four column widths plus 4 px.
  sgPickStudent->resize(130 + 100 + 160 + 160 + 4, 200);
  sgPickStudent->setFocusPolicy(Qt::NoFocus);
  sgPickStudent->setAutoFillBackground(true);
  sgPickStudent->hide();
  connect(sgPickStudent, &StringGrid::CellClicked, this, [this](int, int) { TakeStudentPick(); });
  // These filters let the two student boxes drive the pick list and let Enter jump on to the item
  // grid.
  ui->edtCardNo->installEventFilter(this);
  ui->edtStuName->installEventFilter(this);
  connect(ui->edtCardNo, &QLineEdit::editingFinished, this, &ReceiptEntryWindow::StudentBoxLeft);
  connect(ui->edtStuName, &QLineEdit::editingFinished, this, &ReceiptEntryWindow::StudentBoxLeft);
  ui->sgAdd->installEventFilter(this);
  // Focus on any other widget of this window closes the student pick list. Focus in another window
  // leaves it as it is.
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
    if (now && now != ui->edtCardNo && now != ui->edtStuName && now->window() == window())
      HideStudentPick();
  });
  ui->sgSelectProduct->installEventFilter(this);
  ui->edtReceiptNO->installEventFilter(this);
  ui->cbTemplate->installEventFilter(this);
  // The picker stays hidden until typing in the item column finds something. raise keeps it above
  // the grids once it is shown.
  ui->sgSelectProduct->hide();
  ui->sgSelectProduct->raise();
  // Opaque, so updating the picker does not repaint the grids under it.
  ui->sgSelectProduct->setAutoFillBackground(true);
}

ReceiptEntryWindow::~ReceiptEntryWindow() {
  // The base's destructor hides the window, and a box losing the focus then
  // signals: nothing of the children may reach this window once it is gone.
  for (QObject* child : findChildren<QObject*>()) {
    // Both the signal connections and the event filters are cut, because either could call into
    // this window while the base destructor hides it.
    child->disconnect(this);
    child->removeEventFilter(this);
  }
}

// ---- set-up -------------------------------------------------------------

void ReceiptEntryWindow::InitGrids() {
  auto centred = [](int, int) { return Qt::Alignment(Qt::AlignCenter); };

  StringGrid* g = ui->sgAdd;
  g->SetColCount(7);
  // Row 0 holds the titles and rows 1 to kItemRows hold the items.
  g->SetRowCount(kItemRows + 1);
  g->SetTitles({QStringLiteral("序号"), QStringLiteral("课程项目"), QStringLiteral("单位"),
                QStringLiteral("数量"), QStringLiteral("单价"), QStringLiteral("金额"),
                QStringLiteral("明细备注")});
  const int addWidths[] = {45, 350, 130, 130, 130, 130, 200};
  for (int c = 0; c < 7; ++c) g->SetColWidth(c, addWidths[c]);
  // Column 0 shows the fixed line numbers and has no editor, so they cannot be changed.
  for (int r = 1; r <= kItemRows; ++r) g->SetCell(0, r, QString::number(r));
  g->verticalHeader()->setDefaultSectionSize(22);
  g->SetRowSelect(false);
  g->SetSortable(false);
  g->SetAlignmentHook(centred);
  g->SetColumnEditor(0, StringGrid::Editor::None);
  g->SetColumnEditor(1, StringGrid::Editor::Text);
  // The unit and remark choices come from callbacks into the store rather than from fixed lists.
  g->SetColumnEditor(2, StringGrid::Editor::ComboEdit,
                     [](int, int) { return ReceiptStore::GetProductUnitList(); });
  g->SetColumnEditor(kColQty, StringGrid::Editor::Float);
  g->SetColumnEditor(kColPrice, StringGrid::Editor::Float);
  g->SetColumnEditor(kColAmount, StringGrid::Editor::ReadOnly);
  g->SetColumnEditor(6, StringGrid::Editor::ComboEdit,
                     [](int, int) { return ReceiptStore::GetRemarkList(); });
  // The length limits come from TextLimits by field name, so the grid accepts no longer text than
  // the store allows.
  g->SetColumnMaxLength(1, TextLimits::MaxLength(QStringLiteral("Product")));
  g->SetColumnMaxLength(2, TextLimits::MaxLength(QStringLiteral("ProUnit")));
  g->SetColumnMaxLength(6, TextLimits::MaxLength(QStringLiteral("cbRemark")));

  StringGrid* p = ui->sgSelectProduct;
  p->SetColCount(6);
  p->SetRowCount(1);
  p->SetTitles({QStringLiteral("序号"), QStringLiteral("助记码"), QStringLiteral("课程项目"),
                QStringLiteral("单位"), QStringLiteral("单价"), QStringLiteral("明细备注")});
  const int pickWidths[] = {45, 100, 200, 70, 100, 100};
  for (int c = 0; c < 6; ++c) p->SetColWidth(c, pickWidths[c]);
  p->SetRowSelect(true);
  p->SetSortable(false);
  p->SetAlignmentHook(centred);

  StringGrid* l = ui->sgList;
  l->SetColCount(12);
  l->SetRowCount(1);
  // The last column sets voided receipts apart.
  l->SetTitles({QStringLiteral("序号"), QStringLiteral("收据单号"), QStringLiteral("收据日期"),
                QStringLiteral("总金额"), QStringLiteral("学生编号"), QStringLiteral("学生姓名"),
                QStringLiteral("付款方式"), QStringLiteral("会计"), QStringLiteral("复核"),
                QStringLiteral("出纳"), QStringLiteral("收据备注"), QStringLiteral("状态")});
  const int listWidths[] = {45, 110, 150, 90, 90, 90, 90, 90, 90, 90, 180, 160};
  for (int c = 0; c < 12; ++c) l->SetColWidth(c, listWidths[c]);
  // A receipt number with prefix and date part, and a date with its time, show whole.
  l->FitColWidth(1, QStringLiteral("SJ2612130000005"));
  l->FitColWidth(2, QStringLiteral("2026-12-13 09:00:00"));
  l->SetRowSelect(true);
  l->SetAlignmentHook(centred);
  l->SetNumberedFirstCol(true);
  l->gridModel()->setNewRowsOnTop(true);  // "添加收据" puts its receipt on top
  // A sort orders the whole list, not the rows read so far.
  l->SetBeforeSort([this] { FinishReceiptList(); });
  // When every list row has been read, ReceiptListComplete resets the count and caption to the
  // rows actually held.
  connect(l->gridModel(), &StringGridModel::allRowsFetched, this,
          &ReceiptEntryWindow::ReceiptListComplete);
}

void ReceiptEntryWindow::FormShow() {
  InitGrids();
  // The proposed number already skips numbers that are stored, so a fresh window does not start on
  // a number that is taken.
  ui->edtReceiptNO->setText(ReceiptEntry::ProposedNumber());
  const QDateTime now = Clock::now();
  ui->deReceiptDate->setDate(now.date());
  ui->tpReceiptTime->setTime(now.time());
  for (const NameList list : {NameList::PayType, NameList::Accountant, NameList::ReCheck,
                              NameList::Cashier, NameList::Remark})
    RefreshNameList(list);

  // The flag keeps rememberTemplate from saving the indexes that the rebind and the restore below
  // cause.
  bindingTemplates_ = true;
  TemplateFiles::BindTemplateComboBox(ui->cbTemplate);
  // A saved index is applied only when the rebound box still has that many templates.
  const int templateIndex = Config::Integer(Config::Key::ReceiptTemplateIndex);
  if (templateIndex >= 0 && templateIndex < ui->cbTemplate->count())
    ui->cbTemplate->setCurrentIndex(templateIndex);
  bindingTemplates_ = false;

  int filter = Config::Integer(Config::Key::ReceiptListFilter);
  // A remembered index the box does not have shows every receipt.
  if (filter < 0 || filter >= ui->cbListFilter->count()) filter = 0;
  {
    // The blocker keeps changeListRange from binding and saving. The list is bound once, just
    // below.
    const QSignalBlocker block(ui->cbListFilter);
    ui->cbListFilter->setCurrentIndex(filter);
  }
  SetListCaption(BindReceiptList());
}

// ---- other windows --------------------------------------------------------

void ReceiptEntryWindow::RefreshNameList(NameList list) {
  struct Box {
    NameList list;
    QComboBox* box;
  };
  // Each name list is mapped to its box, and one call refreshes only the box of the list asked
  // for.
  const Box boxes[] = {{NameList::PayType, ui->cbPayType},
                       {NameList::Accountant, ui->cbAccountant},
                       {NameList::ReCheck, ui->cbRecheck},
                       {NameList::Cashier, ui->cbCashier},
                       {NameList::Remark, ui->cbRemarkMain}};
  for (const Box& b : boxes) {
    if (b.list != list) continue;
    ComboFill::BindNameComboBox(b.list, b.box);
    // The receipt remark box starts on its first entry, or on none when it is empty.
    if (b.box == ui->cbRemarkMain) b.box->setCurrentIndex(b.box->count() > 0 ? 0 : -1);
    return;
  }
}

void ReceiptEntryWindow::SetReceiptNO(const QString& receiptNo) {
  ui->edtReceiptNO->setText(receiptNo);
}

QString ReceiptEntryWindow::ReceiptNO() const {
  return ui->edtReceiptNO->text();
}

// ---- entry area -----------------------------------------------------------

void ReceiptEntryWindow::CleanInput() {
  for (QLineEdit* e : {ui->edtCardNo, ui->edtStuName, ui->edtTeacher, ui->edtSchool, ui->edtMajor,
                       ui->edtStudyTime, ui->edtPhone, ui->edtQQ, ui->edtAddr}) {
    // The blockers keep clearing the student boxes from starting StudentLookup.
    const QSignalBlocker block(e);
    e->clear();
  }
  // "0" in these labels means no student is chosen and no receipt is loaded. Collect refuses the
  // first case and Edit refuses the second.
  ui->lblCardNo->setText(QStringLiteral("0"));
  ui->lblReceiptNO->setText(QStringLiteral("0"));
  const QDateTime now = Clock::now();
  ui->deReceiptDate->setDate(now.date());
  ui->tpReceiptTime->setTime(now.time());
  // setText fires writeTotalInFigures, so the capital figures follow the reset total.
  ui->edtTotalMoney->setText(QStringLiteral("0.00"));
  ui->cbRemarkMain->setCurrentIndex(-1);
  ui->cbRemarkMain->setEditText(QString());
  StringGrid* g = ui->sgAdd;
  // The open editor is dropped without writing, so its text cannot land on the cleared rows.
  g->CloseEditor(false);
  QVector<QStringList> rows;
  rows.reserve(kItemRows);
  for (int r = 1; r <= kItemRows; ++r) rows.append({QString::number(r), {}, {}, {}, {}, {}, {}});
  g->SetRows(std::move(rows));
  g->SetCurrentCell(kColQty, 1);
}

void ReceiptEntryWindow::clearEntry() {
  CleanInput();
}

void ReceiptEntryWindow::writeTotalInFigures(const QString& text) {
  // GetMoneyBig returns an empty text for a total it cannot spell, and the box then shows a
  // message in its place.
  const QString big = GetMoneyBig(ParseMoney(text).value_or(0));
  ui->edtTotalMoneyBig->setText(big.isEmpty() ? QStringLiteral("金额过大，无法转换为大写") : big);
}

void ReceiptEntryWindow::cardNoEdited(const QString& text) {
  if (!fillingStudent_) StudentLookup(text, ui->edtCardNo);
}

void ReceiptEntryWindow::studentNameEdited(const QString& text) {
  if (!fillingStudent_) StudentLookup(text, ui->edtStuName);
}

void ReceiptEntryWindow::showPayments() {
  // The label is read instead of the typed box, because the box may hold only the start of a
  // number or name.
  const QString cardNo = ui->lblCardNo->text().trimmed();
  if (cardNo.isEmpty() || cardNo == QStringLiteral("0")) {
    ShowHintMsg(QStringLiteral("请先输入学生编号或姓名查到学生！"));
    return;
  }
  StudentPaymentsLink::Show(this, cardNo);
}

void ReceiptEntryWindow::StudentLookup(const QString& typed, QLineEdit* typedInto) {
  const QString text = typed.trimmed();
  if (text.isEmpty()) {
    HideStudentPick();
    return;
  }
  const QVector<ReceiptStore::Student> found = ReceiptStore::FindStudents(text);
  if (found.size() == 1) {
    HideStudentPick();
    // A whole number or name is written in its stored spelling at once; the
    // start of one stays as typed until the box is left, so typing goes on.
    const ReceiptStore::Student& st = found.first();
    // The match ignores case. If typing "zhang" finds only "Zhang", the box is rewritten to
    // "Zhang" at once. If "Zh" finds a single student, "Zh" stays in the box and only the other
    // box is filled.
    const bool whole = st.cardNo.compare(text, Qt::CaseInsensitive) == 0 ||
                       st.name.compare(text, Qt::CaseInsensitive) == 0;
    FillStudent(st, whole ? nullptr : typedInto);
    return;
  }
  // None, or several to choose from: no student is chosen yet.
  ui->lblCardNo->setText(QStringLiteral("0"));
  for (QLineEdit* e : {ui->edtSchool, ui->edtMajor, ui->edtTeacher, ui->edtStudyTime, ui->edtPhone,
                       ui->edtQQ, ui->edtAddr})
    e->clear();
  if (found.isEmpty())
    HideStudentPick();
  else
    ShowStudentPick(found, typedInto);
}

void ReceiptEntryWindow::FillStudent(const ReceiptStore::Student& student, QLineEdit* keepTyped) {
  // Writing the typed boxes must not start another look-up: with two
  // students of one name it would swap the student just found.
  fillingStudent_ = true;
  // The box being typed into is left alone. Comparing the text first avoids a setText when nothing
  // would change.
  if (keepTyped != ui->edtCardNo && ui->edtCardNo->text() != student.cardNo)
    ui->edtCardNo->setText(student.cardNo);
  ui->lblCardNo->setText(student.cardNo);
  if (keepTyped != ui->edtStuName && ui->edtStuName->text() != student.name)
    ui->edtStuName->setText(student.name);
  // The flag drops before the remaining boxes are written, since nothing watches those boxes.
  fillingStudent_ = false;
  // The student is kept so that StudentBoxLeft can later write the full spelling into the box that
  // was typed into.
  filledStudent_ = student;
  ui->edtSchool->setText(student.school);
  ui->edtMajor->setText(student.major);
  ui->edtTeacher->setText(student.teacher);
  ui->edtStudyTime->setText(student.studyTime);
  ui->edtPhone->setText(student.phone);
  ui->edtQQ->setText(student.qq);
  ui->edtAddr->setText(student.addr);
}

void ReceiptEntryWindow::ShowStudentPick(const QVector<ReceiptStore::Student>& students,
                                         QLineEdit* under) {
  // studentChoices_ keeps the records in row order, so pick list row r is studentChoices_[r - 1].
  studentChoices_ = students;
  QVector<QStringList> rows;
  rows.reserve(students.size());
  for (const auto& st : students) rows.append({st.cardNo, st.name, st.school, st.major});
  StringGrid* p = sgPickStudent;
  p->SetRows(std::move(rows));
  p->SetCurrentCell(0, 1);
  const int rowHeight = p->verticalHeader()->defaultSectionSize();
  // At most 8 rows are shown, and a longer list scrolls.
  const int visibleRows = qMin(8, int(students.size()));
  p->resize(p->width(), p->horizontalHeader()->height() + visibleRows * rowHeight + 4);
  const QWidget* box = under ? under : ui->edtCardNo;
  // The list is placed 1 px below the box that was typed into, in window coordinates.
  p->move(box->mapTo(this, QPoint(0, box->height() + 1)));
  p->show();
  p->raise();
  Accessibility::AnnounceCurrentItem(p, 1);
}

void ReceiptEntryWindow::StudentBoxLeft() {
  // The start typed into a box becomes the chosen student's number and name.
  if (ui->lblCardNo->text() == QLatin1String("0") || filledStudent_.cardNo.isEmpty() ||
      ui->lblCardNo->text() != filledStudent_.cardNo)
    return;
  FillStudent(filledStudent_, nullptr);
}

void ReceiptEntryWindow::HideStudentPick() {
  if (sgPickStudent) sgPickStudent->hide();
}

void ReceiptEntryWindow::TakeStudentPick() {
  const int r = sgPickStudent->Row();
  // Data rows start at 1, and any row outside the choices is ignored.
  if (r < 1 || r > studentChoices_.size()) return;
  // The record is copied before hiding and filling, because FillStudent's writes cannot reach the
  // pick list.
  const ReceiptStore::Student chosen = studentChoices_.at(r - 1);
  HideStudentPick();
  FillStudent(chosen);
}

bool ReceiptEntryWindow::StudentPickKey(QKeyEvent* k) {
  if (!sgPickStudent->isVisible()) return false;
  StringGrid* p = sgPickStudent;
  // Row 0 holds the titles, so the last data row is RowCount() - 1.
  const int last = p->RowCount() - 1;
  // With no current row, movement starts from row 1.
  int r = qMax(1, p->Row());
  switch (k->key()) {
    case Qt::Key_Down:
      r += 1;
      break;
    case Qt::Key_Up:
      r -= 1;
      break;
    case Qt::Key_PageDown:
      // The page step here is a fixed 7 rows, while MovePickerRow computes its page from the
      // viewport.
      r += 7;
      break;
    case Qt::Key_PageUp:
      r -= 7;
      break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      TakeStudentPick();
      return true;
    case Qt::Key_Escape:
      HideStudentPick();
      return true;
    default:
      return false;
  }
  // Clamping keeps the row inside the data. PageDown from row 3 of 5 gives 10, which becomes 5.
  p->SetCurrentCell(0, qBound(1, r, last));
  p->scrollTo(p->currentIndex());
  Accessibility::AnnounceCurrentItem(p, 1);
  return true;
}

bool ReceiptEntryWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == ui->sgAdd && event->type() == QEvent::FocusIn) {
    // Tabbing into the item grid starts at the item of the first empty line.
    const auto reason = static_cast<QFocusEvent*>(event)->reason();
    if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) {
      StringGrid* g = ui->sgAdd;
      int row = 1;
      while (row < kItemRows && !g->Cell(1, row).trimmed().isEmpty()) ++row;
      g->SetCurrentCell(1, row);
    }
  } else if ((watched == ui->edtCardNo || watched == ui->edtStuName) &&
             event->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(event);
    // Keys the pick list uses are eaten, so the line edit does not also move its cursor.
    if (StudentPickKey(k)) return true;
    // Enter on a found student goes on to the items, as Tab past the
    // student's read-only boxes would.
    const QString chosen = ui->lblCardNo->text().trimmed();
    if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && !chosen.isEmpty() &&
        chosen != QLatin1String("0")) {
      StudentBoxLeft();
      ui->sgAdd->setFocus(Qt::TabFocusReason);
      return true;
    }
  } else if (watched == ui->edtReceiptNO) {
    // Qt delivers a press before a double click, so a double click proposes a new number and then
    // opens the number settings.
    if (event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
      proposeReceiptNO();
    else if (event->type() == QEvent::MouseButtonDblClick)
      openNumberSettings();
  } else if (watched == ui->cbTemplate) {
    // The list is read anew each time it opens.
    if (event->type() == QEvent::MouseButtonPress) {
      // The templates are read again before the box opens. The event is passed on, so the popup
      // still opens.
      cbTemplateDropDown();
    } else if (event->type() == QEvent::KeyPress) {
      const auto* k = static_cast<QKeyEvent*>(event);
      // F4 and Alt+Up or Alt+Down are the keyboard ways to open a combo box.
      if (k->key() == Qt::Key_F4 || ((k->modifiers() & Qt::AltModifier) &&
                                     (k->key() == Qt::Key_Down || k->key() == Qt::Key_Up)))
        cbTemplateDropDown();
    }
  } else if (watched == ui->sgSelectProduct && event->type() == QEvent::KeyPress) {
    const auto* k = static_cast<QKeyEvent*>(event);
    // Esc in the picker sends the focus back to the item grid.
    if (k->key() == Qt::Key_Escape) {
      HidePicker();
      ui->sgAdd->setFocus();
      return true;
    }
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
      pickItem();
      return true;
    }
  }
  return WorkWindowBase::eventFilter(watched, event);
}

void ReceiptEntryWindow::proposeReceiptNO() {
  ui->edtReceiptNO->setText(ReceiptEntry::ProposedNumber());
}

void ReceiptEntryWindow::openNumberSettings() {
  const WorkWindow name = WorkWindow::ReceiptNumbers;
  auto* w = qobject_cast<ReceiptNumberWindow*>(FormRegistry::Instance(name, true));
  // With no registered window, one is created here and registered, so later double clicks reuse
  // it.
  if (!w) {
    // Not registered (a program without the number settings page): one
    // window of our own, kept for later.
    w = new ReceiptNumberWindow(this);
    FormRegistry::SetInstance(name, w);
  }
  w->ShowAsWindow(this);
}

// ---- item grid and picker -------------------------------------------------

void ReceiptEntryWindow::CalcGridTotal() {
  CalcGridTotalAt(ui->sgAdd->CurCol(), ui->sgAdd->Row(), nullptr);
}

void ReceiptEntryWindow::CalcGridTotalAt(int col, int row, const QString* liveText) {
  StringGrid* g = ui->sgAdd;
  // An open editor's text counts as the cell's text, as the user sees it.
  const auto cell = [g, col, row, liveText](int c, int r) {
    // While an editor is open, its text counts for the cell being edited. Every other cell is read
    // from the grid.
    return (liveText && c == col && r == row) ? *liveText : g->Cell(c, r);
  };
  const auto setCell = [g](int c, int r, const QString& t) { g->SetCell(c, r, t); };
  // Money::CalcGridTotal may write the line amount through setCell. The total box changes only
  // when it returns a total.
  if (const auto total = Money::CalcGridTotal(col, row, cell, setCell))
    ui->edtTotalMoney->setText(*total);
}

void ReceiptEntryWindow::SearchProduct(StringGrid* picker, const QString& text) {
  QVector<QStringList> rows = ReceiptStore::SearchProduct(text);
  // The running numbers become column 0 and shift the store's columns by one, which matches the
  // kPick constants.
  for (int i = 0; i < rows.size(); ++i) rows[i].prepend(QString::number(i + 1));
  picker->SetRows(std::move(rows));
  // The first data row is made current, so Enter takes it without any arrow key.
  if (picker->RowCount() > 1) picker->SetCurrentCell(0, 1);
}

void ReceiptEntryWindow::PlacePicker() {
  StringGrid* g = ui->sgAdd;
  StringGrid* p = ui->sgSelectProduct;
  const QModelIndex i = g->currentIndex();
  QRect cell = i.isValid() ? g->visualRect(i) : QRect();
  // Both limits are in window coordinates, 2 px clear of the current cell.
  const int below = g->viewport()->mapTo(this, cell.bottomLeft() + QPoint(0, 2)).y();
  const int above = g->viewport()->mapTo(this, cell.topLeft()).y() - 2;
  // The totals under the grid stay readable: the picker ends above them,
  // below the line when there is room, else above it, shortened to fit.
  const int limit = ui->pnlAddBottom->mapTo(this, QPoint(0, 0)).y();
  const int rowHeight = p->verticalHeader()->defaultSectionSize();
  const int wanted = 10 * rowHeight;
  const int roomBelow = limit - below;
  const int roomAbove = above;
  int top = below;
  int h = wanted;
  // The picker goes below the line if there is room for 10 rows, otherwise to the larger side.
  // With rows of 20 px (200 wanted), 120 below and 300 above, it goes above at 200 high. With 120
  // below and 80 above, it stays below at 120 high.
  if (roomBelow < wanted) {
    if (roomAbove >= wanted || roomAbove > roomBelow) {
      h = qMin(wanted, roomAbove);
      top = above - h;
    } else {
      h = roomBelow;
    }
  }
  // The picker is never shorter than 3 rows, even if it then covers the totals.
  p->resize(p->width(), qMax(h, 3 * rowHeight));
  // The left edge is fixed at x 55, and the top is kept inside the window.
  p->move(55, qMax(0, top));
}

void ReceiptEntryWindow::ShowPicker() {
  // An empty picker would only cover the lines under it.
  if (ui->sgSelectProduct->RowCount() <= 1) {
    HidePicker();
    return;
  }
  PlacePicker();
  ui->sgSelectProduct->show();
  ui->sgSelectProduct->raise();
  // The keyboard stays in the item cell; a screen reader hears the pick
  // list's row that Enter would take.
  Accessibility::AnnounceCurrentItem(ui->sgSelectProduct, kPickName);
}

void ReceiptEntryWindow::HidePicker() {
  ui->sgSelectProduct->hide();
}

void ReceiptEntryWindow::sgAddClickCell(int col, int row) {
  // A click on the title row does nothing.
  if (row < 1) return;
  if (col == 1) {
    SearchProduct(ui->sgSelectProduct, ui->sgAdd->Cell(1, row));
    ShowPicker();
  } else {
    HidePicker();
  }
}

void ReceiptEntryWindow::itemGridKeyReleased(int key, int col, const QString& text) {
  // Enter is handled on key press by sgAddNavigationKey. Its release is ignored so it does not
  // search again in the cell the cursor moved to.
  if (key == Qt::Key_Return || key == Qt::Key_Enter) return;
  const int row = ui->sgAdd->Row();
  if (key == Qt::Key_Escape) {
    if (col == 1) HidePicker();
    return;
  }
  // Only typing searches: moving into the item column with the arrow keys
  // or Tab opens nothing; the picker's own keys move its selection.
  const bool moves = key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp ||
                     key == Qt::Key_PageDown || key == Qt::Key_Left || key == Qt::Key_Right ||
                     key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Home ||
                     key == Qt::Key_End || key == Qt::Key_Shift || key == Qt::Key_Control ||
                     key == Qt::Key_Alt || key == Qt::Key_Meta;
  if (col == 1 && !moves) {
    if (text.trimmed().isEmpty()) {
      HidePicker();
    } else {
      SearchProduct(ui->sgSelectProduct, text);
      ShowPicker();
    }
  }
  // The typed text is used, so the amount and total follow typing before the cell is committed.
  if (col == kColQty || col == kColPrice) CalcGridTotalAt(col, row, &text);
}

void ReceiptEntryWindow::itemGridKeyPressed(QKeyEvent* event) {
  sgAddNavigationKey(event, false);
}

void ReceiptEntryWindow::sgAddNavigationKey(QKeyEvent* event, bool inEditor) {
  StringGrid* g = ui->sgAdd;
  const int key = event->key();
  // The picker counts as open only while the cursor is on the item column.
  const bool pickerOpen = ui->sgSelectProduct->isVisible() && g->CurCol() == 1;
  // While the picker is open, the vertical keys move its selection instead of the grid cursor.
  if (pickerOpen && (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp ||
                     key == Qt::Key_PageDown)) {
    MovePickerRow(key);
    event->accept();
    return;
  }
  if (key == Qt::Key_Escape) {
    // The editor's own Esc still drops what was typed.
    if (g->CurCol() == 1) HidePicker();
    return;
  }
  if (key != Qt::Key_Return && key != Qt::Key_Enter) return;
  event->accept();
  // Enter while the picker has rows takes the product but keeps the line's own remark, then moves
  // on to the quantity.
  if (pickerOpen && ui->sgSelectProduct->RowCount() > 1) {
    TakePickerRow(false);
    MoveToNextEntryCell();
    return;
  }
  HidePicker();
  // In an editor, the typed text is committed before the cursor moves.
  if (inEditor) g->CloseEditor(true);
  MoveToNextEntryCell();
}

void ReceiptEntryWindow::MovePickerRow(int key) {
  StringGrid* p = ui->sgSelectProduct;
  const int last = p->RowCount() - 1;
  if (last < 1) return;
  const int rowHeight = qMax(1, p->verticalHeader()->defaultSectionSize());
  // A page is the visible rows minus one, and at least 1. A 220 px viewport with 22 px rows pages
  // by 9.
  const int page = qMax(1, p->viewport()->height() / rowHeight - 1);
  int r = qMax(1, p->Row());
  if (key == Qt::Key_Up) r -= 1;
  if (key == Qt::Key_Down) r += 1;
  if (key == Qt::Key_PageUp) r -= page;
  if (key == Qt::Key_PageDown) r += page;
  r = qBound(1, r, last);
  p->SetCurrentCell(0, r);
  p->scrollTo(p->currentIndex());
  Accessibility::AnnounceCurrentItem(p, kPickName);
}

void ReceiptEntryWindow::MoveToNextEntryCell() {
  StringGrid* g = ui->sgAdd;
  const int row = qMax(1, g->Row());
  const int col = g->CurCol();
  // The order is item or unit, then quantity, then price, then the next line's item. On the last
  // line, the cursor stays put after the quantity.
  if (col == 1 || col == 2) {
    g->SetCurrentCell(kColQty, row);
  } else if (col == kColQty) {
    g->SetCurrentCell(kColPrice, row);
  } else if (row < kItemRows) {
    g->SetCurrentCell(1, row + 1);
  }
  g->setFocus();
}

void ReceiptEntryWindow::pickItem() {
  StringGrid* p = ui->sgSelectProduct;
  // A click without a current data row only closes the picker.
  if (p->RowCount() <= 1 || p->Row() < 1) {
    HidePicker();
    return;
  }
  TakePickerRow(true);
}

void ReceiptEntryWindow::TakePickerRow(bool withRemark) {
  StringGrid* p = ui->sgSelectProduct;
  StringGrid* g = ui->sgAdd;
  // With no current picker row, row 1 is taken.
  const int pr = p->Row() >= 1 ? p->Row() : 1;
  const int row = g->Row();
  if (row < 1 || pr >= p->RowCount()) {
    HidePicker();
    return;
  }
  // The typed search text is discarded, so the open editor cannot write it over the picked item
  // afterwards.
  g->CloseEditor(false);
  const ReceiptStore::GridLine line = ReceiptEntry::PickedLine(
      p->Cell(kPickName, pr), p->Cell(kPickUnit, pr), p->Cell(kPickPrice, pr),
      withRemark ? p->Cell(kPickRemark, pr) : g->Cell(6, row));
  g->SetCell(1, row, line.product);
  g->SetCell(2, row, line.unit);
  g->SetCell(kColQty, row, line.num);
  g->SetCell(kColPrice, row, line.price);
  g->SetCell(kColAmount, row, line.subTotal);
  g->SetCell(6, row, line.remark);
  HidePicker();
  CalcGridTotal();
  g->setFocus();
}

void ReceiptEntryWindow::clearLine() {
  StringGrid* g = ui->sgAdd;
  const int row = g->Row();
  if (row < 1) return;
  g->CloseEditor(false);
  // Columns 1 to 6 are cleared and the line number in column 0 stays.
  for (int c = 1; c <= 6; ++c) g->SetCell(c, row, QString());
  CalcGridTotal();
}

void ReceiptEntryWindow::clearAllLines() {
  StringGrid* g = ui->sgAdd;
  g->CloseEditor(false);
  for (int r = 1; r <= kItemRows; ++r)
    for (int c = 1; c <= 6; ++c) g->SetCell(c, r, QString());
  CalcGridTotal();
}

// ---- storing ----------------------------------------------------------------

QVector<ReceiptStore::GridLine> ReceiptEntryWindow::GridLines() const {
  QVector<ReceiptStore::GridLine> rows;
  const StringGrid* g = ui->sgAdd;
  // The bound on RowCount keeps the loop inside a grid that has fewer rows than kItemRows.
  for (int r = 1; r <= kItemRows && r < g->RowCount(); ++r)
    rows.append({g->Cell(1, r), g->Cell(2, r), g->Cell(kColQty, r), g->Cell(kColPrice, r),
                 g->Cell(kColAmount, r), g->Cell(6, r)});
  return rows;
}

ReceiptEntry::Input ReceiptEntryWindow::EntryInput() const {
  // What the user typed into an open cell counts.
  ui->sgAdd->CloseEditor(true);
  ReceiptEntry::Input in;
  in.receiptNo = ui->edtReceiptNO->text();
  // Date and time are joined into the "yyyy-MM-dd hh:mm:ss" form of Input::receiptDate.
  in.receiptDate = ui->deReceiptDate->date().toString(QStringLiteral("yyyy-MM-dd")) +
                   ui->tpReceiptTime->time().toString(QStringLiteral(" hh:mm:ss"));
  // The label holds the chosen student, or "0" for none, which Collect refuses. The typed box may
  // hold only part of a number.
  in.cardNo = ui->lblCardNo->text();
  in.payType = ui->cbPayType->currentText();
  in.accountant = ui->cbAccountant->currentText();
  in.recheck = ui->cbRecheck->currentText();
  in.cashier = ui->cbCashier->currentText();
  in.totalMoney = ui->edtTotalMoney->text();
  in.totalMoneyBig = ui->edtTotalMoneyBig->text();
  in.remark = ui->cbRemarkMain->currentText();
  in.rows = GridLines();
  return in;
}

void ReceiptEntryWindow::addReceipt() {
  // storing_ refuses a second store that starts while this one runs. The scope guard clears the
  // flag on every return.
  if (storing_) return;
  storing_ = true;
  const auto done = qScopeGuard([this] { storing_ = false; });
  const ReceiptEntry::Input in = EntryInput();
  // The rows still to come are read first: a query whose own connection
  // writes while it runs may or may not see the new row.
  FinishReceiptList();
  const ReceiptEntry::Outcome o = ReceiptEntry::Add(in);
  // The number is written even after a failure, so the box shows the number that was tried.
  if (!o.receiptNo.isEmpty()) ui->edtReceiptNO->setText(o.receiptNo);
  if (!o.stored) {
    ShowErrorMsg(o.message);
    return;
  }
  // Selecting the new row makes Ctrl+P print it next.
  AddToReceiptList(o.receiptNo);
  SelectInReceiptList(o.receiptNo);
  // CleanInput leaves the number box alone, so the next number set here stays.
  ui->edtReceiptNO->setText(o.nextNo);
  CleanInput();
  // The next receipt starts with its student.
  ui->edtCardNo->setFocus();
}

void ReceiptEntryWindow::editReceipt() {
  if (storing_) return;
  storing_ = true;
  const auto done = qScopeGuard([this] { storing_ = false; });
  // The label holds the loaded receipt's number, or "0" when nothing was loaded, and Edit refuses
  // that case.
  const ReceiptEntry::Outcome o = ReceiptEntry::Edit(EntryInput(), ui->lblReceiptNO->text());
  if (!o.stored) {
    ShowErrorMsg(o.message);
    return;
  }
  // The whole list is read again, since the edited receipt may sit on any row and its number may
  // have changed.
  SetListCaption(BindReceiptList());
  ui->edtReceiptNO->setText(o.nextNo);
  // Edit stays disabled until another receipt is loaded, so the cleared boxes cannot be stored
  // over the receipt just saved.
  ui->btnEdit->setEnabled(false);
  CleanInput();
}

// ---- receipts list ----------------------------------------------------------

int ReceiptEntryWindow::BindReceiptList() {
  const QString filter = ui->cbListFilter->currentText();
  const QDateTime now = Clock::now();
  auto reader = std::make_shared<ReceiptStore::ReceiptListReader>(filter, now);
  // Only the first kFirstListRows rows are read now, which leaves the reader positioned for the
  // rest.
  QVector<QStringList> rows = reader->Read(ReceiptStore::kFirstListRows);
  listCount_ = int(rows.size());
  ui->sgList->SetRows(std::move(rows));
  if (reader->AtEnd()) return listCount_;
  // The database keeps the count: the caption has it at once.
  listCount_ = std::max(ReceiptStore::ReceiptListCount(filter, now), listCount_);
  // A list of a few thousand rows reads as quickly as it paints: at once.
  if (listCount_ <= ReceiptStore::kListStepRows) {
    ui->sgList->AppendRows(reader->Read(std::numeric_limits<int>::max()));
    // The count comes from the grid's rows minus the title row.
    listCount_ = ui->sgList->RowCount() - 1;
    return listCount_;
  }
  // The rest comes a step at a time as the list is scrolled to its end.
  ui->sgList->gridModel()->setRowSource({[reader](int maxRows) { return reader->Read(maxRows); },
                                         [reader] { return reader->AtEnd(); },
                                         ReceiptStore::kListStepRows});
  return listCount_;
}

bool ReceiptEntryWindow::ReceiptListLoading() const {
  return ui->sgList->gridModel()->hasRowSource();
}

void ReceiptEntryWindow::ReceiptListComplete() {
  // The rows read are what the list holds now.
  listCount_ = ui->sgList->RowCount() - 1;
  SetListCaption(listCount_);
}

void ReceiptEntryWindow::FinishReceiptList() {
  // This reads every row that is still pending, so sorting, adding and deleting see the whole
  // list.
  ui->sgList->gridModel()->fetchAll();
}

// A new receipt goes on top of the list (the list is newest first) instead of
// reading the whole list again; a sorted list is read again.
void ReceiptEntryWindow::AddToReceiptList(const QString& receiptNo) {
  // A sort column of 0 or more means the list is sorted, so a new row on top would be out of
  // order.
  if (ui->sgList->SortColumn() >= 0) {
    SetListCaption(BindReceiptList());
    return;
  }
  const auto row =
      ReceiptStore::ReceiptListRow(receiptNo, ui->cbListFilter->currentText(), Clock::now());
  // If the store returns no row, the list and its count stay as they were.
  if (!row) return;
  // The store completed the list first, so its count is known.
  ui->sgList->PrependRows({*row});
  // The count goes up with the prepended row.
  SetListCaption(++listCount_);
}

void ReceiptEntryWindow::RefreshReceiptList() {
  if (FormShown()) SetListCaption(BindReceiptList());
}

// The new receipt is the selected one, so 打印收据 (Ctrl+P) prints it next.
void ReceiptEntryWindow::SelectInReceiptList(const QString& receiptNo) {
  StringGrid* l = ui->sgList;
  for (int row = 1; row < l->RowCount(); ++row)
    if (l->Cell(1, row).compare(receiptNo, Qt::CaseInsensitive) == 0) {
      l->SetCurrentCell(1, row);
      return;
    }
}

void ReceiptEntryWindow::SetListCaption(int count) {
  ui->gbList->setTitle(QStringLiteral("【收据列表】 总数: ") + QString::number(count));
}

void ReceiptEntryWindow::changeListRange(int index) {
  SetListCaption(BindReceiptList());
  // The filter index is saved so that FormShow can restore it.
  Config::Set(Config::Key::ReceiptListFilter, index);
}

void ReceiptEntryWindow::cbTemplateDropDown() {
  bindingTemplates_ = true;
  TemplateFiles::BindTemplateComboBox(ui->cbTemplate);
  bindingTemplates_ = false;
}

void ReceiptEntryWindow::rememberTemplate(int index) {
  // Index changes caused by a rebind, and -1 for an empty box, are not saved.
  if (bindingTemplates_ || index < 0) return;
  Config::Set(Config::Key::ReceiptTemplateIndex, index);
}

bool ReceiptEntryWindow::CheckRights() {
  if (ReceiptRights::MayChange()) return true;
  ShowHintMsg(ReceiptRights::Refusal());
  return false;
}

QString ReceiptEntryWindow::SelectedReceiptNO() const {
  const int row = ui->sgList->Row();
  // Column 1 holds the receipt number. Row 0 is the titles, so no data row gives an empty text.
  return row >= 1 ? ui->sgList->Cell(1, row).trimmed() : QString();
}

void ReceiptEntryWindow::receiptListDoubleClicked(int, int row) {
  // A double click on the title row does nothing.
  if (row < 1) return;
  if (!CheckRights()) return;
  LoadReceipt();
}

void ReceiptEntryWindow::editSelectedReceipt() {
  if (ui->sgList->Row() < 1) return;
  if (!CheckRights()) return;
  LoadReceipt();
}

void ReceiptEntryWindow::LoadReceipt() {
  const int row = ui->sgList->Row();
  if (row < 1) return;
  // Only the number is taken from the list. Load reads everything else from the store.
  const QString no = ui->sgList->Cell(1, row).trimmed();
  if (no.isEmpty()) return;
  const ReceiptEntry::Loaded l = ReceiptEntry::Load(no);
  if (!l.ok) {
    // On failure the entry is cleared and Edit is disabled, so nothing half-loaded can be stored
    // over the receipt.
    ui->btnEdit->setEnabled(false);
    CleanInput();
    ShowErrorMsg(l.message);
    return;
  }
  ui->btnEdit->setEnabled(true);
  CleanInput();
  ui->edtReceiptNO->setText(l.main.receiptNo);
  ui->lblReceiptNO->setText(l.main.receiptNo);
  // An unparsable date keeps the current date and time that CleanInput set.
  const QDateTime when = QDateTime::fromString(l.main.receiptDate, kDateTimeFormat);
  if (when.isValid()) {
    ui->deReceiptDate->setDate(when.date());
    ui->tpReceiptTime->setTime(when.time());
  }
  ui->edtTotalMoney->setText(l.main.totalMoney);
  // setText starts StudentLookup through cardNoEdited, which fills the student's details. The
  // label is set afterwards, so it holds the receipt's stored number whatever the look-up found.
  ui->edtCardNo->setText(l.main.cardNo);
  ui->lblCardNo->setText(l.main.cardNo);
  ComboFill::SetComboBoxItemIndex(ui->cbPayType, l.main.payType);
  ComboFill::SetComboBoxItemIndex(ui->cbAccountant, l.main.accountant);
  ComboFill::SetComboBoxItemIndex(ui->cbRecheck, l.main.recheck);
  ComboFill::SetComboBoxItemIndex(ui->cbCashier, l.main.cashier);
  // The receipt's own remark, also when it is not in the remark list.
  ComboFill::SetComboBoxItemIndex(ui->cbRemarkMain, l.main.remark);
  // The edit text is set after the index, so a remark missing from the list still shows.
  ui->cbRemarkMain->setEditText(l.main.remark);
  StringGrid* g = ui->sgAdd;
  // Lines beyond kItemRows are dropped, and value(c) gives an empty text for a line with fewer
  // columns.
  for (int k = 0; k < l.lines.size() && k < kItemRows; ++k)
    for (int c = 0; c < 6; ++c) g->SetCell(c + 1, k + 1, l.lines[k].value(c));
}

void ReceiptEntryWindow::deleteSelectedReceipt() {
  if (!CheckRights()) return;
  const QString no = SelectedReceiptNO();
  if (no.isEmpty()) {
    ShowHintMsg(QStringLiteral("请先在收据列表中选择要删除的收据！"));
    return;
  }
  if (!AskConfirm(QStringLiteral("将删除收据 %1（可在【已删除收据】中恢复）！\n\n选【是】继续删除，"
                                 "选【否】取消操作")
                      .arg(no)))
    return;
  ReceiptStore::DeleteReceipt(no);
  // The list is read again so the deleted row and the count go away.
  SetListCaption(BindReceiptList());
}

void ReceiptEntryWindow::voidSelectedReceipt() {
  if (!CheckRights()) return;
  const QString no = SelectedReceiptNO();
  if (no.isEmpty()) {
    ShowHintMsg(QStringLiteral("请先在收据列表中选择要作废的收据！"));
    return;
  }
  const std::optional<QString> reason = AskText(
      this, QStringLiteral("作废收据"), QStringLiteral("作废收据 %1，请填写作废原因：").arg(no));
  if (!reason) return;  // cancelled
  // An empty text from Void means the receipt was voided. Anything else is shown as the error.
  const QString problem = ReceiptMarks::Void(no, *reason);
  if (!problem.isEmpty()) {
    ShowErrorMsg(problem);
    return;
  }
  SetListCaption(BindReceiptList());
}

void ReceiptEntryWindow::deleteListedReceipts() {
  if (!CheckRights()) return;
  if (!AskConfirm(QStringLiteral("将删除列表中的全部收据（可在【已删除收据】中恢复）！\n\n选【是】"
                                 "继续删除，选【否】取消操作")))
    return;
  // Reading every pending row first makes column 1 hold all the listed numbers, not only the rows
  // read so far.
  FinishReceiptList();
  ReceiptStore::DeleteReceipts(ui->sgList->Col(1));
  SetListCaption(BindReceiptList());
}

// ---- printing ---------------------------------------------------------------

bool ReceiptEntryWindow::RunPrint(PrintMode mode, const QString& pdfPath) {
  const QString no = SelectedReceiptNO();
  if (no.isEmpty()) {
    ShowHintMsg(QStringLiteral("请先在收据列表中选择要打印的收据！"));
    return false;
  }
  const QString templateName = ui->cbTemplate->currentText();
  if (templateName.isEmpty()) {
    ShowHintMsg(QStringLiteral("没有可用的收据模板，请先在模板管理中添加收据模板！"));
    return false;
  }
  // The receipt is printed by its number and the chosen template. The list row itself is not used.
  return PrintReceipt(no, templateName, mode, this, pdfPath);
}

void ReceiptEntryWindow::printReceipt() {
  RunPrint(PrintMode::Print);
}

void ReceiptEntryWindow::previewReceipt() {
  RunPrint(PrintMode::Preview);
}

void ReceiptEntryWindow::exportPdf() {
  const QString no = SelectedReceiptNO();
  if (no.isEmpty()) {
    ShowHintMsg(QStringLiteral("请先在收据列表中选择要导出的收据！"));
    return;
  }
  QString path = GetSaveFileName(this, QStringLiteral("导出PDF"),
                                 QDir::home().filePath(no + QStringLiteral(".pdf")),
                                 QStringLiteral("PDF文件 (*.pdf)"));
  if (path.isEmpty()) return;
  // A path chosen without the suffix gets ".pdf" added. Any letter case of the suffix is accepted.
  if (!path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)) path += QStringLiteral(".pdf");
  // The done message appears only when RunPrint reports success.
  if (RunPrint(PrintMode::Pdf, path))
    ShowDoneMsg(QStringLiteral("已导出PDF文件：%1").arg(QDir::toNativeSeparators(path)));
}
