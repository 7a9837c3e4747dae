#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// Moves an old version's Data.mdb into the store in one transaction: the ten
// name lists, students (their school, course, teacher and study time mapped to
// the new keys), course items, users (their old passwords hashed), the
// settings rows, the print settings and every receipt with its lines as it
// was stored. Cancelled, refused or failed halfway, the store stays as it was;
// the old file is only ever read.
namespace OldImport {

struct TableCount {
  QString table;
  qint64 read = 0;
  qint64 stored = 0;
};

struct Report {
  QString oldFile;    // where the old file is
  QString movedFrom;  // where it was, when it stepped aside for the store
  QString sha256;     // of the old file, hex
  QList<TableCount> tables;
  qint64 oldTotalCents = 0;  // the receipt totals as the old file holds them
  qint64 newTotalCents = 0;  // the same receipts as the store holds them now
  QStringList asTheyWere;    // receipts today's rules would refuse, come over unchanged
  QStringList notTaken;      // what did not come over, and why
  QString nextNumber;        // the number the next new receipt gets
  QStringList settings;      // the old Config.ini's values carried over
  // The report as text, for the screen, the console and the file.
  QString Text() const;
};

struct Result {
  bool ok = false;
  QString refusal;  // why nothing was written
  Report report;
};

// Told the step ("学生", "收据" …) and the rows done in it now and then;
// answering false cancels the import.
using Progress = std::function<bool(const QString& step, qint64 done)>;

// Imports the old file at `path`. Refuses, writing nothing, another program's
// Access file (the tables it lacks named), an .accdb, a damaged or unreadable
// file, receipt numbers that clash with stored ones or with each other in
// another letter case (the store keeps numbers unique in any case), and a
// cancel.
Result Import(const QString& path, const Progress& progress = {});

}  // namespace OldImport
