// Printing a stored receipt through a template: data, messages, PDF, preview.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTimer>
#include <QtTest>

#include <QLabel>
#include <QProcess>

#include "AppPaths.h"
#include "Database.h"
#include "PrintOptions.h"
#include "ReceiptFixture.h"
#include "ReceiptPrinting.h"
#include "ReportEngine.h"
#include "ReportPreview.h"
#include "ShippedTemplates.h"
#include "TestSupport.h"

using namespace ReceiptFixture;

namespace {

// The template name most tests print with; it has to match one of the installed shipped templates.
const QString kA4Fixed = QStringLiteral("A4纸张（固定行数）");

// Text without the blanks and line breaks pdftotext puts between table cells.
QString squeezed(const QString& s) {
  // Drops every whitespace character, so text split across table cells or laid out one character
  // per line compares as one run.
  QString out;
  for (const QChar c : s)
    if (!c.isSpace()) out += c;
  return out;
}

// The QFile closes on destruction, so the bytes are on disk once the helper returns. A failed open
// returns only from this helper.
void writeFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

// Runs `check` on the preview window once it is shown, then closes it.
void onPreview(std::function<void(Report::ReportPreview*)> check) {
  // A zero-delay timer fires once the event loop runs, which here is inside the modal preview's
  // own loop. If no ReportPreview is the active modal widget at that moment, check never runs, and
  // the flags the test reads afterwards keep their starting values.
  QTimer::singleShot(0, [check] {
    auto* preview = qobject_cast<Report::ReportPreview*>(QApplication::activeModalWidget());
    if (!preview) return;
    check(preview);
    preview->close();
  });
}

}  // namespace

class TestReceiptPrinting : public QObject {
  Q_OBJECT
 private slots:
  void init();
  void cleanup();
  void pdfHoldsTheReceipt();
  void everyShippedTemplatePrints_data();
  void everyShippedTemplatePrints();
  void datasetsAsBound();
  void picturesOnlyWhenFilesExist();
  void missingStudentStillPrintsLines();
  void refusedRuns_data();
  void refusedRuns();
  void brokenTemplateNamesFileAndLine();
  void previewShowsPagesAndExportsPdf();
  void pdfAsksForAFileName();
  void longReceiptSpansPages();
  void slipsOfFixedRows_data();
  void slipsOfFixedRows();
  void longTextEndsWithEllipsisAndPreviewSaysSo();
  void pricesAsTypedAndFinancialCapitals();

 private:
  TempData* data_ = nullptr;
  TestUi* ui_ = nullptr;
};

// Every test starts from a fresh database holding the installed templates, one student, and
// receipt R20240506001 with three detail lines.
void TestReceiptPrinting::init() {
  data_ = new TempData;
  ui_ = new TestUi;
  QVERIFY(Database::OpenConnection(3, QString()));
  QVERIFY(InstallShippedTemplates(AppPaths::templateDir()));
  AddStudent();
  AddReceipt(QStringLiteral("R20240506001"), 3);
}

// Fails on any unconsumed message, then removes the UI handler and the temporary data.
void TestReceiptPrinting::cleanup() {
  VERIFY_NO_REPORTS(*ui_);
  delete ui_;
  delete data_;
}

