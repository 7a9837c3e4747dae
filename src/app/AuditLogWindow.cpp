/*
 * Builds the operation-log window: a filter row, a row of buttons and an 11-column read-only grid.
 * FormShow resets the dates to the last month, refills the user list from the log and queries.
 * runQuery turns the filter widgets into an AuditLog::Filter, numbers the rows it gets back and
 * puts them in the grid; verifyChain shows AuditLog::Verify's message as done or as an error. The
 * three export buttons share exportGrid, which copies the grid's texts and widths into a
 * GridExport::Sheet and writes it in the chosen format.
 */
#include "AuditLogWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "AuditLog.h"
#include "Clock.h"
#include "GridExport.h"
#include "StringGrid.h"
#include "UiHandler.h"

namespace {
// Both the first entry of the user and action lists and the mark for "no filter": whatever is
// compared equal to it adds no condition.
const QString kAll = QStringLiteral("全部");
}

AuditLogWindow::AuditLogWindow(QWidget* parent) : WorkWindowBase(parent) {
  setObjectName(QStringLiteral("frmAuditLog"));
  auto* top = new QVBoxLayout(this);
  // The filters on one row, the buttons on the next: one row would be wider
  // than a small desk leaves the window.
  auto* bar = new QHBoxLayout;
  auto* buttons = new QHBoxLayout;
  top->addLayout(bar);
  top->addLayout(buttons);
  chkDate_ = new QCheckBox(QStringLiteral("日期"), this);
  chkDate_->setObjectName(QStringLiteral("chkDate"));
  chkDate_->setChecked(true);
  deBegin_ = new QDateEdit(this);
  deBegin_->setObjectName(QStringLiteral("deBegin"));
  deEnd_ = new QDateEdit(this);
  deEnd_->setObjectName(QStringLiteral("deEnd"));
  for (QDateEdit* d : {deBegin_, deEnd_}) {
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
  }
  cbUser_ = new QComboBox(this);
  cbUser_->setObjectName(QStringLiteral("cbUser"));
  // Editable, so any user name can be typed; runQuery trims it before comparing.
  cbUser_->setEditable(true);
  cbAction_ = new QComboBox(this);
  cbAction_->setObjectName(QStringLiteral("cbAction"));
  cbAction_->addItem(kAll);
  cbAction_->addItems(AuditLog::Actions());
  edtReceiptNO_ = new QLineEdit(this);
  edtReceiptNO_->setObjectName(QStringLiteral("edtReceiptNO"));
  // The buddy lets the label's &-shortcut move focus to its field.
  auto label = [this](const QString& text, QWidget* buddy) {
    auto* l = new QLabel(text, this);
    l->setBuddy(buddy);
    return l;
  };
  bar->addWidget(chkDate_);
  bar->addWidget(deBegin_);
  bar->addWidget(label(QStringLiteral("至"), deEnd_));
  bar->addWidget(deEnd_);
  bar->addWidget(label(QStringLiteral("用户(&U)"), cbUser_));
  bar->addWidget(cbUser_);
  bar->addWidget(label(QStringLiteral("操作(&A)"), cbAction_));
  bar->addWidget(cbAction_);
  bar->addWidget(label(QStringLiteral("收据编号(&N)"), edtReceiptNO_));
  bar->addWidget(edtReceiptNO_);
  bar->addStretch();
  // Each button is connected to the given member and added to the button row in call order, left
  // to right.
  auto button = [this, buttons](const char* name, const QString& text,
                                void (AuditLogWindow::*h)()) {
    auto* b = new QPushButton(text, this);
    b->setObjectName(QLatin1String(name));
    connect(b, &QPushButton::clicked, this, h);
    buttons->addWidget(b);
    return b;
  };
  button("btnQuery", QStringLiteral("查询(&Q)"), &AuditLogWindow::runQuery);
  button("btnVerify", QStringLiteral("检查日志(&V)"), &AuditLogWindow::verifyChain);
  button("btnExportExcel", QStringLiteral("导出Excel(&X)"), &AuditLogWindow::exportXlsx);
  button("btnExportDoc", QStringLiteral("导出Word(&W)"), &AuditLogWindow::exportDocx);
  button("btnExportHtml", QStringLiteral("导出Html(&H)"), &AuditLogWindow::exportHtml);
  buttons->addStretch();
  // Enter in the receipt number field runs the same query as the button.
  connect(edtReceiptNO_, &QLineEdit::returnPressed, this, &AuditLogWindow::runQuery);

  gbLog_ = new QGroupBox(QStringLiteral("操作日志"), this);
  gbLog_->setObjectName(QStringLiteral("gbLog"));
  auto* inner = new QVBoxLayout(gbLog_);
  sgLog_ = new StringGrid(gbLog_);
  sgLog_->setObjectName(QStringLiteral("sgLog"));
  inner->addWidget(sgLog_);
  top->addWidget(gbLog_, 1);
  // Eleven columns: the first holds the number runQuery puts in front of each row.
  sgLog_->SetColCount(11);
  sgLog_->SetRowCount(1);
  sgLog_->SetTitles({QStringLiteral("序号"), QStringLiteral("时间"), QStringLiteral("用户"),
                     QStringLiteral("电脑"), QStringLiteral("操作"), QStringLiteral("收据编号"),
                     QStringLiteral("原金额"), QStringLiteral("新金额"), QStringLiteral("原行数"),
                     QStringLiteral("新行数"), QStringLiteral("说明")});
  // Widths follow the titles' order; the array and the loop both depend on there being 11 columns.
  const int widths[] = {45, 150, 80, 110, 110, 110, 80, 80, 60, 60, 300};
  for (int c = 0; c < 11; ++c) sgLog_->SetColWidth(c, widths[c]);
  sgLog_->SetRowSelect(true);
  sgLog_->SetNumberedFirstCol(true);
}

