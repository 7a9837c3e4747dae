#pragma once
#include <QString>
#include <QStringList>
#include <QVector>

namespace Report {
struct ReportData;
}

// A student's payments: every receipt of the student (oldest first) with its
// lines, and what they add up to. Plain code.
namespace StudentPayments {

struct Result {
  bool ok = false;  // false when the query failed (already reported)
  QString cardNo;
  QString name;  // the student's name; empty when the student is not on file
  int count = 0;
  qint64 totalCents = 0;
  // One row per receipt line (a receipt without lines gets one row); the
  // receipt's own columns are written on its first row only.
  QVector<QStringList> rows;
};

Result Run(const QString& cardNo);

// 收据编号, 开单日期, 付款方式, 收款人, 收据金额, 产品名称, 单位, 数量, 单价, 金额, 明细备注
QStringList ColumnTitles();
QVector<int> ColumnWidths();
// "缴费记录(张三 S001)"
QString Caption(const Result& r);

// "Main": the student and the totals; "Detail": the rows.
Report::ReportData ReportData(const Result& r);
QString TemplatePath();

}  // namespace StudentPayments
