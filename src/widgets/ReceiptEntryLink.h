#pragma once
#include <QString>

#include "NameListStore.h"

class QWidget;

// What other windows may ask of the receipt entry window. The name-list
// windows and the number settings live in other libraries than the entry
// window, so they reach it through the registry and this interface.
class ReceiptEntryLink {
 public:
  virtual ~ReceiptEntryLink() = default;
  // Refills the list box of a name list (PayType, Accountant, ReCheck, Cashier
  // or Remark; the others have no box there); the first entry is selected.
  virtual void RefreshNameList(NameList list) = 0;
  // Puts a receipt number into the number box.
  virtual void SetReceiptNO(const QString& receiptNo) = 0;
  // Reads the receipts list again (a receipt was put back elsewhere).
  virtual void RefreshReceiptList() = 0;

  // The entry window's instance, created hidden when `create` is set and it
  // does not exist yet; nullptr when no entry window is registered.
  static ReceiptEntryLink* Instance(bool create = true);
};
