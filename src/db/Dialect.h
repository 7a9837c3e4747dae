#pragma once
#include <QString>

// What the two engines spell differently. Everything else is written once.
struct Dialect {
  QString driver;       // Qt SQL driver name
  QString autoKey;      // an integer key the store assigns
  QString text;         // text compared without regard to letter case
  QString longText;     // text with line breaks and no length limit
  QString number;       // amounts and quantities
  QString dateTime;     // date with time of day
  QString exactText;    // how to compare a text column with letter case counting: %1 is the column
  QString exactKey;     // an index entry of text with letter case counting: %1 is the column
  QString typedNumber;  // quantities and unit prices: every decimal typed
};

// "QSQLITE", or a driver of the server ("QPSQL", the program's own)
const Dialect& DialectFor(const QString& driver);
