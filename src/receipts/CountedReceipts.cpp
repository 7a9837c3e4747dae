#include "CountedReceipts.h"

namespace CountedReceipts {

QString Condition(const QString& alias) {
  const QString column =
      alias.isEmpty() ? QStringLiteral("Voided") : alias + QStringLiteral(".Voided");
  return column + QStringLiteral(" = 0");
}

bool Counts(const QVariant& voided) {
  // NULL (a row from before receipts could be voided) counts.
  return voided.isNull() || voided.toInt() == 0;
}

}  // namespace CountedReceipts
