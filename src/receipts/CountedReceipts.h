#pragma once
#include <QString>
#include <QVariant>

// What makes a receipt count: every statistic, the day's closing and a
// student's payments take a receipt into their counts and totals only when it
// is not voided. A voided receipt keeps its number and its lines.
namespace CountedReceipts {

// The condition on tb_ReceiptMain for a where clause, its columns under
// `alias` ("m" gives "m.Voided = 0"; empty gives the bare column).
QString Condition(const QString& alias = QString());
// The same rule on a receipt's Voided value as read from the store.
bool Counts(const QVariant& voided);

}  // namespace CountedReceipts
