// The receipt-number routines on arbitrary settings values: the running part
// in use is digits, the next one is larger and at least as wide, and a number
// is always composed.
#include <QDate>

#include "ReceiptNumber.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString all = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
  const QStringList parts = all.split(QChar(u'\n'));
  const QString prefix = parts.value(0), preDate = parts.value(1), begin = parts.value(2);
  const QString usable = ReceiptNumber::UsableBeginNum(begin);
  if (usable.isEmpty()) __builtin_trap();
  for (const QChar c : usable)
    if (c < u'0' || c > u'9') __builtin_trap();
  const QString next = ReceiptNumber::NextBeginNum(usable);
  if (next.size() < usable.size()) __builtin_trap();
  if (ReceiptNumber::ComposeReceiptNO(prefix, preDate, usable, QDate(2024, 2, 29)).isEmpty())
    __builtin_trap();
  return 0;
}