// Setting a custom title and a remark with "\r\n" breaks checks that both reach the PDF and that
// the remark prints as separate lines.
void TestReceiptPrinting::pdfHoldsTheReceipt() {
  Database::UpdateSql("update tb_PrintSetting set ReceiptTitle = ?, BottomRemark = ? where id = 1",
                      {QStringLiteral("阳光艺术培训学校"),
                       QStringLiteral("地址：人民路1号\r\n电话：010-12345678\r\n欢迎再次光临")});
  const QString pdf = data_->root() + "/r.pdf";
  QVERIFY(PrintReceipt("R20240506001", kA4Fixed, PrintMode::Pdf, nullptr, pdf));
  // Because a target file was passed, no dialog is opened and no completion message is shown.
  QCOMPARE(ui_->shown().size(), 0);  // a given file name is written without a message
  const QString text = PdfText(pdf);
  QVERIFY2(!text.isEmpty(), "pdftotext read nothing");
  // Each expected string is also the failure message, so the first missing one is named.
  for (const char* s : {"阳光艺术培训学校",
                        "NO.R20240506001",
                        "2024 年 05 月 06 日",
                        "张小明",
                        "S2024001",
                        "实验小学",
                        "少儿钢琴",
                        "13800138000",
                        "钢琴课",
                        "课程2",
                        "课程3",
                        "1,234.50",
                        "102.00",
                        "103.00",
                        "壹仟贰佰叁拾肆元伍角整",
                        "￥1,439.50",
                        "微信",
                        "李会计",
                        "赵复核",
                        "孙出纳",
                        "地址：人民路1号",
                        "电话：010-12345678",
                        "欢迎再次光临",
                        "备注1",
                        "学期"})
    QVERIFY2(text.contains(QString::fromUtf8(s)), s);
  // The right remark runs down the page one character under the other.
  QVERIFY(squeezed(text).contains(QStringLiteral("①存根(白)②客户(红)③财务(黄)")));
}

// One data row per shipped template, tagged with its name, so a failure names the template.
void TestReceiptPrinting::everyShippedTemplatePrints_data() {
  QTest::addColumn<QString>("name");
  for (const QString& n : ShippedTemplateNames()) QTest::newRow(n.toUtf8()) << n;
}

// Every template must carry the header, totals, payment and signatures.
void TestReceiptPrinting::everyShippedTemplatePrints() {
  QFETCH(QString, name);
  const QString pdf = data_->root() + "/t.pdf";
  QVERIFY(PrintReceipt("R20240506001", name, PrintMode::Pdf, nullptr, pdf));
  const QString text = PdfText(pdf);
  for (const char* s : {"收 款 收 据", "NO.R20240506001", "2024 年 05 月 06 日", "张小明",
                        "壹仟贰佰叁拾肆元伍角整", "￥1,439.50", "微信", "孙出纳", "欢迎您再次光临"})
    QVERIFY2(text.contains(QString::fromUtf8(s)), s);
  // Templates whose name contains 无明细 print no detail lines, so the line checks apply only to the
  // others.
  if (!name.contains(QStringLiteral("无明细"))) {
    QVERIFY(text.contains(QStringLiteral("钢琴课")));
    QVERIFY(text.contains(QStringLiteral("课程3")));
  }
  // Nothing left unfilled.
  static const QRegularExpression unfilled(QStringLiteral("\\[(Main|Detail|Setting)\\."));
  // Any "[Main.", "[Detail." or "[Setting." left in the text is a field that was not filled. The
  // whole text is printed on failure.
  QVERIFY2(!text.contains(unfilled), qPrintable(text));
  // A folder of sample pages for looking at them: VESMOR_SAMPLE_DIR=/some/dir.
  const QString samples = qEnvironmentVariable("VESMOR_SAMPLE_DIR");
  // Copies each template's PDF out only when the sample variable is set.
  if (!samples.isEmpty()) QFile::copy(pdf, samples + "/" + name + ".pdf");
}

