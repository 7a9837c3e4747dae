#pragma once
#include <QIcon>

class QPushButton;
class QToolButton;
class QWidget;

// Small pieces every reference-data window shares.
namespace FormCommon {
// The button pictures: 1 增加, 2 修改, 3 删除, 4 清空/重置, 5 刷新.
QIcon ButtonIcon(int picture);
void SetButtonPicture(QPushButton* button, int picture);
// The refresh picture beside a list.
QIcon RefreshIcon();
// A 16 x 16 refresh picture that reacts to a click.
void SetRefreshPicture(QToolButton* picture);
// The window's default button: Enter or Return anywhere in the window clicks
// the focused button, or else `button` when it is enabled.
void SetDefaultButton(QWidget* form, QPushButton* button);
// The window font: the application's family at `pixels` pixels.
void SetPixelFont(QWidget* form, int pixels);
}  // namespace FormCommon
