#pragma once
#include <QDate>
#include <QDateTime>
#include <QString>
#include <functional>

// Writes a complete data folder for a school that has used the program for
// five years (or a school group over ten, the large size): name lists, course items, students and
// receipts with their lines, through the program's own database schema. The same size always gives
// the same data.
namespace BenchData {

enum class Size { Small, Medium, Full, Large };

struct Plan {
  int students = 0;
  int products = 0;
  int receipts = 0;
  int years = 5;  // the receipts run over this many years up to the end date
};

Plan PlanFor(Size size);
// "small", "medium", "full" or "large"; false for anything else.
bool ParseSize(const QString& text, Size* size);

// The last day of the generated period (receipts run over the five years before it).
QDate DefaultEndDate();

struct Options {
  Size size = Size::Small;
  QDate endDate = DefaultEndDate();
  quint64 seed = 20211201;
};

struct Result {
  int students = 0;
  int products = 0;
  int receipts = 0;
  int lines = 0;
  double totalMoney = 0;  // sum of all receipt totals
  QDateTime firstReceipt;
  QDateTime lastReceipt;
  QString nextReceiptNo;  // what the entry window offers next
};

// Fills `dataDir` (created when missing; it must not hold a database yet) with
// Data.mdb, Config.ini and the shipped templates in Template/. Leaves the program's connection
// closed and the data folder setting as it was. On failure answers false with `error` set.
bool Generate(const QString& dataDir, const Options& options, Result* result, QString* error,
              const std::function<void(const QString&)>& progress = {});

}  // namespace BenchData
