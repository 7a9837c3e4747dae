/*
 * Shared machinery for the receipt and sales statistics windows. BindStatControls finds the
 * condition panel's controls by object name, wires their handlers and sets the starting state:
 * exports off and chart hidden. Each check box stores its state as a StatConditions flag and
 * enables the controls it governs; LoadStatConditions restores those flags and fills the name
 * combos. RunStat wraps a query in BeginRun/EndRun, then puts the result in the grid with a
 * caption or in the chart. The flags running_, statDone_, exportsWanted_ and exportsWereEnabled_
 * together decide the export buttons' state, so a style change during a run is applied by EndRun.
 */
#include "StatWindowBase.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QLocale>
#include <QProgressDialog>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QToolButton>

#include "Clock.h"
#include "ComboFill.h"
#include "DefaultButton.h"

#include "SheetOutput.h"
#include "StatChart.h"
#include "StatMoney.h"
#include "StringGrid.h"
#include "UiHandler.h"

namespace {
// Finds a descendant of w by object name; in debug builds a missing control stops the program with
// the name in the message.
template <typename T>
T* need(QWidget* w, const char* name) {
  T* c = w->findChild<T*>(QLatin1String(name));
  Q_ASSERT_X(c, "StatWindowBase", name);
  return c;
}
}  // namespace

StatWindowBase::StatWindowBase(QWidget* parent) : WorkWindowBase(parent) {}

// Must run after the window's setupUi, because every shared control is looked up by name among the
// children already created.
void StatWindowBase::BindStatControls(StringGrid* listGrid, QGroupBox* resultGroup,
                                      StatChartPanel* chart, QSet<int> numericCols,
                                      QSet<int> dateCols) {
  listGrid_ = listGrid;
  resultGroup_ = resultGroup;
  chart_ = chart;
  numericCols_ = std::move(numericCols);
  dateCols_ = std::move(dateCols);
  chkReceiptDate_ = need<QCheckBox>(this, "chkReceiptDate");
  chkReceiptNO_ = need<QCheckBox>(this, "chkReceiptNO");
  chkAccountant_ = need<QCheckBox>(this, "chkAccountant");
  chkRecheck_ = need<QCheckBox>(this, "chkRecheck");
  chkCashier_ = need<QCheckBox>(this, "chkCashier");
  chkPayType_ = need<QCheckBox>(this, "chkPayType");
  deBegein_ = need<QDateEdit>(this, "deBegein");
  deEnd_ = need<QDateEdit>(this, "deEnd");
  edtReceiptNO_ = need<QLineEdit>(this, "edtReceiptNO");
  cbAccountant_ = need<QComboBox>(this, "cbAccountant");
  cbRecheck_ = need<QComboBox>(this, "cbRecheck");
  cbCashier_ = need<QComboBox>(this, "cbCashier");
  cbPayType_ = need<QComboBox>(this, "cbPayType");
  cbShowStyle_ = need<QComboBox>(this, "cbShowStyle");
  btnStat_ = need<QPushButton>(this, "btnStat");
  btnExportExcel_ = need<QPushButton>(this, "btnExportExcel");
  btnExportDoc_ = need<QPushButton>(this, "btnExportDoc");
  btnExportHtml_ = need<QPushButton>(this, "btnExportHtml");

  // Clearing first leaves the combo holding exactly the ShowStyles entries; index 0 is the style
  // that changeChartStyle treats as the grid of numbers.
  cbShowStyle_->clear();
  cbShowStyle_->addItems(StatConditions::ShowStyles());
  cbShowStyle_->setCurrentIndex(0);

  // clicked, unlike toggled, is not emitted by setChecked, so LoadStatConditions can set the boxes
  // without writing the flags back.
  connect(chkReceiptDate_, &QCheckBox::clicked, this, &StatWindowBase::toggleReceiptDate);
  connect(chkReceiptNO_, &QCheckBox::clicked, this, &StatWindowBase::toggleReceiptNO);
  connect(chkAccountant_, &QCheckBox::clicked, this, &StatWindowBase::toggleAccountant);
  connect(chkRecheck_, &QCheckBox::clicked, this, &StatWindowBase::toggleRecheck);
  connect(chkCashier_, &QCheckBox::clicked, this, &StatWindowBase::toggleCashier);
  connect(chkPayType_, &QCheckBox::clicked, this, &StatWindowBase::togglePayType);
  const QIcon refresh = style()->standardIcon(QStyle::SP_BrowserReload);
  // Pairs each refresh button's object name with the member that rebinds its combo; every button
  // gets the same reload icon and look.
  const std::pair<const char*, void (StatWindowBase::*)()> refreshers[] = {
      {"imgRefreshAccountant", &StatWindowBase::refreshAccountants},
      {"imgRefreshRecheck", &StatWindowBase::refreshRechecks},
      {"imgRefreshCashier", &StatWindowBase::refreshCashiers},
      {"imgRefreshPayType", &StatWindowBase::refreshPayTypes}};
  for (const auto& [name, handler] : refreshers) {
    QToolButton* b = need<QToolButton>(this, name);
    b->setIcon(refresh);
    b->setIconSize(QSize(16, 16));
    b->setAutoRaise(true);
    b->setCursor(Qt::PointingHandCursor);
    connect(b, &QToolButton::clicked, this, handler);
  }
  // Connected only after setCurrentIndex(0) above, so filling the combo neither stores a show
  // style nor touches the export buttons.
  connect(cbShowStyle_, &QComboBox::currentIndexChanged, this, &StatWindowBase::changeChartStyle);
  connect(btnExportExcel_, &QPushButton::clicked, this, &StatWindowBase::exportXlsx);
  connect(btnExportDoc_, &QPushButton::clicked, this, &StatWindowBase::exportDocx);
  connect(btnExportHtml_, &QPushButton::clicked, this, &StatWindowBase::exportHtml);

  btnStat_->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
  const QIcon save = style()->standardIcon(QStyle::SP_DialogSaveButton);
  for (QPushButton* b : {btnExportExcel_, btnExportDoc_, btnExportHtml_}) b->setIcon(save);
  // "统计" is the window's default button: Enter runs it, or the focused
  // button (an export) when one has the keyboard.
  DefaultButton::Set(this, btnStat_);
  // Nothing to export before the first statistics.
  for (QPushButton* b : {btnExportExcel_, btnExportDoc_, btnExportHtml_}) b->setEnabled(false);
  for (QDateEdit* de : {deBegein_, deEnd_}) {
    de->setCalendarPopup(true);
    de->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    // The whole date shows; the caption around the boxes follows their width.
    de->resize(std::max(de->width(), de->sizeHint().width()), de->height());
  }
  chart_->hide();
}

