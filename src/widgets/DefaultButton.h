#pragma once

class QPushButton;
class QWidget;

namespace DefaultButton {
// The window's default button: Enter or Return anywhere in the window clicks
// the focused button, or else `button` when it is enabled. Works in a tab
// page and as a separate window alike (a plain widget has no dialog default).
void Set(QWidget* form, QPushButton* button);
// Esc closes the window while it stands as a separate window; in a tab page
// it does nothing.
void EscapeCloses(QWidget* form);
}  // namespace DefaultButton
