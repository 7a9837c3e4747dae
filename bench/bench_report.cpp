// The report engine on an A4 receipt of 40 lines: laying out the pages, then
// painting them into a PDF file and into an image.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QTemporaryDir>

#include "ReportEngine.h"
#include "ReportIO.h"
#include "ReportRender.h"
#include "ShippedTemplates.h"

namespace {

// Reads the shipped A4 template with adaptive row count from the embedded resources, and stops the
// whole run through qFatal with the reader's error text if that fails, so every figure below uses
// the same template.
Report::ReportTemplate a4Template() {
  ShippedTemplateNames();  // registers the embedded templates
  Report::ReportTemplate t;
  QString error;
  if (!Report::ReadTemplate(QStringLiteral(":/templates/A4纸张（自适应行数）.fr3"), &t, &error))
    qFatal("%s", qPrintable(error));
  return t;
}

// Three datasets: "Main" with one row of receipt header fields, "Setting" with one row of titles
// and remarks, and "Detail" with `lines` rows.
Report::ReportData receipt(int lines) {
  Report::ReportData d;
  d.add({QStringLiteral("Main"),
         {"ReceiptNO", "ReceiptDate", "StudentName", "StudentCardNo", "SchoolName", "MajorName",
          "TotalMoney", "TotalMoneyBig", "PayType", "Accountant", "Recheck", "Cashier"},
         {{QStringLiteral("R20240506001"), QStringLiteral("2024-05-06 10:11:12"),
           QStringLiteral("张小明"), QStringLiteral("S2024001"), QStringLiteral("实验小学"),
           QStringLiteral("少儿钢琴"), 4820.0, QStringLiteral("肆仟捌佰贰拾元整"),
           QStringLiteral("微信"), QStringLiteral("李会计"), QStringLiteral("赵复核"),
           QStringLiteral("孙出纳")}}});
  d.add({QStringLiteral("Setting"),
         {"ReceiptTitle", "RightRemark", "BottomRemark"},
         {{QStringLiteral("收 款 收 据"), QStringLiteral("①存根(白)  ②客户(红)  ③财务(黄)"),
           QStringLiteral("地址：人民路1号\r\n电话：010-12345678")}}});
  Report::Dataset detail{QStringLiteral("Detail"),
                         {"index", "Product", "ProUnit", "Num", "Price", "SubTotal", "Remark"},
                         {}};
  // Rows are numbered from 1, and Price and SubTotal are 100.5 + i: for 40 lines, row 1 costs
  // 101.5 and row 40 costs 140.5.
  for (int i = 1; i <= lines; ++i)
    detail.rows.append({i, QStringLiteral("课程%1 钢琴基础").arg(i), QStringLiteral("学期"), 1,
                        100.5 + i, 100.5 + i, QStringLiteral("备注%1").arg(i)});
  d.add(detail);
  return d;
}

// Template and data are built before the loop, so only the layout of the pages is timed.
void BM_Prepare(benchmark::State& state) {
  const Report::ReportTemplate t = a4Template();
  const Report::ReportData d = receipt(40);
  for (auto _ : state) benchmark::DoNotOptimize(Report::Prepare(t, d));
}
BENCHMARK(BM_Prepare)->Unit(benchmark::kMicrosecond);

// Each iteration lays the pages out again and overwrites the same file in the temporary directory;
// a failed export marks the figure as failed.
void BM_PrepareAndPdf(benchmark::State& state) {
  const Report::ReportTemplate t = a4Template();
  const Report::ReportData d = receipt(40);
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("r.pdf"));
  for (auto _ : state) {
    QString error;
    if (!Report::ExportPdf(Report::Prepare(t, d), file, &error)) state.SkipWithError("no PDF");
  }
}
BENCHMARK(BM_PrepareAndPdf)->Unit(benchmark::kMillisecond);

void BM_PrepareAndImage(benchmark::State& state) {
  const Report::ReportTemplate t = a4Template();
  const Report::ReportData d = receipt(40);
  // The argument is the resolution, 96 or 300 as registered below, and every laid-out page is
  // rendered at it.
  const double dpi = double(state.range(0));
  for (auto _ : state) {
    const Report::PreparedReport r = Report::Prepare(t, d);
    for (int p = 0; p < r.pages.size(); ++p)
      benchmark::DoNotOptimize(Report::RenderImage(r, p, dpi));
  }
}
BENCHMARK(BM_PrepareAndImage)->Arg(96)->Arg(300)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Set before QGuiApplication is constructed, so the run needs no display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
