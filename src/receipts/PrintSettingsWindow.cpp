/*
 * Edits the shared print settings row and this desk's two print options. The row is read on each
 * show through PrintSettingStore and written back only by saveSettings, which takes the fields as
 * they stand in the edits; the two check boxes write to the settings file the moment they change.
 * The picture paths are kept in logoPath_ and qrCodePath_, so a cancelled pick leaves the last
 * choice in place, and one timer serves the hint line that carries every message.
 */
#include "PrintSettingsWindow.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QMouseEvent>
#include <QStyle>

#include "DefaultButton.h"
#include "HintLine.h"
#include "PrintOptions.h"
#include "PrintSettingStore.h"
#include "Schema.h"
#include "UiHandler.h"
#include "ui_PrintSettingsWindow.h"

namespace {
// The store keeps remark lines ended by "\r\n"; the editor gets plain "\n", and saveSettings turns
// them back.
QString storedText(QString s) {
  s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  return s;
}
}  // namespace

PrintSettingsWindow::PrintSettingsWindow(QWidget* parent)
    : WorkWindowBase(parent), ui(new Ui::PrintSettingsWindow) {
  ui->setupUi(this);
  // The default remark stands until LoadPrintSetting finds a stored row.
  ui->mmBottomRemark->setPlainText(storedText(Schema::DefaultBottomRemark()));
  const QIcon pick = style()->standardIcon(QStyle::SP_DirOpenIcon);
  ui->imgSelectLogo->setIcon(pick);
  ui->imgSelectQRCode->setIcon(pick);
  // With these filters, a left click on either preview opens the same picker as its button (see
  // eventFilter).
  ui->imgLogo->installEventFilter(this);
  ui->imgQRCode->installEventFilter(this);
  connect(ui->imgSelectLogo, &QToolButton::clicked, this, &PrintSettingsWindow::pickLogo);
  connect(ui->imgSelectQRCode, &QToolButton::clicked, this, &PrintSettingsWindow::pickQRCode);
  // Enter saves, in a tab page and as a separate window; Esc closes the
  // separate window.
  DefaultButton::Set(this, ui->btnSave);
  DefaultButton::EscapeCloses(this);
  connect(ui->btnSave, &QPushButton::clicked, this, &PrintSettingsWindow::saveSettings);
  connect(ui->chkPrintWithoutDialog, &QCheckBox::toggled, this,
          &PrintSettingsWindow::togglePrintWithoutDialog);
  connect(ui->chkMoneyBigFinancial, &QCheckBox::toggled, this,
          &PrintSettingsWindow::toggleFinancialFigures);
  tmrAutoHideMsg_.setObjectName(QStringLiteral("tmrAutoHideMsg"));
  hint_ = new HintLine(ui->lblMsg, &tmrAutoHideMsg_, this);
  tmrAutoHideMsg_.start();
}

PrintSettingsWindow::~PrintSettingsWindow() {}

void PrintSettingsWindow::FormShow() {
  LoadPrintSetting();
  // This desk's choices, from its settings file.
  const QSignalBlocker a(ui->chkPrintWithoutDialog);
  const QSignalBlocker b(ui->chkMoneyBigFinancial);
  ui->chkPrintWithoutDialog->setChecked(PrintOptions::PrintWithoutDialog());
  ui->chkMoneyBigFinancial->setChecked(PrintOptions::MoneyBigFinancial());
}

// The two choices are this desk's and take effect at once, like every
// setting kept in the settings file.
void PrintSettingsWindow::togglePrintWithoutDialog(bool on) {
  // Restarting the timer gives the new message a full period before the next tick.
  tmrAutoHideMsg_.start();
  ShowMsg(PrintOptions::SetPrintWithoutDialog(on)
              ? (on ? QStringLiteral("已设置：打印时直接送到该模板上次使用的打印机。")
                    : QStringLiteral("已设置：打印时显示打印对话框。"))
              : QStringLiteral("设置未能保存到配置文件！"));
}

void PrintSettingsWindow::toggleFinancialFigures(bool on) {
  tmrAutoHideMsg_.start();
  ShowMsg(PrintOptions::SetMoneyBigFinancial(on)
              ? (on ? QStringLiteral("已设置：打印的大写金额按财务规范书写。")
                    : QStringLiteral("已设置：打印的大写金额与收据中保存的相同。"))
              : QStringLiteral("设置未能保存到配置文件！"));
}

