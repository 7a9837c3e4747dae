/*
 * Turns doubles into money text and back. Every formatter goes through roundedDigits, which rounds
 * the shortest decimal form of the value, so the output follows what was typed rather than the
 * binary value. Parsing accepts only ASCII digits (after fullwidth forms are normalised), one
 * point and a leading sign. On top of this sit cent counts, the two uppercase Chinese amount
 * spellings, per-place receipt digits and the item grid's row and total arithmetic. Non-finite
 * input reads as zero or as empty text.
 */
#include "Money.h"

#include <QStringList>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

namespace Money {

namespace {

// The digits of |value| rounded to `decimals` places, without the point:
// the shortest decimal form that reads back as the same double (the value as
// it was typed and stored: 2.675 stays 2.675, not 2.67499999...), rounded
// as a decimal number, halves away from zero. At least one integer digit.
// Answers the count written to `out` (room for 330 + decimals characters).
int roundedDigits(double value, int decimals, char* out, bool* isZero) {
  // Writes the shortest round-trip text in fixed notation, never with an exponent; 400 characters
  // hold the 309 integer digits of the largest double.
  char buf[400];
  const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::fixed);
  const char* end = res.ptr;
  const char* dot = std::find(static_cast<const char*>(buf), end, '.');
  int n = 0;
  for (const char* c = buf; c < dot; ++c) out[n++] = *c;
  // A whole number prints without a point, so 100 gives "100"; frac then points at the end, and
  // the decimals are padded with '0'.
  const char* frac = dot < end ? dot + 1 : end;
  for (int i = 0; i < decimals; ++i) out[n++] = frac + i < end ? frac[i] : '0';
  // Only the first dropped digit decides, and it works on the magnitude: 2.675 gives "267", then
  // '5' rounds it to "268", while 2.6749 stays "267".
  if (frac + decimals < end && frac[decimals] >= '5') {
    int i = n - 1;
    // Nines carry to the left: 9.995 becomes "999", then all zeros, and with no digit left a '1'
    // goes in front to give "1000", read as 10.00.
    for (; i >= 0 && out[i] == '9'; --i) out[i] = '0';
    if (i >= 0) {
      ++out[i];
    } else {
      std::memmove(out + 1, out, size_t(n));
      out[0] = '1';
      ++n;
    }
  }
  int lead = 0;
  while (n - lead > decimals + 1 && out[lead] == '0') ++lead;
  if (lead > 0) {
    std::memmove(out, out + lead, size_t(n - lead));
    n -= lead;
  }
  *isZero = std::all_of(out, out + n, [](char c) { return c == '0'; });
  return n;
}

// The value rounded to two decimals, written with "." and without sign.
QString absFixed2(double value, bool* isZero) {
  char digits[420];
  const int n = roundedDigits(value, 2, digits, isZero);
  QString out;
  out.reserve(n + 1);
  // At least three digits come back, one integer and two decimal, so n - 2 is never negative.
  out += QLatin1StringView(digits, n - 2);
  out += QLatin1Char('.');
  out += QLatin1StringView(digits + n - 2, 2);
  return out;
}

QString signedFixed2(double value) {
  if (!std::isfinite(value)) return QStringLiteral("0.00");
  bool zero = false;
  const QString t = absFixed2(value, &zero);
  return (value < 0 && !zero) ? QLatin1Char('-') + t : t;
}

// The period, as Chinese locales write it and as the grids' number editors take it.
QString decimalSeparator() {
  return QStringLiteral(".");
}

}  // namespace

QString FormatFixed(double value, int decimals, bool grouped) {
  if (!std::isfinite(value)) value = 0;
  // Places beyond 15 are cut to 15 and negative ones to 0; the 420-character buffer covers the
  // integer digits plus these.
  decimals = std::clamp(decimals, 0, 15);
  char digits[420];
  bool zero = false;
  const int n = roundedDigits(value, decimals, digits, &zero);
  QString intPart = QString::fromLatin1(digits, n - decimals);
  // Commas go in from the right every three digits, so "1234567" becomes "1,234,567" and
  // 1234567.891 with two decimals reads "1,234,567.89".
  if (grouped)
    for (int i = int(intPart.size()) - 3; i > 0; i -= 3) intPart.insert(i, QLatin1Char(','));
  QString out;
  if (value < 0 && !zero) out += QLatin1Char('-');
  out += intPart;
  if (decimals > 0) {
    out += QLatin1Char('.');
    out += QLatin1StringView(digits + n - decimals, decimals);
  }
  return out;
}

