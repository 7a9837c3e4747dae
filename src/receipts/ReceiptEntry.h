#pragma once
#include <QString>
#include <QVector>
#include <optional>

#include "ReceiptStore.h"

// The store flow of the receipt entry window, without the window: the texts of
// the boxes in; the receipt stored, the number it went under and the number for
// the next one out, or the one message why nothing was stored.
namespace ReceiptEntry {

// The entry window's boxes as text.
struct Input {
  QString receiptNo;    // the number box (empty: the next free one)
  QString receiptDate;  // "yyyy-MM-dd hh:mm:ss"
  QString cardNo;       // the chosen student ("0" or empty: none)
  QString payType, accountant, recheck, cashier;
  QString totalMoney;     // the total box as shown
  QString totalMoneyBig;  // its capital figures
  QString remark;
  QVector<ReceiptStore::GridLine> rows;  // item grid rows 1 .. 40
};

// The receipt the input makes, ready for the store.
struct Receipt {
  ReceiptStore::ReceiptMain main;
  QVector<ReceiptStore::ReceiptDetail> lines;
};

// The receipt the input makes, or why it cannot be stored (the message the
// window shows): no total, no student, a row that is not a number, a total
// beyond the capital figures, or a rule of the store.
std::optional<QString> Collect(const Input& in, Receipt* out);

struct Outcome {
  bool stored = false;
  QString message;    // why not, when nothing was stored
  QString receiptNo;  // the number used (chosen by the flow when the box had none or a taken one)
  QString nextNo;     // the number for the next receipt (after a store)
};

// The item grid row a course item picked from the list makes: one of it at
// its price (every decimal the price has), the amount of one rounded, and
// `remark` as given.
ReceiptStore::GridLine PickedLine(const QString& item, const QString& unit,
                                  const QString& priceText, const QString& remark);

// The number the entry window proposes for a new receipt: the composed number,
// its running part moved past numbers already stored (by other desks, or
// after the running number was set back).
QString ProposedNumber();

// A new receipt: the number in the box, or the next free one when the box is
// empty or the number is taken; stored (another desk may take the number
// meanwhile: the store then takes the next free one); the running number
// advanced; the next free number found.
Outcome Add(const Input& in);

// A stored receipt for an edit, read from the store (never from the list's
// display cells): its header and its lines as the item grid's texts, or the
// message why it is not loaded (the user may not edit, no lines, a failed read).
struct Loaded {
  bool ok = false;
  QString message;
  ReceiptStore::ReceiptMain main;
  QVector<QStringList> lines;  // item, unit, quantity, price, amount, remark
};
Loaded Load(const QString& receiptNo);

// The receipt loaded from the list (`loadedNo`) replaced by the input, its
// number possibly changed; refused when it is voided or the new number is
// another receipt's. The running number stays.
Outcome Edit(const Input& in, const QString& loadedNo);

}  // namespace ReceiptEntry
