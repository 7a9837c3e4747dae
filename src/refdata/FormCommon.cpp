/*
 * Gives the reference-data windows their shared look: standard style icons for the numbered button
 * pictures, the refresh picture, the window font, the default button, and the hint line with its
 * timer. SetEditButtons combines the picture and default-button helpers for the usual four edit
 * buttons.
 */
#include "FormCommon.h"

#include <QApplication>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QToolButton>

#include "DefaultButton.h"
#include "HintLine.h"

namespace FormCommon {

// Pictures come from the application style's standard icons, so they follow the platform theme.
// Any number outside 1 to 5 gives an empty icon.
QIcon ButtonIcon(int picture) {
  QStyle* s = QApplication::style();
  switch (picture) {
    case 1:
      return s->standardIcon(QStyle::SP_FileDialogNewFolder);
    case 2:
      return s->standardIcon(QStyle::SP_DialogSaveButton);
    case 3:
      return s->standardIcon(QStyle::SP_TrashIcon);
    case 4:
      return s->standardIcon(QStyle::SP_DialogResetButton);
    case 5:
      return s->standardIcon(QStyle::SP_BrowserReload);
    default:
      return QIcon();
  }
}

// Every picture button gets a 20 by 20 icon; a picture number such as 0 or 6 leaves the button
// without one.
void SetButtonPicture(QPushButton* button, int picture) {
  button->setIcon(ButtonIcon(picture));
  button->setIconSize(QSize(20, 20));
}

QIcon RefreshIcon() {
  return QApplication::style()->standardIcon(QStyle::SP_BrowserReload);
}

void SetRefreshPicture(QToolButton* picture) {
  picture->setIcon(RefreshIcon());
  picture->setIconSize(QSize(14, 14));
  picture->setCursor(Qt::PointingHandCursor);
}

void SetDefaultButton(QWidget* form, QPushButton* button) {
  DefaultButton::Set(form, button);
}

void SetPixelFont(QWidget* form, int pixels) {
  QFont f = form->font();
  f.setPixelSize(pixels);
  form->setFont(f);
}

void SetEditButtons(QWidget* form, QPushButton* add, QPushButton* update, QPushButton* remove,
                    QPushButton* clean) {
  SetButtonPicture(add, 1);
  SetButtonPicture(update, 2);
  SetButtonPicture(remove, 3);
  SetButtonPicture(clean, 4);
  SetDefaultButton(form, add);
}

// The timer ticks once a second and is owned by form, so it is destroyed with the window. The
// caller receives it through timer before the hint line is returned.
HintLine* MakeHintLine(QWidget* form, QLabel* label, QTimer** timer) {
  *timer = new QTimer(form);
  (*timer)->setObjectName(QStringLiteral("tmrAutoHideMsg"));
  (*timer)->setInterval(1000);
  return new HintLine(label, *timer, form);
}

}  // namespace FormCommon