qint64 MoneyCents(double value) {
  if (!std::isfinite(value)) return 0;
  // From 1e15 up, the value times 100 is rounded directly instead of going through the digit text.
  if (std::fabs(value) >= 1e15) return qint64(std::llround(value * 100.0));
  char digits[420];
  bool zero = false;
  const int n = roundedDigits(value, 2, digits, &zero);
  qint64 cents = 0;
  // The digits are the cents in order: 2.675 gives "268", so 268 cents; -1.005 gives 101, which
  // becomes -101.
  for (int i = 0; i < n; ++i) cents = cents * 10 + (digits[i] - '0');
  return value < 0 ? -cents : cents;
}

QString FormatDecimal(double value, int minDecimals) {
  if (!std::isfinite(value)) return QStringLiteral("0");
  // The shortest text that reads back as the same double, at most 15
  // significant digits: what was typed, not the binary accident.
  QString t = QString::number(value, 'g', 15);
  // The 'g' format falls back to an exponent for very large or very small values, such as "1e-07";
  // fixed notation with 15 places and trailing zeros trimmed then gives "0.0000001".
  if (t.contains(QLatin1Char('e'), Qt::CaseInsensitive)) {
    t = QString::number(value, 'f', 15);
    if (t.contains(QLatin1Char('.'))) {
      while (t.endsWith(QLatin1Char('0'))) t.chop(1);
      if (t.endsWith(QLatin1Char('.'))) t.chop(1);
    }
  }
  // Negative zero prints as "-0" and is shown as plain 0.
  if (t == QLatin1String("-0")) t = QStringLiteral("0");
  int decimals = t.contains(QLatin1Char('.')) ? int(t.size() - t.indexOf(QLatin1Char('.')) - 1) : 0;
  // The text is padded to minDecimals, so "12" with 2 becomes "12.00" and "1.5" becomes "1.50";
  // longer decimals are kept.
  if (decimals < minDecimals) {
    if (decimals == 0) t += QLatin1Char('.');
    t += QString(minDecimals - decimals, QLatin1Char('0'));
  }
  return t;
}

QString FormatMoney(double value) {
  QString t = signedFixed2(value);
  const QString sep = decimalSeparator();
  if (sep != QLatin1String(".")) t.replace(QLatin1Char('.'), sep);
  return t;
}

QString NormalizeDigits(const QString& text) {
  QString t = text;
  for (QChar& c : t) {
    const char16_t u = c.unicode();
    // Fullwidth digits map by their offset from U+FF10, so U+FF13 becomes '3' and "１２。５" reads as
    // "12.5".
    if (u >= 0xFF10 && u <= 0xFF19)
      c = QChar(char16_t(u'0' + (u - 0xFF10)));
    else if (u == 0xFF0E || u == 0x3002)  // ． 。
      c = QLatin1Char('.');
    else if (u == 0xFF0D || u == 0x2212)  // － −
      c = QLatin1Char('-');
    else if (u == 0xFF0B)  // ＋
      c = QLatin1Char('+');
  }
  return t;
}

std::optional<double> ParseNumberInput(const QString& text, QString* why) {
  const QString t = NormalizeDigits(text).trimmed();
  const auto v = ParseMoney(t);
  if (!v) {
    // The message quotes the text as it was typed, before fullwidth forms are replaced.
    if (why)
      *why = QStringLiteral("“%1”不是数字（只能输入数字、小数点和开头的负号）").arg(text.trimmed());
    return std::nullopt;
  }
  // The limit applies to integer digits after rounding to cents, so 999.995 counts as 1000.00.
  if (MoneyIntDigits(*v) > kMoneyDigitMaxIntDigits) {
    if (why)
      *why = QStringLiteral("%1超出收据金额栏的位数（整数最多%2位）")
                 .arg(t)
                 .arg(kMoneyDigitMaxIntDigits);
    return std::nullopt;
  }
  // Stored as shown: two decimals; -0 is 0.
  const double rounded = *ParseMoney(FormatMoney(*v));
  return rounded == 0 ? 0.0 : rounded;
}

