/*
 * Routes every prompt to one replaceable handler: current() takes the installed one, else the
 * default from setDefault, else a console handler printing to the error output and answering No or
 * empty. The free functions add fixed captions and kinds and ask current() on each call, so
 * install and setDefault count from the next call. The database error report text is built here
 * too.
 */
#include "UiHandler.h"

#include <QCoreApplication>
#include <QVariant>
#include <cstdio>

namespace {

// What the command-line tools have: no window to show a message in, so it
// goes to the error output, and questions get No.
class ConsoleHandler : public UiHandler {
 public:
  // Carriage returns, the line breaks of report texts, become newlines on the console; false means
  // a Confirm is answered No.
  bool message(Kind, const QString& caption, const QString& text) override {
    std::fprintf(stderr, "%s: %s\n", qPrintable(caption),
                 qPrintable(QString(text).replace(QLatin1Char('\r'), QLatin1Char('\n'))));
    return false;
  }
  QString openFileName(QWidget*, const QString&, const QString&, const QString&) override {
    return QString();
  }
  QString saveFileName(QWidget*, const QString&, const QString&, const QString&) override {
    return QString();
  }
};

// Function-local statics exist before any handler is registered; neither pointer is owned.
UiHandler*& installed() {
  static UiHandler* h = nullptr;
  return h;
}

UiHandler*& fallback() {
  static UiHandler* h = nullptr;
  return h;
}

// A fixed name is used when there is no application object or it has no display name set.
QString appCaption() {
  // The GUI application's display name, read by property: this room links no GUI.
  const QCoreApplication* app = QCoreApplication::instance();
  const QString name = app ? app->property("applicationDisplayName").toString() : QString();
  return name.isEmpty() ? QStringLiteral("Vesmor") : name;
}

}  // namespace

// Base behaviour prints nothing and asks nothing, so handlers without a screen need not override
// these.
bool UiHandler::printDialog(QPrinter*, QWidget*, const QString&, int) {
  return false;
}

std::optional<QString> UiHandler::askText(QWidget*, const QString&, const QString&) {
  return std::nullopt;
}

UiHandler* UiHandler::current() {
  static ConsoleHandler console;
  if (installed()) return installed();
  return fallback() ? fallback() : &console;
}

void UiHandler::setDefault(UiHandler* handler) {
  fallback() = handler;
}

void UiHandler::install(UiHandler* handler) {
  installed() = handler;
}

void ShowDoneMsg(const QString& text) {
  UiHandler::current()->message(UiHandler::Kind::Done, QStringLiteral("完成"), text);
}
void ShowErrorMsg(const QString& text) {
  UiHandler::current()->message(UiHandler::Kind::Error, QStringLiteral("错误"), text);
}
// Under the console handler this is always false.
bool AskConfirm(const QString& text) {
  return UiHandler::current()->message(UiHandler::Kind::Confirm, QStringLiteral("确认"), text);
}
void ShowHintMsg(const QString& text) {
  UiHandler::current()->message(UiHandler::Kind::Hint, QStringLiteral("提示"), text);
}
void ShowPlainMsg(const QString& text) {
  UiHandler::current()->message(UiHandler::Kind::Plain, appCaption(), text);
}

QString ErrorReportText(const QString& function, const QString& errorClass,
                        const QString& message) {
  // A full disk is the one cause the front desk can mend by itself: say it
  // in words before the driver's text (SQLite's and the server's).
  const bool diskFull = message.contains(QLatin1String("disk is full"), Qt::CaseInsensitive) ||
                        message.contains(QLatin1String("No space left"), Qt::CaseInsensitive);
  // Example: "database or disk is full" matches ignoring case and is put in full-width parentheses
  // after the disk-full sentence; other messages pass unchanged.
  const QString said =
      diskFull ? QStringLiteral("磁盘已满，这次的数据没有保存。请腾出磁盘空间后再试。（") +
                     message + QStringLiteral("）")
               : message;
  // Parts are separated by "\r", which the console handler turns into newlines.
  return QStringLiteral("函数名：") + function + QStringLiteral("\r异常类名：") + errorClass +
         QStringLiteral("\r") + QStringLiteral("异常信息：") + said;
}

void ShowErrorReport(const QString& function, const QString& errorClass, const QString& message) {
  UiHandler::current()->message(UiHandler::Kind::ErrorReport, appCaption(),
                                ErrorReportText(function, errorClass, message));
}

QString GetOpenFileName(QWidget* parent, const QString& title, const QString& dir,
                        const QString& filter) {
  return UiHandler::current()->openFileName(parent, title, dir, filter);
}
QString GetSaveFileName(QWidget* parent, const QString& title, const QString& dir,
                        const QString& filter) {
  return UiHandler::current()->saveFileName(parent, title, dir, filter);
}

std::optional<QString> AskText(QWidget* parent, const QString& caption, const QString& prompt) {
  return UiHandler::current()->askText(parent, caption, prompt);
}
