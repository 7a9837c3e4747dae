#pragma once
#include "UiHandler.h"

class QMessageBox;

// The real dialogs of the program: message boxes with Chinese buttons, the
// file dialogs and the print dialog. main() makes it the default handler.
class DialogHandler : public UiHandler {
 public:
  bool message(Kind kind, const QString& caption, const QString& text) override;
  QString openFileName(QWidget* parent, const QString& title, const QString& dir,
                       const QString& filter) override;
  QString saveFileName(QWidget* parent, const QString& title, const QString& dir,
                       const QString& filter) override;
  bool printDialog(QPrinter* printer, QWidget* parent, const QString& title,
                   int pageCount) override;
  std::optional<QString> askText(QWidget* parent, const QString& caption,
                                 const QString& prompt) override;

  // The print dialog itself, for handlers that let a test drive the real one.
  static bool RunPrintDialog(QPrinter* printer, QWidget* parent, const QString& title,
                             int pageCount);
};

// The standard buttons of a message box read 是, 否, 确定 and 取消.
void SetChineseButtonTexts(QMessageBox& box);
