#pragma once
#include <QDateTime>

// The one source of "now": receipt numbers, display ranges, statistics
// defaults and backup names all read it, so tests can set the date.
namespace Clock {
QDateTime now();
QDate today();
void setNow(const QDateTime& fixed);  // an invalid value returns to the system clock
}  // namespace Clock
