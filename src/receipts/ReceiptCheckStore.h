#pragma once
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>
#include <optional>

// The reads of the data check: each answers the stored rows that break one of
// the store's rules, or nothing when the database could not be read.
namespace ReceiptCheckStore {

// What the embedded file's integrity check says ("ok" alone when it holds);
// an empty list on the server, which keeps its own pages.
std::optional<QStringList> FileIntegrity();

// The numbers of receipts without lines.
std::optional<QStringList> ReceiptsWithoutLines();

// Receipts whose total is not the sum of their lines' amounts.
struct TotalApart {
  QString receiptNo;
  double total = 0;
  double lineSum = 0;
};
std::optional<QVector<TotalApart>> TotalsApartFromLines();

// Every stored line with its amount and digit columns (Money9 .. Money1), in
// receipt and line order, handed over one at a time: the lines of every
// receipt are many.
struct LineDigits {
  QString receiptNo;
  QString index;
  double amount = 0;
  QStringList digits;
};
bool ForEachLineDigits(const std::function<void(const LineDigits&)>& take);

// Receipt numbers stored more than once (letter case aside), lower-cased, with
// how often.
std::optional<QVector<std::pair<QString, int>>> NumbersStoredTwice();

// The receipt list's kept counts (per card and day, and per card in all) that
// differ from a full count of the receipts. `day` is empty for a card's total.
struct CountApart {
  QString day;
  QString card;
  int kept = 0;
  int counted = 0;
};
std::optional<QVector<CountApart>> CountsApartFromReceipts();

// The numbers (lower-cased) of receipts the old version's import brought over
// as they were, against today's rules: the operation log marks them.
std::optional<QSet<QString>> ImportedAsTheyWere();

}  // namespace ReceiptCheckStore
