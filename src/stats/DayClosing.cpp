/*
 * Builds the day's closing from two stored queries: the receipts of a date range, then their
 * lines. Run() walks the receipts once. It collects every number for the gap check. For the chosen
 * cashier's receipts that are not voided, it adds cent totals, split into income and refunds and
 * grouped by pay type and cashier. It then sums the lines per course item and unit.
 * MissingNumbers() splits each number into a prefix and trailing digits and counts the gaps per
 * prefix. Rows() and ReportData() turn one Result into grid rows and into the report's two
 * datasets.
 */
#include "DayClosing.h"

#include <QMap>
#include <algorithm>

#include "CountedReceipts.h"
#include "ReceiptNumber.h"
#include "ReportEngine.h"
#include "SheetOutput.h"
#include "StatMoney.h"
#include "StatStore.h"

namespace DayClosing {

namespace {
// groups[name] default-constructs a Group on first use, so the first receipt of a name starts from
// zero counts.
void add(QMap<QString, Group>& groups, const QString& name, qint64 cents) {
  Group& g = groups[name];
  g.name = name;
  ++g.count;
  g.cents += cents;
}

// QMap iterates in key order, so the groups come out sorted by name.
QVector<Group> values(const QMap<QString, Group>& groups) {
  return QVector<Group>(groups.begin(), groups.end());
}

// A receipt number split into its prefix and its running part: the last
// `runningWidth` digits (the width the numbering writes), or all trailing
// digits when there are fewer.
struct Split {
  QString prefix;
  qint64 running = -1;
  int width = 0;
};
// Walks back from the end over ASCII digits, taking at most runningWidth of them. With width 4,
// "A20150301" gives prefix "A2015", running 301 and width 4 (from "0301"). "B12" gives prefix "B",
// running 12 and width 2. "ABC" gives running -1, which callers skip.
Split split(const QString& number, int runningWidth) {
  int i = number.size();
  // The unicode() < 128 test keeps digits of other scripts, which isDigit() also accepts, in the
  // prefix.
  while (i > 0 && number.size() - i < runningWidth && number.at(i - 1).isDigit() &&
         number.at(i - 1).unicode() < 128)
    --i;
  Split s;
  s.prefix = number.left(i);
  const QString digits = number.mid(i);
  if (!digits.isEmpty()) {
    s.running = digits.toLongLong();
    s.width = int(digits.size());
  }
  return s;
}
}  // namespace

QStringList MissingNumbers(const QStringList& numbers, int runningWidth, int maxListed,
                           qint64* count) {
  // Widths outside 1..18 are clamped, and 18 digits still fit in a qint64.
  runningWidth = std::clamp(runningWidth, 1, 18);
  // prefix -> running numbers present, and the width they are written with
  QMap<QString, QVector<qint64>> byPrefix;
  QMap<QString, int> widths;
  for (const QString& n : numbers) {
    const Split s = split(n.trimmed(), runningWidth);
    if (s.running < 0) continue;
    byPrefix[s.prefix] << s.running;
    // Zero-padded runs share their width; unpadded ones are written bare.
    widths[s.prefix] = widths.contains(s.prefix) ? std::min(widths[s.prefix], s.width) : s.width;
  }
  QStringList out;
  qint64 missing = 0;
  for (auto it = byPrefix.begin(); it != byPrefix.end(); ++it) {
    QVector<qint64>& v = it.value();
    std::sort(v.begin(), v.end());
    // Duplicates are dropped, so a number stored twice neither hides a gap nor makes a negative
    // one.
    v.erase(std::unique(v.begin(), v.end()), v.end());
    // Only gaps between present numbers count, never numbers below the lowest or above the
    // highest. For example, running numbers 3, 4 and 7 add 2 missing (5 and 6).
    for (int i = 1; i < v.size(); ++i) {
      missing += v[i] - v[i - 1] - 1;
      // Listing stops at maxListed but counting goes on, so count can exceed the list's size;
      // Rows() and ReportData() then add the trailing marker.
      for (qint64 k = v[i - 1] + 1; k < v[i] && out.size() < maxListed; ++k)
        out << it.key() + QStringLiteral("%1").arg(k, widths[it.key()], 10, QLatin1Char('0'));
    }
  }
  if (count) *count = missing;
  return out;
}

// The width is the length of the text that UsableBeginNum returns for the stored beginning number.
int RunningWidth() {
  return int(ReceiptNumber::UsableBeginNum(ReceiptNumber::GetReceiptNOBeginNum()).size());
}

Result Run(const Query& query) {
  Result r;
  r.query = query;
  // The name is trimmed so stray spaces still match. An empty name means every cashier.
  const QString cashier = query.cashier.trimmed();
  // Every receipt of the range: the figures are those of the chosen 收款人,
  // the numbers missing are those of the whole range.
  DataSet ds;
  // On failure r.ok stays false, and callers take that as a failure already reported.
  if (!StatStore::OpenDayReceipts(ds, query.begin, query.end)) return r;
  const int cNo = ds.FieldIndex(QStringLiteral("ReceiptNO"));
  const int cPay = ds.FieldIndex(QStringLiteral("PayType"));
  const int cCashier = ds.FieldIndex(QStringLiteral("Cashier"));
  const int cTotal = ds.FieldIndex(QStringLiteral("TotalMoney"));
  const int cVoided = ds.FieldIndex(QStringLiteral("Voided"));
  const int cReason = ds.FieldIndex(QStringLiteral("VoidReason"));
  QStringList numbers;
  QMap<QString, Group> pay, who;
  for (; !ds.Eof(); ds.Next()) {
    const QString no = ds.AsString(cNo);
    // Taken before the cashier filter and the voided check, so gaps are judged over every receipt
    // of the range.
    numbers << no;
    const QString byWhom = ds.AsString(cCashier);
    // Both names are compared trimmed and without regard to letter case.
    if (!cashier.isEmpty() && byWhom.trimmed().compare(cashier, Qt::CaseInsensitive) != 0) continue;
    // A voided receipt keeps its number (it is not missing) but counts nowhere.
    if (!CountedReceipts::Counts(ds.Value(cVoided))) {
      r.voided << QStringLiteral("%1（%2）").arg(no, ds.AsString(cReason));
      continue;
    }
    // Each receipt is rounded to cents before adding, so no floating-point error builds up across
    // receipts.
    const qint64 cents = StatMoney::ToCents(ds.AsFloat(cTotal));
    ++r.count;
    r.totalCents += cents;
    // A zero total counts as income; only negative totals count as refunds.
    if (cents < 0) {
      ++r.refundCount;
      r.refundCents += cents;
    } else {
      ++r.incomeCount;
      r.incomeCents += cents;
    }
    // First and last follow the order the query returns the receipts in.
    if (r.firstNO.isNull()) r.firstNO = no;
    r.lastNO = no;
    add(pay, ds.AsString(cPay), cents);
    add(who, byWhom, cents);
  }
  ds.Close();
  r.byPayType = values(pay);
  r.byCashier = values(who);
  // Runs after the loop, once every number of the range is collected, whoever wrote it.
  r.missing = MissingNumbers(numbers, RunningWidth(), kMaxMissingListed, &r.missingCount);

  // The lines of the same receipts, summed per course item and unit.
  DataSet lines;
  // If this query fails, the receipt figures are already filled but ok stays false, so the window
  // keeps its previous result.
  if (!StatStore::OpenDayLines(lines, query.begin, query.end, cashier)) return r;
  const int cProduct = lines.FieldIndex(QStringLiteral("Product"));
  const int cUnit = lines.FieldIndex(QStringLiteral("ProUnit"));
  const int cNum = lines.FieldIndex(QStringLiteral("Num"));
  const int cSub = lines.FieldIndex(QStringLiteral("SubTotal"));
  // Keyed by product and unit, so one item sold in two units gives two rows. Here count is the
  // number of lines, not receipts.
  QMap<QPair<QString, QString>, Group> items;
  for (; !lines.Eof(); lines.Next()) {
    const QString product = lines.AsString(cProduct);
    const QString unit = lines.AsString(cUnit);
    Group& g = items[qMakePair(product, unit)];
    g.name = product;
    g.unit = unit;
    ++g.count;
    g.quantity += lines.AsFloat(cNum);
    g.cents += StatMoney::ToCents(lines.AsFloat(cSub));
  }
  r.items = QVector<Group>(items.begin(), items.end());
  r.ok = true;
  return r;
}

QStringList ColumnTitles() {
  return {QStringLiteral("分类"), QStringLiteral("项目"), QStringLiteral("张数/数量"),
          QStringLiteral("金额"), QStringLiteral("说明")};
}

// The row order is fixed: summary, numbers, then pay types, cashiers and items, each group in its
// map's key order. ReportData() picks rows by their first column.
QVector<QStringList> Rows(const Result& r) {
  using StatMoney::CentsText;
  QVector<QStringList> rows;
  const QString sum = QStringLiteral("汇总");
  rows << QStringList{sum, QStringLiteral("收据合计"), QString::number(r.count),
                      CentsText(r.totalCents), QStringLiteral("收款减退款")};
  rows << QStringList{sum, QStringLiteral("收款"), QString::number(r.incomeCount),
                      CentsText(r.incomeCents), QString()};
  rows << QStringList{sum, QStringLiteral("退款(负数收据)"), QString::number(r.refundCount),
                      CentsText(r.refundCents), QString()};
  const QString numbers = QStringLiteral("收据编号");
  rows << QStringList{numbers, QStringLiteral("首张"), QString(), QString(), r.firstNO};
  rows << QStringList{numbers, QStringLiteral("末张"), QString(), QString(), r.lastNO};
  QString missing = r.missing.join(QStringLiteral("、"));
  // The marker is added when more gaps exist than are listed, for example 250 missing with 200
  // listed.
  if (r.missingCount > r.missing.size()) missing += QStringLiteral(" 等");
  rows << QStringList{numbers, QStringLiteral("缺号"), QString::number(r.missingCount), QString(),
                      missing};
  rows << QStringList{numbers, QStringLiteral("作废"), QString::number(r.voided.size()), QString(),
                      r.voided.join(QStringLiteral("、"))};
  for (const Group& g : r.byPayType)
    rows << QStringList{QStringLiteral("付款方式"), g.name, QString::number(g.count),
                        CentsText(g.cents), QString()};
  for (const Group& g : r.byCashier)
    rows << QStringList{QStringLiteral("收款人"), g.name, QString::number(g.count),
                        CentsText(g.cents), QString()};
  for (const Group& g : r.items)
    rows << QStringList{QStringLiteral("课程项目"), g.name, StatMoney::NumberText(g.quantity),
                        CentsText(g.cents), g.unit};
  return rows;
}

QString PeriodText(const Query& q) {
  const QString b = q.begin.toString(QStringLiteral("yyyy-MM-dd"));
  const QString e = q.end.toString(QStringLiteral("yyyy-MM-dd"));
  // Gives a single date when begin equals end.
  return b == e ? b : b + QStringLiteral(" 至 ") + e;
}

QString Caption(const Query& q) {
  // The range separator becomes "~" here, for example "日结(2015-03-01~2015-03-05)". A chosen
  // cashier is added after a space, before the closing parenthesis.
  QString c =
      QStringLiteral("日结(") + PeriodText(q).replace(QStringLiteral(" 至 "), QStringLiteral("~"));
  if (!q.cashier.trimmed().isEmpty()) c += QLatin1Char(' ') + q.cashier.trimmed();
  return c + QLatin1Char(')');
}

Report::ReportData ReportData(const Result& r) {
  Report::ReportData data;
  Report::Dataset main;
  main.name = QStringLiteral("Main");
  main.fields = {"Period",      "Cashier",     "ReceiptCount", "TotalMoney",
                 "IncomeCount", "IncomeMoney", "RefundCount",  "RefundMoney",
                 "FirstNO",     "LastNO",      "MissingCount", "Missing"};
  // Same missing-number text as Rows(). An empty list shows as "无".
  QString missing = r.missing.join(QStringLiteral("、"));
  if (r.missingCount > r.missing.size()) missing += QStringLiteral(" 等");
  main.rows << QVector<QVariant>{
      PeriodText(r.query),
      r.query.cashier.trimmed().isEmpty() ? QStringLiteral("全部") : r.query.cashier.trimmed(),
      r.count,
      StatMoney::CentsText(r.totalCents),
      r.incomeCount,
      StatMoney::CentsText(r.incomeCents),
      r.refundCount,
      StatMoney::CentsText(r.refundCents),
      r.firstNO,
      r.lastNO,
      r.missingCount,
      missing.isEmpty() ? QStringLiteral("无") : missing};
  data.add(main);
  Report::Dataset detail;
  detail.name = QStringLiteral("Detail");
  detail.fields = {"Section", "Name", "Count", "Money", "Remark"};
  // Detail reuses Rows() and keeps only the group rows, judged by their first column. A change to
  // the section names in Rows() must be matched here.
  for (const QStringList& row : Rows(r)) {
    // The summary and numbers are in Main; the detail lists the groups.
    if (row[0] == QStringLiteral("汇总") || row[0] == QStringLiteral("收据编号")) continue;
    detail.rows << QVector<QVariant>(row.begin(), row.end());
  }
  data.add(detail);
  return data;
}

QString TemplatePath() {
  return SheetOutput::ReportTemplate(QStringLiteral("日结"));
}

}  // namespace DayClosing
