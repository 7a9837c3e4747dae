#pragma once
#include <QValidator>

// Input of a decimal number the way the price and amount fields take it:
// digits, at most one '.', an optional leading '-' or '+'. No exponent, no
// group separators. A lone sign or point is Intermediate so it can be typed;
// an empty field is Acceptable (the value is cleared).
class FloatValidator : public QValidator {
  Q_OBJECT
 public:
  using QValidator::QValidator;
  State validate(QString& input, int& pos) const override;
};
