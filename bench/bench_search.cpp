// Finding as the clerk types: the search boxes of the student records and
// the course items, and the student look-up of the receipt entry window by
// the start of a name. One iteration is one key stroke, its rows painted.
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <map>
#include <string>

#include "BenchCommon.h"
#include "FormRegistry.h"
#include "NameLists.h"
#include "ReceiptStore.h"
#include "StringGrid.h"

namespace bench {

namespace {

void Settle() {
  QApplication::processEvents();
  QApplication::processEvents();
}

// A reference-data window shown once for the whole run.
QWidget& RefForm(WorkWindow window) {
  static std::map<WorkWindow, QWidget*> forms;
  QWidget*& w = forms[window];
  if (!w) {
    w = RefDataForms::CreateForm(window, nullptr);
    if (!w) Die("reference-data window");
    w->resize(1400, 900);
    w->show();
    Settle();
  }
  return *w;
}

// Types `texts` one character after the other into `box`, then empties it;
// every change is one key stroke. Counters: rows shown per stroke, and the
// slowest stroke (max_ms; emptying the box brings back every row).
void TypeEachText(benchmark::State& state, QLineEdit* box, StringGrid* grid,
                  const QStringList& texts) {
  QStringList strokes;
  for (const QString& t : texts) {
    for (int n = 1; n <= t.size(); ++n) strokes << t.left(n);
    strokes << QString();
  }
  int i = 0;
  double rows = 0;
  qint64 slowest = 0;
  QElapsedTimer clock;
  for (auto _ : state) {
    clock.start();
    box->setText(strokes.at(i++ % strokes.size()));
    Settle();
    slowest = std::max(slowest, clock.nsecsElapsed());
    if (grid) rows += grid->RowCount() - 1;
  }
  if (grid) state.counters["rows"] = rows / double(state.iterations());
  state.counters["max_ms"] = double(slowest) / 1e6;
}

// Number, name, phone and ID number starts of some students of the data set.
QStringList StudentTexts() {
  QStringList texts;
  const QStringList& cards = env().cardNos;
  for (int k = 0; k < 3 && k < cards.size(); ++k) texts << cards.at(k * 7 % cards.size());
  Stmt st(Bare(), "select StudentName, Phone, IDcard from tb_Student where ID % 997 = 3");
  for (int k = 0; k < 3 && st.step(); ++k) {
    texts << QString::fromStdString(st.text(0));
    texts << QString::fromStdString(st.text(1)).left(7);
    texts << QString::fromStdString(st.text(2)).left(6);
  }
  return texts;
}

void BM_StudentSearch_Window(benchmark::State& state) {
  QWidget& w = RefForm(WorkWindow::Students);
  auto* box = w.findChild<QLineEdit*>(QStringLiteral("edtSearch"));
  auto* grid = w.findChild<StringGrid*>(QStringLiteral("sgList"));
  if (!box || !grid) Die("edtSearch");
  TypeEachText(state, box, grid, StudentTexts());
  box->clear();
}

void BM_ProductSearch_Window(benchmark::State& state) {
  QWidget& w = RefForm(WorkWindow::Products);
  auto* box = w.findChild<QLineEdit*>(QStringLiteral("edtSearch"));
  auto* grid = w.findChild<StringGrid*>(QStringLiteral("sgList"));
  if (!box || !grid) Die("edtSearch");
  TypeEachText(state, box, grid, {"英语", "GQ", "钢琴一对一", "YDY", "s"});
  box->clear();
}

// The look-up of the entry window for a typed start of a number, name or phone.
void BM_StudentFind_Program(benchmark::State& state) {
  QStringList strokes;
  for (const QString& t : StudentTexts())
    for (int n = 1; n <= t.size(); ++n) strokes << t.left(n);
  int i = 0;
  double found = 0;
  for (auto _ : state) found += ReceiptStore::FindStudents(strokes.at(i++ % strokes.size())).size();
  state.counters["found"] = found / double(state.iterations());
}

}  // namespace

void RegisterSearchFigures() {
  for (auto* b : {benchmark::RegisterBenchmark("student_search/window", BM_StudentSearch_Window),
                  benchmark::RegisterBenchmark("product_search/window", BM_ProductSearch_Window),
                  benchmark::RegisterBenchmark("student_find/program", BM_StudentFind_Program)})
    b->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
}

}  // namespace bench
