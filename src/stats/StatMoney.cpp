#include "StatMoney.h"

#include <QLocale>
#include <charconv>
#include <cmath>

#include "Money.h"

namespace StatMoney {

qint64 ToCents(double value) {
  return MyHelper::MoneyCents(value);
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
