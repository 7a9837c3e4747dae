#include "StatMoney.h"

#include <QLocale>
#include <charconv>
#include <cmath>
#include <string_view>

namespace StatMoney {

qint64 ToCents(double value) {
  if (!std::isfinite(value)) return 0;
  const double magnitude = std::fabs(value);
  if (magnitude >= 1e15) return qint64(std::llround(value * 100.0));
  // The shortest decimal text that reads back as the same double: the value
  // as it was typed and stored (1.005 stays 1.005, not 1.00499999...).
  char buf[64];
  const auto res = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::fixed);
  const std::string_view text(buf, size_t(res.ptr - buf));
  const size_t dot = text.find('.');
  const std::string_view whole = text.substr(0, dot);
  const std::string_view frac =
      dot == std::string_view::npos ? std::string_view() : text.substr(dot + 1);
  qint64 cents = 0;
  for (char c : whole) cents = cents * 10 + (c - '0');
  for (size_t i = 0; i < 2; ++i) cents = cents * 10 + (i < frac.size() ? frac[i] - '0' : 0);
  if (frac.size() > 2 && frac[2] >= '5') ++cents;
  return value < 0 ? -cents : cents;
}

QString CentsText(qint64 cents) {
  const qint64 magnitude = cents < 0 ? -cents : cents;
  QString text = QString::number(magnitude / 100) + QLocale().decimalPoint() +
                 QStringLiteral("%1").arg(magnitude % 100, 2, 10, QLatin1Char('0'));
  return cents < 0 ? QLatin1Char('-') + text : text;
}

QString MoneyText(double value) {
  return CentsText(ToCents(value));
}

QString NumberText(double value) {
  QLocale locale;
  locale.setNumberOptions(QLocale::OmitGroupSeparator);
  return locale.toString(value, 'g', 15);
}

}  // namespace StatMoney