std::optional<double> ParseMoney(const QString& text) {
  QString t = NormalizeDigits(text).trimmed();
  if (t.isEmpty()) return std::nullopt;
  const QString sep = decimalSeparator();
  if (sep != QLatin1String(".")) t.replace(sep, QStringLiteral("."));
  // Digits, one separator and a leading sign only: no exponents, no inf/nan.
  int digits = 0, dots = 0;
  // Accepts "12", "-3.5", ".5" and "+7"; rejects "1e5", "1,000", "--1" and any sign after the
  // first character.
  for (int i = 0; i < t.size(); ++i) {
    const QChar c = t.at(i);
    // Only ASCII digits count; digits of other scripts that isDigit accepts end the parse.
    if (c.isDigit() && c.unicode() < 128) {
      ++digits;
    } else if (c == QLatin1Char('.')) {
      if (++dots > 1) return std::nullopt;
    } else if ((c == QLatin1Char('-') || c == QLatin1Char('+')) && i == 0) {
    } else {
      return std::nullopt;
    }
  }
  // A sign or point with no digit, such as "-" or ".", is not a number.
  if (digits == 0) return std::nullopt;
  bool ok = false;
  const double v = t.toDouble(&ok);
  if (!ok || !std::isfinite(v)) return std::nullopt;
  return v;
}

int MoneyIntDigits(double value) {
  const QString t = signedFixed2(value);
  const int dot = int(t.indexOf(QLatin1Char('.')));
  // Counts the characters before the point, less the minus sign: -1234.5 gives "-1234.50" and so
  // 4.
  return t.startsWith(QLatin1Char('-')) ? dot - 1 : dot;
}

QString GetMoneyBig(double amount) {
  static const QString kDigits = QStringLiteral("零壹贰叁肆伍陆柒捌玖");
  // Units by place index, starting at index -2.
  static const QStringList kUnits = {
      QStringLiteral("分"), QStringLiteral("角"), QStringLiteral("元"), QStringLiteral("拾"),
      QStringLiteral("佰"), QStringLiteral("千"), QStringLiteral("万"), QStringLiteral("拾"),
      QStringLiteral("佰"), QStringLiteral("千"), QStringLiteral("亿"), QStringLiteral("十"),
      QStringLiteral("佰"), QStringLiteral("千")};
  if (!std::isfinite(amount)) return QString();
  bool zero = false;
  const QString t = absFixed2(amount, &zero);
  QString out;
  int place = -2;
  // Walks from the last digit and gives every place its unit, zeros included, so 105.3 gives
  // "壹佰零拾伍元叁角零分".
  for (int i = int(t.size()) - 1; i >= 0; --i) {
    const QChar c = t.at(i);
    if (c == QLatin1Char('.')) continue;
    // The unit list covers fourteen places, two decimal and twelve integer; a longer amount yields
    // empty text.
    if (place + 2 >= kUnits.size()) return QString();
    out.prepend(kDigits.at(c.unicode() - '0') + kUnits.at(place + 2));
    ++place;
  }
  if (amount < 0 && !zero) out.prepend(QStringLiteral("负"));
  return out;
}

