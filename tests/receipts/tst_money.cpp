/*
 * Table-driven tests of the money functions: rounding and formatting amounts, parsing typed text,
 * the two capital-numeral forms, splitting a formatted amount into printed digit columns, and
 * recalculating a grid line and its total. The rows expect rounding half away from zero on the
 * value as written, so 1.005 gives 1.01 and -0.125 gives -0.13. calcGridTotal drives CalcGridTotal
 * through Cells, whose get and set lambdas read and write a plain array in place of the item grid.
 */
#include <QtTest>
#include <cmath>

#include "Money.h"

using namespace Money;

class TestMoney : public QObject {
  Q_OBJECT
 private slots:
  void formatMoney_data();
  void formatMoney();
  void formatFixed_data();
  void formatFixed();
  void parseMoney_data();
  void parseMoney();
  void moneyBig_data();
  void moneyBig();
  void moneyBigFinancial_data();
  void moneyBigFinancial();
  void formatDecimal_data();
  void formatDecimal();
  void moneyDigits_data();
  void moneyDigits();
  void intDigits_data();
  void intDigits();
  void calcGridTotal();
  void calcGridTotalLoneMinusAndNonNumbers();
};

// 1.005 and 2.675 are stored as binary values just under the written half, so a plain binary round
// would give 1.00 and 2.67; these rows require 1.01 and 2.68. A value that rounds to zero, such as
// -0.001, prints without a minus sign.
void TestMoney::formatMoney_data() {
  QTest::addColumn<double>("value");
  QTest::addColumn<QString>("text");
  QTest::newRow("whole") << 150.0 << "150.00";
  QTest::newRow("half up 0.375") << 0.375 << "0.38";
  QTest::newRow("0.125 x 3") << 0.125 * 3 << "0.38";
  QTest::newRow("1.005 as written") << 1.005 << "1.01";
  QTest::newRow("2.675 as written") << 2.675 << "2.68";
  QTest::newRow("negative half") << -1.5 << "-1.50";
  QTest::newRow("negative rounds away") << -0.125 << "-0.13";
  QTest::newRow("carry into integer") << 9.995 << "10.00";
  QTest::newRow("zero") << 0.0 << "0.00";
  QTest::newRow("tiny negative is zero") << -0.001 << "0.00";
  QTest::newRow("sum accident") << 0.1 + 0.2 << "0.30";
  QTest::newRow("large") << 1234567.891 << "1234567.89";
  QTest::newRow("no thousands separator") << 1000000000.0 << "1000000000.00";
  QTest::newRow("small fraction") << 0.004 << "0.00";
}

void TestMoney::formatMoney() {
  QFETCH(double, value);
  QFETCH(QString, text);
  QCOMPARE(FormatMoney(value), text);
  // Every place that rounds money rounds the same way.
  QCOMPARE(FormatFixed(value, 2), text);
  // MoneyCents must equal the printed text in cents: for 0.375 the text 0.38 gives 0.38 × 100 +
  // 0.5 = 38.5, truncated to 38; the ±0.5 only keeps 0.38 × 100 from landing just under 38, and
  // for -1.5 it gives -150.5, truncated to -150.
  QCOMPARE(MoneyCents(value), qint64(text.toDouble() * 100 + (value < 0 ? -0.5 : 0.5)));
}

// With no decimals halves still go away from zero (2.5 to 3, -2.5 to -3); grouping puts a comma
// every three integer digits even after a carry, as 999999.995 gives 1,000,000.00; negative zero
// and NaN both print as 0.00.
void TestMoney::formatFixed_data() {
  QTest::addColumn<double>("value");
  QTest::addColumn<int>("decimals");
  QTest::addColumn<bool>("grouped");
  QTest::addColumn<QString>("text");
  QTest::newRow("no decimals, half away") << 2.5 << 0 << false << "3";
  QTest::newRow("no decimals, negative half") << -2.5 << 0 << false << "-3";
  QTest::newRow("three places as written") << 0.0005 << 3 << false << "0.001";
  QTest::newRow("grouped") << 1234567.891 << 2 << true << "1,234,567.89";
  QTest::newRow("grouped carry") << 999999.995 << 2 << true << "1,000,000.00";
  QTest::newRow("grouped negative") << -1234.5 << 1 << true << "-1,234.5";
  QTest::newRow("short number grouped") << 12.0 << 2 << true << "12.00";
  QTest::newRow("negative zero") << -0.0 << 2 << false << "0.00";
  QTest::newRow("not a number") << std::nan("") << 2 << false << "0.00";
  QTest::newRow("four places") << 33.3333 << 4 << false << "33.3333";
}

