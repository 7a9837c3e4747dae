/*
 * Implements UiHandler with the real Qt dialogs. message maps each Kind to an icon and a set of
 * buttons, relabels the standard buttons through SetChineseButtonTexts, and reports a choice only
 * for Confirm. The file and text prompts wrap the static QFileDialog and QInputDialog calls.
 * printDialog goes through the static RunPrintDialog so that other handlers can reuse it.
 */
#include "DialogHandler.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPrintDialog>

bool DialogHandler::message(Kind kind, const QString& caption, const QString& text) {
  // Parented to the active window so the box opens over whatever window is in front; with no
  // active window it has no parent.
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
    case Kind::ErrorReport:
    case Kind::Plain:
      break;
  }
  QMessageBox box(icon, caption, text, buttons, parent);
  SetChineseButtonTexts(box);
  // No is the default for confirmations, so a reflexive Enter declines.
  if (kind == Kind::Confirm) box.setDefaultButton(QMessageBox::No);
  const int answer = box.exec();
  // Every other kind answers true whichever way the box was closed, Esc included.
  return kind == Kind::Confirm ? answer == QMessageBox::Yes : true;
}

QString DialogHandler::openFileName(QWidget* parent, const QString& title, const QString& dir,
                                    const QString& filter) {
  // An empty string comes back when the user cancels.
  return QFileDialog::getOpenFileName(parent, title, dir, filter);
}

QString DialogHandler::saveFileName(QWidget* parent, const QString& title, const QString& dir,
                                    const QString& filter) {
  return QFileDialog::getSaveFileName(parent, title, dir, filter);
}

bool DialogHandler::printDialog(QPrinter* printer, QWidget* parent, const QString& title,
                                int pageCount) {
  return RunPrintDialog(printer, parent, title, pageCount);
}

std::optional<QString> DialogHandler::askText(QWidget* parent, const QString& caption,
                                              const QString& prompt) {
  bool ok = false;
  const QString text =
      QInputDialog::getText(parent, caption, prompt, QLineEdit::Normal, QString(), &ok);
  // Cancel gives nullopt, while an accepted empty entry gives an empty string, so callers can tell
  // the two apart.
  if (!ok) return std::nullopt;
  return text;
}

bool DialogHandler::RunPrintDialog(QPrinter* printer, QWidget* parent, const QString& title,
                                   int pageCount) {
  QPrintDialog dlg(printer, parent);
  dlg.setWindowTitle(title);
  dlg.setOption(QAbstractPrintDialog::PrintPageRange, true);
  // Clamped to at least one page, so a pageCount of 0 or less still offers the range 1 to 1.
  dlg.setMinMax(1, qMax(1, pageCount));
  return dlg.exec() == QDialog::Accepted;
}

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
    // Only buttons present in the box are relabelled; a box with only Ok skips Yes, No and Cancel.
    if (QAbstractButton* b = box.button(t.button)) b->setText(QString::fromUtf8(t.text));
  }
}
