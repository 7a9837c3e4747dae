#pragma once
#include <QValidator>

class QWidget;

// Refuses a text longer than its box's limit, or holding half a character,
// as a whole (a paste is not cut), and says so with a hint message.
class LengthValidator : public QValidator {
  Q_OBJECT
 public:
  LengthValidator(int maxLength, QObject* parent);
  State validate(QString& input, int& pos) const override;
  int maxLength() const { return max_; }

 private:
  int max_;
};

// Gives every single-line box of `window` (line edits and editable combo
// boxes without a validator of their own) the limit of the length table.
void ApplyTextLimits(QWidget* window);