// Column 0 is centred and the other columns are left-aligned; without vertical lines the grid is
// turned off and each cell draws only a bottom border, which leaves horizontal row separators.
void StatWindowBase::SetStatGridLook(StringGrid* grid, bool verticalLines) {
  grid->SetAlignmentHook([](int col, int) -> Qt::Alignment {
    return col == 0 ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter;
  });
  QFont titleFont = grid->horizontalHeader()->font();
  titleFont.setBold(true);
  titleFont.setPixelSize(13);
  grid->horizontalHeader()->setFont(titleFont);
  grid->horizontalHeader()->setFixedHeight(22);
  grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  if (!verticalLines) {
    grid->setShowGrid(false);
    grid->setStyleSheet(QStringLiteral("QTableView::item { border-bottom: 1px solid #d8d8d8; }"));
  }
}

// --- conditions ---------------------------------------------------------

StatConditions::Values StatWindowBase::ConditionValues() const {
  // Every value is read even when its check box is off; the use* flags say which conditions count.
  StatConditions::Values v;
  v.useDate = chkReceiptDate_->isChecked();
  v.begin = deBegein_->date();
  v.end = deEnd_->date();
  v.useReceiptNO = chkReceiptNO_->isChecked();
  v.receiptNO = edtReceiptNO_->text();
  v.usePayType = chkPayType_->isChecked();
  v.payType = cbPayType_->currentText();
  v.useAccountant = chkAccountant_->isChecked();
  v.accountant = cbAccountant_->currentText();
  v.useRecheck = chkRecheck_->isChecked();
  v.recheck = cbRecheck_->currentText();
  v.useCashier = chkCashier_->isChecked();
  v.cashier = cbCashier_->currentText();
  return v;
}

void StatWindowBase::RestoreShowStyle() {
  // Not a user's choice: the export buttons keep their state.
  const QSignalBlocker block(cbShowStyle_);
  const int index = StatConditions::ReadShowStyle();
  // A stored index outside the combo's range gives -1, no selection; the blocker keeps
  // changeChartStyle from running, so the stored value is not written back.
  cbShowStyle_->setCurrentIndex(index >= 0 && index < cbShowStyle_->count() ? index : -1);
}

void StatWindowBase::bindName(NameList list, QComboBox* box) {
  ComboFill::BindNameComboBox(list, box);
}

