/*
 * Fetches the receipt entry form from FormRegistry; dynamic_cast gives nullptr when that form
 * lacks this interface.
 */
#include "ReceiptEntryLink.h"

#include <QWidget>

#include "FormRegistry.h"

ReceiptEntryLink* ReceiptEntryLink::Instance(bool create) {
  return dynamic_cast<ReceiptEntryLink*>(FormRegistry::Instance(WorkWindow::ReceiptEntry, create));
}