void TestReceiptPrinting::datasetsAsBound() {
  // A second receipt with two lines checks that Detail is filtered by receipt number: three lines,
  // not five.
  AddReceipt(QStringLiteral("R2"), 2);
  const Report::ReportData d = LoadReceiptData(QStringLiteral("R20240506001"));
  const Report::Dataset* main = d.dataset("Main");
  const Report::Dataset* detail = d.dataset("Detail");
  const Report::Dataset* setting = d.dataset("Setting");
  QVERIFY(main && detail && setting);
  // Main holds exactly one row, with header and student columns joined side by side.
  QCOMPARE(main->rows.size(), 1);
  // Header columns and student view columns side by side.
  for (const char* f :
       {"ID",          "ReceiptNO", "ReceiptDate", "CardNo",        "PayType",     "Accountant",
        "Recheck",     "Cashier",   "TotalMoney",  "TotalMoneyBig", "Remark",      "StudentCardNo",
        "StudentName", "Sex",       "SchoolName",  "MajorName",     "TeacherName", "StudyTimeName",
        "Phone",       "QQ",        "IDcard",      "Addr"})
    QVERIFY2(main->fieldIndex(QLatin1String(f)) >= 0, f);
  QCOMPARE(main->value(0, "TeacherName").toString(), QStringLiteral("王老师"));
  QCOMPARE(detail->rows.size(), 3);  // only this receipt's lines, in stored order
  QCOMPARE(detail->value(0, "Product").toString(), QStringLiteral("钢琴课"));
  QCOMPARE(detail->value(2, "Product").toString(), QStringLiteral("课程3"));
  QCOMPARE(detail->value(0, "Money5").toString(), QStringLiteral("2"));  // 1234.50
  QCOMPARE(setting->rows.size(), 1);
  QCOMPARE(setting->value(0, "ReceiptTitle").toString(), QStringLiteral("收 款 收 据"));
}

// The logo file exists and decodes, so picLogo is supplied and drawn once on the first page. The
// QR path names no file, so picQRCode is left out.
void TestReceiptPrinting::picturesOnlyWhenFilesExist() {
  const QString logo = data_->root() + "/logo.png";
  QImage img(40, 10, QImage::Format_RGB32);
  img.fill(Qt::blue);
  QVERIFY(img.save(logo));
  const QString broken = data_->root() + "/broken.png";
  writeFile(broken, "not a picture");
  Database::UpdateSql("update tb_PrintSetting set Logo = ?, QRCode = ? where id = 1",
                      {logo, data_->root() + "/missing.png"});
  Report::ReportData d = LoadReceiptData("R20240506001");
  QVERIFY(d.pictures.contains("picLogo"));
  QVERIFY(!d.pictures.contains("picQRCode"));
  Report::PreparedReport r;
  QVERIFY(PrepareReceipt("R20240506001", kA4Fixed, &r));
  int logos = 0;
  for (const Report::PreparedItem& it : r.pages[0].items)
    if (it.object.name == "picLogo" && !it.image.isNull()) ++logos;
  QCOMPARE(logos, 1);

  // A picture that cannot be read prints nothing and says nothing.
  Database::UpdateSql("update tb_PrintSetting set Logo = ? where id = 1", {broken});
  QVERIFY(!LoadReceiptData("R20240506001").pictures.contains("picLogo"));
  QVERIFY(
      PrintReceipt("R20240506001", kA4Fixed, PrintMode::Pdf, nullptr, data_->root() + "/x.pdf"));
  QCOMPARE(ui_->shown().size(), 0);
}

// With the student and settings rows gone, Main and Setting come back empty. Detail still has the
// receipt's three lines, so the PDF prints them without a name.
void TestReceiptPrinting::missingStudentStillPrintsLines() {
  Database::DeleteSql("delete from tb_Student", {});
  Database::DeleteSql("delete from tb_PrintSetting", {});
  const Report::ReportData d = LoadReceiptData("R20240506001");
  QCOMPARE(d.dataset("Main")->rows.size(), 0);
  QCOMPARE(d.dataset("Setting")->rows.size(), 0);
  QCOMPARE(d.dataset("Detail")->rows.size(), 3);
  const QString pdf = data_->root() + "/s.pdf";
  QVERIFY(PrintReceipt("R20240506001", kA4Fixed, PrintMode::Pdf, nullptr, pdf));
  const QString text = PdfText(pdf);
  QVERIFY(text.contains(QStringLiteral("钢琴课")));
  QVERIFY(!text.contains(QStringLiteral("张小明")));
}

