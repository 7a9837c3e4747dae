#pragma once
#include <memory>
#include "WorkWindowBase.h"

class HintLine;
class QTimer;
namespace Ui {
class ReceiptNumberWindow;
}

// Edits the three values receipt numbers are composed from, with a live
// preview. One instance serves both as a tab page and as a separate window
// owned by the receipt entry window.
class ReceiptNumberWindow : public WorkWindowBase {
  Q_OBJECT
 public:
  explicit ReceiptNumberWindow(QWidget* parent = nullptr);
  ~ReceiptNumberWindow() override;

  // Fills the controls from the settings file.
  void ShowReceiptNOSetting();
  // Enables the prefix boxes and recomputes the preview.
  void RefreshPreview();
  // Shows the window on its own, owned by `owner`; when it already lives in a
  // tab page its tab is brought forward instead.
  void ShowAsWindow(QWidget* owner);

  QTimer* tmrAutoHideMsg = nullptr;

 protected:
  void FormShow() override;
  void showEvent(QShowEvent* e) override;

 private:
  void saveSettings();
  void ShowMsg(const QString& text);

  std::unique_ptr<Ui::ReceiptNumberWindow> ui;
  HintLine* hint_ = nullptr;
};
