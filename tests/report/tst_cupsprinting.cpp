// Receipts printed through a real CUPS server (scripts/cups-server) reach it on
// the template's paper: from the list and from the preview, with and without
// the print dialog, after changing printer, copies or page range in it.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinterInfo>
#include <QProcess>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTimer>
#include <QtTest>
#include <cstdio>

#include "AppPaths.h"
#include "Database.h"
#include "PrintOptions.h"
#include "ReceiptFixture.h"
#include "ReceiptPrinting.h"
#include "ReportIO.h"
#include "ReportPreview.h"
#include "ShippedTemplates.h"
#include "TestSupport.h"

using namespace ReceiptFixture;

namespace {

// 72 points per inch over 25.4 mm per inch, about 2.835; 210 mm is about 595.3 pt.
constexpr double kPtPerMm = 72 / 25.4;

// Waits up to 120 s. exitCode is -1 when the program did not finish or did not exit normally.
// Stderr is decoded as local 8-bit and stdout as UTF-8, and the output is returned even on
// failure.
QString run(const QString& program, const QStringList& args, int* exitCode = nullptr,
            QString* errors = nullptr) {
  QProcess p;
  p.start(program, args);
  const bool done = p.waitForFinished(120000);
  if (exitCode) *exitCode = done && p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  if (errors) *errors = QString::fromLocal8Bit(p.readAllStandardError());
  return QString::fromUtf8(p.readAllStandardOutput());
}

// Empty when the variable is unset, which makes initTestCase skip.
QString cupsServer() {
  return qEnvironmentVariable("CUPS_SERVER");
}

// What a job brought to the printer: the filters' PostScript turned into a
// PDF by ghostscript, as the CUPS-PDF printer does it.
struct Job {
  // Pages in pdfinfo order; pageTexts holds one text per page at the same index.
  QList<QSizeF> pagesPt;  // size of each page in points
  QStringList pageTexts;
};

// The dialog's controls, found by their names in Qt's print dialog.
template <typename T>
T* dialogChild(QWidget* dlg, const char* name) {
  // Returns nullptr when no child has that name; callers check for it.
  return dlg->findChild<T*>(QLatin1String(name));
}

}  // namespace

class TestCupsPrinting : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void cleanupTestCase();
  void init();
  void cleanup();
  void everyTemplateAtItsSize_data();
  void everyTemplateAtItsSize();
  void dialogChoicesKeepThePaper_data();
  void dialogChoicesKeepThePaper();
  void oneClickPrintsToTheRememberedPrinter();
  void goneRememberedPrinterAsksWithTheDialog();
  void previewPrintsAtTheTemplateSize();

 private:
  // Answers the next print dialog: picks our queue, then `change` on it, then OK.
  void answerDialog(std::function<void(QWidget*)> change = {});
  // Waits until the queue has done its jobs and reads what came out.
  Job takeJob();
  void addTemplate(const QString& name, const QString& from, double width, double height,
                   bool landscape);

  // Includes the process ID, so test runs side by side use separate queues.
  QString queue_;
  QString outFile_;
  // Created in init and deleted in cleanup, so each test function and data row gets a fresh one.
  TempData* data_ = nullptr;
  TestUi* ui_ = nullptr;
  // Counts the print dialogs answered since init.
  int dialogs_ = 0;
};

// Skips when the environment names no server or lpstat -r gets no answer, unless CI=true, where
// this is a failure. Exit code 77 is the usual skip code for test harnesses. _Exit runs no
// destructors and does not flush, so stdout is flushed first.
void TestCupsPrinting::initTestCase() {
  QString why;
  if (qEnvironmentVariable("VESMOR_CUPS_DIR").isEmpty() || cupsServer().isEmpty())
    why = QStringLiteral("no test CUPS server (scripts/cups-server start DIR, then . DIR/env)");
  int rc = -1;
  if (why.isEmpty()) {
    run(QStringLiteral("lpstat"), {QStringLiteral("-h"), cupsServer(), QStringLiteral("-r")}, &rc);
    if (rc != 0) why = QStringLiteral("the CUPS server %1 does not answer").arg(cupsServer());
  }
  if (!why.isEmpty()) {
    if (qEnvironmentVariable("CI") == QLatin1String("true"))
      QFAIL(qPrintable(QStringLiteral("CI=true needs the test CUPS server: ") + why));
    std::printf("SKIP: %s\n", qPrintable(why));
    std::fflush(stdout);
    std::_Exit(77);
  }
  // A queue of this program's own (tests may run side by side), with the
  // printer's PPD and filters, its output into a file.
  queue_ = QStringLiteral("vesmor-t%1").arg(QCoreApplication::applicationPid());
  outFile_ = qEnvironmentVariable("VESMOR_CUPS_DIR") + "/out/" + queue_ + ".ps";
  QString errors;
  // -E enables the queue, -v sends its output to outFile_ and -P installs the PPD named by
  // VESMOR_CUPS_PPD.
  run(QStringLiteral("lpadmin"),
      {QStringLiteral("-h"), cupsServer(), QStringLiteral("-p"), queue_, QStringLiteral("-E"),
       QStringLiteral("-v"), QStringLiteral("file://") + outFile_, QStringLiteral("-P"),
       qEnvironmentVariable("VESMOR_CUPS_PPD")},
      &rc, &errors);
  QVERIFY2(rc == 0, qPrintable(errors));
  // Qt's printer list must already see the new queue.
  QVERIFY(QPrinterInfo::printerInfo(queue_).printerName() == queue_);
}

