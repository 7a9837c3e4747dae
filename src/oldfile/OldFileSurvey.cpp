#include "OldFileSurvey.h"

#include <QHash>
#include <QSet>

#include "OldTables.h"

namespace {

constexpr qint64 kProgressStep = 2000;

}  // namespace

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
  if (const QStringList missing = OldTables::Missing(file); !missing.isEmpty())
    return refuse(QString("这不是旧版收据系统的数据文件：缺少表 %1").arg(missing.join("、")));

  OldFileSurvey survey;
  QHash<QString, qint64> totals;  // by the number exactly as stored
  QHash<QString, qint64> lineSums;
  QHash<QString, qint64> lineCounts;
  QHash<QString, int> occurrences;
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
      if (number < 0) continue;
      const QString no = OldTables::Text(*table, number);
      QString bad;
      const auto cents = OldTables::Cents(*table, amount, &bad);
      if (!cents) survey.notAmounts << QString("%1 %2：%3").arg(name, no, bad);
      if (receipts) {
        survey.receiptNumbers << no;
        ++occurrences[no];
        totals.insert(no, cents.value_or(0));
        survey.totalCents += cents.value_or(0);
      } else {
        lineSums[no] += cents.value_or(0);
        ++lineCounts[no];
      }
    }
    if (!table->error().isEmpty()) return refuse(table->error());
    survey.counts.append({name, rows});
    if (progress && !progress(name, rows)) return refuse("已取消");
  }

  QHash<QString, QStringList> spellings;  // by the number in lower case
  for (const QString& no : survey.receiptNumbers) {
    QStringList& seen = spellings[no.toLower()];
    if (!seen.contains(no)) seen << no;
    if (!lineCounts.contains(no))
      survey.withoutLines << no;
    else if (lineSums.value(no) != totals.value(no))
      survey.totalUnlikeLines << no;
  }
  QSet<QString> twinsListed;
  for (const QString& no : survey.receiptNumbers) {
    const QStringList& seen = spellings[no.toLower()];
    const bool twice = seen.size() > 1 || occurrences.value(no) > 1;
    if (twice && !twinsListed.contains(no)) {
      survey.numberTwins << no;
      twinsListed.insert(no);
    }
  }
  for (auto it = lineCounts.cbegin(); it != lineCounts.cend(); ++it)
    if (!totals.contains(it.key())) survey.linesWithoutReceipt << it.key();
  survey.linesWithoutReceipt.sort();
  return survey;
}
