#include "ReceiptPrinting.h"

#include "UiHandler.h"

// Replaced by the report engine's print run.
bool PrintReceipt(const QString&, const QString&, PrintMode, QWidget*, const QString&) {
  ShowHintMsg(QStringLiteral("打印功能尚未完成"));
  return false;
}
