#pragma once
#include <QByteArrayView>
#include <QString>
#include <QtGlobal>

// Values of an old Access (Jet 4) file as its columns store them, converted
// by the column's Jet type: amounts exact, texts byte for byte, dates to the
// second also far from today.
namespace JetValue {

enum class Type {
  Bool = 0x01,
  Byte = 0x02,
  Int = 0x03,
  Long = 0x04,
  Currency = 0x05,
  Single = 0x06,
  Double = 0x07,
  DateTime = 0x08,
  Binary = 0x09,
  Text = 0x0A,
  Ole = 0x0B,
  Memo = 0x0C,
  Guid = 0x0F,
  Numeric = 0x10,
};

// A text as Jet 4 stores it: UTF-16 (pairs of surrogates kept), or the
// compressed form that starts FF FE, where one byte stands for a character
// below U+0100 and a zero byte switches between one and two bytes.
QString Text(QByteArrayView bytes);
// Little-endian integers and floating-point numbers of their stored width.
qint64 Integer(QByteArrayView bytes);
double Real(QByteArrayView bytes);

// Currency is a whole number of ten-thousandths. Its decimal text with four
// places ("-12.3456"), and its whole cents, halves away from zero (12.345 is
// 1235 cents), both without a floating-point step.
QString TenThousandthsText(qint64 tenThousandths);
qint64 CentsOfTenThousandths(qint64 tenThousandths);

// A date/time as days since 1899-12-30, the way Access keeps them: the whole
// part is the day and the fraction the time of day, also before 1899-12-30,
// where the fraction is counted from the (negative) day forwards. The text
// "yyyy-MM-dd hh:mm:ss", rounded to the second; empty for a number no date
// has (not finite, or beyond the years 1 .. 9999).
QString DateTimeText(double days);

}  // namespace JetValue