// The date range is reset on each load: the end is today and the begin comes from
// DefaultBegin(today). The lambda enables the controls itself because setChecked does not fire the
// toggle handlers.
void StatWindowBase::LoadStatConditions() {
  using StatConditions::Flag;
  const QDate today = Clock::today();
  deBegein_->setDate(StatConditions::DefaultBegin(today));
  deEnd_->setDate(today);
  auto load = [](QCheckBox* chk, Flag flag, std::initializer_list<QWidget*> controls) {
    const bool on = StatConditions::ReadFlag(flag);
    chk->setChecked(on);
    for (QWidget* w : controls) w->setEnabled(on);
  };
  load(chkReceiptDate_, Flag::ReceiptDate, {deBegein_, deEnd_});
  load(chkReceiptNO_, Flag::ReceiptNO, {edtReceiptNO_});
  load(chkPayType_, Flag::PayType, {cbPayType_});
  bindName(NameList::PayType, cbPayType_);
  load(chkAccountant_, Flag::Accountant, {cbAccountant_});
  bindName(NameList::Accountant, cbAccountant_);
  load(chkRecheck_, Flag::Recheck, {cbRecheck_});
  bindName(NameList::ReCheck, cbRecheck_);
  load(chkCashier_, Flag::Cashier, {cbCashier_});
  bindName(NameList::Cashier, cbCashier_);
}

// Each toggle enables the controls of its condition and stores the flag, so the next
// LoadStatConditions restores it.
void StatWindowBase::toggleReceiptDate() {
  deBegein_->setEnabled(chkReceiptDate_->isChecked());
  deEnd_->setEnabled(chkReceiptDate_->isChecked());
  StatConditions::WriteFlag(StatConditions::Flag::ReceiptDate, chkReceiptDate_->isChecked());
}

void StatWindowBase::toggleReceiptNO() {
  edtReceiptNO_->setEnabled(chkReceiptNO_->isChecked());
  StatConditions::WriteFlag(StatConditions::Flag::ReceiptNO, chkReceiptNO_->isChecked());
}

void StatWindowBase::toggleAccountant() {
  cbAccountant_->setEnabled(chkAccountant_->isChecked());
  StatConditions::WriteFlag(StatConditions::Flag::Accountant, chkAccountant_->isChecked());
}

void StatWindowBase::toggleRecheck() {
  cbRecheck_->setEnabled(chkRecheck_->isChecked());
  StatConditions::WriteFlag(StatConditions::Flag::Recheck, chkRecheck_->isChecked());
}

void StatWindowBase::toggleCashier() {
  cbCashier_->setEnabled(chkCashier_->isChecked());
  StatConditions::WriteFlag(StatConditions::Flag::Cashier, chkCashier_->isChecked());
}

void StatWindowBase::togglePayType() {
  cbPayType_->setEnabled(chkPayType_->isChecked());
  StatConditions::WriteFlag(StatConditions::Flag::PayType, chkPayType_->isChecked());
}

// Rebinds the combo from its name list, picking up names added since the window was loaded.
void StatWindowBase::refreshAccountants() {
  bindName(NameList::Accountant, cbAccountant_);
}
void StatWindowBase::refreshRechecks() {
  bindName(NameList::ReCheck, cbRecheck_);
}
void StatWindowBase::refreshCashiers() {
  bindName(NameList::Cashier, cbCashier_);
}
void StatWindowBase::refreshPayTypes() {
  bindName(NameList::PayType, cbPayType_);
}

// --- display style and chart -------------------------------------------

void StatWindowBase::changeChartStyle() {
  // Only index 0 allows exports. During a run the wish is stored in exportsWereEnabled_ for EndRun
  // to apply, so the buttons stay off until the run ends. Otherwise they turn on only after a
  // finished run.
  const int index = cbShowStyle_->currentIndex();
  StatConditions::WriteShowStyle(index);
  const bool numbers = index == 0;
  exportsWanted_ = numbers;
  if (running_) {
    exportsWereEnabled_ = numbers;
    return;
  }
  for (QPushButton* b : {btnExportExcel_, btnExportDoc_, btnExportHtml_})
    b->setEnabled(numbers && statDone_);
}

bool StatWindowBase::NumbersStyle() const {
  return cbShowStyle_->currentText() == StatConditions::kNumbersStyle;
}

// KindForStyle gives no kind for some styles; the overload without a kind then redraws with the
// kind the panel drew last.
void StatWindowBase::ShowChart(const QStringList& labels, const QVector<double>& values) {
  const auto kind = StatChart::KindForStyle(cbShowStyle_->currentText());
  if (kind)
    chart_->SetData(*kind, windowTitle(), labels, values);
  else
    chart_->SetData(windowTitle(), labels, values);
  listGrid_->hide();
  chart_->show();
}

void StatWindowBase::ShowGrid() {
  chart_->hide();
  listGrid_->show();
}

