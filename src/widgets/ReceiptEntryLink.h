#pragma once
#include <QString>

class QWidget;

// What other windows may ask of the receipt entry window. The name-list
// windows and the number settings live in other libraries than the entry
// window, so they reach it through the registry and this interface.
class ReceiptEntryLink {
 public:
  virtual ~ReceiptEntryLink() = default;
  // Refills the list box of a name-list table ("tb_PayType", "tb_Accountant",
  // "tb_ReCheck", "tb_Cashier" or "tb_Remark"); the first entry is selected.
  virtual void RefreshNameList(const QString& table) = 0;
  // Puts a receipt number into the number box.
  virtual void SetReceiptNO(const QString& receiptNo) = 0;
  // Reads the receipts list again (a receipt was put back elsewhere).
  virtual void RefreshReceiptList() = 0;

  // The entry window's instance, created hidden when `create` is set and it
  // does not exist yet; nullptr when no entry window is registered.
  static ReceiptEntryLink* Instance(bool create = true);
};
