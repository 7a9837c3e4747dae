#pragma once
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>

namespace Report {
struct ReportData;
}

// The day's closing: what the front office took in over a day (or a range of
// days), for everyone or for one 收款人 (the receipt's cashier). Every figure
// is added up from the receipts themselves, each amount rounded to cents
// first, so the closing equals the receipts it covers. Plain code.
namespace DayClosing {

struct Query {
  QDate begin;
  QDate end;
  QString cashier;  // empty: every 收款人
};

struct Group {
  QString name;
  int count = 0;  // receipts (per 付款方式/收款人) or lines (per course item)
  qint64 cents = 0;
  double quantity = 0;  // course items: the quantity sold
  QString unit;         // course items: the unit
};

struct Result {
  bool ok = false;  // false when a query failed (already reported)
  Query query;
  int count = 0;          // receipts
  qint64 totalCents = 0;  // their totals added up, refunds included
  int incomeCount = 0;    // receipts of zero or more
  qint64 incomeCents = 0;
  int refundCount = 0;      // negative receipts
  qint64 refundCents = 0;   // their (negative) sum
  QString firstNO, lastNO;  // the first and the last receipt stored in the range
  // Numbers missing in the running sequences of the range: per prefix (the
  // number without its trailing digits) every number between the lowest and
  // the highest that no receipt of the range has, whoever wrote it.
  QStringList missing;  // at most kMaxMissingListed, in order
  qint64 missingCount = 0;
  QVector<Group> byPayType;  // by name
  QVector<Group> byCashier;  // by name
  QVector<Group> items;      // course item and unit, by name
  // Voided receipts of the range (of the chosen 收款人): in no figure above,
  // listed apart as "number（reason）".
  QStringList voided;
};

inline constexpr int kMaxMissingListed = 200;

Result Run(const Query& query);

// The numbers missing between the lowest and highest of each prefix; at most
// `maxListed` are listed, all are counted. The running part is the last
// `runningWidth` digits (what comes before, a date part included, is the prefix).
QStringList MissingNumbers(const QStringList& numbers, int runningWidth, int maxListed,
                           qint64* count);
// The width of the running part as the numbering settings write it.
int RunningWidth();

// The closing as the window's grid and the exports show it: 分类, 项目, 张数/数量, 金额.
QStringList ColumnTitles();
QVector<QStringList> Rows(const Result& r);
// "2015-03-01" or "2015-03-01 至 2015-03-05".
QString PeriodText(const Query& q);
// The sheet name and file name of an export: "日结(2015-03-01)".
QString Caption(const Query& q);

// The datasets the closing's report template reads: "Main" (one row of the
// figures above) and "Detail" (the rows of Rows()).
Report::ReportData ReportData(const Result& r);
// The shipped template (embedded in the program).
QString TemplatePath();

}  // namespace DayClosing