void TestMoney::formatFixed() {
  QFETCH(double, value);
  QFETCH(int, decimals);
  QFETCH(bool, grouped);
  QFETCH(QString, text);
  QCOMPARE(FormatFixed(value, decimals, grouped), text);
}

// The rows accept an optional minus, digits and at most one separator, with blanks around them
// ignored and a trailing separator allowed; exponents and inf are refused even though a double
// parser would read them.
void TestMoney::parseMoney_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<bool>("ok");
  QTest::addColumn<double>("value");
  QTest::newRow("plain") << "150" << true << 150.0;
  QTest::newRow("blanks") << " 2.5 " << true << 2.5;
  QTest::newRow("negative") << "-5" << true << -5.0;
  QTest::newRow("trailing separator") << "3." << true << 3.0;
  QTest::newRow("empty") << "" << false << 0.0;
  QTest::newRow("lone separator") << "." << false << 0.0;
  QTest::newRow("lone minus") << "-" << false << 0.0;
  QTest::newRow("letters") << "abc" << false << 0.0;
  QTest::newRow("two separators") << "1.2.3" << false << 0.0;
  QTest::newRow("exponent") << "1e5" << false << 0.0;
  QTest::newRow("inf") << "inf" << false << 0.0;
}

void TestMoney::parseMoney() {
  QFETCH(QString, text);
  QFETCH(bool, ok);
  QFETCH(double, value);
  const auto v = ParseMoney(text);
  QCOMPARE(v.has_value(), ok);
  // The value is compared only when parsing succeeds; on failure the optional must be empty.
  if (ok) QCOMPARE(*v, value);
}

// The form accountants write: 仟, one 零 per run of zeros, no trailing zero
// units, 整 after 元 or 角 without 分.
void TestMoney::moneyBigFinancial_data() {
  QTest::addColumn<double>("amount");
  QTest::addColumn<QString>("big");
  QTest::newRow("130") << 130.0 << "壹佰叁拾元整";
  QTest::newRow("1005.5") << 1005.5 << "壹仟零伍元伍角整";
  QTest::newRow("100000.07") << 100000.07 << "壹拾万元零柒分";
  QTest::newRow("-1.5") << -1.5 << "负壹元伍角整";
  QTest::newRow("0") << 0.0 << "零元整";
  QTest::newRow("0.5") << 0.5 << "伍角整";
  QTest::newRow("0.07") << 0.07 << "柒分";
  QTest::newRow("0.57") << 0.57 << "伍角柒分";
  QTest::newRow("1.07") << 1.07 << "壹元零柒分";
  QTest::newRow("10") << 10.0 << "壹拾元整";
  QTest::newRow("1234.56") << 1234.56 << "壹仟贰佰叁拾肆元伍角陆分";
  QTest::newRow("20000") << 20000.0 << "贰万元整";
  QTest::newRow("100010") << 100010.0 << "壹拾万零壹拾元整";
  QTest::newRow("1010000") << 1010000.0 << "壹佰零壹万元整";
  QTest::newRow("100000000") << 100000000.0 << "壹亿元整";
  QTest::newRow("100010000") << 100010000.0 << "壹亿零壹万元整";
  QTest::newRow("100001000") << 100001000.0 << "壹亿零壹仟元整";
  QTest::newRow("210000000.5") << 210000000.5 << "贰亿壹仟万元伍角整";
  QTest::newRow("1000000000") << 1000000000.0 << "壹拾亿元整";
  QTest::newRow("300.38") << 300.38 << "叁佰元叁角捌分";
  // Rounds to 0.38 before conversion, as the totals do, so it reads 叁角捌分.
  QTest::newRow("rounds like the total 0.375") << 0.375 << "叁角捌分";
  // Twelve integer digits reach 仟亿 and are the most this form takes; 1e12 has thirteen and gives
  // an empty string.
  QTest::newRow("largest") << 999999999999.99
                           << "玖仟玖佰玖拾玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元玖角玖分";
  QTest::newRow("too large") << 1e12 << "";
}

void TestMoney::moneyBigFinancial() {
  QFETCH(double, amount);
  QFETCH(QString, big);
  QCOMPARE(GetMoneyBigFinancial(amount), big);
}