void AuditLogWindow::FormShow() {
  const QDate today = Clock::today();
  deBegin_->setDate(today.addMonths(-1));
  deEnd_->setDate(today);
  // Cleared and refilled on every show, so users logged since the last show appear; a name typed
  // before is lost.
  cbUser_->clear();
  cbUser_->addItem(kAll);
  cbUser_->addItems(AuditLog::Users());
  runQuery();
}

void AuditLogWindow::runQuery() {
  AuditLog::Filter f;
  // With the date box unchecked, from and to keep the Filter's defaults.
  if (chkDate_->isChecked()) {
    f.from = deBegin_->date().toString(QStringLiteral("yyyy-MM-dd"));
    f.to = deEnd_->date().toString(QStringLiteral("yyyy-MM-dd"));
  }
  const QString user = cbUser_->currentText().trimmed();
  if (user != kAll) f.user = user;
  if (cbAction_->currentText() != kAll) f.action = cbAction_->currentText();
  f.receiptNo = edtReceiptNO_->text().trimmed();
  QVector<QStringList> rows = AuditLog::Rows(f);
  // Numbers start at 1 and follow the order the log returns the rows in.
  for (int i = 0; i < rows.size(); ++i) rows[i].prepend(QString::number(i + 1));
  // The group title shows how many rows the query found.
  gbLog_->setTitle(QStringLiteral("操作日志 - 记录数: %1").arg(rows.size()));
  sgLog_->SetRows(std::move(rows));
}

void AuditLogWindow::verifyChain() {
  const AuditLog::Check c = AuditLog::Verify();
  if (c.ok)
    ShowDoneMsg(c.message);
  else
    ShowErrorMsg(c.message);
}

void AuditLogWindow::exportXlsx() {
  exportGrid(Kind::Excel);
}
void AuditLogWindow::exportDocx() {
  exportGrid(Kind::Word);
}
void AuditLogWindow::exportHtml() {
  exportGrid(Kind::Html);
}

void AuditLogWindow::exportGrid(Kind kind) {
  static const struct {
    const char *ext, *filter, *title;
  } kKinds[] = {{"xlsx", "Excel文件 (*.xlsx)", "导出Excel"},
                {"docx", "Word文件 (*.docx)", "导出Word"},
                {"html", "Html文件 (*.html)", "导出Html"}};
  // Indexed by the enum's value (Excel 0, Word 1, Html 2), so kKinds must keep the enum's order.
  const auto& k = kKinds[int(kind)];
  const QString ext = QString::fromUtf8(k.ext);
  // Proposed in the home folder, named after today's date with the format's suffix.
  const QString proposed =
      QDir::home().filePath(QStringLiteral("操作日志(导出时间%1).")
                                .arg(Clock::today().toString(QStringLiteral("yyyy年MM月dd日"))) +
                            ext);
  QString path =
      GetSaveFileName(this, QString::fromUtf8(k.title), proposed, QString::fromUtf8(k.filter));
  // An empty or blank path is a cancelled dialog: nothing is written and nothing is shown.
  if (path.trimmed().isEmpty()) return;
  // A name without a suffix gets the format's: "log" becomes "log.xlsx"; "log.txt" stays as typed.
  if (QFileInfo(path).suffix().isEmpty()) path += '.' + ext;
  GridExport::Sheet sheet;
  // The export takes the grid's texts and widths as they are shown, not a new query.
  for (int r = 0; r < sgLog_->RowCount(); ++r) sheet.rows << sgLog_->RowTexts(r);
  for (int c = 0; c < sgLog_->ColCount(); ++c) sheet.widths << sgLog_->ColWidth(c);
  // Columns 6 to 9 are the old and new amounts and line counts, written as numbers.
  sheet.numericCols = {6, 7, 8, 9};
  QString error;
  bool ok = false;
  switch (kind) {
    case Kind::Excel:
      ok = GridExport::WriteXlsx(path, sheet, &error);
      break;
    case Kind::Word:
      ok = GridExport::WriteDocx(path, sheet, &error);
      break;
    case Kind::Html:
      ok = GridExport::WriteHtml(path, sheet, QStringLiteral("操作日志"), &error);
      break;
  }
  // The error text from the writer follows the failure message.
  if (ok)
    ShowDoneMsg(QStringLiteral("导出成功！"));
  else
    ShowErrorMsg(QStringLiteral("导出失败：") + error);
}
