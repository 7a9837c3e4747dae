/*
 * Lets the user set the receipt-number prefix, the date-part switch and the running part, and
 * shows the resulting number as they type. ShowReceiptNOSetting fills the controls from the
 * settings, and every edit or toggle re-runs RefreshPreview. saveSettings writes the three values
 * back and hands the newly composed number to the entry window. The same widget serves as a tab
 * page or, through ShowAsWindow, as a separate window of its owner.
 */
#include "ReceiptNumberWindow.h"

#include <QRegularExpressionValidator>
#include <QScreen>
#include <QShowEvent>
#include <QStyle>
#include <QTimer>

#include "Clock.h"
#include "Config.h"
#include "DefaultButton.h"
#include "FormRegistry.h"
#include "HintLine.h"
#include "ReceiptEntryLink.h"
#include "ReceiptNumber.h"
#include "SettingsFile.h"
#include "TextRules.h"
#include "ui_ReceiptNumberWindow.h"

ReceiptNumberWindow::ReceiptNumberWindow(QWidget* parent)
    : WorkWindowBase(parent), ui(new Ui::ReceiptNumberWindow) {
  ui->setupUi(this);
  QFont f = ui->lblPreview->font();
  f.setPixelSize(16);
  f.setBold(true);
  ui->lblPreview->setFont(f);
  ui->btnSave->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
  // Digits only, typed or pasted.
  ui->edtBeginNum->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this));

  tmrAutoHideMsg = new QTimer(this);
  tmrAutoHideMsg->setObjectName(QStringLiteral("tmrAutoHideMsg"));
  hint_ = new HintLine(ui->lblMsg, tmrAutoHideMsg, this);

  // Each of these five signals re-runs RefreshPreview, so the preview and the enabled state of
  // both text boxes follow every keystroke and toggle.
  connect(ui->chkNOPreCustom, &QCheckBox::toggled, this, &ReceiptNumberWindow::RefreshPreview);
  connect(ui->chkNOPreDate, &QCheckBox::toggled, this, &ReceiptNumberWindow::RefreshPreview);
  connect(ui->edtNOPreCustom, &QLineEdit::textChanged, this, &ReceiptNumberWindow::RefreshPreview);
  connect(ui->edtNOPreDate, &QLineEdit::textChanged, this, &ReceiptNumberWindow::RefreshPreview);
  connect(ui->edtBeginNum, &QLineEdit::textChanged, this, &ReceiptNumberWindow::RefreshPreview);
  // Enter saves, in a tab page and as a separate window; Esc closes the
  // separate window.
  DefaultButton::Set(this, ui->btnSave);
  DefaultButton::EscapeCloses(this);
  connect(ui->btnSave, &QPushButton::clicked, this, &ReceiptNumberWindow::saveSettings);
}

// Defined here and not in the header because destroying the unique_ptr needs the complete Ui type,
// which only this file includes.
ReceiptNumberWindow::~ReceiptNumberWindow() {}

void ReceiptNumberWindow::FormShow() {
  ShowReceiptNOSetting();
}

void ReceiptNumberWindow::showEvent(QShowEvent* e) {
  // Read before the base handler runs, so it tells whether the form had been shown before this
  // showing.
  const bool first = !FormShown();
  WorkWindowBase::showEvent(e);
  // As a separate window every showing reloads the settings; in a tab page
  // only the first one does.
  if (!first && isWindow() && !e->spontaneous()) ShowReceiptNOSetting();
}

