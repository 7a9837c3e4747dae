/*
 * Stateless decoders for values as the column bytes hold them, all little-endian. Texts come from
 * either plain or compressed UTF-16. Integers up to 8 bytes are sign-extended, and floats and
 * doubles are reinterpreted from their bits. Currency is formatted and rounded in integer
 * arithmetic, and Access day numbers become "yyyy-MM-dd hh:mm:ss".
 */
#include "JetValue.h"

#include <QDate>
#include <QTime>
#include <cmath>
#include <cstring>

namespace JetValue {

QString Text(QByteArrayView bytes) {
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  const qsizetype size = bytes.size();
  QString out;
  if (size >= 2 && data[0] == 0xFF && data[1] == 0xFE) {
    out.reserve(size);
    bool oneByte = true;
    // For FF FE 41 42 00 3A 04, 41 and 42 give "AB". The 00 then switches to pairs, so 3A 04 gives
    // U+043A.
    for (qsizetype i = 2; i < size;) {
      if (data[i] == 0) {
        oneByte = !oneByte;
        ++i;
      } else if (oneByte) {
        out.append(QChar(char16_t(data[i])));
        ++i;
      } else if (i + 1 < size) {
        out.append(QChar(char16_t(data[i] | (data[i + 1] << 8))));
        i += 2;
      } else {
        // A lone last byte in two-byte mode cannot form a character and is dropped.
        break;
      }
    }
    return out;
  }
  // Plain UTF-16: an odd final byte is ignored, since size / 2 rounds down.
  out.resize(size / 2);
  for (qsizetype i = 0; i < size / 2; ++i)
    out[i] = QChar(char16_t(data[2 * i] | (data[2 * i + 1] << 8)));
  return out;
}

qint64 Integer(QByteArrayView bytes) {
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  // At most 8 bytes are read, and an empty view gives 0.
  const qsizetype size = qMin<qsizetype>(bytes.size(), 8);
  quint64 value = 0;
  for (qsizetype i = size - 1; i >= 0; --i) value = (value << 8) | data[i];
  // Bytes FE FF give 0xFFFE. The top bit is set, so the bits above 16 are filled: -2.
  if (size > 0 && size < 8 && (data[size - 1] & 0x80))  // sign-extend
    value |= ~quint64(0) << (8 * size);
  return qint64(value);
}

double Real(QByteArrayView bytes) {
  if (bytes.size() == 4) {
    const quint32 bits = quint32(Integer(bytes));
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
  }
  const quint64 bits = quint64(Integer(bytes));
  double d;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}

QString TenThousandthsText(qint64 tenThousandths) {
  // The magnitude as unsigned, so the smallest Currency has one too.
  const bool negative = tenThousandths < 0;
  const quint64 magnitude =
      negative ? quint64(0) - quint64(tenThousandths) : quint64(tenThousandths);
  // -123456 gives "-12.3456", and 5 gives "0.0005" because the remainder is padded to four digits.
  return QString("%1%2.%3")
      .arg(negative ? "-" : "")
      .arg(magnitude / 10000)
      .arg(magnitude % 10000, 4, 10, QChar('0'));
}

qint64 CentsOfTenThousandths(qint64 tenThousandths) {
  const bool negative = tenThousandths < 0;
  const quint64 magnitude =
      negative ? quint64(0) - quint64(tenThousandths) : quint64(tenThousandths);
  // 123450 has remainder 50, so it rounds up: 1234 + 1 = 1235 cents. The negative input -123450
  // gives -1235.
  const quint64 cents = magnitude / 100 + (magnitude % 100 >= 50 ? 1 : 0);
  return negative ? -qint64(cents) : qint64(cents);
}

QString DateTimeText(double days) {
  // Anything past three million days is refused before the date arithmetic.
  if (!std::isfinite(days) || std::fabs(days) > 3.0e6) return {};
  const double whole = std::trunc(days);
  // The fraction is measured from the truncated day: -1.25 gives day -1 plus 21600 s, which is
  // 1899-12-29 06:00:00.
  const qint64 seconds = std::llround(std::fabs(days - whole) * 86400.0);
  // A fraction that rounds to 86400 s is carried into the next day, and the time then shows
  // 00:00:00.
  const QDate date = QDate(1899, 12, 30).addDays(qint64(whole) + seconds / 86400);
  if (!date.isValid() || date.year() < 1 || date.year() > 9999) return {};
  const QTime time = QTime(0, 0).addSecs(int(seconds % 86400));
  return date.toString("yyyy-MM-dd") + ' ' + time.toString("hh:mm:ss");
}

}  // namespace JetValue
