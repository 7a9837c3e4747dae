#pragma once
#include <QString>
#include <QStringList>

class QMessageBox;
class QWidget;

// Everything that would stop and wait for the user outside a window of ours:
// message boxes, the database error report and the file dialogs. The program
// uses the real dialogs; tests install a recorder that answers instead.
class UiHandler {
 public:
  enum class Kind { Done, Error, Confirm, Hint, ErrorReport, Plain };
  virtual ~UiHandler() = default;
  // Shows a message; for Kind::Confirm the result is true when the user chose Yes.
  virtual bool message(Kind kind, const QString& caption, const QString& text) = 0;
  virtual QString openFileName(QWidget* parent, const QString& title, const QString& dir,
                               const QString& filter) = 0;
  virtual QString saveFileName(QWidget* parent, const QString& title, const QString& dir,
                               const QString& filter) = 0;

  static UiHandler* current();
  // Installs a handler (not owned); nullptr restores the real dialogs.
  static void install(UiHandler* handler);
};

// The four message boxes with their fixed captions.
void ShowDoneMsg(const QString& text);
void ShowErrorMsg(const QString& text);
bool AskConfirm(const QString& text);
void ShowHintMsg(const QString& text);
// A plain message without icon (the database error report, top-level errors).
void ShowPlainMsg(const QString& text);

// The database error report: "函数名：…\r异常类名：…\r异常信息：…".
QString ErrorReportText(const QString& function, const QString& errorClass, const QString& message);
void ShowErrorReport(const QString& function, const QString& errorClass, const QString& message);

// The standard buttons of a message box read 是, 否, 确定 and 取消.
void SetChineseButtonTexts(QMessageBox& box);

// File dialogs through the handler.
QString GetOpenFileName(QWidget* parent, const QString& title, const QString& dir,
                        const QString& filter);
QString GetSaveFileName(QWidget* parent, const QString& title, const QString& dir,
                        const QString& filter);
