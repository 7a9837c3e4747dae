#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

#include "AccessFile.h"
#include "OldReceiptNumbers.h"

// What an old version's file holds, read once from end to end before anything
// is stored: the rows of each old table, the sum of the receipt totals, the
// receipt numbers, and the receipts the store would refuse today (they come
// over as they were and are named in the report). Only sums and findings are
// kept in memory, never the rows; the numbers wait on disk, so the memory
// stays the same whatever the file's size.
struct OldFileSurvey {
  struct Count {
    QString table;  // as the old program names it
    qint64 rows = 0;
  };
  QList<Count> counts;  // in OldTables::Names() order
  qint64 totalCents = 0;
  std::shared_ptr<OldReceiptNumbers> receiptNumbers;  // with their totals and lines
  QStringList withoutLines;                           // receipts with no line
  QStringList totalUnlikeLines;     // receipts whose total is not the sum of their lines
  QStringList numberTwins;          // numbers used more than once, in any letter case
  QStringList linesWithoutReceipt;  // numbers of lines whose receipt is not there
  QStringList notAmounts;           // amounts that are none (where, and what they hold)

  qint64 Rows(const QString& table) const;
};

// Surveys the file. nullopt, with the reason in Chinese, when it is not the
// old version's file (the missing tables named), a table lacks a column the
// import needs, a row cannot be read, the scratch file for the numbers cannot
// be written, or `progress` (told the table and the
// rows read so far, now and then) answers false: the user cancelled.
std::optional<OldFileSurvey> SurveyOldFile(
    const AccessFile& file, QString* why,
    const std::function<bool(const QString& table, qint64 rows)>& progress = {});
