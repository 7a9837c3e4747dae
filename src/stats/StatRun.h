#pragma once
#include <QStringList>
#include <QVector>
#include <functional>

#include "PackedRow.h"
#include "StatConditions.h"

// One statistics run: the query, then the rows as the grid shows them or the
// points a chart draws. Plain code, so it runs without a window.
namespace StatRun {

struct Result {
  bool ok = false;          // false when the query could not run (already reported)
  QVector<PackedRow> rows;  // grid rows, column 0 the running number from 1
  QStringList labels;       // chart: one label per result row
  QVector<double> values;   // chart: one value per result row
  qint64 totalCents = 0;    // the listed amounts added up, each rounded first
  int count = 0;            // result rows
  QVector<QStringList> rowTexts() const;
};

enum class Want { Rows, Points };
// Called every few thousand rows so a long read can let the window breathe.
using Tick = std::function<void()>;

// Receipts: 收据编号, 开单日期, 付款方式, 会计, 复核, 出纳, 总金额, 收据备注.
// Chart: labels from the receipt date, values from the total.
Result RunReceiptStat(const StatConditions::Values& values, Want want, const Tick& tick = {});
// Sales per item, unit and price: 产品名称, 产品单位, 数量, 单价, 金额.
// Chart: labels from the item, values from the amount.
Result RunSaleStat(const StatConditions::Values& values, Want want, const Tick& tick = {});
// The lines of one receipt: 收据编号, 产品名称, 单位, 数量, 单价, 金额, 明细备注.
Result RunReceiptDetail(const QString& receiptNO);

// The receipt date as the lists show it: yyyy-MM-dd hh:mm:ss.
QString DateText(const QVariant& value);
QString DateText(const QString& raw);

}  // namespace StatRun