void TestCupsPrinting::cleanupTestCase() {
  // The queue is only removed if initTestCase got as far as naming it.
  if (!queue_.isEmpty())
    run(QStringLiteral("lpadmin"),
        {QStringLiteral("-h"), cupsServer(), QStringLiteral("-x"), queue_});
  QFile::remove(outFile_);
}

void TestCupsPrinting::init() {
  data_ = new TempData(TempData::Where::LocalFile);
  ui_ = new TestUi;
  dialogs_ = 0;
  QVERIFY(Database::OpenConnection(3, QString()));
  QVERIFY(InstallShippedTemplates(AppPaths::templateDir()));
  AddStudent();
  AddReceipt(QStringLiteral("R3"), 3);
  AddReceipt(QStringLiteral("R40"), 40);
  // Stale output is removed, so takeJob waits for this test's own job.
  QFile::remove(outFile_);
}

void TestCupsPrinting::cleanup() {
  // Checked before the test UI is deleted.
  VERIFY_NO_REPORTS(*ui_);
  delete ui_;
  delete data_;
}

void TestCupsPrinting::answerDialog(std::function<void(QWidget*)> change) {
  // Queues a RealPrintDialog answer for the next print request.
  ui_->printAnswers.enqueue(TestUi::RealPrintDialog());
  const QString queue = queue_;
  // The dialog runs its own modal loop, so a timer polls every 20 ms until it appears; the timer
  // has no parent and deletes itself once it has answered.
  auto* timer = new QTimer;
  timer->setInterval(20);
  QObject::connect(timer, &QTimer::timeout, [this, timer, queue, change] {
    auto* dlg = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
    if (!dlg) return;
    timer->stop();
    timer->deleteLater();
    ++dialogs_;
    if (auto* printers = dialogChild<QComboBox>(dlg, "printers")) {
      // If the test queue is not listed, the dialog's current printer is left as it is.
      const int i = printers->findText(queue);
      if (i >= 0) printers->setCurrentIndex(i);
    }
    // The change runs before accept, so its settings go into the job.
    if (change) change(dlg);
    dlg->accept();
  });
  timer->start();
}

Job TestCupsPrinting::takeJob() {
  Job job;
  // The job is done when the queue holds no job that is not completed.
  QDeadlineTimer deadline(120000);
  for (;;) {
    const QString pending = run(QStringLiteral("lpstat"),
                                {QStringLiteral("-h"), cupsServer(), QStringLiteral("-o"), queue_});
    // The job counts as done only when lpstat -o lists nothing for the queue and the output file
    // is non-empty.
    if (pending.trimmed().isEmpty() && QFileInfo(outFile_).size() > 0) break;
    // On timeout, logs the pending list and the last 3000 characters of the server's error log,
    // and returns an empty job so the page-count check fails.
    if (deadline.hasExpired()) {
      QFile log(qEnvironmentVariable("VESMOR_CUPS_DIR") + "/log/error_log");
      log.open(QIODevice::ReadOnly);
      qWarning().noquote() << "pending:" << pending << "\n" << log.readAll().right(3000);
      return job;
    }
    QTest::qWait(100);
  }
  const QString pdf = data_->root() + "/job.pdf";
  // Optionally keeps the raw PostScript, named after the data tag.
  if (!qEnvironmentVariable("VESMOR_SAMPLE_DIR").isEmpty())
    QFile::copy(outFile_,
                qEnvironmentVariable("VESMOR_SAMPLE_DIR") + "/" + QTest::currentDataTag() + ".ps");
  QFile::remove(pdf);
  int rc = -1;
  QString errors;
  run(QStringLiteral("ps2pdf"), {outFile_, pdf}, &rc, &errors);
  if (rc != 0) {
    qWarning().noquote() << "ps2pdf:" << errors;
    return job;
  }
  // -f 1 -l 999 makes pdfinfo print a size line for each page.
  const QString info =
      run(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("1"),
                                      QStringLiteral("-l"), QStringLiteral("999"), pdf});
  static const QRegularExpression pageSize(
      QStringLiteral("Page\\s+(\\d+) size:\\s+([\\d.]+) x ([\\d.]+) pts"));
  for (auto it = pageSize.globalMatch(info); it.hasNext();) {
    const auto m = it.next();
    job.pagesPt << QSizeF(m.captured(2).toDouble(), m.captured(3).toDouble());
  }
  for (int i = 1; i <= job.pagesPt.size(); ++i)
    job.pageTexts << run(
        QStringLiteral("pdftotext"),
        {QStringLiteral("-enc"), QStringLiteral("UTF-8"), QStringLiteral("-f"), QString::number(i),
         QStringLiteral("-l"), QString::number(i), pdf, QStringLiteral("-")});
  // Removed, so the next job starts from no file.
  QFile::remove(outFile_);
  return job;
}

