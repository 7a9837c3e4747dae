// The two statistics windows on the data set: one run of "统计" over all
// receipts or over the last year, until the grid is painted.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>

#include "BenchCommon.h"
#include "StringGrid.h"
#include "ufrmStatReceipt.h"
#include "ufrmStatSale.h"

namespace bench {

namespace {

template <typename T>
T* Child(QWidget* w, const char* name) {
  T* c = w->findChild<T*>(QLatin1String(name));
  if (!c) Die(name);
  return c;
}

void Settle() {
  QApplication::processEvents();
  QApplication::processEvents();
}

// ---------------------------------------------------------------------------
// Statistics windows: one run of "统计", the grid painted.

template <typename Form>
Form& StatForm() {
  static Form* w = [] {
    auto* f = new Form;
    f->resize(1400, 900);
    f->show();
    Settle();
    return f;
  }();
  return *w;
}

template <typename Form, bool kYear>
void BM_StatWindow(benchmark::State& state) {
  Form& w = StatForm<Form>();
  for (const char* name :
       {"chkReceiptNO", "chkPayType", "chkAccountant", "chkRecheck", "chkCashier"})
    Child<QCheckBox>(&w, name)->setChecked(false);
  Child<QCheckBox>(&w, "chkReceiptDate")->setChecked(kYear);
  const QDate last = env().lastDay;
  Child<QDateEdit>(&w, "deBegein")->setDate(last.addYears(-1).addDays(1));
  Child<QDateEdit>(&w, "deEnd")->setDate(last);
  Child<QComboBox>(&w, "cbShowStyle")->setCurrentIndex(0);
  QPushButton* run = Child<QPushButton>(&w, "btnStat");
  StringGrid* grid = w.template findChild<StringGrid*>(QStringLiteral("sgMain"));
  if (!grid) grid = Child<StringGrid>(&w, "sg1");
  for (auto _ : state) {
    run->click();
    Settle();
  }
  state.counters["rows"] = grid->RowCount() - 1;
}

}  // namespace

void RegisterStatFigures() {
  auto heavy = [](benchmark::internal::Benchmark* b) {
    b->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
  };
  heavy(benchmark::RegisterBenchmark("stat_receipt_all/window",
                                     BM_StatWindow<TfrmStatReceipt, false>));
  heavy(benchmark::RegisterBenchmark("stat_receipt_year/window",
                                     BM_StatWindow<TfrmStatReceipt, true>));
  heavy(benchmark::RegisterBenchmark("stat_sale_all/window", BM_StatWindow<TfrmStatSale, false>));
  heavy(benchmark::RegisterBenchmark("stat_sale_year/window", BM_StatWindow<TfrmStatSale, true>));
}

}  // namespace bench
