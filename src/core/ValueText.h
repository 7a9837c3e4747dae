#pragma once
#include <QString>
#include <QVariant>

// A stored value as the program writes it in a list, an export or a report,
// whatever the locale: dates as yyyy-MM-dd hh:mm:ss (or yyyy-MM-dd), numbers
// in plain notation with a period and without a trailing ".0" (12, 12.5), a
// NULL as an empty text.
QString ValueText(const QVariant& value);