// Copies a shipped template under a new name, with the given paper size in millimetres and
// orientation.
void TestCupsPrinting::addTemplate(const QString& name, const QString& from, double width,
                                   double height, bool landscape) {
  Report::ReportTemplate tpl;
  QString error;
  QVERIFY2(Report::ReadTemplate(AppPaths::templateDir() + "/" + from + ".fr3", &tpl, &error),
           qPrintable(error));
  tpl.name = name;
  tpl.page.paper = QSizeF(width, height);
  tpl.page.landscape = landscape;
  QVERIFY2(Report::WriteTemplate(AppPaths::templateDir() + "/" + name + ".fr3", tpl, &error),
           qPrintable(error));
}

// Every shipped template, a user's own paper size and a landscape page, printed
// from the list through the dialog: each page at the template's size.
void TestCupsPrinting::everyTemplateAtItsSize_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QSizeF>("pageMm");  // the paper the job asks for, as it goes through the printer
  const QHash<QString, QSizeF> sizes{{QStringLiteral("三等分（固定行数）"), {210, 99}},
                                     {QStringLiteral("三等分（自适应行数）"), {210, 99}},
                                     {QStringLiteral("三等分无明细"), {210, 99}},
                                     {QStringLiteral("二等分（固定行数）"), {210, 148.5}},
                                     {QStringLiteral("二等分（自适应行数）"), {210, 148.5}},
                                     {QStringLiteral("A4纸张（固定行数）"), {210, 297}},
                                     {QStringLiteral("A4纸张（自适应行数）"), {210, 297}}};
  const QStringList shipped = ShippedTemplateNames();
  // Every shipped template must have an expected size here; a template missing from the table
  // fails this check instead of getting an empty size.
  QCOMPARE(shipped.size(), sizes.size());
  for (const QString& n : shipped) QTest::newRow(n.toUtf8()) << n << sizes.value(n);
  QTest::newRow("218 x 130 of the user") << QStringLiteral("我的收据") << QSizeF(218, 130);
  // A landscape receipt goes out on its paper held upright, turned on it.
  QTest::newRow("A5 landscape") << QStringLiteral("横向A5") << QSizeF(148, 210);
}

void TestCupsPrinting::everyTemplateAtItsSize() {
  QFETCH(QString, name);
  QFETCH(QSizeF, pageMm);
  // The two extra templates are built from 二等分（自适应行数） before printing.
  if (name == QStringLiteral("我的收据"))
    addTemplate(name, QStringLiteral("二等分（自适应行数）"), 218, 130, false);
  if (name == QStringLiteral("横向A5"))
    addTemplate(name, QStringLiteral("二等分（自适应行数）"), 148, 210, true);
  answerDialog();
  QVERIFY(PrintReceipt(QStringLiteral("R3"), name, PrintMode::Print, nullptr));
  QCOMPARE(dialogs_, 1);
  const Job job = takeJob();
  QCOMPARE(job.pagesPt.size(), 1);
  const QSizeF got = job.pagesPt.first();
  const QSizeF want = pageMm * kPtPerMm;
  // 1.5 pt is about 0.5 mm of tolerance on each side of the page.
  QVERIFY2(qAbs(got.width() - want.width()) < 1.5 && qAbs(got.height() - want.height()) < 1.5,
           qPrintable(QStringLiteral("%1 x %2 pt, wanted %3 x %4 pt")
                          .arg(got.width())
                          .arg(got.height())
                          .arg(want.width())
                          .arg(want.height())));
  // The printer is remembered for the template.
  QCOMPARE(PrintOptions::TemplatePrinter(name), queue_);
}

// Copies, a page range, or the dialog's own paper choice change the job, never
// the paper.
void TestCupsPrinting::dialogChoicesKeepThePaper_data() {
  QTest::addColumn<QString>("change");
  QTest::addColumn<int>("pages");
  // 40 lines print 5 pages; two copies give 10, and the range 2 to 3 gives 2.
  QTest::newRow("as offered") << "" << 5;
  QTest::newRow("two copies") << "copies" << 10;
  QTest::newRow("pages 2 to 3") << "range" << 2;
}

