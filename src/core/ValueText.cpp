/*
 * Formats a variant by its type: dates with fixed patterns, Double and Float with 15 significant
 * digits.
 */
#include "ValueText.h"

#include <QDateTime>

QString ValueText(const QVariant& v) {
  if (v.isNull()) return QString();
  switch (v.typeId()) {
    case QMetaType::QDateTime:
      return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    case QMetaType::QDate:
      return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::Double:
    case QMetaType::Float:
      // 12.0 gives "12" and 12.5 gives "12.5".
      return QString::number(v.toDouble(), 'g', 15);
    default:
      return v.toString();
  }
}
