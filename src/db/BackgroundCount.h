#pragma once
#include <QObject>
#include <QString>
#include <QVariantList>
#include <functional>

// A count that reads every row of a large table (the caption of a long list)
// runs on a connection of its own in a worker thread: the window shows its
// first rows at once and stays usable while the number is found.
namespace BackgroundCount {

// Runs `sql` (one row, a number in its first column) with `params` bound on a
// new connection to the program's database, and calls `done` with the number
// on the main thread, unless `receiver` is gone by then. `done` gets -1 when
// the count could not run (the caller then counts the usual way).
void Start(const QString& sql, const QVariantList& params, QObject* receiver,
           std::function<void(int)> done);
// Waits for the counts still running (before the database is closed).
void WaitAll();

}  // namespace BackgroundCount