void TestCupsPrinting::dialogChoicesKeepThePaper() {
  QFETCH(QString, change);
  QFETCH(int, pages);
  answerDialog([change](QWidget* dlg) {
    if (change == "copies") {
      auto* copies = dialogChild<QSpinBox>(dlg, "copies");
      // QVERIFY returns only from the lambda, and the dialog is still accepted afterwards.
      QVERIFY(copies);
      copies->setValue(2);
    } else if (change == "range") {
      auto* radio = dialogChild<QRadioButton>(dlg, "printRange");
      auto* from = dialogChild<QSpinBox>(dlg, "from");
      auto* to = dialogChild<QSpinBox>(dlg, "to");
      QVERIFY(radio && from && to);
      radio->setChecked(true);
      from->setValue(2);
      to->setValue(3);
    }
  });
  // 40 lines on 三等分（固定行数）: five slips of 210 × 99 mm.
  QVERIFY(PrintReceipt(QStringLiteral("R40"), QStringLiteral("三等分（固定行数）"),
                       PrintMode::Print, nullptr));
  const Job job = takeJob();
  QCOMPARE(job.pagesPt.size(), pages);
  for (const QSizeF& p : job.pagesPt) {
    QVERIFY2(qAbs(p.width() - 210 * kPtPerMm) < 1.5 && qAbs(p.height() - 99 * kPtPerMm) < 1.5,
             qPrintable(QStringLiteral("%1 x %2 pt").arg(p.width()).arg(p.height())));
  }
}

void TestCupsPrinting::oneClickPrintsToTheRememberedPrinter() {
  const QString name = QStringLiteral("二等分（固定行数）");
  // With printing without the dialog on and a remembered printer, no dialog opens and no message
  // is shown.
  QVERIFY(PrintOptions::SetPrintWithoutDialog(true));
  QVERIFY(PrintOptions::SetTemplatePrinter(name, queue_));
  QVERIFY(PrintReceipt(QStringLiteral("R3"), name, PrintMode::Print, nullptr));
  QCOMPARE(dialogs_, 0);
  const Job job = takeJob();
  QCOMPARE(job.pagesPt.size(), 1);
  QVERIFY(qAbs(job.pagesPt[0].height() - 148.5 * kPtPerMm) < 1.5);
  QCOMPARE(ui_->shown().size(), 0);
}

void TestCupsPrinting::goneRememberedPrinterAsksWithTheDialog() {
  const QString name = QStringLiteral("三等分（自适应行数）");
  QVERIFY(PrintOptions::SetPrintWithoutDialog(true));
  // A remembered printer that does not exist makes printing fall back to the dialog.
  QVERIFY(PrintOptions::SetTemplatePrinter(name, QStringLiteral("vesmor-gone")));
  answerDialog();
  QVERIFY(PrintReceipt(QStringLiteral("R3"), name, PrintMode::Print, nullptr));
  QCOMPARE(dialogs_, 1);
  const Job job = takeJob();
  QCOMPARE(job.pagesPt.size(), 1);
  QVERIFY(qAbs(job.pagesPt[0].height() - 99 * kPtPerMm) < 1.5);
  // The printer chosen now is the one remembered.
  QCOMPARE(PrintOptions::TemplatePrinter(name), queue_);
}

void TestCupsPrinting::previewPrintsAtTheTemplateSize() {
  bool printed = false;
  // Runs once the event loop turns, inside the preview's modal loop. If the active modal widget is
  // not the preview, nothing prints and printed stays false. Capturing by reference works because
  // the callback runs while PrintReceipt is still on the stack.
  QTimer::singleShot(0, [&] {
    auto* preview = qobject_cast<Report::ReportPreview*>(QApplication::activeModalWidget());
    if (!preview) return;
    answerDialog();
    printed = preview->printReport();
    preview->close();
  });
  QVERIFY(PrintReceipt(QStringLiteral("R3"), QStringLiteral("二等分（自适应行数）"),
                       PrintMode::Preview, nullptr));
  QVERIFY(printed);
  QCOMPARE(dialogs_, 1);
  const Job job = takeJob();
  QCOMPARE(job.pagesPt.size(), 1);
  QVERIFY(qAbs(job.pagesPt[0].width() - 210 * kPtPerMm) < 1.5);
  QVERIFY(qAbs(job.pagesPt[0].height() - 148.5 * kPtPerMm) < 1.5);
}

// The moc include is needed for the Q_OBJECT class defined in this .cpp.
QTEST_MAIN(TestCupsPrinting)
#include "tst_cupsprinting.moc"
