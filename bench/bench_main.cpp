// bench_all: the figures of the program on a school's five years of data.
//
//   bench_all [--data=DIR] [--size=small|medium|full] [Google Benchmark flags]
//
// DIR is a data folder written by gen-data; it is copied into a temporary
// folder first, so the stores measured here never change it. Without --data a
// data set of --size (default small) is generated into the temporary folder.
//
// Where the work is a query, the same statement is also run bare through the
// SQLite C API on the same file, and the summary at the end prints the ratio.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "AppPaths.h"
#include "BenchCommon.h"
#include "Clock.h"
#include "DataGenerator.h"
#include "Database.h"
#include "FatalUi.h"
#include "LoginUsers.h"
#include "Schema.h"
#include "SettingsFile.h"
#include "ShippedTemplates.h"
#include "UiHandler.h"

using namespace bench;

namespace {

// ---------------------------------------------------------------------------
// Summary: each figure next to its bare statement and the issue's target.

class SummaryReporter : public benchmark::ConsoleReporter {
 public:
  // Colour is used only when stdout is a terminal, so output piped to a file gets the plain table.
  SummaryReporter() : ConsoleReporter(isatty(fileno(stdout)) ? OO_ColorTabular : OO_Tabular) {}
  // Keeps, for each benchmark name, the fastest iteration run. Aggregate rows such as mean or
  // median, and runs that reported an error, are skipped. The wall time, CPU time and counters are
  // stored together, so all three maps describe the same run. All runs are still passed on to the
  // console table.
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      if (r.run_type != Run::RT_Iteration || r.error_occurred) continue;
      // The adjusted time is in the run's own time unit, and dividing by the unit multiplier gives
      // seconds. For example, 250 in milliseconds divided by 1e3 gives 0.25 s.
      const double seconds =
          r.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(r.time_unit);
      // The key is the registered name without argument or repetition suffixes, so repetitions of
      // one figure compete for the same entry.
      const std::string& name = r.run_name.function_name;
      auto it = seconds_.find(name);
      // The comparison is strict, so when two runs tie the earlier one stays.
      if (it == seconds_.end() || seconds < it->second) {
        seconds_[name] = seconds;
        cpu_[name] = r.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(r.time_unit);
        counters_[name] = r.counters;
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  // Tells PrintSummary whether a figure ran at all, for example when --benchmark_filter left it
  // out.
  bool has(const std::string& name) const { return seconds_.count(name) > 0; }
  // Returns -1 for a missing name. Millis prints that as "-", and the ratio checks read it as "no
  // value".
  double get(const std::string& name) const {
    auto it = seconds_.find(name);
    return it == seconds_.end() ? -1 : it->second;
  }
  // Returns -1 when either the benchmark or its counter is missing.
  double counter(const std::string& name, const std::string& key) const {
    auto it = counters_.find(name);
    if (it == counters_.end()) return -1;
    auto c = it->second.find(key);
    return c == it->second.end() ? -1 : double(c->second);
  }
  double cpu(const std::string& name) const {
    auto it = cpu_.find(name);
    return it == cpu_.end() ? -1 : it->second;
  }

 private:
  // Holds the best wall time in seconds, per benchmark name.
  std::map<std::string, double> seconds_;  // wall clock
  std::map<std::string, double> cpu_;      // CPU time of the benchmark thread
  // Holds the user counters of that same best run.
  std::map<std::string, benchmark::UserCounters> counters_;
};

// One row of the summary. A row whose label starts with "#" is only a section heading, and its
// other fields are ignored.
struct Figure {
  const char* label;
  const char* program;  // benchmark name
  const char* bare;     // benchmark name of the bare statement, or nullptr
  // The ratio target is checked only when the bare figure also ran.
  double maxRatio;      // target as a ratio to `bare` (0: none)
  double maxSeconds;    // target in seconds (0: none)
  const char* target;   // the target as the issue words it
};

QString Millis(double s) {
  if (s < 0) return QStringLiteral("-");
  return s < 0.01 ? QString::number(s * 1000.0, 'f', 3) : QString::number(s * 1000.0, 'f', 1);
}

// Walks the fixed table in order and prints one line per figure that ran. It then adds two figures
// built from counters rather than times.
void PrintSummary(const SummaryReporter& rep) {
  // A label starting with "#" opens a section.
  static const Figure figures[] = {
      {"# the program: windows and functions", nullptr, nullptr, 0, 0, ""},
      {"program start to main window shown", "start/program", nullptr, 0, 0.3, "< 0.3 s"},
      {"全部单据: whole list into the window", "list_all/window", "list_all/bare", 1.5, 0,
       "<= 1.5 x bare"},
      {"全部单据: loaded, scrolled to the end", "list_all/window_scroll_end", "list_all/bare", 1.5,
       0, "<= 1.5 x bare"},
      {"全部单据: sorted by a title click", "list_all/window_sort", "list_all/bare", 1.5, 0,
       "<= 1.5 x bare"},
      {"当月单据 into the window", "list_month/window", "list_month/bare", 0, 0, ""},
      {"student lookup (receipt store)", "student_lookup/program", "student_lookup/bare", 0, 0.0005,
       "< 0.5 ms"},
      // The lookup's figure is the one above; this one adds repainting the nine
      // boxes it fills (the style's framed line edits), shown for reference.
      {"student lookup, window boxes painted", "student_lookup/window", "student_lookup/bare", 0, 0,
       ""},
      {"picker search, view updated", "picker_search/window", "picker_search/bare", 0, 0.002,
       "< 2 ms"},
      {"学生档案 search, one key stroke", "student_search/window", nullptr, 0, 0.02, "< 20 ms"},
      {"课程项目 search, one key stroke", "product_search/window", nullptr, 0, 0.02, "< 20 ms"},
      {"store 40-line receipt (receipt store)", "store_receipt_40/program", "store_receipt_40/bare",
       0, 0.005, "< 5 ms"},
      {"添加收据 of 40 lines, list on 全部单据", "add_receipt_40/window", nullptr, 0, 0, ""},
      {"receipt statistics window, all", "stat_receipt_all/window", "stat_receipt_all/bare", 0, 0,
       ""},
      {"receipt statistics window, one year", "stat_receipt_year/window", "stat_receipt_year/bare",
       1.2, 0, "<= 1.2 x bare"},
      {"sales statistics window, all", "stat_sale_all/window", "stat_sale_all/bare", 1.0, 0,
       "< bare"},
      {"sales statistics window, one year", "stat_sale_year/window", "stat_sale_year/bare", 0.5, 0,
       "< 0.5 x bare"},
      {"日结 of the busiest day (store)", "day_closing_busy/program", nullptr, 0, 0.05, "< 50 ms"},
      {"缴费记录 of a student (store)", "student_payments/program", nullptr, 0, 0.01, "< 10 ms"},
      {"A4 receipt prepared, written as PDF", "report_a4/program", nullptr, 0, 0, ""},
      {"A4 receipt prepared, drawn at 150 dpi", "report_a4/program_image", nullptr, 0, 0, ""},
      {"backup (the program's: copy, check, pack)", "backup/program", nullptr, 0, 2.0, "< 2 s"},
      {"# data layer: the same statement through Database and DataSet", nullptr, nullptr, 0, 0, ""},
      {"全部单据", "list_all/data", "list_all/bare", 0, 0, ""},
      {"当月单据", "list_month/data", "list_month/bare", 0, 0, ""},
      {"student lookup", "student_lookup/data", "student_lookup/bare", 0, 0, ""},
      {"picker search (2,000 items)", "picker_search/data", "picker_search/bare", 0, 0, ""},
      {"store 40-line receipt", "store_receipt_40/data", "store_receipt_40/bare", 0, 0, ""},
      {"one-row synchronous commit (floor)", "commit_one_row/bare", nullptr, 0, 0, ""},
      {"receipt statistics, all", "stat_receipt_all/data", "stat_receipt_all/bare", 0, 0, ""},
      {"receipt statistics, one year", "stat_receipt_year/data", "stat_receipt_year/bare", 0, 0,
       ""},
      {"sales statistics, all", "stat_sale_all/data", "stat_sale_all/bare", 0, 0, ""},
      {"sales statistics, one year", "stat_sale_year/data", "stat_sale_year/bare", 0, 0, ""},
      {"backup (backup API)", "backup/backup_api", nullptr, 0, 0, ""},
      {"backup (VACUUM INTO)", "backup/vacuum_into", nullptr, 0, 0, ""},
      {"backup (byte copy, not consistent)", "backup/file_copy", nullptr, 0, 0, ""},
  };
  // The counts and file size come from Prepare. The size is divided by 1e6, so it is shown in
  // decimal megabytes.
  std::printf("\nSummary (%s: %d receipts, %d lines, %d students, %d items, %.0f MB)\n",
              qPrintable(env().sourceLabel), env().receipts, env().lines, env().students,
              env().products, double(env().dbBytes) / 1e6);
  std::printf("%-36s %12s %12s %8s %12s %12s %9s  %-24s %s\n", "figure", "program ms", "bare ms",
              "ratio", "program cpu", "bare cpu", "cpu ratio", "target", "");
  for (const Figure& f : figures) {
    // The "+ 2" skips the "# " prefix of a heading label.
    if (f.label[0] == '#') {
      std::printf("-- %s\n", f.label + 2);
      continue;
    }
    // Figures left out by a filter print nothing, but their section heading still prints.
    if (!rep.has(f.program)) continue;
    const double p = rep.get(f.program);
    const double b = f.bare ? rep.get(f.bare) : -1;
    // A ratio exists only when the bare time is positive. Otherwise it is -1 and prints as "-".
    const double ratio = b > 0 ? p / b : -1;
    QString verdict;
    // The seconds check comes after the ratio check, so a figure with both targets is judged by
    // seconds. A figure with neither target, or with only a ratio target whose bare figure is
    // missing, gets an empty verdict.
    if (f.maxRatio > 0 && ratio > 0) verdict = ratio <= f.maxRatio ? "met" : "MISSED";
    if (f.maxSeconds > 0) verdict = p <= f.maxSeconds ? "met" : "MISSED";
    const double pc = rep.cpu(f.program);
    // The CPU ratio is computed inline below, in the same way as the wall ratio.
    const double bc = f.bare ? rep.cpu(f.bare) : -1;
    auto ratioText = [](double r) { return r > 0 ? QString::number(r, 'f', 2) : QString("-"); };
    std::printf("%-36s %12s %12s %8s %12s %12s %9s  %-24s %s\n", f.label, qPrintable(Millis(p)),
                qPrintable(Millis(b)), qPrintable(ratioText(ratio)), qPrintable(Millis(pc)),
                qPrintable(Millis(bc)), qPrintable(ratioText(bc > 0 ? pc / bc : -1)), f.target,
                qPrintable(verdict));
  }
  // Figures that are not times.
  if (rep.has("list_all/window") && rep.has("list_all/bare")) {
    // The counter is in milliseconds. It is turned into seconds so it can share Millis and be
    // compared with the bare wall time.
    const double first = rep.counter("list_all/window", "first_screen_ms") / 1000.0;
    const double bare = rep.get("list_all/bare");
    // This is met when the window's first screen arrives before the bare statement has read every
    // row. For example, 40 ms against 120 ms gives a ratio of 0.33, which is met.
    std::printf("%-36s %12s %12s %8s  %-24s %s\n", "全部单据: first screen and count",
                qPrintable(Millis(first)), qPrintable(Millis(bare)),
                qPrintable(QString::number(first / bare, 'f', 2)), "< bare read of all rows",
                first < bare ? "met" : "MISSED");
  }
  if (rep.has("memory/list_all")) {
    const double more = rep.counter("memory/list_all", "more_MB");
    // The rows-only line needs its own benchmark, and it is printed only when that benchmark ran
    // too.
    if (rep.has("memory/list_rows"))
      std::printf(
          "%-36s %9.1f MB on the heap as the receipt store returns them (%.0f bytes a "
          "row)\n",
          "全部单据 rows alone", rep.counter("memory/list_rows", "rows_MB"),
          rep.counter("memory/list_rows", "bytes_per_row"));
    // The verdict uses only the extra memory over the idle program, against 150 MB. The idle and
    // held amounts are shown for context.
    std::printf(
        "%-36s %9.1f MB more than the idle program (%.1f MB), %.1f MB held after  target < 150 "
        "MB  %s\n",
        "peak memory with 全部单据 open", more, rep.counter("memory/list_all", "idle_MB"),
        rep.counter("memory/list_all", "held_MB"), more < 150 ? "met" : "MISSED");
  }
}

// ---------------------------------------------------------------------------
// Setup.

bool CopyDataFolder(const QString& from, const QString& to) {
  // Copies only the database file, the settings file and the Template folder's files.
  QDir().mkpath(to);
  for (const QString& f : {QStringLiteral("Data.mdb"), QStringLiteral("Config.ini")}) {
    // A missing Config.ini is skipped, but a file that exists and fails to copy ends the copy with
    // false.
    if (QFileInfo::exists(from + "/" + f) && !QFile::copy(from + "/" + f, to + "/" + f))
      return false;
  }
  const QDir templates(from + "/Template");
  if (templates.exists()) {
    QDir().mkpath(to + "/Template");
    // A failed template copy is ignored here. Templates are installed again later in Prepare.
    for (const QString& f : templates.entryList(QDir::Files))
      QFile::copy(templates.filePath(f), to + "/Template/" + f);
  }
  // Success means only that the database file arrived.
  return QFileInfo::exists(to + "/Data.mdb");
}

// Order matters in this setup: the data lands in the work folder, the paths are set, the
// connection opens, the schema and templates are brought up to date, and then counts, clock, login
// and card numbers are filled in. Everything happens before any benchmark is registered or run.
void Prepare(const QString& source, BenchData::Size size) {
  const QString dir = workDir().filePath("Data");
  if (!source.isEmpty()) {
    // The absolute source path becomes the label in the summary header.
    if (!CopyDataFolder(QDir(source).absolutePath(), dir)) Die("cannot copy the data folder");
    env().sourceLabel = QDir(source).absolutePath();
  } else {
    BenchData::Options o;
    o.size = size;
    QString error;
    std::fprintf(stderr, "generating a data set into %s ...\n", qPrintable(dir));
    if (!BenchData::Generate(dir, o, nullptr, &error)) Die(qPrintable(error));
    env().sourceLabel = QStringLiteral("generated");
  }
  env().dataDir = dir;
  // The path is kept as UTF-8 bytes for the bare SQLite C API statements.
  env().dbPath = (dir + "/Data.mdb").toUtf8();
  // The size is read before any schema upgrade, so the header shows the copy as it was delivered
  // or generated.
  env().dbBytes = QFileInfo(dir + "/Data.mdb").size();
  // The program's data folder must point here before OpenConnection, so the connection opens the
  // copy.
  AppPaths::setDataDir(dir);
  if (!Database::OpenConnection(3, Database::kAccess)) Die("cannot open the data folder");
  // A data folder written before the sale keys gets them now, not inside a figure.
  if (!Schema::HasSaleKeys(Database::Connection())) {
    // The upgrade is timed only to report its one-off cost on stderr. That cost stays out of every
    // figure.
    QElapsedTimer t;
    t.start();
    QSqlDatabase db = Database::Connection();
    QString error;
    if (!Schema::Upgrade(db, &error)) Die(qPrintable("cannot add the sale keys: " + error));
    std::fprintf(stderr, "sale keys added to the data folder's copy in %.1f s\n",
                 double(t.elapsed()) / 1000.0);
  }
  // A data folder written before the templates existed gets the shipped ones.
  if (!InstallShippedTemplates(AppPaths::templateDir())) Die("cannot install the templates");

  // Returns the first column of the first row as text, or an empty string when there is no row.
  // toInt() of an empty string gives 0.
  auto scalar = [](const char* sql) {
    Stmt st(Bare(), sql);
    return st.step() ? QString::fromStdString(st.text(0)) : QString();
  };
  env().receipts = scalar("select count(*) from tb_ReceiptMain").toInt();
  env().lines = scalar("select count(*) from tb_ReceiptDetail").toInt();
  env().students = scalar("select count(*) from tb_Student").toInt();
  env().products = scalar("select count(*) from tb_Product").toInt();
  // Only the first ten characters, the yyyy-MM-dd part of the stored timestamp, are parsed.
  env().firstDay = QDate::fromString(scalar("select min(ReceiptDate) from tb_ReceiptMain").left(10),
                                     "yyyy-MM-dd");
  env().lastDay = QDate::fromString(scalar("select max(ReceiptDate) from tb_ReceiptMain").left(10),
                                    "yyyy-MM-dd");
  // If no receipt date parses, lastDay stays invalid and the run stops here.
  if (!env().lastDay.isValid()) Die("the data folder holds no receipts");
  // "Now" is the last day of the data, so the current month has its receipts.
  Clock::setNow(QDateTime(env().lastDay, QTime(17, 30)));
  // Windows open at start without asking for a login.
  if (!LoginUsers::SetDirectLogin(true)) Die("cannot set the direct login");
  // The modulo filter thins the students to a sample ordered by ID. The lookup figures draw card
  // numbers from this list.
  Stmt st(Bare(), "select StudentCardNo from tb_Student where ID % 97 = 1 order by ID");
  while (st.step()) env().cardNos << QString::fromStdString(st.text(0));
  if (env().cardNos.isEmpty()) Die("the data folder holds no students");
}

}  // namespace

// Startup order matters: the platform comes first, then the probe check, own flags, a possible
// hand-off, QApplication, setup, registration, benchmark flags, and finally the runs.
int main(int argc, char** argv) {
  // Set before any QApplication exists, so windows can be created and shown without a display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  for (int i = 1; i < argc; ++i) {
    const QString a = QString::fromLocal8Bit(argv[i]);
    // The probe is checked before anything else is parsed or constructed. A child started with
    // --probe=..., as bench_pgsql starts one, goes straight to RunProbe with the untouched argv.
    if (a.startsWith("--probe=")) return RunProbe(a.mid(8), argc, argv);
  }
  // Our own flags come out before Google Benchmark reads the rest.
  QString source;
  BenchData::Size size = BenchData::Size::Small;
  // Starts at index 0 so argv[0] stays first for QApplication and Google Benchmark. The pointers
  // refer into argv and are not copies.
  std::vector<char*> rest;
  for (int i = 0; i < argc; ++i) {
    const QString a = QString::fromLocal8Bit(argv[i]);
    if (a.startsWith("--data=")) {
      source = a.mid(7);
    } else if (a.startsWith("--size=")) {
      // An unknown size name stops the run before any work is done.
      if (!BenchData::ParseSize(a.mid(7), &size)) Die("--size: small, medium or full");
    } else {
      rest.push_back(argv[i]);
    }
  }
  // A data folder of the server kind: its figures are bench_pgsql's, on a
  // copy of its database.
  if (!source.isEmpty() &&
      SettingsFile::ReadIniString("Main", "DatabaseKind", "access", source + "/Config.ini")
              .trimmed()
              .toLower() == Database::kPgsql) {
    std::fprintf(stderr, "a data folder of the server kind: running bench_pgsql on it\n");
    QCoreApplication core(argc, argv);
    // Runs bench_pgsql from this executable's own directory and returns its exit code as this
    // program's result.
    return QProcess::execute(QCoreApplication::applicationDirPath() + "/bench_pgsql",
                             {"--server-folder=" + QDir(source).absolutePath()});
  }
  // QApplication takes the count by reference and removes the options it recognises from rest.
  // Google Benchmark then sees only what remains.
  int restCount = int(rest.size());
  QApplication app(restCount, rest.data());
  env().self = QCoreApplication::applicationFilePath();
  FatalUi ui;
  // The handler is installed before Prepare, so UI calls made during setup already go to it.
  UiHandler::install(&ui);
  Prepare(source, size);
  RegisterDataFigures();
  RegisterProgramFigures();
  RegisterWindowFigures();
  RegisterStatFigures();
  RegisterSearchFigures();
  // Initialize comes after registration so that flags such as --benchmark_filter apply to the
  // registered figures.
  benchmark::Initialize(&restCount, rest.data());
  // Any argument left unrecognised ends the run with status 1 before anything is measured.
  if (benchmark::ReportUnrecognizedArguments(restCount, rest.data())) return 1;
  SummaryReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // The summary prints after all runs, from the best run the reporter kept for each figure.
  PrintSummary(reporter);
  benchmark::Shutdown();
  // Closed after Shutdown, once no benchmark can use the connections any more.
  Database::CloseAll();
  return 0;
}