// Keeps at least minDecimals places and as many more as the value needs, without binary noise:
// 0.125 with 2 gives 0.125, 1.5 with 2 gives 1.50, 0.1 + 0.2 with 0 gives 0.3.
void TestMoney::formatDecimal_data() {
  QTest::addColumn<double>("value");
  QTest::addColumn<int>("minDecimals");
  QTest::addColumn<QString>("text");
  QTest::newRow("price 150") << 150.0 << 2 << "150.00";
  QTest::newRow("price 0.125") << 0.125 << 2 << "0.125";
  QTest::newRow("price 33.333") << 33.333 << 2 << "33.333";
  QTest::newRow("price 1.5") << 1.5 << 2 << "1.50";
  QTest::newRow("negative price") << -0.125 << 2 << "-0.125";
  QTest::newRow("quantity 3") << 3.0 << 0 << "3";
  QTest::newRow("quantity 0.5") << 0.5 << 0 << "0.5";
  QTest::newRow("no binary accident") << 0.1 + 0.2 << 0 << "0.3";
  QTest::newRow("small") << 0.00001 << 2 << "0.00001";
  QTest::newRow("large") << 123456789.0 << 0 << "123456789";
  QTest::newRow("negative zero") << -0.0 << 2 << "0.00";
}

void TestMoney::formatDecimal() {
  QFETCH(double, value);
  QFETCH(int, minDecimals);
  QFETCH(QString, text);
  QCOMPARE(FormatDecimal(value, minDecimals), text);
}

// This form writes every unit from the leading digit down, zeros included, and always ends with 元,
// 角 and 分: 100 gives 壹佰零拾零元零角零分. Its unit characters differ from the financial form (千 rather than
// 仟, and 十 in places), and the rows expect them as written. Thirteen integer digits give an empty
// string, also when 999999999999.995 reaches them only by rounding.
void TestMoney::moneyBig_data() {
  QTest::addColumn<double>("amount");
  QTest::addColumn<QString>("big");
  QTest::newRow("0") << 0.0 << "零元零角零分";
  QTest::newRow("0.5") << 0.5 << "零元伍角零分";
  QTest::newRow("10.05") << 10.05 << "壹拾零元零角伍分";
  QTest::newRow("100") << 100.0 << "壹佰零拾零元零角零分";
  QTest::newRow("150") << 150.0 << "壹佰伍拾零元零角零分";
  QTest::newRow("1234.56") << 1234.56 << "壹千贰佰叁拾肆元伍角陆分";
  QTest::newRow("20000") << 20000.0 << "贰万零千零佰零拾零元零角零分";
  QTest::newRow("1000000000") << 1000000000.0 << "壹十零亿零千零佰零拾零万零千零佰零拾零元零角零分";
  QTest::newRow("-1.5") << -1.5 << "负壹元伍角零分";
  QTest::newRow("300.38") << 300.38 << "叁佰零拾零元叁角捌分";
  QTest::newRow("rounded first") << 0.375 << "零元叁角捌分";
  QTest::newRow("twelve digits") << 999999999999.0
                                 << "玖千玖佰玖十玖亿玖千玖佰玖拾玖万玖千玖佰玖拾玖元零角零分";
  QTest::newRow("thirteen digits: no units") << 1000000000000.0 << "";
  QTest::newRow("rounds into thirteen digits") << 999999999999.995 << "";
}

void TestMoney::moneyBig() {
  QFETCH(double, amount);
  QFETCH(QString, big);
  QCOMPARE(GetMoneyBig(amount), big);
}

// Columns run Money9 down to Money1. For 150.00 the digits fill from the right and ￥ goes in the
// column just left of the first digit; 1234567.89 and 9999999.99 fill all seven integer columns,
// leaving no room for ￥. For -150.00 the minus sign comes before the digits and ￥ before the
// minus.
void TestMoney::moneyDigits_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QStringList>("columns");  // Money9 .. Money1
  const QString y = QStringLiteral("￥");
  QTest::newRow("150.00") << "150.00" << QStringList{"", "", "", y, "1", "5", "0", "0", "0"};
  QTest::newRow("1234.56") << "1234.56" << QStringList{"", "", y, "1", "2", "3", "4", "5", "6"};
  QTest::newRow("0.50") << "0.50" << QStringList{"", "", "", "", "", y, "0", "5", "0"};
  QTest::newRow("9999999.99") << "9999999.99"
                              << QStringList{"9", "9", "9", "9", "9", "9", "9", "9", "9"};
  QTest::newRow("1234567.89 no room for sign")
      << "1234567.89" << QStringList{"1", "2", "3", "4", "5", "6", "7", "8", "9"};
  QTest::newRow("-150.00") << "-150.00" << QStringList{"", "", y, "-", "1", "5", "0", "0", "0"};
}

