#pragma once
#include <QString>

// What a receipt carries besides its content: how often it was printed and
// whether it was voided (with the reason). A voided receipt keeps its number
// and its lines but counts in no total.
namespace ReceiptMarks {

struct Marks {
  bool found = false;
  int printCount = 0;
  bool voided = false;
  QString voidReason, voidBy, voidTime;
};
Marks Of(const QString& receiptNo);

// Voids a stored receipt with `reason`, and writes the log row, in one
// transaction. Answers the message when it cannot (the user may not void, no
// reason, not stored, voided already, a statement failed); empty on success.
QString Void(const QString& receiptNo, const QString& reason);

// What a print made now would carry: "补打（第N次打印）" from the second
// print on, else empty.
QString ReprintMark(int printCountBefore);
// The stamp of a voided receipt.
QString VoidStamp();

// Counts one print (on paper or as a PDF) of the receipt and writes its log
// row (print, reprint or PDF) in one transaction. False when a statement
// fails.
bool CountPrint(const QString& receiptNo, bool pdf);

}  // namespace ReceiptMarks