// Before the first run the buttons were never enabled, so the style's wish is taken instead of
// their state. All four buttons go off so that neither a second run nor an export can start
// mid-run.
void StatWindowBase::BeginRun() {
  running_ = true;
  ticks_ = 0;
  exportsWereEnabled_ = statDone_ ? btnExportExcel_->isEnabled() : exportsWanted_;
  for (QPushButton* b : {btnStat_, btnExportExcel_, btnExportDoc_, btnExportHtml_})
    b->setEnabled(false);
  QApplication::setOverrideCursor(Qt::WaitCursor);
}

// statDone_ is set even when the query failed, because RunStat calls EndRun on every path.
void StatWindowBase::EndRun() {
  QApplication::restoreOverrideCursor();
  btnStat_->setEnabled(true);
  statDone_ = true;
  for (QPushButton* b : {btnExportExcel_, btnExportDoc_, btnExportHtml_})
    b->setEnabled(exportsWereEnabled_);
  running_ = false;
}

// Lets paint and input events through during a long query; the disabled buttons keep a click from
// starting another run.
void StatWindowBase::Tick() {
  if (running_) QCoreApplication::processEvents();
}

// --- export ---------------------------------------------------------------

void StatWindowBase::exportXlsx() {
  exportGrid(ExportKind::Excel);
}
void StatWindowBase::exportDocx() {
  exportGrid(ExportKind::Word);
}
void StatWindowBase::exportHtml() {
  exportGrid(ExportKind::Html);
}

// Copies the grid as it stands, in its current sort order, together with its column widths.
void StatWindowBase::exportGrid(ExportKind kind) {
  if (running_) return;
  GridExport::Sheet sheet;
  for (int r = 0; r < listGrid_->RowCount(); ++r) sheet.rows << listGrid_->RowTexts(r);
  for (int c = 0; c < listGrid_->ColCount(); ++c) sheet.widths << listGrid_->ColWidth(c);
  sheet.numericCols = numericCols_;
  sheet.dateCols = dateCols_;
  sheet.name = windowTitle();
  const SheetOutput::Kind k = kind == ExportKind::Excel  ? SheetOutput::Kind::Excel
                              : kind == ExportKind::Word ? SheetOutput::Kind::Word
                                                         : SheetOutput::Kind::Html;
  SheetOutput::Export(this, k, windowTitle(), sheet, &lastExportDir_, &running_);
}

// The sort column and order are read before the run, because SetPackedRows may replace the grid's
// contents. followSort applies only to chart styles whose kind is not a pie and only when the grid
// has a sort column. Example: grid sorted on column 2 descending with a bar style: the query
// returns rows, they go into the hidden grid, get sorted on column 2 descending, and the chart
// reads chart.label and chart.value from the sorted grid.
void StatWindowBase::RunStat(StatQuery query, const QString& countLabel, ChartColumns chart) {
  if (Running()) return;
  const bool numbers = NumbersStyle();
  // The grid's sort stays while a chart covers it; a chart with an axis follows it.
  const int sortCol = listGrid_->SortColumn();
  const Qt::SortOrder sortOrder = listGrid_->SortOrder();
  const StatChart::Kind kind =
      StatChart::KindForStyle(cbShowStyle_->currentText()).value_or(chart_->kind());
  const bool followSort = !numbers && sortCol >= 0 && kind != StatChart::Kind::Pie;
  BeginRun();
  StatRun::Result r =
      query(ConditionValues(), numbers || followSort ? StatRun::Want::Rows : StatRun::Want::Points,
            [this] { Tick(); });
  if (r.ok) {
    if (followSort) {
      listGrid_->SetPackedRows(std::move(r.rows));
      listGrid_->SortByColumn(sortCol, sortOrder);
      const QStringList labels = listGrid_->Col(chart.label);
      QVector<double> values;
      values.reserve(labels.size());
      const QLocale locale;
      for (const QString& text : listGrid_->Col(chart.value)) {
        bool ok = false;
        const double v = locale.toDouble(text, &ok);
        values << (ok ? v : text.toDouble());
      }
      ShowChart(labels, values);
    } else if (numbers) {
      listGrid_->SetPackedRows(std::move(r.rows));
      // Only the numbers style updates the caption; chart runs leave the previous caption in
      // place.
      resultGroup_->setTitle(QStringLiteral("统计结果 - %1: %2    销售总额: %3")
                                 .arg(countLabel)
                                 .arg(r.count)
                                 .arg(StatMoney::CentsText(r.totalCents)));
      ShowGrid();
    } else {
      ShowChart(r.labels, r.values);
    }
  }
  // On a failed query the grid and chart keep what they showed before; only the run state is
  // reset.
  EndRun();
}
