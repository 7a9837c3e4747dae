// The program's own windows and functions on the data set: program start to
// the main window, the backup, and (as they exist) the work windows.
#include <malloc.h>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

#include "AppPaths.h"
#include "AppStart.h"
#include "BenchCommon.h"
#include "Database.h"
#include "DbMaintenance.h"
#include "MainWindow.h"
#include "ReceiptEntryWindow.h"
#include "ReceiptPrinting.h"
#include "ReceiptStore.h"
#include "ReportEngine.h"
#include "ReportRender.h"
#include "SettingsFile.h"
#include "ShippedTemplates.h"
#include "StringGrid.h"

namespace bench {

namespace {

// ---------------------------------------------------------------------------
// Child processes.

// Calls `done` once, at the first paint of `w`.
class FirstPaint : public QObject {
 public:
  FirstPaint(QWidget* w, std::function<void()> done) : done_(std::move(done)) {
    w->installEventFilter(this);
  }
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::Paint && done_) {
      auto d = std::move(done_);
      done_ = nullptr;
      // After this paint has finished.
      QTimer::singleShot(0, o, d);
    }
    return false;
  }

 private:
  std::function<void()> done_;
};

// The start sequence of main.cpp, ending once the main window has painted.
// Prints "shown_ms <n>" (from entering main) and exits at once.
int StartProbe(int argc, char** argv, const QString& dataDir) {
  QElapsedTimer timer;
  timer.start();
  Application app(argc, argv);
  QApplication::setApplicationDisplayName(QStringLiteral("Vesmor教育培训学校收据打印软件 V2.0"));
  AppPaths::setDataDir(dataDir);
  ApplyLook();
  if (!PrepareDataFolder()) return 1;
  MainWindow frmMain;
  FirstPaint watch(&frmMain, [&] {
    std::printf("shown_ms %.3f\n", double(timer.nsecsElapsed()) / 1e6);
    std::fflush(stdout);
    std::_Exit(0);
  });
  QTimer::singleShot(0, &frmMain, [&frmMain] { ShowMaximizedOnDesktop(&frmMain); });
  QTimer::singleShot(30000, [] { std::_Exit(4); });
  return app.exec();
}

// The main window idle, then the receipt entry window shown on "全部单据"
// (the remembered range) until its list stops growing. Prints the resident
// memory of the idle program and the peak with the list open, in kB.
int ListMemoryProbe(int argc, char** argv, const QString& dataDir) {
  Application app(argc, argv);
  AppPaths::setDataDir(dataDir);
  ApplyLook();
  if (!PrepareDataFolder()) return 1;
  SettingsFile::WriteIniInteger("Main", "ReceiptListFilter", 0, kConfigIni);
  MainWindow frmMain;
  ShowMaximizedOnDesktop(&frmMain);
  for (int i = 0; i < 20; ++i) QApplication::processEvents();
  const qint64 idle = RssKb();
  QElapsedTimer t;
  t.start();
  // The window itself, as its tab would hold it.
  ReceiptEntryWindow* form = new ReceiptEntryWindow;
  form->resize(frmMain.size());
  form->show();
  StringGrid* list = form->findChild<StringGrid*>(QStringLiteral("sgList"));
  if (!list) return 5;
  QApplication::processEvents();
  // The whole list, as after scrolling to its end.
  form->FinishReceiptList();
  // Until the row count has stood still for half a second.
  int last = -1;
  QElapsedTimer still;
  still.start();
  while (t.elapsed() < 120000) {
    QApplication::processEvents();
    if (list->RowCount() != last) {
      last = list->RowCount();
      still.restart();
    } else if (last > 1 && still.elapsed() > 500) {
      break;
    }
  }
  std::printf("idle_kb %lld\npeak_kb %lld\nheld_kb %lld\nrows %d\nshown_ms %.1f\n", idle,
              PeakRssKb(), RssKb(), last - 1, double(t.elapsed() - still.elapsed()));
  std::fflush(stdout);
  std::_Exit(0);
}

// The rows of "全部单据" as the receipt store returns them: the heap bytes they
// hold (what the allocator keeps in reserve left out).
int ListRowsProbe(int argc, char** argv, const QString& dataDir) {
  QApplication app(argc, argv);
  AppPaths::setDataDir(dataDir);
  if (!Database::OpenConnection(3, QString())) return 1;
  auto inUseKb = [] { return qint64(mallinfo2().uordblks / 1024); };
  const qint64 before = inUseKb();
  const QVector<QStringList> rows =
      ReceiptStore::ReceiptList(QStringLiteral("全部单据"), QDateTime::currentDateTime());
  std::printf("held_kb %lld\nrows %lld\n", inUseKb() - before, qint64(rows.size()));
  std::fflush(stdout);
  std::_Exit(0);
}

// Runs bench_all as a child with a probe; answers its "key value" lines.
QMap<QString, double> RunChild(const QString& probe, double* wallMs) {
  QProcess p;
  p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  QElapsedTimer timer;
  timer.start();
  p.start(env().self, {"--probe=" + probe, "--data=" + env().dataDir});
  if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
    Die(qPrintable("the child process of " + probe + " failed"));
  if (wallMs) *wallMs = double(timer.nsecsElapsed()) / 1e6;
  QMap<QString, double> out;
  for (const QByteArray& line : p.readAllStandardOutput().split('\n')) {
    const QList<QByteArray> kv = line.trimmed().split(' ');
    if (kv.size() == 2) out[QString::fromLatin1(kv[0])] = kv[1].toDouble();
  }
  return out;
}

// ---------------------------------------------------------------------------
// Program start to the main window shown (offscreen), as a new process.

