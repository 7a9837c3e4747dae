/*
 * Installs window-wide shortcuts on a form: Return and Enter click a button, and Escape closes the
 * form when it is a top-level window. The shortcuts are children of the form and fire only while
 * the focus is inside it.
 */
#include "DefaultButton.h"

#include <QKeySequence>
#include <QPushButton>
#include <QShortcut>
#include <QWidget>

void DefaultButton::Set(QWidget* form, QPushButton* button) {
  for (int key : {Qt::Key_Return, Qt::Key_Enter}) {
    auto* sc = new QShortcut(QKeySequence(key), form);
    sc->setContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(sc, &QShortcut::activated, form, [form, button] {
      // A focused push button takes precedence over `button`; a hidden or disabled target swallows
      // the key without a click.
      auto* focused = qobject_cast<QPushButton*>(form->focusWidget());
      QPushButton* target = focused ? focused : button;
      if (target->isEnabled() && target->isVisible()) target->click();
    });
  }
}

void DefaultButton::EscapeCloses(QWidget* form) {
  auto* sc = new QShortcut(QKeySequence(Qt::Key_Escape), form);
  sc->setContext(Qt::WidgetWithChildrenShortcut);
  QObject::connect(sc, &QShortcut::activated, form, [form] {
    if (form->isWindow()) form->close();
  });
}
