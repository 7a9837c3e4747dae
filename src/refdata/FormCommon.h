#pragma once
#include <QIcon>

class HintLine;
class QLabel;
class QPushButton;
class QTimer;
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
// The four edit buttons of a reference-data window with their pictures
// (增加, 修改, 删除, 清空); 增加 is the default button.
void SetEditButtons(QWidget* form, QPushButton* add, QPushButton* update, QPushButton* remove,
                    QPushButton* clean);
// The hint line on `label` with its one-second countdown timer
// ("tmrAutoHideMsg", owned by `form`), which `*timer` receives.
HintLine* MakeHintLine(QWidget* form, QLabel* label, QTimer** timer);
// The window font: the application's family at `pixels` pixels.
void SetPixelFont(QWidget* form, int pixels);
}  // namespace FormCommon
