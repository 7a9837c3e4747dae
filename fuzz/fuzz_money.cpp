// Money texts and capital figures on arbitrary input: a number that parses is
// written with two decimals, reads back as itself, and its capital figures
// and digit columns are consistent.
#include <cmath>
#include <cstring>

#include "Money.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
  const auto v = MyHelper::ParseMoney(text);
  if (v) {
    if (!std::isfinite(*v)) __builtin_trap();
    const QString t = MyHelper::FormatMoney(*v);
    const auto back = MyHelper::ParseMoney(t);
    if (!back || MyHelper::FormatMoney(*back) != t) __builtin_trap();
    const QString big = MyHelper::GetMoneyBig(*v);
    if (MyHelper::MoneyIntDigits(*v) <= MyHelper::kMoneyBigMaxIntDigits && big.isEmpty())
      __builtin_trap();
    for (int i = 1; i <= 12; ++i) MyHelper::GetMoneyDigit(t, i);
  }
  QString why;
  const auto n = MyHelper::ParseNumberInput(text, &why);
  if (!n && why.isEmpty()) __builtin_trap();  // a refusal says why
  if (n && MyHelper::MoneyIntDigits(*n) > MyHelper::kMoneyDigitMaxIntDigits) __builtin_trap();
  // Raw doubles as well.
  if (size >= sizeof(double)) {
    double d;
    std::memcpy(&d, data, sizeof d);
    const QString t = MyHelper::FormatMoney(d);
    if (!MyHelper::ParseMoney(t)) __builtin_trap();
    MyHelper::GetMoneyBig(d);
    MyHelper::MoneyIntDigits(d);
  }
  return 0;
}
