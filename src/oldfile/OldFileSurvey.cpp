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
  // What is known of a number exactly as stored: one entry a number, so a
  // large file costs little more than its numbers.
  struct Seen {
    qint64 total = 0;  // of its (last) header
    qint64 lineSum = 0;
    qint32 lines = 0;
    qint32 headers = 0;
  };
  QHash<QString, Seen> seen;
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
      Seen& entry = seen[no];
      if (receipts) {
        survey.receiptNumbers << no;
        ++entry.headers;
        entry.total = cents.value_or(0);
        survey.totalCents += cents.value_or(0);
      } else {
        entry.lineSum += cents.value_or(0);
        ++entry.lines;
      }
    }
    if (!table->error().isEmpty()) return refuse(table->error());
    survey.counts.append({name, rows});
    if (progress && !progress(name, rows)) return refuse("已取消");
  }

  // The spellings of a number in any letter case among the headers.
  QHash<QString, int> spellings;  // by the number in lower case
  for (auto it = seen.cbegin(); it != seen.cend(); ++it) {
    if (it->headers > 0)
      ++spellings[it.key().toLower()];
    else
      survey.linesWithoutReceipt << it.key();
  }
  QSet<QString> twinsListed;
  for (const QString& no : survey.receiptNumbers) {
    const Seen& entry = *seen.constFind(no);
    if (entry.lines == 0)
      survey.withoutLines << no;
    else if (entry.lineSum != entry.total)
      survey.totalUnlikeLines << no;
    const bool twice = entry.headers > 1 || spellings.value(no.toLower()) > 1;
    if (twice && !twinsListed.contains(no)) {
      survey.numberTwins << no;
      twinsListed.insert(no);
    }
  }
  survey.linesWithoutReceipt.sort();
  return survey;
}