// "@dir" and "@file" are markers that refusedRuns replaces with native paths. The template folder
// is only known at run time.
void TestReceiptPrinting::refusedRuns_data() {
  QTest::addColumn<QString>("receiptNo");
  QTest::addColumn<QString>("templateName");
  QTest::addColumn<int>("kind");
  QTest::addColumn<QString>("mustContain");
  const int hint = int(UiHandler::Kind::Hint), error = int(UiHandler::Kind::Error);
  QTest::newRow("no receipt selected") << "" << kA4Fixed << hint << "请先在收据列表中选择";
  QTest::newRow("unknown receipt") << "NOPE" << kA4Fixed << hint << "NOPE";
  QTest::newRow("no template chosen") << "R20240506001"
                                      << "" << error << "@dir";
  QTest::newRow("template file missing") << "R20240506001"
                                         << "不存在" << error << "@file";
}

void TestReceiptPrinting::refusedRuns() {
  QFETCH(QString, receiptNo);
  QFETCH(QString, templateName);
  QFETCH(int, kind);
  QFETCH(QString, mustContain);
  // The expected path uses native separators, matching the text of the message.
  if (mustContain == "@dir") mustContain = QDir::toNativeSeparators(AppPaths::templateDir());
  if (mustContain == "@file")
    mustContain = QDir::toNativeSeparators(AppPaths::templateDir() + "/不存在.fr3");
  const QString pdf = data_->root() + "/no.pdf";
  // Every mode must refuse in the same way, with exactly one message of the expected kind;
  // clearing the handler keeps each mode's count separate.
  for (PrintMode mode : {PrintMode::Pdf, PrintMode::Preview, PrintMode::Print}) {
    ui_->clear();
    QVERIFY(!PrintReceipt(receiptNo, templateName, mode, nullptr, pdf));
    QCOMPARE(ui_->shown().size(), 1);
    QCOMPARE(int(ui_->shown()[0].kind), kind);
    QVERIFY2(ui_->shown()[0].text.contains(mustContain), qPrintable(ui_->shown()[0].text));
  }
  // A refused run never creates the target file, whatever the mode.
  QVERIFY(!QFile::exists(pdf));
}

void TestReceiptPrinting::brokenTemplateNamesFileAndLine() {
  const QString file = AppPaths::templateDir() + "/坏的.fr3";
  writeFile(file, "<report>\n<page/>\n<band type=\"x\"/>\n</report>");
  QVERIFY(!PrintReceipt("R20240506001", QStringLiteral("坏的"), PrintMode::Pdf, nullptr,
                        data_->root() + "/b.pdf"));
  QCOMPARE(ui_->count(UiHandler::Kind::Error), 1);
  QVERIFY(ui_->lastText().contains(QDir::toNativeSeparators(file)));
  QVERIFY(ui_->lastText().contains(QStringLiteral("第 3 行")));
}

void TestReceiptPrinting::previewShowsPagesAndExportsPdf() {
  const QString pdf = data_->root() + "/preview.pdf";
  // The name is queued without an extension; the file checked below is preview.pdf.
  ui_->fileNames.enqueue(data_->root() + "/preview");  // the extension is added
  int pages = -1;
  bool exported = false;
  onPreview([&](Report::ReportPreview* p) {
    pages = p->report().pages.size();
    exported = p->exportPdf();
    // A picture of the window for looking at it: VESMOR_SAMPLE_DIR=/some/dir.
    const QString samples = qEnvironmentVariable("VESMOR_SAMPLE_DIR");
    if (!samples.isEmpty()) p->grab().save(samples + "/preview.png");
  });
  // PrintReceipt returns only after the preview closes, so pages and exported are set by then.
  QVERIFY(PrintReceipt("R20240506001", kA4Fixed, PrintMode::Preview, nullptr));
  QCOMPARE(pages, 1);
  QVERIFY(exported);
  QCOMPARE(ui_->dialogTitles, QStringList{QStringLiteral("导出PDF")});
  QVERIFY(PdfText(pdf).contains(QStringLiteral("钢琴课")));
  // Exactly one completion message, from the export; the preview itself reports nothing.
  QCOMPARE(ui_->count(UiHandler::Kind::Done), 1);
}

