/*
 * Validates the text of price and amount fields: full-width digits are folded first, then the
 * sign, the digits and at most one point are scanned.
 */
#include "FloatValidator.h"

#include "Money.h"

QValidator::State FloatValidator::validate(QString& input, int& /*pos*/) const {
  // The same length: the cursor stays where it was.
  input = Money::NormalizeDigits(input);
  int i = 0;
  if (i < input.size() && (input.at(i) == u'-' || input.at(i) == u'+')) ++i;
  bool point = false;
  bool digit = false;
  for (; i < input.size(); ++i) {
    const QChar c = input.at(i);
    if (c >= u'0' && c <= u'9') {
      digit = true;
    } else if (c == u'.' && !point) {
      point = true;
    } else {
      return Intermediate;
    }
  }
  // "-.5" is Acceptable; "1.5.2" is Intermediate at its second point; a lone sign or point stays
  // Intermediate.
  if (input.isEmpty() || digit) return Acceptable;
  return Intermediate;  // "-", "+", ".", "-."
}
