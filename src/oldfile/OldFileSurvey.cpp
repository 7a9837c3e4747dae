/*
 * Reads every old table once, in OldTables::Names() order, and counts its rows. For the receipt
 * and line tables it also passes each number and amount in cents to an OldReceiptNumbers scratch
 * store. When all tables are read, Finish() sums the lines and the store's queries fill the
 * findings. Any refusal or cancel drops the whole survey.
 */
#include "OldFileSurvey.h"

#include "OldTables.h"

namespace {

// `progress` is called every 2000th row of a table and once more at each table's end.
constexpr qint64 kProgressStep = 2000;

}  // namespace

// A table not surveyed counts as 0 rows.
qint64 OldFileSurvey::Rows(const QString& table) const {
  for (const Count& c : counts)
    if (c.table.compare(table, Qt::CaseInsensitive) == 0) return c.rows;
  return 0;
}

std::optional<OldFileSurvey> SurveyOldFile(
    const AccessFile& file, QString* why,
    const std::function<bool(const QString& table, qint64 rows)>& progress) {
  auto refuse = [&](const QString& reason) {
    if (why) *why = reason;
    return std::nullopt;
  };
  // Missing tables are checked before any table is read.
  if (const QStringList missing = OldTables::Missing(file); !missing.isEmpty())
    return refuse(QString("这不是旧版收据系统的数据文件：缺少表 %1").arg(missing.join("、")));

  OldFileSurvey survey;
  survey.receiptNumbers = OldReceiptNumbers::Create(why);
  // On failure Create has already written its reason into `why`.
  if (!survey.receiptNumbers) return std::nullopt;
  OldReceiptNumbers& numbers = *survey.receiptNumbers;
  auto scratchFailed = [&] { return refuse(numbers.Failure()); };
  for (const QString& name : OldTables::Names()) {
    QString reason;
    auto table = file.Table(name, &reason);
    if (!table) return refuse(reason);
    const bool receipts = name == "tb_ReceiptMain";
    const bool lines = name == "tb_ReceiptDetail";
    int number = -1, amount = -1;
    if (receipts || lines) {
      const QString amountColumn = receipts ? "TotalMoney" : "SubTotal";
      number = table->ColumnIndex("ReceiptNO");
      amount = table->ColumnIndex(amountColumn);
      if (number < 0 || amount < 0)
        return refuse(
            QString("表 %1 缺少列 %2").arg(name, number < 0 ? "ReceiptNO" : amountColumn));
    }
    qint64 rows = 0;
    while (table->Next()) {
      ++rows;
      if (progress && rows % kProgressStep == 0 && !progress(name, rows)) return refuse("已取消");
      // Tables other than receipts and lines are only counted.
      if (number < 0) continue;
      const QString no = OldTables::Text(*table, number);
      QString bad;
      const auto cents = OldTables::Cents(*table, amount, &bad);
      // An amount that cannot be read is listed and counted as 0 cents, so the row still comes
      // over.
      if (!cents) survey.notAmounts << QString("%1 %2：%3").arg(name, no, bad);
      const bool kept = receipts ? numbers.AddHeader(no, cents.value_or(0))
                                 : numbers.AddLine(no, cents.value_or(0));
      if (!kept) return scratchFailed();
      if (receipts) survey.totalCents += cents.value_or(0);
    }
    // Next() returns false both at the end and on damage, and only error() tells the two apart.
    if (!table->error().isEmpty()) return refuse(table->error());
    survey.counts.append({name, rows});
    if (progress && !progress(name, rows)) return refuse("已取消");
  }

  if (!numbers.Finish()) return scratchFailed();
  survey.withoutLines = numbers.WithoutLines();
  survey.totalUnlikeLines = numbers.TotalUnlikeLines();
  survey.numberTwins = numbers.Twins();
  survey.linesWithoutReceipt = numbers.LinesWithoutReceipt();
  // The queries above return lists, so their failures show only in error().
  if (!numbers.error().isEmpty()) return scratchFailed();
  return survey;
}