void TestReceiptPrinting::pdfAsksForAFileName() {
  // Cancelled: nothing written, nothing said.
  QVERIFY(!PrintReceipt("R20240506001", kA4Fixed, PrintMode::Pdf, nullptr));
  QCOMPARE(ui_->dialogTitles.size(), 1);
  QCOMPARE(ui_->shown().size(), 0);
  const QString pdf = data_->root() + "/asked.pdf";
  ui_->fileNames.enqueue(pdf);
  QVERIFY(PrintReceipt("R20240506001", kA4Fixed, PrintMode::Pdf, nullptr));
  QVERIFY(QFile::exists(pdf));
  // The handler is not cleared between calls, so these counts add up across the three runs.
  QCOMPARE(ui_->count(UiHandler::Kind::Done), 1);
  QVERIFY(ui_->lastText().contains(QDir::toNativeSeparators(pdf)));
  // A folder that cannot be written: an error, no crash.
  ui_->fileNames.enqueue(data_->root() + "/no/such/folder/x.pdf");
  // Writing into a missing folder fails with one error.
  QVERIFY(!PrintReceipt("R20240506001", kA4Fixed, PrintMode::Pdf, nullptr));
  QCOMPARE(ui_->count(UiHandler::Kind::Error), 1);
}

void TestReceiptPrinting::longReceiptSpansPages() {
  // 40 lines: at 20 per page A4 needs 2 pages, and at 8 per page 三等分 needs 5. The adaptive
  // template must print every line.
  AddReceipt(QStringLiteral("R40"), 40);
  Report::PreparedReport r;
  QVERIFY(PrepareReceipt("R40", kA4Fixed, &r));
  QCOMPARE(r.pages.size(), 2);  // 20 lines per page
  QVERIFY(PrepareReceipt("R40", QStringLiteral("三等分（固定行数）"), &r));
  QCOMPARE(r.pages.size(), 5);  // 8 lines per page
  const QString pdf = data_->root() + "/long.pdf";
  QVERIFY(
      PrintReceipt("R40", QStringLiteral("二等分（自适应行数）"), PrintMode::Pdf, nullptr, pdf));
  const QString text = PdfText(pdf);
  // Starts at 2 because the fixture's first line is 钢琴课 and the others are 课程N.
  for (int i = 2; i <= 40; ++i)
    QVERIFY2(text.contains(QStringLiteral("课程%1").arg(i)), qPrintable(QString::number(i)));
}

// Text of one page of a PDF file.
static QString pdfPageText(const QString& pdf, int page) {
  // Extracts one page to standard output. The result is empty if pdftotext cannot start or does
  // not finish within 60 seconds.
  QProcess p;
  p.start(
      QStringLiteral("pdftotext"),
      {QStringLiteral("-enc"), QStringLiteral("UTF-8"), QStringLiteral("-f"), QString::number(page),
       QStringLiteral("-l"), QString::number(page), pdf, QStringLiteral("-")});
  if (!p.waitForFinished(60000)) return QString();
  return QString::fromUtf8(p.readAllStandardOutput());
}

// A receipt over several slips: every slip with the header and its page mark,
// the totals, payment and signatures on the last, "（续下页）" on the others.
void TestReceiptPrinting::slipsOfFixedRows_data() {
  // Three templates × five line counts give 15 rows. Counts of 8, 9, 16 and 17 sit at and just
  // past multiples of 8, and 40 spans several slips.
  QTest::addColumn<QString>("name");
  QTest::addColumn<int>("lines");
  QTest::addColumn<int>("perSlip");
  for (const auto& [name, perSlip] : {std::pair{QStringLiteral("三等分（固定行数）"), 8},
                                      std::pair{QStringLiteral("二等分（固定行数）"), 8},
                                      std::pair{QStringLiteral("A4纸张（固定行数）"), 20}})
    for (int lines : {8, 9, 16, 17, 40})
      QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(name).arg(lines)))
          << name << lines << perSlip;
}

