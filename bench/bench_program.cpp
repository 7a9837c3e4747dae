// The program's own windows and functions on the data set: program start to
// the main window, the backup, and (as they exist) the work windows.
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
#include "DbMaintenance.h"
#include "ufrmMain.h"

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
  TApplication app(argc, argv);
  QApplication::setApplicationDisplayName(QStringLiteral("Vesmor教育培训学校收据打印软件 V2.0"));
  AppPaths::setDataDir(dataDir);
  ApplyLook();
  if (!PrepareDataFolder()) return 1;
  TfrmMain frmMain;
  FirstPaint watch(&frmMain, [&] {
    std::printf("shown_ms %.3f\n", double(timer.nsecsElapsed()) / 1e6);
    std::fflush(stdout);
    std::_Exit(0);
  });
  QTimer::singleShot(0, &frmMain, [&frmMain] { ShowMaximizedOnDesktop(&frmMain); });
  QTimer::singleShot(30000, [] { std::_Exit(4); });
  return app.exec();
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
// The backup of the database file, while the program holds it open.

void BM_Backup_Program(benchmark::State& state) {
  const QString target = workDir().filePath("backup-program.bak");
  for (auto _ : state) {
    state.PauseTiming();
    QFile::remove(target);
    state.ResumeTiming();
    if (!DbMaintenance::CopyDatabaseTo(target)) state.SkipWithError("backup failed");
  }
  state.counters["MB"] = double(QFileInfo(target).size()) / 1e6;
}

}  // namespace

int RunProbe(const QString& probe, int argc, char** argv) {
  QString dataDir;
  for (int i = 1; i < argc; ++i) {
    const QString a = QString::fromLocal8Bit(argv[i]);
    if (a.startsWith("--data=")) dataDir = a.mid(7);
  }
  if (probe == QLatin1String("start")) return StartProbe(argc, argv, dataDir);
  std::fprintf(stderr, "unknown probe %s\n", qPrintable(probe));
  return 2;
}

void RegisterProgramFigures() {
  benchmark::RegisterBenchmark("start/program", BM_StartToMainWindow)
      ->Unit(benchmark::kMillisecond)
      ->UseManualTime()
      ->Iterations(5);
  benchmark::RegisterBenchmark("backup/program", BM_Backup_Program)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime()
      ->MinTime(1.0);
}

}  // namespace bench