QString GetMoneyBigFinancial(double amount) {
  static const QString kDigits = QStringLiteral("零壹贰叁肆伍陆柒捌玖");
  static const QString kSmall[] = {QString(), QStringLiteral("拾"), QStringLiteral("佰"),
                                   QStringLiteral("仟")};
  // Units of the groups of four digits: 元 (written after the figures), 万, 亿, 万 (亿).
  static const QString kGroup[] = {QString(), QStringLiteral("万"), QStringLiteral("亿"),
                                   QStringLiteral("万")};
  if (!std::isfinite(amount)) return QString();
  bool zero = false;
  const QString t = absFixed2(amount, &zero);
  const int dot = int(t.indexOf(QLatin1Char('.')));
  const QString intDigits = t.left(dot);
  if (intDigits.size() > kMoneyBigMaxIntDigits) return QString();
  const int jiao = t.at(dot + 1).unicode() - '0';
  const int fen = t.at(dot + 2).unicode() - '0';
  QString out;
  bool pendingZero = false;  // zeros met since the last figure written
  bool groupHasFigure = false;
  // An amount under one yuan writes no 元 part, so 0.5 gives "伍角整".
  const bool hasYuan = intDigits != QLatin1String("0");
  if (hasYuan) {
    const int n = int(intDigits.size());
    for (int i = 0; i < n; ++i) {
      const int place = n - 1 - i;
      const int d = intDigits.at(i).unicode() - '0';
      // A zero counts only once a figure has been written, and a run of zeros gives a single 零
      // before the next figure.
      if (d == 0) {
        pendingZero = !out.isEmpty();
      } else {
        if (pendingZero) out += kDigits.at(0);
        pendingZero = false;
        out += kDigits.at(d) + kSmall[place % 4];
        groupHasFigure = true;
      }
      // At the end of each four-digit group, its unit is added only if the group had a figure, so
      // 10001 gives "壹万零壹元" and 100000 gives "壹拾万元整".
      if (place % 4 == 0) {
        // A group without figures gets no unit; its zeros join the run.
        if (place > 0 && groupHasFigure) out += kGroup[place / 4];
        groupHasFigure = false;
      }
    }
    out += QStringLiteral("元");
  }
  // With no jiao and no fen the text ends with 整, and an amount of zero gives "零元整".
  if (jiao == 0 && fen == 0) {
    if (!hasYuan) out = QStringLiteral("零元");
    out += QStringLiteral("整");
  } else {
    if (jiao > 0) {
      out += kDigits.at(jiao) + QStringLiteral("角");
    } else if (hasYuan) {
      out += kDigits.at(0);  // 壹元零柒分
    }
    // When there is no fen after the jiao, the text ends with 整, so 3.5 gives "叁元伍角整".
    out += fen > 0 ? kDigits.at(fen) + QStringLiteral("分") : QStringLiteral("整");
  }
  if (amount < 0 && !zero) out.prepend(QStringLiteral("负"));
  return out;
}

// index counts from the right starting at 1: for "123.45", index 1 is "5", 3 is ".", 7 is "￥", and
// 8 or 0 is empty.
QString GetMoneyDigit(const QString& amountText, int index) {
  const int len = int(amountText.size());
  if (index >= 1 && index <= len) return amountText.mid(len - index, 1);
  if (index == len + 1) return QStringLiteral("￥");
  return QString();
}

std::optional<QString> CalcGridTotal(int curCol, int curRow, const CellText& cell,
                                     const SetCellText& setCell) {
  const QString q = cell(kColQty, curRow).trimmed();
  const QString p = cell(kColPrice, curRow).trimmed();
  // A price of "-" leaves the grid untouched and gives no total.
  if (p == QLatin1String("-")) return std::nullopt;
  // The row amount is redone only while quantity or price is being edited in an item row and both
  // are filled; for example, 3 × 12.5 writes "37.50".
  if ((curCol == kColQty || curCol == kColPrice) && curRow >= 1 && curRow <= kItemRows &&
      !q.isEmpty() && !p.isEmpty()) {
    // A text that is not yet a number (a lone separator) leaves the amount as it was.
    const auto qv = ParseMoney(q);
    const auto pv = ParseMoney(p);
    if (qv && pv) setCell(kColAmount, curRow, FormatMoney(*qv * *pv));
  }
  // The sum runs after the write and reads the amounts back through cell; amounts that do not
  // parse are skipped.
  double sum = 0;
  for (int row = 1; row <= kItemRows; ++row) {
    const QString a = cell(kColAmount, row).trimmed();
    if (a.isEmpty()) continue;
    if (const auto v = ParseMoney(a)) sum += *v;
  }
  return FormatMoney(sum);
}

QString CentsText(qint64 cents) {
  // Long results write one of these per row: one string, made in one go.
  const quint64 magnitude = cents < 0 ? quint64(0) - quint64(cents) : quint64(cents);
  char whole[24];
  const auto end = std::to_chars(whole, whole + sizeof whole, magnitude / 100).ptr;
  const int cent = int(magnitude % 100);
  QString text;
  text.reserve((cents < 0 ? 1 : 0) + (end - whole) + 3);
  if (cents < 0) text += QLatin1Char('-');
  text += QLatin1StringView(whole, end - whole);
  text += QLatin1Char('.');
  // Two cent digits always follow, so -5 gives "-0.05" and 123456 gives "1234.56".
  text += QLatin1Char(char('0' + cent / 10));
  text += QLatin1Char(char('0' + cent % 10));
  return text;
}

}  // namespace Money
