/*
 * Runs the statistics queries through StatStore and turns each result row into either a grid row
 * or a chart point. A grid row is a PackedRow of display texts that starts with a running number.
 * While it walks the rows, each run counts them and adds their amounts in whole cents. A run opens
 * its DataSet, maps the named columns to indexes once, then reads the rows forward. An optional
 * tick is called every few thousand rows so the caller can keep its window responsive.
 */
#include "StatRun.h"

#include <QDateTime>

#include "StatMoney.h"
#include "StatStore.h"

namespace StatRun {

namespace {
// Rows between ticks. The count is raised before the check, so the tick fires at 4096, 8192 and so
// on, and never before the first row.
constexpr int kTickEvery = 4096;

// Looks up each field index once by name so the row loop can index by position. The order of the
// names fixes what c[0], c[1] and so on mean.
struct Columns {
  QVector<int> index;
  explicit Columns(const DataSet& ds, const QStringList& names) {
    for (const QString& n : names) index << ds.FieldIndex(n);
  }
  int operator[](int i) const { return index[i]; }
};

QString text(const DataSet& ds, int col) {
  return ds.AsString(col);
}
double number(const DataSet& ds, int col) {
  return ds.AsFloat(col);
}

// The column's text (as AsString gives it) as the next cell of `row`, without
// a QString in between where the engine lends its bytes.
void appendText(const DataSet& ds, int col, PackedRow::Builder& row) {
  const char* utf8 = nullptr;
  int size = 0;
  // When the engine lends no bytes for this cell, the text goes through a QString instead.
  if (ds.Utf8Text(col, &utf8, &size))
    row.addUtf8(utf8, size);
  else
    row.add(ds.AsString(col));
}

// A null tick is skipped; otherwise it is called only when n is a multiple of kTickEvery.
void tickNow(const Tick& tick, int n) {
  if (tick && n % kTickEvery == 0) tick();
}
}  // namespace

// A QDateTime value is formatted directly; any other type is turned into text and handled by the
// string overload.
QString DateText(const QVariant& value) {
  if (value.typeId() == QMetaType::QDateTime)
    return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
  return DateText(value.toString());
}

QString DateText(const QString& raw) {
  // The store's own form, as it is: yyyy-MM-dd hh:mm:ss (no parsing per row).
  auto at = [&raw](int i, char c) { return raw.at(i) == QLatin1Char(c); };
  // Only the separators at positions 4, 7, 10, 13 and 16 of a 19-character text are checked, not
  // the digits, so such text is returned without parsing.
  if (raw.size() == 19 && at(4, '-') && at(7, '-') && at(10, ' ') && at(13, ':') && at(16, ':'))
    return raw;
  // Other text is parsed as ISO 8601, for example with a T between date and time, and then
  // reformatted; text that does not parse is returned as it is.
  const QDateTime dt = QDateTime::fromString(raw, Qt::ISODate);
  return dt.isValid() ? dt.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) : raw;
}

// Returns ok false and nothing else when the query cannot open. Otherwise each receipt adds one to
// count and its rounded total to totalCents, whichever Want was asked for.
Result RunReceiptStat(const StatConditions::Values& values, Want want, const Tick& tick) {
  Result r;
  DataSet ds;
  if (!StatStore::OpenReceiptStat(ds, values)) return r;
  r.ok = true;
  // Columns are found by name, so this order (the grid's) can differ from the query's select list,
  // which puts PayType after Cashier.
  const Columns c(ds, {"ReceiptNO", "ReceiptDate", "PayType", "Accountant", "Recheck", "Cashier",
                       "TotalMoney", "Remark"});
  // Declared outside the loop so that one builder serves every row.
  PackedRow::Builder row;
  for (; !ds.Eof(); ds.Next()) {
    ++r.count;
    // Rounded once here, so the total, the grid's amount text and the chart value all use the same
    // cents and agree.
    const qint64 cents = StatMoney::ToCents(number(ds, c[6]));
    r.totalCents += cents;
    const QString date = DateText(ds.AsString(c[1]));
    if (want == Want::Rows) {
      // Long results: each row is made in one piece, its texts straight from the query.
      row.addNumber(r.count);
      appendText(ds, c[0], row);
      row.add(date);
      for (int k : {2, 3, 4, 5}) appendText(ds, c[k], row);
      row.add(StatMoney::CentsText(cents));
      appendText(ds, c[7], row);
      r.rows.append(row.take());
    } else {
      r.labels << date;
      // The cents go back to a decimal amount for the chart, so 2051 becomes 20.51.
      r.values << double(cents) / 100.0;
    }
    tickNow(tick, r.count);
  }
  return r;
}

// Same shape as RunReceiptStat, with one result row per group of item, unit and price.
Result RunSaleStat(const StatConditions::Values& values, Want want, const Tick& tick) {
  Result r;
  DataSet ds;
  if (!StatStore::OpenSaleStat(ds, values)) return r;
  r.ok = true;
  // c[3] is the summed quantity and c[4] the summed amount; the price in c[2] is shown through
  // MoneyText.
  const Columns c(ds, {"Product", "ProUnit", "Price", "TotalNum", "SubTotal"});
  for (; !ds.Eof(); ds.Next()) {
    ++r.count;
    const qint64 cents = StatMoney::ToCents(number(ds, c[4]));
    r.totalCents += cents;
    if (want == Want::Rows) {
      // The grid shows the quantity before the price, unlike the order of the column names above.
      r.rows.append(
          PackedRow({QString::number(r.count), text(ds, c[0]), text(ds, c[1]),
                     StatMoney::NumberText(number(ds, c[3])),
                     StatMoney::MoneyText(number(ds, c[2])), StatMoney::CentsText(cents)}));
    } else {
      r.labels << text(ds, c[0]);
      r.values << double(cents) / 100.0;
    }
    tickNow(tick, r.count);
  }
  return r;
}

// Always builds grid rows and takes no tick.
Result RunReceiptDetail(const QString& receiptNO) {
  Result r;
  DataSet ds;
  if (!StatStore::OpenReceiptDetail(ds, receiptNO)) return r;
  r.ok = true;
  const Columns c(ds, {"ReceiptNO", "Product", "ProUnit", "Num", "Price", "SubTotal", "Remark"});
  for (; !ds.Eof(); ds.Next()) {
    ++r.count;
    const qint64 cents = StatMoney::ToCents(number(ds, c[5]));
    r.totalCents += cents;
    r.rows.append(
        PackedRow({QString::number(r.count), text(ds, c[0]), text(ds, c[1]), text(ds, c[2]),
                   StatMoney::NumberText(number(ds, c[3])), StatMoney::MoneyText(number(ds, c[4])),
                   StatMoney::CentsText(cents), text(ds, c[6])}));
  }
  return r;
}

// Expands each packed row into its cell texts, keeping the row order.
QVector<QStringList> Result::rowTexts() const {
  QVector<QStringList> out;
  out.reserve(rows.size());
  for (const PackedRow& row : rows) out.append(row.toList());
  return out;
}

}  // namespace StatRun
