#include "InputLimits.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

#include "TextLimits.h"
#include "TextRules.h"
#include "UiHandler.h"

LengthValidator::LengthValidator(int maxLength, QObject* parent)
    : QValidator(parent), max_(maxLength) {}

QValidator::State LengthValidator::validate(QString& input, int&) const {
  if (input.size() <= max_ && TextRules::IsWellFormed(input)) return Acceptable;
  // Said once the key or paste has been refused, not from inside the box.
  const QString text =
      input.size() > max_
          ? QStringLiteral(
                "输入的文字过长：这一栏最多可输入 %1 个字符（生僻字和表情符号算两个），未输入。")
                .arg(max_)
          : QStringLiteral("输入的文字中有不完整的字符，未输入。");
  QTimer::singleShot(0, [text] { ShowHintMsg(text); });
  return Invalid;
}

void ApplyTextLimits(QWidget* window) {
  for (QLineEdit* le : window->findChildren<QLineEdit*>()) {
    if (le->validator() || qobject_cast<QAbstractSpinBox*>(le->parentWidget())) continue;
    // An editable combo box names the field; its line edit has no name of its own.
    const auto* combo = qobject_cast<QComboBox*>(le->parentWidget());
    const QString name = combo ? combo->objectName() : le->objectName();
    le->setValidator(new LengthValidator(TextLimits::MaxLength(name), le));
  }
}