bool PrintSettingsWindow::eventFilter(QObject* watched, QEvent* event) {
  // Only a left-button release on one of the two previews is taken, and that event is consumed;
  // anything else goes to the base class.
  if (event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    if (watched == ui->imgLogo) {
      pickLogo();
      return true;
    }
    if (watched == ui->imgQRCode) {
      pickQRCode();
      return true;
    }
  }
  return WorkWindowBase::eventFilter(watched, event);
}

void PrintSettingsWindow::LoadPrintSetting() {
  const auto s = PrintSettingStore::Load();
  if (!s) return;  // no row (or the query failed and was reported): keep the defaults
  logoPath_ = s->logo;
  ui->edtLogo->setText(logoPath_);
  ShowPicture(ui->imgLogo, logoPath_);
  qrCodePath_ = s->qrCode;
  ui->edtQRCode->setText(qrCodePath_);
  ShowPicture(ui->imgQRCode, qrCodePath_);
  ui->edtRecepitTitle->setText(s->receiptTitle);
  ui->edtRightRemark->setText(s->rightRemark);
  ui->mmBottomRemark->clear();
  ui->mmBottomRemark->setPlainText(storedText(s->bottomRemark));
}

void PrintSettingsWindow::ShowMsg(const QString& text) {
  hint_->Show(text);
}

void PrintSettingsWindow::ShowPicture(QLabel* image, const QString& path) {
  // An empty or missing path leaves the preview as it was, with no message; only a file that
  // exists but does not decode gives a hint.
  if (path.trimmed().isEmpty() || !QFileInfo(path).isFile()) return;
  QImageReader reader(path);
  // Auto-transform applies the image's stored orientation, so a rotated photo previews upright.
  reader.setAutoTransform(true);
  const QImage img = reader.read();
  if (img.isNull()) {
    ShowMsg(QStringLiteral("图片无法显示（不是有效的图片文件）：%1")
                .arg(QDir::toNativeSeparators(path)));
    return;
  }
  image->setPixmap(QPixmap::fromImage(img));
}

void PrintSettingsWindow::SelectPicture(QString* remembered, QLineEdit* edit, QLabel* image) {
  // The picked name is stored through a bound value, so it keeps every character.
  const QString picked =
      GetOpenFileName(this, QStringLiteral("选择 Logo 图片"), QFileInfo(*remembered).path(),
                      QStringLiteral("jpg (*.jpg);;png (*.png);;bmp (*.bmp)"));
  // A cancelled dialog returns an empty name and keeps the remembered path; if that path is still
  // blank, the edit and preview are left untouched, otherwise both are refreshed, even after a
  // cancel.
  if (!picked.isEmpty()) *remembered = picked;
  if (remembered->trimmed().isEmpty()) return;
  edit->setText(*remembered);
  ShowPicture(image, *remembered);
}

void PrintSettingsWindow::pickLogo() {
  SelectPicture(&logoPath_, ui->edtLogo, ui->imgLogo);
}

void PrintSettingsWindow::pickQRCode() {
  SelectPicture(&qrCodePath_, ui->edtQRCode, ui->imgQRCode);
}

void PrintSettingsWindow::saveSettings() {
  tmrAutoHideMsg_.start();
  // The edits' text is saved, not the remembered paths, so a path typed into an edit is stored as
  // typed, trimmed; e.g. a remark "a\nb\n" is trimmed and stored as "a\r\nb".
  QString bottom = ui->mmBottomRemark->toPlainText().trimmed();
  bottom.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
  const bool saved = PrintSettingStore::Save(
      {ui->edtLogo->text().trimmed(), ui->edtQRCode->text().trimmed(),
       ui->edtRecepitTitle->text().trimmed(), ui->edtRightRemark->text().trimmed(), bottom});
  ShowMsg(saved ? QStringLiteral("保存成功！") : QStringLiteral("保存失败！"));
}

void PrintSettingsWindow::tmrAutoHideMsgTimer() {
  hint_->Tick();
}
