/*
 * Turns an amount into the texts a receipt carries: every function starts from the same absolute
 * cent count and its "yuan.cents" text, then adds the sign, spells each character with a capital
 * digit and its place unit, or picks one character by its position from the right.
 */
#include "BenchMoney.h"

#include <QStringList>
#include <cmath>

namespace BenchMoney {

namespace {
// The absolute value in cents, rounded on the decimal value (1.005 gives 101):
// six decimals first remove the binary noise of the double.
long long absCents(double value) {
  const long long micros = std::llround(std::fabs(value) * 1e6);
  // For example, 1.005 gives 1005000 micros, and (1005000 + 5000) / 10000 = 101 cents.
  return (micros + 5000) / 10000;
}

QString absText(long long cents) {
  return QStringLiteral("%1.%2").arg(cents / 100).arg(cents % 100, 2, 10, QLatin1Char('0'));
}
}  // namespace

QString FormatMoney(double value) {
  const long long cents = absCents(value);
  const QString t = absText(cents);
  return value < 0 && cents != 0 ? QLatin1Char('-') + t : t;
}

QString GetMoneyBig(double amount) {
  static const QString kDigits = QStringLiteral("零壹贰叁肆伍陆柒捌玖");
  static const QStringList kUnits = {"分", "角", "元", "拾", "佰", "千", "万",
                                     "拾", "佰", "千", "亿", "十", "佰", "千"};
  const long long cents = absCents(amount);
  const QString t = absText(cents);
  QString out;
  int place = 0;
  for (int i = int(t.size()) - 1; i >= 0; --i) {
    if (t.at(i) == QLatin1Char('.')) continue;
    // A text with more characters than there are units gives an empty result.
    if (place >= kUnits.size()) return QString();
    out.prepend(kDigits.at(t.at(i).unicode() - '0') + kUnits.at(place));
    ++place;
  }
  if (amount < 0 && cents != 0) out.prepend(QStringLiteral("负"));
  return out;
}

QString GetMoneyDigit(const QString& amountText, int index) {
  const int len = int(amountText.size());
  // Index 1 is the last character: for "150.00", index 3 gives "." and index 7 gives "￥".
  if (index <= len) return amountText.mid(len - index, 1);
  if (index == len + 1) return QStringLiteral("￥");
  return QString();
}

}  // namespace BenchMoney
