// The receipt entry window on the data set, driven as a user drives it
// (offscreen): the receipt list, the student lookup, the picker, and storing
// a receipt through the receipt store.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <memory>

#include "BenchCommon.h"
#include "Clock.h"
#include "ReceiptEntryWindow.h"
#include "ReceiptStore.h"
#include "StringGrid.h"

namespace bench {

namespace {

template <typename T>
T* Child(QWidget* w, const char* name) {
  T* c = w->findChild<T*>(QLatin1String(name));
  if (!c) Die(name);
  return c;
}

// Lets every posted event run: layouts, the grid's model updates, the paint.
void Settle() {
  QApplication::processEvents();
  QApplication::processEvents();
}

// The receipt entry window, shown once for the whole run like the program's one instance.
ReceiptEntryWindow& PrintForm() {
  static ReceiptEntryWindow* w = [] {
    auto* f = new ReceiptEntryWindow;
    f->resize(1400, 900);
    f->show();
    // Figures of the other controls start with the list complete.
    Settle();
    f->FinishReceiptList();
    return f;
  }();
  return *w;
}

void SelectListFilter(ReceiptEntryWindow& w, const QString& text) {
  QComboBox* box = Child<QComboBox>(&w, "cbListFilter");
  const int i = box->findText(text);
  if (i < 0) Die(qPrintable(text));
  const QSignalBlocker block(box);
  box->setCurrentIndex(i);
}

// ---------------------------------------------------------------------------
// Receipt list.

// The list bound again for the range, until its rows are painted. Counter:
// first_screen_ms, the time until the first rows were on screen with the
// whole count in the caption.
void ListWindow(benchmark::State& state, const QString& filter) {
  ReceiptEntryWindow& w = PrintForm();
  SelectListFilter(w, filter);
  StringGrid* grid = Child<StringGrid>(&w, "sgList");
  const int n = ReceiptStore::ReceiptListCount(filter, Clock::now());
  double first = 0;
  for (auto _ : state) {
    state.PauseTiming();
    grid->ClearRows();
    Settle();
    state.ResumeTiming();
    QElapsedTimer t;
    t.start();
    w.BindReceiptList();
    if (n > 0) {
      // A long list shows its first screen, with the count in its caption,
      // before the rest is read.
      Settle();
      first += double(t.nsecsElapsed()) / 1e6;
      w.FinishReceiptList();
      Settle();
      if (grid->RowCount() - 1 < n) state.SkipWithError("list incomplete");
    }
  }
  state.counters["rows"] = n;
  state.counters["first_screen_ms"] = first / double(state.iterations());
}

void BM_ListAll_Window(benchmark::State& state) {
  ListWindow(state, QStringLiteral("全部单据"));
}

void BM_ListMonth_Window(benchmark::State& state) {
  ListWindow(state, QStringLiteral("当月单据"));
}

// The whole list on screen, then scrolled to its last row.
void BM_ListAll_WindowScrollEnd(benchmark::State& state) {
  ReceiptEntryWindow& w = PrintForm();
  SelectListFilter(w, QStringLiteral("全部单据"));
  StringGrid* grid = Child<StringGrid>(&w, "sgList");
  const int n = ReceiptStore::ReceiptListCount(QStringLiteral("全部单据"), Clock::now());
  for (auto _ : state) {
    state.PauseTiming();
    grid->ClearRows();
    grid->scrollToTop();
    Settle();
    state.ResumeTiming();
    w.BindReceiptList();
    // As the user brings the rest: each time the end comes into sight, the next step.
    do {
      grid->scrollToBottom();
      Settle();
    } while (w.ReceiptListLoading());
    if (grid->RowCount() - 1 != n) state.SkipWithError("list incomplete");
  }
}

// The loaded list sorted by a click on a column title (the date, then the name).
void BM_ListAll_WindowSort(benchmark::State& state) {
  ReceiptEntryWindow& w = PrintForm();
  SelectListFilter(w, QStringLiteral("全部单据"));
  StringGrid* grid = Child<StringGrid>(&w, "sgList");
  if (grid->RowCount() < 2) w.BindReceiptList();
  w.FinishReceiptList();
  int k = 0;
  for (auto _ : state) {
    emit grid->horizontalHeader()->sectionClicked(k++ % 2 ? 5 : 2);
    Settle();
  }
}

// ---------------------------------------------------------------------------
// Student lookup and the picker.

// A student number typed into the number box; the boxes filled.
void BM_StudentLookup_Window(benchmark::State& state) {
  ReceiptEntryWindow& w = PrintForm();
  QLineEdit* card = Child<QLineEdit>(&w, "edtCardNo");
  QLineEdit* school = Child<QLineEdit>(&w, "edtSchool");
  const QStringList& cards = env().cardNos;
  int i = 0;
  for (auto _ : state) {
    card->setText(cards.at(i++ % cards.size()));
    Settle();
    if (school->text().isEmpty()) state.SkipWithError("student not found");
  }
}

// The look-up the number box runs (by number, then by name), without the window.
void BM_StudentLookup_Program(benchmark::State& state) {
  const QStringList& cards = env().cardNos;
  int i = 0;
  bool found = true;
  for (auto _ : state) found = ReceiptStore::FindStudent(cards.at(i++ % cards.size())) && found;
  if (!found) state.SkipWithError("a student was not found");
}

// One search of the picker over the course items, its rows painted.
void BM_PickerSearch_Window(benchmark::State& state) {
  ReceiptEntryWindow& w = PrintForm();
  StringGrid* picker = Child<StringGrid>(&w, "sgSelectProduct");
  picker->show();
  picker->raise();
  const QStringList texts = {"英语", "GQ", "初级", "钢琴一对一", "YDY", "暑假", "编程", "s"};
  int i = 0;
  double rows = 0;
  for (auto _ : state) {
    w.SearchProduct(picker, texts.at(i++ % texts.size()));
    Settle();
    rows += picker->RowCount() - 1;
  }
  picker->hide();
  state.counters["rows"] = rows / double(state.iterations());
}

// ---------------------------------------------------------------------------
// Storing a receipt of 40 lines through the receipt store, durably.

void BM_StoreReceipt40_Program(benchmark::State& state) {
  QVector<ReceiptStore::ReceiptDetail> lines;
  int index = 0;
  for (const ReceiptLine& l : FortyLines()) {
    ReceiptStore::ReceiptDetail d;
    d.index = ++index;
    d.product = l.product;
    d.unit = l.unit;
    d.remark = l.remark;
    d.price = l.price;
    d.num = l.num;
    d.subTotal = l.amount.toDouble();
    d.subTotalText = l.amount;
    d.money = l.digits;
    lines << d;
  }
  for (auto _ : state) {
    ReceiptStore::ReceiptMain m;
    m.receiptNo = NextBenchNumber("store");
    m.receiptDate = QStringLiteral("2026-11-30 10:00:00");
    m.cardNo = env().cardNos.first();
    m.payType = QStringLiteral("微信");
    // The forty lines: 2 x (151 + ... + 190).
    m.totalMoney = QStringLiteral("13640.00");
    m.totalMoneyBig = QStringLiteral("壹万叁仟陆佰肆拾元整");
    if (!ReceiptStore::StoreReceipt(m, lines)) state.SkipWithError("store failed");
  }
}

// "添加收据" with 40 lines filled in, as the clerk does it: the store, the
// list bound again for its range ("全部单据" here), the number advanced.
void BM_AddReceipt_Window(benchmark::State& state) {
  ReceiptEntryWindow& w = PrintForm();
  SelectListFilter(w, QStringLiteral("全部单据"));
  StringGrid* grid = Child<StringGrid>(&w, "sgAdd");
  QLineEdit* card = Child<QLineEdit>(&w, "edtCardNo");
  QPushButton* add = Child<QPushButton>(&w, "btnAdd");
  StringGrid* list = Child<StringGrid>(&w, "sgList");
  w.BindReceiptList();
  w.FinishReceiptList();
  int i = 0;
  bool added = true;
  for (auto _ : state) {
    state.PauseTiming();
    card->setText(env().cardNos.at(i++ % env().cardNos.size()));
    int row = 0;
    for (const ReceiptLine& l : FortyLines()) {
      ++row;
      grid->SetCell(1, row, l.product);
      grid->SetCell(2, row, l.unit);
      grid->SetCell(3, row, QString::number(l.num));
      grid->SetCell(4, row, QString::number(l.price, 'f', 2));
      grid->SetCell(5, row, l.amount);
      grid->SetCell(6, row, l.remark);
    }
    grid->SetCurrentCell(3, 1);
    w.CalcGridTotal();
    Settle();
    const int before = list->RowCount();
    state.ResumeTiming();
    add->click();
    Settle();
    added = added && list->RowCount() == before + 1;
  }
  if (!added) state.SkipWithError("a receipt was not added");
}

}  // namespace

void RegisterWindowFigures() {
  auto heavy = [](benchmark::internal::Benchmark* b) {
    b->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
  };
  auto light = [](benchmark::internal::Benchmark* b) {
    b->Unit(benchmark::kMicrosecond)->UseRealTime();
  };
  heavy(benchmark::RegisterBenchmark("list_all/window", BM_ListAll_Window));
  heavy(benchmark::RegisterBenchmark("list_all/window_scroll_end", BM_ListAll_WindowScrollEnd));
  heavy(benchmark::RegisterBenchmark("list_all/window_sort", BM_ListAll_WindowSort));
  heavy(benchmark::RegisterBenchmark("list_month/window", BM_ListMonth_Window));
  light(benchmark::RegisterBenchmark("student_lookup/program", BM_StudentLookup_Program));
  light(benchmark::RegisterBenchmark("student_lookup/window", BM_StudentLookup_Window));
  light(benchmark::RegisterBenchmark("picker_search/window", BM_PickerSearch_Window));
  light(benchmark::RegisterBenchmark("store_receipt_40/program", BM_StoreReceipt40_Program));
  benchmark::RegisterBenchmark("add_receipt_40/window", BM_AddReceipt_Window)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime()
      ->Iterations(3);
}

}  // namespace bench
