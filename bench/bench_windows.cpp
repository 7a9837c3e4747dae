// The work windows on the data set, driven as a user drives them (offscreen):
// the receipt list of the entry window, the student lookup and the picker
// there, storing a receipt, and the two statistics windows.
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
#include "ReceiptStore.h"
#include "StringGrid.h"
#include "ufrmPrint.h"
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

// Lets every posted event run: layouts, the grid's model updates, the paint.
void Settle() {
  QApplication::processEvents();
  QApplication::processEvents();
}

// The receipt entry window, shown once for the whole run like the program's one instance.
TfrmPrint& PrintForm() {
  static TfrmPrint* w = [] {
    auto* f = new TfrmPrint;
    f->resize(1400, 900);
    f->show();
    Settle();
    return f;
  }();
  return *w;
}

void SelectListFilter(TfrmPrint& w, const QString& text) {
  QComboBox* box = Child<QComboBox>(&w, "cbListFilter");
  const int i = box->findText(text);
  if (i < 0) Die(qPrintable(text));
  const QSignalBlocker block(box);
  box->setCurrentIndex(i);
}

// ---------------------------------------------------------------------------
// Receipt list.

// The list bound again for the range, until its rows are painted. Counters:
// first_screen_ms, the time until the first rows were on screen.
void ListWindow(benchmark::State& state, const QString& filter) {
  TfrmPrint& w = PrintForm();
  SelectListFilter(w, filter);
  StringGrid* grid = Child<StringGrid>(&w, "sgList");
  double first = 0;
  int n = 0;
  for (auto _ : state) {
    state.PauseTiming();
    grid->ClearRows();
    Settle();
    state.ResumeTiming();
    QElapsedTimer t;
    t.start();
    n = w.BindReceiptList();
    double firstMs = -1;
    // A list that loads in steps shows its first screen before the last row.
    while (grid->RowCount() - 1 < n || firstMs < 0) {
      Settle();
      if (firstMs < 0 && grid->RowCount() > 1) firstMs = double(t.nsecsElapsed()) / 1e6;
      if (grid->RowCount() - 1 >= n && firstMs >= 0) break;
    }
    first += firstMs;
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
  TfrmPrint& w = PrintForm();
  SelectListFilter(w, QStringLiteral("全部单据"));
  StringGrid* grid = Child<StringGrid>(&w, "sgList");
  for (auto _ : state) {
    state.PauseTiming();
    grid->ClearRows();
    grid->scrollToTop();
    Settle();
    state.ResumeTiming();
    const int n = w.BindReceiptList();
    Settle();
    grid->scrollToBottom();
    Settle();
    if (grid->RowCount() - 1 != n) state.SkipWithError("list incomplete");
  }
}

// The loaded list sorted by a click on a column title (the date, then the name).
void BM_ListAll_WindowSort(benchmark::State& state) {
  TfrmPrint& w = PrintForm();
  SelectListFilter(w, QStringLiteral("全部单据"));
  StringGrid* grid = Child<StringGrid>(&w, "sgList");
  if (grid->RowCount() < 2) {
    w.BindReceiptList();
    Settle();
  }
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
  TfrmPrint& w = PrintForm();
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

// One search of the picker over the course items, its rows painted.
void BM_PickerSearch_Window(benchmark::State& state) {
  TfrmPrint& w = PrintForm();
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
    m.totalMoney = QStringLiteral("12820.00");
    m.totalMoneyBig = QStringLiteral("壹万贰千捌佰贰拾零元零角零分");
    if (!ReceiptStore::StoreReceipt(m, lines)) state.SkipWithError("store failed");
  }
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
  light(benchmark::RegisterBenchmark("student_lookup/window", BM_StudentLookup_Window));
  light(benchmark::RegisterBenchmark("picker_search/window", BM_PickerSearch_Window));
  light(benchmark::RegisterBenchmark("store_receipt_40/program", BM_StoreReceipt40_Program));
  heavy(benchmark::RegisterBenchmark("stat_receipt_all/window",
                                     BM_StatWindow<TfrmStatReceipt, false>));
  heavy(benchmark::RegisterBenchmark("stat_receipt_year/window",
                                     BM_StatWindow<TfrmStatReceipt, true>));
  heavy(benchmark::RegisterBenchmark("stat_sale_all/window", BM_StatWindow<TfrmStatSale, false>));
  heavy(benchmark::RegisterBenchmark("stat_sale_year/window", BM_StatWindow<TfrmStatSale, true>));
}

}  // namespace bench
