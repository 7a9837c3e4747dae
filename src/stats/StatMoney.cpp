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
  // Long results write one of these per row: one string, made in one go. The
  // program does not change its locale while it runs.
  static const QString point = QLocale().decimalPoint();
  const quint64 magnitude = cents < 0 ? quint64(0) - quint64(cents) : quint64(cents);
  char whole[24];
  const auto end = std::to_chars(whole, whole + sizeof whole, magnitude / 100).ptr;
  const int cent = int(magnitude % 100);
  QString text;
  text.reserve((cents < 0 ? 1 : 0) + (end - whole) + point.size() + 2);
  if (cents < 0) text += QLatin1Char('-');
  text += QLatin1StringView(whole, end - whole);
  text += point;
  text += QLatin1Char(char('0' + cent / 10));
  text += QLatin1Char(char('0' + cent % 10));
  return text;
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