void TestReceiptPrinting::slipsOfFixedRows() {
  QFETCH(QString, name);
  QFETCH(int, lines);
  QFETCH(int, perSlip);
  const QString no = QStringLiteral("L%1").arg(lines);
  AddReceipt(no, lines);
  const QString pdf = data_->root() + "/slips.pdf";
  QVERIFY(PrintReceipt(no, name, PrintMode::Pdf, nullptr, pdf));
  // Ceiling division, e.g. 17 lines at 8 per slip: (17+7)/8 = 3 slips; at 20 per slip: (17+19)/20
  // = 1.
  const int slips = (lines + perSlip - 1) / perSlip;
  QVERIFY(!pdfPageText(pdf, slips).isEmpty());
  // The page after the last must give no text, so no blank extra slip is printed.
  QVERIFY(pdfPageText(pdf, slips + 1).trimmed().isEmpty());
  for (int page = 1; page <= slips; ++page) {
    const QString text = pdfPageText(pdf, page);
    const bool last = page == slips;
    const QString why = QStringLiteral("page %1: %2").arg(page).arg(text.left(600));
    QVERIFY2(text.contains(QStringLiteral("NO.%1").arg(no)), qPrintable(why));
    QVERIFY2(text.contains(QStringLiteral("张小明")), qPrintable(why));
    QVERIFY2(text.contains(QStringLiteral("2024 年 05 月 06 日")), qPrintable(why));
    QVERIFY2(text.contains(QStringLiteral("第 %1 页 共 %2 页").arg(page).arg(slips)),
             qPrintable(why));
    QCOMPARE(text.contains(QStringLiteral("（续下页）")), !last);
    QCOMPARE(text.contains(QStringLiteral("合计人民币（大写）")), last);
    QCOMPARE(text.contains(QStringLiteral("孙出纳")), last);
    QCOMPARE(text.contains(QStringLiteral("微信")), last);
    // The page's own lines, none of the next page's.
    const int first = (page - 1) * perSlip + 1;
    const int end = qMin(lines, page * perSlip);
    for (int line = qMax(2, first); line <= end; ++line)
      QVERIFY2(text.contains(QStringLiteral("课程%1").arg(line)), qPrintable(why));
    if (end < lines) QVERIFY(!text.contains(QStringLiteral("课程%1").arg(end + 1)));
  }
  // Pages to look at: VESMOR_SAMPLE_DIR=/some/dir.
  const QString samples = qEnvironmentVariable("VESMOR_SAMPLE_DIR");
  // The data tag names each copied PDF, so the 15 rows do not overwrite each other.
  if (!samples.isEmpty()) QFile::copy(pdf, samples + "/" + QTest::currentDataTag() + ".pdf");
}

