/*
 * Runs database maintenance from the database panel's navigation tree and shows the backup
 * folder's location and size under the entries. Each activated entry is dispatched by its exact
 * text to DbMaintenance, ReceiptCheck, OldImportDialog or TrustEntryClick. Afterwards the folder
 * summary is refreshed, as it also is each time the panel becomes visible.
 */
#include "DatabasePanel.h"

#include "DbMaintenance.h"
#include "NavFrame.h"
#include "OldImportDialog.h"
#include "ReceiptCheck.h"

#include <QDir>
#include <QTreeWidgetItem>
#include "TrustEntries.h"
#include "ui_DatabasePanel.h"

DatabasePanel::DatabasePanel(QWidget* parent) : QWidget(parent), ui(new Ui::DatabasePanel) {
  ui->setupUi(this);
  setObjectName(QStringLiteral("framDatabase"));
  // The data check and the old version's import, for administrators.
  new QTreeWidgetItem(ui->sTreeView1, {QStringLiteral("检查数据")});
  // These items are appended after setupUi, so they follow any items the generated form already
  // put in the tree.
  new QTreeWidgetItem(ui->sTreeView1, {QStringLiteral("导入旧版数据…")});
  SetupNavTree(ui->sTreeView1, [this] { openSelectedEntry(); });
}

void DatabasePanel::showBackupFolder() {
  const DbMaintenance::BackupFolder folder = DbMaintenance::ReadBackupFolder();
  // The label shows the counts, total size and folder, while the tooltip carries the full path
  // with native separators.
  ui->lblBackupFolder->setText(DbMaintenance::BackupFolderText(folder));
  ui->lblBackupFolder->setToolTip(QDir::toNativeSeparators(folder.dir));
}

void DatabasePanel::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The summary is read again on every show, so backups made elsewhere, for example automatic
  // ones, appear when the panel is opened again.
  showBackupFolder();
}

DatabasePanel::~DatabasePanel() {}

void DatabasePanel::openSelectedEntry() {
  const QString text = SelectedEntryText(ui->sTreeView1);
  // Texts are compared exactly. Any other text runs nothing but still reaches the refresh below.
  if (text == QStringLiteral("备份数据库"))
    DbMaintenance::BackupDatabaseClick();
  else if (text == QStringLiteral("还原数据库"))
    DbMaintenance::RestoreDatabaseClick(this);
  else if (text == QStringLiteral("打开备份目录"))
    DbMaintenance::OpenBackupFolderClick();
  else if (text == QStringLiteral("检查数据"))
    ReceiptCheck::CheckDataClick();
  else if (text == QStringLiteral("导入旧版数据…"))
    OldImportDialog::ImportClick(this);
  else if (text == QStringLiteral("操作日志") || text == QStringLiteral("已删除收据") ||
           text == QStringLiteral("检查操作日志"))
    TrustEntryClick(text);
  // A backup or a restore changes what the folder holds.
  showBackupFolder();
}
