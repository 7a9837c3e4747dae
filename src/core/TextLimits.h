#pragma once
#include <QString>

// How long the text of each single-line box may be: what a receipt, its print
// and the exports carry in the field the box fills. Boxes are named as in the
// windows; the same name means the same kind of value in every window.
namespace TextLimits {

// UTF-16 units, so that a character outside the basic plane counts as two.
inline constexpr int kDefault = 100;
// The limit of the box named `objectName` (kDefault for boxes not listed), or
// of a receipt column the store limits (ReceiptNO, CardNo, Product, ProUnit).
int MaxLength(const QString& objectName);

}  // namespace TextLimits
