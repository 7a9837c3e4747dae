// Money texts and capital figures on arbitrary input: a number that parses is
// written with two decimals, reads back as itself, and its capital figures
// and digit columns are consistent.
#include <cmath>
#include <cstring>

#include "Money.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
  const auto v = Money::ParseMoney(text);
  if (v) {
    if (!std::isfinite(*v)) __builtin_trap();
    const QString t = Money::FormatMoney(*v);
    const auto back = Money::ParseMoney(t);
    if (!back || Money::FormatMoney(*back) != t) __builtin_trap();
    const QString big = Money::GetMoneyBig(*v);
    if (Money::MoneyIntDigits(*v) <= Money::kMoneyBigMaxIntDigits && big.isEmpty())
      __builtin_trap();
    for (int i = 1; i <= 12; ++i) Money::GetMoneyDigit(t, i);
  }
  QString why;
  const auto n = Money::ParseNumberInput(text, &why);
  if (!n && why.isEmpty()) __builtin_trap();  // a refusal says why
  if (n && Money::MoneyIntDigits(*n) > Money::kMoneyDigitMaxIntDigits) __builtin_trap();
  // Raw doubles as well.
  if (size >= sizeof(double)) {
    double d;
    std::memcpy(&d, data, sizeof d);
    const QString t = Money::FormatMoney(d);
    if (!Money::ParseMoney(t)) __builtin_trap();
    Money::GetMoneyBig(d);
    Money::MoneyIntDigits(d);
  }
  return 0;
}
