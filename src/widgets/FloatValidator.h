#pragma once
#include <QValidator>

// Input of a decimal number the way the price and amount fields take it:
// digits, at most one '.', an optional leading '-' or '+'. No exponent, no
// group separators. Full-width digits become digits as they are typed.
// Anything else is Intermediate, never dropped: a dropped letter would turn
// "1e20" into 120, so the editor keeps the text and its owner refuses it as a
// whole. An empty field is Acceptable (the value is cleared).
class FloatValidator : public QValidator {
  Q_OBJECT
 public:
  using QValidator::QValidator;
  State validate(QString& input, int& pos) const override;
};
