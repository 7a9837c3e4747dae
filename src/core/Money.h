#pragma once
#include <QString>
#include <QtGlobal>
#include <functional>
#include <optional>

// Money amounts: the two-decimal text every amount is shown, summed and stored
// in, the total in Chinese capital figures, and the digit columns of a line.
namespace Money {

// Item grid columns that hold money (rows 1 .. kItemRows are item rows).
inline constexpr int kColQty = 3;
inline constexpr int kColPrice = 4;
inline constexpr int kColAmount = 5;
inline constexpr int kItemRows = 40;

// A quantity or unit price as typed and stored: every decimal it has, at
// least `minDecimals` (0.125 -> "0.125", 150 -> "150.00" with two, 3 -> "3"
// with none), period as separator. Beyond 15 significant digits a double
// holds no more of what was typed.
QString FormatDecimal(double value, int minDecimals);
// Fixed notation with exactly two decimals, no thousands separator, a leading
// "-" for negative values and a period as decimal separator. Rounds halves
// away from zero on the decimal value as written (1.005 -> 1.01), not on the
// binary accident of the double. A value that rounds to zero is "0.00".
QString FormatMoney(double value);
// The one rounding of the program, for any number of places (0 .. 15): the
// value as written (its shortest decimal form), halves away from zero, "."
// as separator, "," between thousands when `grouped`, "-" when negative and
// not zero. FormatMoney(v) is FormatFixed(v, 2).
QString FormatFixed(double value, int decimals, bool grouped = false);
// Whole cents of an amount, rounded the same way: 20.505 gives 2051.
qint64 MoneyCents(double value);
// Whole cents as the money text: 32050 gives "320.50", -5 gives "-0.05";
// a period whatever the locale, as on the receipt.
QString CentsText(qint64 cents);
// The number in an amount, quantity or price text (surrounding blanks
// ignored). nullopt for an empty or non-numeric text.
std::optional<double> ParseMoney(const QString& text);

// Full-width digits, point and signs (typed with a Chinese input method) as
// their ASCII forms; anything else stays as it is.
QString NormalizeDigits(const QString& text);
// The one rule for a quantity, price or amount typed by the user, in the item
// grid and in the course-item price box: a plain decimal number (full-width
// digits taken as digits; no exponent, no separators), rounded to two
// decimals, with at most kMoneyDigitMaxIntDigits integer digits (what the
// digit columns of a receipt hold). The two-decimal value, or nullopt with
// `why` saying what is wrong (without the field's name).
std::optional<double> ParseNumberInput(const QString& text, QString* why = nullptr);

// Capital figures of the amount ("壹佰伍拾零元零角零分"). Empty when the amount has
// more integer digits than the units can name (1,000,000,000,000 and above).
QString GetMoneyBig(double amount);
// Capital figures in the form accountants write on paper: 仟 for thousands,
// one 零 for a run of zeros inside the number, no zero units at the end, 整
// after 元 or 角 when there are no 分 (130 -> 壹佰叁拾元整, 1005.5 -> 壹仟零伍元伍角整,
// 100000.07 -> 壹拾万元零柒分, 0 -> 零元整). Empty as GetMoneyBig for amounts too large.
QString GetMoneyBigFinancial(double amount);
// One digit column of an amount text, counting characters from the right from
// 1: the character, "￥" just left of the text, else empty.
QString GetMoneyDigit(const QString& amountText, int index);

// Largest integer-digit counts the capital figures and the digit columns hold.
inline constexpr int kMoneyBigMaxIntDigits = 12;
inline constexpr int kMoneyDigitMaxIntDigits = 7;
// Number of integer digits of the amount once written as two-decimal text.
int MoneyIntDigits(double value);

using CellText = std::function<QString(int col, int row)>;
using SetCellText = std::function<void(int col, int row, const QString& text)>;
// Recomputes the amount of the current row when the current column is the
// quantity or price column and both texts are numbers, then sums the amounts
// of rows 1 .. kItemRows. Answers the total text for the total box, or nullopt
// when nothing is recomputed (a lone "-" typed as the start of a negative price).
std::optional<QString> CalcGridTotal(int curCol, int curRow, const CellText& cell,
                                     const SetCellText& setCell);

}  // namespace Money
