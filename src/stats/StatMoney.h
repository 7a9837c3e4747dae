#pragma once
#include <QString>
#include <QtGlobal>

// Money as the statistics show and add it: every amount is rounded to whole
// cents (halves away from zero, on the decimal value the store holds) before
// it is added, so a sum always equals the sum of the amounts as listed.
namespace StatMoney {
// Whole cents of an amount: 20.505 gives 2051, -0.005 gives -1.
qint64 ToCents(double value);
// Two decimals, no thousands separator, a period whatever the locale: the
// money text of the whole program (Money::CentsText).
QString CentsText(qint64 cents);
// ToCents then CentsText: 1200 gives "1200.00".
QString MoneyText(double value);
// A quantity in general notation without trailing zeros, a period whatever
// the locale: 3, 2.5.
QString NumberText(double value);
}  // namespace StatMoney
