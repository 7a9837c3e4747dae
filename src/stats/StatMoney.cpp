/*
 * Wraps the program's Money helpers so that statistics round each amount to whole cents before
 * they show it or add it.
 */
#include "StatMoney.h"

#include "Money.h"

namespace StatMoney {

qint64 ToCents(double value) {
  return Money::MoneyCents(value);
}

QString CentsText(qint64 cents) {
  return Money::CentsText(cents);
}

QString MoneyText(double value) {
  return CentsText(ToCents(value));
}

// Uses up to 15 significant digits and no exponent for ordinary quantities.
QString NumberText(double value) {
  return QString::number(value, 'g', 15);
}

}  // namespace StatMoney