// A remark of thousands of lines on 三等分无明细: what fits, ending with "…",
// and the preview tells it did not fit.
void TestReceiptPrinting::longTextEndsWithEllipsisAndPreviewSaysSo() {
  QStringList remark;
  // 3276 lines joined by "\r\n", far more than the no-detail slip can hold.
  for (int i = 1; i <= 3276; ++i) remark << QStringLiteral("备注第%1行").arg(i);
  QVERIFY(Database::UpdateSql("update tb_ReceiptMain set Remark = ? where ReceiptNO = ?",
                              {remark.join("\r\n"), QStringLiteral("R20240506001")}));
  const QString name = QStringLiteral("三等分无明细");
  const QString pdf = data_->root() + "/remark.pdf";
  QVERIFY(PrintReceipt("R20240506001", name, PrintMode::Pdf, nullptr, pdf));
  const QString text = PdfText(pdf);
  QVERIFY(text.contains(QStringLiteral("备注第1行")));
  // U+2026 marks where the remark was cut; the last line must be missing.
  QVERIFY(text.contains(QChar(0x2026)));
  QVERIFY(!text.contains(QStringLiteral("备注第3276行")));
  bool noted = false;
  onPreview([&](Report::ReportPreview* p) {
    // noted is set only if the label exists, is visible and mentions the ellipsis.
    auto* label = p->findChild<QLabel*>(QStringLiteral("lblCutTexts"));
    noted = label && !label->isHidden() && label->text().contains(QStringLiteral("…"));
  });
  QVERIFY(PrintReceipt("R20240506001", name, PrintMode::Preview, nullptr));
  QVERIFY(noted);
  // A receipt whose texts fit says nothing of it.
  QVERIFY(Database::UpdateSql("update tb_ReceiptMain set Remark = ? where ReceiptNO = ?",
                              {QStringLiteral("春季学期"), QStringLiteral("R20240506001")}));
  bool hidden = false;
  onPreview([&](Report::ReportPreview* p) {
    auto* label = p->findChild<QLabel*>(QStringLiteral("lblCutTexts"));
    hidden = label && label->isHidden();
  });
  QVERIFY(PrintReceipt("R20240506001", name, PrintMode::Preview, nullptr));
  QVERIFY(hidden);
}

// Prices print with the decimals they were typed with; the capital figures in
// the accountant's form when 打印设置 says so, the stored ones unchanged.
void TestReceiptPrinting::pricesAsTypedAndFinancialCapitals() {
  // Line 课程2 gets a price with three decimals, a quantity and a subtotal. The price must print as
  // 0.125 on both templates, not rounded to 0.13.
  QVERIFY(Database::UpdateSql(
      "update tb_ReceiptDetail set Price = ?, Num = ?, SubTotal = ? where ReceiptNO = ? and "
      "Product = ?",
      {0.125, 3, 0.38, QStringLiteral("R20240506001"), QStringLiteral("课程2")}));
  const QString pdf = data_->root() + "/prices.pdf";
  for (const QString& name : {kA4Fixed, QStringLiteral("三等分（固定行数）")}) {
    QVERIFY(PrintReceipt("R20240506001", name, PrintMode::Pdf, nullptr, pdf));
    const QString text = PdfText(pdf);
    QVERIFY2(text.contains(QStringLiteral("0.125")), qPrintable(name));
    QVERIFY2(!text.contains(QStringLiteral("0.13")), qPrintable(name));
    // Amounts with fewer decimals are padded to two, so 1234.5 prints as 1,234.50.
    QVERIFY2(text.contains(QStringLiteral("1,234.50")), qPrintable(name));  // at least two decimals
  }
  // With the financial option on, the capitals printed match the total 1,439.50 rather than the
  // stored text. The stored TotalMoneyBig stays unchanged.
  QVERIFY(PrintOptions::SetMoneyBigFinancial(true));
  QVERIFY(PrintReceipt("R20240506001", kA4Fixed, PrintMode::Pdf, nullptr, pdf));
  QVERIFY(PdfText(pdf).contains(QStringLiteral("壹仟肆佰叁拾玖元伍角整")));
  QCOMPARE(Database::GetStringList("select TotalMoneyBig from tb_ReceiptMain where ReceiptNO = ?",
                                   {QStringLiteral("R20240506001")}),
           QStringList{QStringLiteral("壹仟贰佰叁拾肆元伍角整")});
  QVERIFY(PrintOptions::SetMoneyBigFinancial(false));
  // With the option off again, the printout no longer shows the recomputed capitals.
  QVERIFY(PrintReceipt("R20240506001", kA4Fixed, PrintMode::Pdf, nullptr, pdf));
  QVERIFY(!PdfText(pdf).contains(QStringLiteral("壹仟肆佰叁拾玖元伍角整")));
}

// Runs the slots with a QApplication, which the modal preview and widgets need.
QTEST_MAIN(TestReceiptPrinting)
#include "tst_receiptprinting.moc"
