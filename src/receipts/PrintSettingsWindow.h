#pragma once
#include <QTimer>
#include <memory>

#include "WorkWindowBase.h"

class HintLine;

namespace Ui {
class PrintSettingsWindow;
}
class QLabel;
class QLineEdit;

// 打印设置: the logo and QR-code pictures, the receipt title and the right and
// bottom remarks every printed receipt takes from print settings row 1, and
// how this desk prints (one-click printing, the form of the capital figures).
class PrintSettingsWindow : public WorkWindowBase {
  Q_OBJECT
 public:
  explicit PrintSettingsWindow(QWidget* parent = nullptr);
  ~PrintSettingsWindow() override;

  // Handlers, public so that tests drive them as the controls do.
  void pickLogo();
  void pickQRCode();
  void saveSettings();
  // 打印时不显示打印对话框, 大写金额按财务规范书写: written to this desk's settings file at once.
  void togglePrintWithoutDialog(bool on);
  void toggleFinancialFigures(bool on);
  void tmrAutoHideMsgTimer();

  QString RememberedLogo() const { return logoPath_; }
  QString RememberedQRCode() const { return qrCodePath_; }
  QTimer* tmrAutoHideMsg() { return &tmrAutoHideMsg_; }

 protected:
  void FormShow() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void LoadPrintSetting();
  void ShowMsg(const QString& text);
  // Shows the picture of `path` in `image` when the file exists; a file that
  // is no picture gives a hint and leaves the preview as it was.
  void ShowPicture(QLabel* image, const QString& path);
  void SelectPicture(QString* remembered, QLineEdit* edit, QLabel* image);

  std::unique_ptr<Ui::PrintSettingsWindow> ui;
  QTimer tmrAutoHideMsg_;
  HintLine* hint_;
  QString logoPath_;
  QString qrCodePath_;
};
