/*
 * Runs the import of the old version's data from the desk. Run shows a busy progress dialog and
 * calls OldImport::Import with a callback that updates the label and processes events, so that the
 * cancel button can be read. On success it saves the report text and shows it in a read-only
 * dialog. ImportClick lets only administrators reach Run, after a file chooser. OfferAtStart deals
 * with an old Access file lying where the store belongs: once the user agrees, it renames the file
 * aside, prepares the data folder and runs the import under a temporary administrator login. If
 * that fails, it closes the database and gives the old file its name back.
 */
#include "OldImportDialog.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QVBoxLayout>

#include "AppPaths.h"
#include "AppStart.h"
#include "Database.h"
#include "ImportOldCommand.h"
#include "LoginState.h"
#include "OldFileAside.h"
#include "OldImport.h"
#include "ServerConnection.h"
#include "UiHandler.h"

namespace OldImportDialog {
namespace {

const QString kCaption = QStringLiteral("导入旧版数据");

void ShowReport(QWidget* parent, const QString& text, const QString& saved) {
  QDialog dialog(parent);
  dialog.setObjectName(QStringLiteral("dlgOldImportReport"));
  dialog.setWindowTitle(QStringLiteral("旧版数据导入报告"));
  auto* layout = new QVBoxLayout(&dialog);
  auto* where = new QLabel(saved, &dialog);
  where->setObjectName(QStringLiteral("lblReportSaved"));
  where->setWordWrap(true);
  where->setTextInteractionFlags(Qt::TextSelectableByMouse);
  auto* report = new QPlainTextEdit(text, &dialog);
  report->setObjectName(QStringLiteral("txtOldImportReport"));
  report->setReadOnly(true);
  report->setAccessibleName(QStringLiteral("旧版数据导入报告"));
  report->setLineWrapMode(QPlainTextEdit::NoWrap);
  // The table's columns line up: a stop wider than the longest table name.
  report->setTabStopDistance(report->fontMetrics().horizontalAdvance(QLatin1Char('x')) * 20);
  auto* buttons = new QDialogButtonBox(&dialog);
  buttons->addButton(QStringLiteral("关闭"), QDialogButtonBox::AcceptRole);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  layout->addWidget(where);
  layout->addWidget(report, 1);
  layout->addWidget(buttons);
  dialog.resize(760, 540);
  // exec blocks until the dialog is closed; the stack dialog deletes its child widgets when it
  // goes.
  dialog.exec();
}

}  // namespace

bool Run(QWidget* parent, const QString& path, const QString& movedFrom) {
  const QString file = OldFileIn(path);
  QProgressDialog progress(parent);
  progress.setObjectName(QStringLiteral("dlgOldImportProgress"));
  progress.setWindowTitle(kCaption);
  progress.setLabelText(QStringLiteral("正在打开 %1 …").arg(QDir::toNativeSeparators(file)));
  progress.setCancelButtonText(QStringLiteral("取消"));
  // A range of 0 to 0 shows a busy bar, since the total number of rows is not known beforehand.
  progress.setRange(0, 0);
  // Shown at once, and painted by the processEvents call before the import starts working.
  progress.setMinimumDuration(0);
  progress.setWindowModality(Qt::ApplicationModal);
  progress.setMinimumWidth(420);
  progress.show();
  QApplication::processEvents();
  // The import runs here and hands the desk its turn at each report of rows,
  // so that the counts move and 取消 is heard.
  const OldImport::Result result =
      OldImport::Import(file, [&progress](const QString& step, qint64 done) {
        progress.setLabelText(QStringLiteral("%1：已处理 %2 行").arg(step).arg(done));
        QApplication::processEvents();
        // Once cancel has been pressed, returning false asks the import to stop.
        return !progress.wasCanceled();
      });
  // Read before close(), because closing a progress dialog counts as cancelling it.
  const bool cancelled = progress.wasCanceled();
  progress.close();
  if (!result.ok) {
    // A failed result after a cancel is reported as a cancel rather than as a refusal.
    if (cancelled)
      ShowHintMsg(QStringLiteral("已取消导入旧版数据，数据库没有任何改变。"));
    else
      ShowErrorMsg(QStringLiteral("没有导入旧版数据：%1").arg(result.refusal));
    return false;
  }
  OldImport::Report report = result.report;
  // Empty for an import from the menu; at start it is the old file's original place, which goes
  // into the report.
  report.movedFrom = movedFrom.isEmpty() ? QString() : QDir::toNativeSeparators(movedFrom);
  const QString text = report.Text();
  QString why;
  // An empty path means the report was not saved, and `why` holds the reason shown in its place.
  const QString saved = SaveImportReport(text, &why);
  ShowReport(
      parent, text,
      saved.isEmpty()
          ? QStringLiteral("旧版数据已导入。%1").arg(why)
          : QStringLiteral("旧版数据已导入。报告已保存：%1").arg(QDir::toNativeSeparators(saved)));
  return true;
}

void ImportClick(QWidget* parent) {
  if (!LoginState::IsAdmin()) {
    ShowHintMsg(LoginState::TipsText());
    return;
  }
  const QString path =
      GetOpenFileName(parent, QStringLiteral("选择旧版的数据文件 Data.mdb"), QDir::homePath(),
                      QStringLiteral("旧版数据文件 (*.mdb);;所有文件 (*)"));
  // An empty path means the file chooser was cancelled.
  if (path.isEmpty()) return;
  Run(parent, path);
}

void OfferAtStart() {
  const QString path = AppPaths::databasePath();
  if (!OldFileAside::IsOldAccessFile(path)) return;
  const QString moved = OldFileAside::AsideName(path);
  if (!AskConfirm(QStringLiteral("数据文件夹中的 %1 是旧版（Windows 版）程序的数据文件。\r\r"
                                 "现在把其中的学生、收据和设置导入本程序吗？"
                                 "旧文件将改名为 %2，留在原文件夹，内容不变。")
                      .arg(QDir::toNativeSeparators(path), QFileInfo(moved).fileName())))
    return;
  QString why;
  // If the rename fails, the old file is still where it was and no store has been made, so this
  // stops here.
  if (!OldFileAside::MoveAside(path, moved, &why)) {
    ShowErrorMsg(QStringLiteral("没有导入旧版数据：%1").arg(why));
    return;
  }
  bool imported = false;
  if (PrepareDataFolder()) {
    // Nobody has logged in yet: the log names the computer's user.
    const QString user = qEnvironmentVariable("USER", qEnvironmentVariable("USERNAME"));
    // The temporary administrator identity lets the import run and log a user; it is cleared right
    // after, whatever the result.
    LoginState::Set(QStringLiteral("%1（启动时导入）").arg(user), user, QStringLiteral("管理员"));
    // There is no parent yet. The renamed file is imported, and the original path is passed as the
    // place it was moved from.
    imported = Run(nullptr, moved, path);
    LoginState::Clear();
  } else {
    ShowErrorMsg(Database::DescribeConnectionProblem());
  }
  // On success the old file stays aside under its new name.
  if (imported) return;
  // Database connections are closed before the old file is renamed back to its place.
  Database::CloseAll();
  if (!OldFileAside::PutBack(moved, path, &why))
    ShowErrorMsg(why);
  else
    ShowHintMsg(QStringLiteral("旧版数据文件已改回原名 %1，内容未变。")
                    .arg(QDir::toNativeSeparators(path)));
}

}  // namespace OldImportDialog