void BM_StartToMainWindow(benchmark::State& state) {
  double inProcess = 0;
  for (auto _ : state) {
    double wall = 0;
    const auto values = RunChild("start", &wall);
    state.SetIterationTime(wall / 1000.0);
    inProcess += values.value("shown_ms");
  }
  state.counters["in_main_ms"] = inProcess / double(state.iterations());
}

// ---------------------------------------------------------------------------
// Memory: the program idle against the program with "全部单据" open.

void BM_ListMemory(benchmark::State& state) {
  QMap<QString, double> v;
  for (auto _ : state) {
    double wall = 0;
    v = RunChild("list-memory", &wall);
    state.SetIterationTime(wall / 1000.0);
  }
  state.counters["idle_MB"] = v.value("idle_kb") / 1024.0;
  state.counters["peak_MB"] = v.value("peak_kb") / 1024.0;
  state.counters["more_MB"] = (v.value("peak_kb") - v.value("idle_kb")) / 1024.0;
  state.counters["held_MB"] = (v.value("held_kb") - v.value("idle_kb")) / 1024.0;
  state.counters["rows"] = v.value("rows");
}

// The rows of the list alone, as the receipt store returns them.
void BM_ListRowsMemory(benchmark::State& state) {
  QMap<QString, double> v;
  for (auto _ : state) {
    double wall = 0;
    v = RunChild("rows-memory", &wall);
    state.SetIterationTime(wall / 1000.0);
  }
  state.counters["rows_MB"] = v.value("held_kb") / 1024.0;
  state.counters["bytes_per_row"] = v.value("held_kb") * 1024.0 / qMax(1.0, v.value("rows"));
}

// ---------------------------------------------------------------------------
// One A4 receipt: the template read, the receipt's data queried and laid out,
// then painted into a PDF file (what printing does) or an image (the preview).

QString A4TemplateName() {
  for (const QString& n : ShippedTemplateNames())
    if (n.contains(QLatin1String("A4"))) return n;
  return QString();
}

// The receipt with the most lines among the newest ones.
QString SampleReceiptNo() {
  Stmt st(Bare(),
          "select ReceiptNO from tb_ReceiptDetail where ID > (select max(ID) - 500 from "
          "tb_ReceiptDetail) group by ReceiptNO order by count(*) desc, ReceiptNO limit 1");
  return st.step() ? QString::fromStdString(st.text(0)) : QString();
}

template <bool kPdf>
void BM_ReportA4(benchmark::State& state) {
  const QString name = A4TemplateName();
  const QString receipt = SampleReceiptNo();
  if (name.isEmpty() || receipt.isEmpty()) {
    state.SkipWithError("no A4 template or no receipt");
    return;
  }
  const QString pdf = workDir().filePath("receipt.pdf");
  int pages = 0;
  for (auto _ : state) {
    Report::PreparedReport prepared;
    if (!PrepareReceipt(receipt, name, &prepared)) {
      state.SkipWithError("prepare failed");
      return;
    }
    pages = int(prepared.pages.size());
    if (kPdf) {
      QString error;
      if (!Report::ExportPdf(prepared, pdf, &error)) state.SkipWithError("pdf failed");
    } else {
      benchmark::DoNotOptimize(Report::RenderImage(prepared, 0, 150).constBits());
    }
  }
  state.counters["pages"] = pages;
}

// ---------------------------------------------------------------------------
// The backup of the database file, while the program holds it open.

void BM_Backup_Program(benchmark::State& state) {
  const QString target = workDir().filePath("backup-program.bak");
  for (auto _ : state) {
    state.PauseTiming();
    QFile::remove(target);
    state.ResumeTiming();
    if (!DbMaintenance::CopyDatabaseTo(target)) state.SkipWithError("backup failed");
  }
  // The copy is packed (zstd at the setting's level): its size and how many
  // times smaller than the file it is.
  const double packed = double(QFileInfo(target).size());
  state.counters["MB"] = packed / 1e6;
  if (packed > 0)
    state.counters["ratio"] = double(QFileInfo(AppPaths::databasePath()).size()) / packed;
}

}  // namespace

int RunProbe(const QString& probe, int argc, char** argv) {
  QString dataDir;
  for (int i = 1; i < argc; ++i) {
    const QString a = QString::fromLocal8Bit(argv[i]);
    if (a.startsWith("--data=")) dataDir = a.mid(7);
  }
  if (probe == QLatin1String("start")) return StartProbe(argc, argv, dataDir);
  if (probe == QLatin1String("list-memory")) return ListMemoryProbe(argc, argv, dataDir);
  if (probe == QLatin1String("rows-memory")) return ListRowsProbe(argc, argv, dataDir);
  std::fprintf(stderr, "unknown probe %s\n", qPrintable(probe));
  return 2;
}

void RegisterProgramFigures() {
  benchmark::RegisterBenchmark("start/program", BM_StartToMainWindow)
      ->Unit(benchmark::kMillisecond)
      ->UseManualTime()
      ->Iterations(5);
  benchmark::RegisterBenchmark("memory/list_all", BM_ListMemory)
      ->Unit(benchmark::kMillisecond)
      ->UseManualTime()
      ->Iterations(1);
  benchmark::RegisterBenchmark("memory/list_rows", BM_ListRowsMemory)
      ->Unit(benchmark::kMillisecond)
      ->UseManualTime()
      ->Iterations(1);
  benchmark::RegisterBenchmark("report_a4/program", BM_ReportA4<true>)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime()
      ->MinTime(1.0);
  benchmark::RegisterBenchmark("report_a4/program_image", BM_ReportA4<false>)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime()
      ->MinTime(1.0);
  benchmark::RegisterBenchmark("backup/program", BM_Backup_Program)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime()
      ->MinTime(1.0);
}

}  // namespace bench
