// The two statistics windows on the data set: one run of "统计" over all
// receipts or over the last year, until the grid is painted.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <type_traits>

#include "BenchCommon.h"
#include "Database.h"
#include "DayClosing.h"
#include "ReceiptStatsWindow.h"
#include "SalesStatsWindow.h"
#include "StringGrid.h"
#include "StudentPayments.h"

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

// A sales run as comparable texts, order aside: item and unit (letter case
// aside, as the store groups them), price, quantity, amount.
QStringList SaleGroups(const QVector<QStringList>& rows) {
  auto number = [](const QString& t) { return QString::number(t.toDouble(), 'f', 2); };
  QStringList out;
  for (const QStringList& r : rows)
    out << QStringList{r[0].toLower(), r[1].toLower(), number(r[2]), number(r[3]), number(r[4])}
               .join('|');
  out.sort();
  return out;
}

// The sales window groups on the lines' keys: it must show the groups of the
// bare statement.
template <bool kYear>
bool SaleWindowShowsTheBareRows(const StringGrid* grid) {
  const auto [from, to] = YearRange();
  Stmt st(Bare(), kYear ? kStatSaleRangeSql : kStatSaleSql);
  if (kYear) st.bind(1, from).bind(2, to);
  QVector<QStringList> bare;
  for (const auto& r : BareRead(st, kStatSaleCols)) {
    QStringList row;
    for (const std::string& t : r) row << QString::fromStdString(t);
    bare << row;
  }
  // The window's columns: number, item, unit, quantity, price, amount.
  QVector<QStringList> shown;
  for (int row = 1; row < grid->RowCount(); ++row)
    shown << QStringList{grid->Cell(1, row), grid->Cell(2, row), grid->Cell(4, row),
                         grid->Cell(3, row), grid->Cell(5, row)};
  return SaleGroups(bare) == SaleGroups(shown);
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
  if constexpr (std::is_same_v<Form, SalesStatsWindow>) {
    if (!SaleWindowShowsTheBareRows<kYear>(grid))
      state.SkipWithError("the window shows other rows than the bare statement");
  }
}

// The day with the most receipts in the data set.
QDate BusiestDay() {
  static const QDate day = [] {
    Stmt st(Bare(),
            "select substr(ReceiptDate, 1, 10) as Day, count(*) as N from tb_ReceiptMain "
            "group by substr(ReceiptDate, 1, 10) order by N desc limit 1");
    if (!st.step()) Die("no receipts");
    return QDate::fromString(QString::fromStdString(st.text(0)), "yyyy-MM-dd");
  }();
  return day;
}

// 日结 of the busiest day, for everyone: every figure, from the store.
void BM_DayClosing(benchmark::State& state) {
  const QDate day = BusiestDay();
  DayClosing::Result r;
  for (auto _ : state) {
    r = DayClosing::Run({day, day, {}});
    if (!r.ok) state.SkipWithError("the closing failed");
  }
  state.counters["receipts"] = r.count;
  state.counters["items"] = r.items.size();
}

// 缴费记录 of one student after another: the receipts and their lines.
void BM_StudentPayments(benchmark::State& state) {
  const QStringList& cards = env().cardNos;
  if (cards.isEmpty()) Die("no students");
  int i = 0, rows = 0;
  for (auto _ : state) {
    const StudentPayments::Result r = StudentPayments::Run(cards[i++ % cards.size()]);
    if (!r.ok) state.SkipWithError("the payments failed");
    rows += r.rows.size();
  }
  state.counters["rows"] = benchmark::Counter(rows, benchmark::Counter::kAvgIterations);
}

}  // namespace

void RegisterStatFigures() {
  auto heavy = [](benchmark::internal::Benchmark* b) {
    b->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
  };
  heavy(benchmark::RegisterBenchmark("stat_receipt_all/window",
                                     BM_StatWindow<ReceiptStatsWindow, false>));
  heavy(benchmark::RegisterBenchmark("stat_receipt_year/window",
                                     BM_StatWindow<ReceiptStatsWindow, true>));
  heavy(
      benchmark::RegisterBenchmark("stat_sale_all/window", BM_StatWindow<SalesStatsWindow, false>));
  heavy(
      benchmark::RegisterBenchmark("stat_sale_year/window", BM_StatWindow<SalesStatsWindow, true>));
  benchmark::RegisterBenchmark("day_closing_busy/program", BM_DayClosing)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  benchmark::RegisterBenchmark("student_payments/program", BM_StudentPayments)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
}

}  // namespace bench