void TestMoney::moneyDigits() {
  QFETCH(QString, text);
  QFETCH(QStringList, columns);
  // Positions count from the right end of the text; 3 is left out because it holds the decimal
  // point, checked on its own below.
  const int indexes[9] = {10, 9, 8, 7, 6, 5, 4, 2, 1};
  QStringList got;
  for (int i : indexes) got << GetMoneyDigit(text, i);
  QCOMPARE(got, columns);
  QCOMPARE(GetMoneyDigit(text, 3), QStringLiteral("."));
}

// Counts integer digits after rounding to cents and ignores the sign: 9999999.995 rounds to
// 10000000.00, which has 8 digits, and 0.5 counts 1.
void TestMoney::intDigits_data() {
  QTest::addColumn<double>("value");
  QTest::addColumn<int>("digits");
  QTest::newRow("0.5") << 0.5 << 1;
  QTest::newRow("9999999.99") << 9999999.99 << 7;
  QTest::newRow("rounds to 8 digits") << 9999999.995 << 8;
  QTest::newRow("negative") << -12345678.0 << 8;
}

void TestMoney::intDigits() {
  QFETCH(double, value);
  QFETCH(int, digits);
  QCOMPARE(MoneyIntDigits(value), digits);
}

namespace {
// A 7 x 41 text grid standing in for the item grid.
struct Cells {
  // Indexed [col][row]: 7 columns and 41 rows, so rows 1 to 40 and columns up to 6 are usable. The
  // lambdas capture this, so they must not outlive the Cells they came from.
  QString c[7][41];
  CellText get() {
    return [this](int col, int row) { return c[col][row]; };
  }
  SetCellText set() {
    return [this](int col, int row, const QString& t) { c[col][row] = t; };
  }
};
}  // namespace

// Editing a row's quantity or price recomputes its amount, column 3 times column 4 into column 5,
// rounded like money, then sums column 5 over the rows: 3 × 0.125 = 0.375 gives 0.38, and with row
// 40 at 2 × 150 = 300.00 the total is 300.38.
void TestMoney::calcGridTotal() {
  Cells g;
  g.c[3][1] = "3";
  g.c[4][1] = "0.125";
  QCOMPARE(CalcGridTotal(kColPrice, 1, g.get(), g.set()), std::optional<QString>("0.38"));
  QCOMPARE(g.c[5][1], QString("0.38"));
  g.c[3][40] = "2";
  g.c[4][40] = "150";
  QCOMPARE(CalcGridTotal(kColQty, 40, g.get(), g.set()), std::optional<QString>("300.38"));
  QCOMPARE(GetMoneyBig(300.38), QStringLiteral("叁佰零拾零元叁角捌分"));
  // Outside the quantity and price columns only the sum is taken.
  g.c[3][1] = "10";
  QCOMPARE(CalcGridTotal(1, 1, g.get(), g.set()), std::optional<QString>("300.38"));
  QCOMPARE(g.c[5][1], QString("0.38"));
  // An emptied quantity keeps the line's amount in the total.
  g.c[3][40] = "";
  QCOMPARE(CalcGridTotal(kColQty, 40, g.get(), g.set()), std::optional<QString>("300.38"));
  // A cleared row no longer counts.
  for (int col = 1; col <= 6; ++col) g.c[col][40].clear();
  QCOMPARE(CalcGridTotal(kColQty, 40, g.get(), g.set()), std::optional<QString>("0.38"));
}

// A price of only a minus sign counts as unfinished input: CalcGridTotal returns nullopt and
// leaves the amount untouched, while -5 gives 2 × -5 = -10.00 and a negative capital form.
void TestMoney::calcGridTotalLoneMinusAndNonNumbers() {
  Cells g;
  g.c[3][2] = "2";
  g.c[4][2] = "150";
  QCOMPARE(CalcGridTotal(kColPrice, 2, g.get(), g.set()), std::optional<QString>("300.00"));
  g.c[4][2] = "-";
  QCOMPARE(CalcGridTotal(kColPrice, 2, g.get(), g.set()), std::nullopt);
  QCOMPARE(g.c[5][2], QString("300.00"));
  g.c[4][2] = "-5";
  QCOMPARE(CalcGridTotal(kColPrice, 2, g.get(), g.set()), std::optional<QString>("-10.00"));
  QCOMPARE(GetMoneyBig(-10.0), QStringLiteral("负壹拾零元零角零分"));
  // A lone separator is not a number yet: the amount stays as it was.
  g.c[4][2] = ".";
  QCOMPARE(CalcGridTotal(kColPrice, 2, g.get(), g.set()), std::optional<QString>("-10.00"));
  QCOMPARE(g.c[5][2], QString("-10.00"));
}

// Runs the tests with a console application, since the money functions need no widgets.
QTEST_GUILESS_MAIN(TestMoney)
#include "tst_money.moc"
