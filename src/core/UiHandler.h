#pragma once
#include <QString>
#include <QStringList>
#include <optional>

class QPrinter;
class QWidget;

// Everything that would stop and wait for the user outside a window of ours:
// message boxes, the database error report, the file and print dialogs. The
// program installs the real dialogs (DialogHandler in the widgets library);
// without them (the command-line tools) messages go to the error output and
// nothing is asked. Tests install a recorder that answers instead.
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
  // The print dialog for `printer` with pages 1..pageCount to choose from;
  // true when the user prints. Without a screen nothing is printed.
  virtual bool printDialog(QPrinter* printer, QWidget* parent, const QString& title, int pageCount);
  // A line of text asked of the user (a void reason); nullopt when the user
  // cancels. Without a screen nothing is asked: nullopt.
  virtual std::optional<QString> askText(QWidget* parent, const QString& caption,
                                         const QString& prompt);

  static UiHandler* current();
  // Installs a handler (not owned); nullptr goes back to the default one.
  static void install(UiHandler* handler);
  // The handler used while none is installed (not owned): the program's real
  // dialogs; nullptr: messages to the error output.
  static void setDefault(UiHandler* handler);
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

// A line of text through the handler; nullopt when cancelled.
std::optional<QString> AskText(QWidget* parent, const QString& caption, const QString& prompt);

// File dialogs through the handler.
QString GetOpenFileName(QWidget* parent, const QString& title, const QString& dir,
                        const QString& filter);
QString GetSaveFileName(QWidget* parent, const QString& title, const QString& dir,
                        const QString& filter);
