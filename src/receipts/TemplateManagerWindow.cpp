/*
 * Lists the receipt templates in a two-column grid that TemplateFiles::BindTemplateGrid fills,
 * both at creation and on refresh. Double-clicking a cell opens the report designer on the current
 * row's template file, with sample receipt data. The folder button hands the template directory to
 * the replaceable openUrl hook.
 */
#include "TemplateManagerWindow.h"

#include <QDesktopServices>
#include <QDir>
#include <QHeaderView>
#include <QResizeEvent>
#include <QStyle>

#include "AppPaths.h"
#include "ReceiptSample.h"
#include "ReportDesigner.h"
#include "StringGrid.h"
#include "TemplateFiles.h"
#include "ui_TemplateManagerWindow.h"

// openUrl starts as QDesktopServices::openUrl; tests swap in a recorder before calling
// openTemplateFolder.
TemplateManagerWindow::TemplateManagerWindow(QWidget* parent)
    : WorkWindowBase(parent),
      openUrl(&QDesktopServices::openUrl),
      ui(new Ui::TemplateManagerWindow) {
  ui->setupUi(this);
  ui->btnOpenFolder->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
  ui->btnRefresh->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
  ui->sg->SetColCount(2);
  ui->sg->SetRowSelect(false);
  ui->sg->SetSortable(false);
  // Column 0 (the row number) is centred and the name column is left-aligned; both are vertically
  // centred.
  ui->sg->SetAlignmentHook([](int col, int) -> Qt::Alignment {
    return Qt::AlignVCenter | (col == 0 ? Qt::AlignHCenter : Qt::AlignLeft);
  });
  QFont title = ui->sg->horizontalHeader()->font();
  title.setBold(true);
  ui->sg->horizontalHeader()->setFont(title);
  ui->sg->horizontalHeader()->setFixedHeight(22);
  connect(ui->btnOpenFolder, &QPushButton::clicked, this,
          &TemplateManagerWindow::openTemplateFolder);
  connect(ui->btnRefresh, &QPushButton::clicked, this, &TemplateManagerWindow::refreshList);
  connect(ui->sg, &StringGrid::CellDblClicked, this, [this](int, int) { editTemplate(); });
  // Runs last, so the grid already has its column count and settings when titles and rows go in.
  FormCreate();
}

TemplateManagerWindow::~TemplateManagerWindow() {}

StringGrid* TemplateManagerWindow::sg() const {
  return ui->sg;
}

void TemplateManagerWindow::FormCreate() {
  SetGridTitles();
  TemplateFiles::BindTemplateGrid(ui->sg);
}

void TemplateManagerWindow::SetGridTitles() {
  ui->sg->SetTitles({QStringLiteral("序号"), QStringLiteral("模板名称")});
}

void TemplateManagerWindow::resizeEvent(QResizeEvent* e) {
  WorkWindowBase::resizeEvent(e);
  FormResize();
}

void TemplateManagerWindow::FormResize() {
  ui->sg->SetColWidth(0, 60);
  // The name column takes the grid's width minus the number column and 30 pixels: a 400-pixel grid
  // gives 400 − 60 − 30 = 310. qMax stops a narrow grid from giving a negative width.
  ui->sg->SetColWidth(1, qMax(0, ui->sg->width() - ui->sg->ColWidth(0) - 30));
}

void TemplateManagerWindow::refreshList() {
  TemplateFiles::BindTemplateGrid(ui->sg);
}

void TemplateManagerWindow::openTemplateFolder() {
  const QString dir = AppPaths::templateDir();
  // Nothing opens when the folder is missing, or when openUrl has been cleared.
  if (!QDir(dir).exists()) return;
  if (openUrl) openUrl(QUrl::fromLocalFile(dir));
}

void TemplateManagerWindow::editTemplate() {
  // With no template listed the current row is the title row: its file does
  // not exist and the designer opens on an empty report.
  const QString name = ui->sg->Cell(1, ui->sg->Row());
  // The file is templateDir/<name>.fr3, with the name taken from column 1 of the current row.
  Report::DesignTemplateFile(AppPaths::templateDir() + QLatin1Char('/') + name + ".fr3",
                             ReceiptSample::ForDesigner(), this);
}
