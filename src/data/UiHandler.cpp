/*
 * Sends every message box and file dialog through UiHandler::current(). That is the installed
 * handler when there is one, otherwise a static DialogHandler that shows QMessageBox and
 * QFileDialog. Without a QApplication, DialogHandler prints messages to the error output and
 * answers No or an empty file name. The Show* functions and AskConfirm fix each message's Kind and
 * caption. ShowPlainMsg and ShowErrorReport take the caption from the application's display name.
 */
#include "UiHandler.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <cstdio>

namespace {

// Without the GUI application (the command-line tools) there is no window to
// show a message in: it goes to the error output, and questions get No.
bool headless() {
  // qobject_cast gives null when the instance is only a QCoreApplication or when none exists, so
  // both count as headless.
  return !qobject_cast<QApplication*>(QCoreApplication::instance());
}

class DialogHandler : public UiHandler {
 public:
  bool message(Kind kind, const QString& caption, const QString& text) override {
    if (headless()) {
      // The texts break lines with '\r', which becomes '\n' for the terminal. Returning false
      // answers a question with No; the other kinds ignore the result.
      std::fprintf(stderr, "%s: %s\n", qPrintable(caption),
                   qPrintable(QString(text).replace(QLatin1Char('\r'), QLatin1Char('\n'))));
      return false;
    }
    // There may be no active window; the box then opens without a parent.
    QWidget* parent = QApplication::activeWindow();
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    switch (kind) {
      case Kind::Done:
      case Kind::Hint:
        icon = QMessageBox::Information;
        break;
      case Kind::Error:
        icon = QMessageBox::Critical;
        break;
      case Kind::Confirm:
        icon = QMessageBox::Question;
        buttons = QMessageBox::Yes | QMessageBox::No;
        break;
      // These keep no icon and the single Ok button.
      case Kind::ErrorReport:
      case Kind::Plain:
        break;
    }
    QMessageBox box(icon, caption, text, buttons, parent);
    // Called once the box exists, so the standard buttons it renames are already there.
    SetChineseButtonTexts(box);
    // No is the default, so pressing Enter does not confirm.
    if (kind == Kind::Confirm) box.setDefaultButton(QMessageBox::No);
    const int answer = box.exec();
    // Every kind except Confirm returns true once the box is closed.
    return kind == Kind::Confirm ? answer == QMessageBox::Yes : true;
  }
  QString openFileName(QWidget* parent, const QString& title, const QString& dir,
                       const QString& filter) override {
    if (headless()) return QString();
    return QFileDialog::getOpenFileName(parent, title, dir, filter);
  }
  QString saveFileName(QWidget* parent, const QString& title, const QString& dir,
                       const QString& filter) override {
    if (headless()) return QString();
    return QFileDialog::getSaveFileName(parent, title, dir, filter);
  }
};

// Returns a reference to one static slot, so install writes the pointer that current reads. It
// starts as null.
UiHandler*& installed() {
  static UiHandler* h = nullptr;
  return h;
}

QString appCaption() {
  // Falls back to a fixed caption when no display name is set.
  return QApplication::applicationDisplayName().isEmpty() ? QStringLiteral("Vesmor")
                                                          : QApplication::applicationDisplayName();
}

}  // namespace

void SetChineseButtonTexts(QMessageBox& box) {
  // The questions name the buttons "【是】" and "【否】"; the buttons must read
  // exactly so, without the accelerator marks of Qt's translation.
  static const struct {
    QMessageBox::StandardButton button;
    const char* text;
  } kTexts[] = {{QMessageBox::Yes, "是"},
                {QMessageBox::No, "否"},
                {QMessageBox::Ok, "确定"},
                {QMessageBox::Cancel, "取消"}};
  for (const auto& t : kTexts) {
    // button() gives null for buttons the box lacks, so an Ok-only box renames only Ok.
    if (QAbstractButton* b = box.button(t.button)) b->setText(QString::fromUtf8(t.text));
  }
}

UiHandler* UiHandler::current() {
  static DialogHandler dialogs;
  // Any installed handler wins. Otherwise the real dialogs are used, created on the first call.
  return installed() ? installed() : &dialogs;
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
  // Gives three lines joined by '\r': the function name, the error class and the message.
  return QStringLiteral("函数名：") + function + QStringLiteral("\r异常类名：") + errorClass +
         QStringLiteral("\r") + QStringLiteral("异常信息：") + message;
}

void ShowErrorReport(const QString& function, const QString& errorClass, const QString& message) {
  UiHandler::current()->message(UiHandler::Kind::ErrorReport, appCaption(),
                                ErrorReportText(function, errorClass, message));
}

QString GetOpenFileName(QWidget* parent, const QString& title, const QString& dir,
                        const QString& filter) {
  // An empty result means no file was chosen; headless runs always give that.
  return UiHandler::current()->openFileName(parent, title, dir, filter);
}
QString GetSaveFileName(QWidget* parent, const QString& title, const QString& dir,
                        const QString& filter) {
  return UiHandler::current()->saveFileName(parent, title, dir, filter);
}