void ReceiptNumberWindow::ShowReceiptNOSetting() {
  // The date box always gets today's date, checked or not. It only feeds the preview, because
  // saveSettings stores just the state of its check box.
  ui->edtNOPreDate->setText(Clock::today().toString(QStringLiteral("yyMMdd")));
  const QString prefix = Config::String(Config::Key::ReceiptNOPreCustom);
  ui->edtNOPreCustom->setText(prefix);
  // The prefix counts as switched on exactly when a non-empty prefix is stored.
  ui->chkNOPreCustom->setChecked(!prefix.isEmpty());
  const QString preDate = Config::String(Config::Key::ReceiptNOPreDate);
  // An empty or unreadable flag counts as off.
  ui->chkNOPreDate->setChecked(TextRules::TextToBool(preDate).value_or(false));
  ui->edtBeginNum->setText(ReceiptNumber::GetReceiptNOBeginNum().trimmed());
  // Called directly instead of relying on the setters' change signals, since setChecked, for one,
  // emits toggled only when the state changes.
  RefreshPreview();
}

void ReceiptNumberWindow::RefreshPreview() {
  ui->edtNOPreCustom->setEnabled(ui->chkNOPreCustom->isChecked());
  ui->edtNOPreDate->setEnabled(ui->chkNOPreDate->isChecked());
  QString preview;
  // Parts join without separators: prefix "SK" checked, date unchecked and running part "0099"
  // give "SK0099". An unchecked part is left out even when its box holds text.
  if (ui->chkNOPreCustom->isChecked()) preview += ui->edtNOPreCustom->text().trimmed();
  if (ui->chkNOPreDate->isChecked()) preview += ui->edtNOPreDate->text().trimmed();
  preview += ui->edtBeginNum->text().trimmed();
  ui->lblPreview->setText(preview);
  ui->lblPreview->setAccessibleName(QStringLiteral("最终编号预览: ") + preview);
}

void ReceiptNumberWindow::saveSettings() {
  const QString begin = ui->edtBeginNum->text().trimmed();
  // The validator admits only digits, so a blank running part is the one case refused here; the
  // focus goes back to that box.
  if (begin.isEmpty()) {
    ShowMsg(QStringLiteral("自定义起始数不能为空！"));
    ui->edtBeginNum->setFocus();
    return;
  }
  // An unchecked prefix is stored as empty, which ShowReceiptNOSetting reads back as unchecked.
  Config::Set(Config::Key::ReceiptNOPreCustom,
              ui->chkNOPreCustom->isChecked() ? ui->edtNOPreCustom->text().trimmed() : QString());
  // The date switch is stored as "-1" or "0"; the date text itself is never stored.
  Config::Set(Config::Key::ReceiptNOPreDate,
              ui->chkNOPreDate->isChecked() ? QStringLiteral("-1") : QStringLiteral("0"));
  Config::Set(Config::Key::ReceiptNOBeginNum, begin);
  // The entry window shows the new number, created hidden when not open yet.
  if (ReceiptEntryLink* print = ReceiptEntryLink::Instance())
    print->SetReceiptNO(ReceiptNumber::GetReceiptNO());
  ShowMsg(QStringLiteral("保存成功！"));
}

void ReceiptNumberWindow::ShowMsg(const QString& text) {
  hint_->Show(text);
}

void ReceiptNumberWindow::ShowAsWindow(QWidget* owner) {
  // Only a widget that has a parent, is not a window and has been shown already counts as living
  // in a tab page.
  if (!isWindow() && parentWidget() && FormShown()) {
    // Already living in its tab page: bring that tab forward.
    FormRegistry::Show(WorkWindow::ReceiptNumbers);
    return;
  }
  if (parentWidget() != owner || !isWindow()) {
    // setParent with window flags makes the widget a top-level window of the owner and hides it,
    // hence the show() below. The step is skipped when the widget already is a window of this
    // owner, so its size and position stay.
    setParent(owner, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                         Qt::WindowCloseButtonHint);
    setFixedSize(395, 318);
    // The window is centred on the owner's screen, or on its own screen when there is no owner.
    if (const QScreen* screen = owner ? owner->screen() : this->screen())
      move(screen->availableGeometry().center() - rect().center());
  }
  // Raising and activating after show brings an already open window to the front with the keyboard
  // focus.
  show();
  raise();
  activateWindow();
}
