#pragma once
#include <QString>

// The money forms a stored receipt carries: the two-decimal text, the total in
// capital figures and the digit columns of a line. A stand-in with the same
// names as the program's money functions, used until those are available.
namespace BenchMoney {
// Fixed notation, two decimals, halves away from zero on the decimal value, "." separator.
QString FormatMoney(double value);
// The amount in capital figures, every place written with its unit ("壹佰伍拾零元零角零分").
QString GetMoneyBig(double amount);
// One digit column of an amount text, counting characters from the right from 1:
// the character, "￥" just left of the text, else empty.
QString GetMoneyDigit(const QString& amountText, int index);
}  // namespace BenchMoney
