// A student's payments: the receipts and lines of one student with their
// total, the window with its exports and report, and the 缴费记录 buttons of
// the student records and receipt entry windows.
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "Clock.h"
#include "ExportReader.h"
#include "FormRegistry.h"
#include "ReceiptEntryWindow.h"
#include "ReportEngine.h"
#include "ReportIO.h"
#include "StatFixture.h"
#include "StatMoney.h"
#include "StringGrid.h"
#include "StudentPayments.h"
#include "StudentPaymentsLink.h"
#include "StudentPaymentsWindow.h"
#include "StudentWindow.h"
#include "TestSupport.h"
#include "WindowHelpers.h"

namespace {
// Adds one student row with a fixed sex value. A failing QVERIFY in this void helper only returns
// from the helper, so the failure is recorded and the calling test goes on.
void AddStudent(const QString& cardNo, const QString& name) {
  QVERIFY(Database::InsertSql(
      "insert into tb_Student (StudentCardNo, StudentName, Sex) values (?, ?, ?)",
      {cardNo, name, QStringLiteral("男")}));
}
// The receipt is stored first, then tied to the student by a separate update keyed on its receipt
// number.
void AddFor(const QString& cardNo, const Receipt& r) {
  QVERIFY(AddReceipt(r));
  QVERIFY(Database::ExecSql("update tb_ReceiptMain set CardNo = ? where ReceiptNO = ?",
                            {cardNo, r.no}));
}
// The payments window opened last, if any.
StudentPaymentsWindow* OpenedPayments() {
  // Goes by the order of topLevelWidgets and returns the first payments window that is visible;
  // hidden ones are passed over.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* p = qobject_cast<StudentPaymentsWindow*>(w); p && p->isVisible()) return p;
  return nullptr;
}
// Deletes every payments window, hidden or not, so that OpenedPayments in the next test cannot
// find one left over from this test.
void CloseAllPayments() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (qobject_cast<StudentPaymentsWindow*>(w)) delete w;
}
}  // namespace

// Each slot starts from fresh temporary data and a fresh capture of UI messages, which init
// creates and cleanup checks and frees.
class TestStudentPayments : public QObject {
  Q_OBJECT
 private slots:
  void init();
  void cleanup();
  void receiptsOfOneStudent();
  void window();
  void noStudentChosen();
  void studentWindowButton();
  void receiptWindowButton();

 private:
  void addSample();
  TempData* data_ = nullptr;
  TestUi* ui_ = nullptr;
};

void TestStudentPayments::init() {
  data_ = new TempData;
  ui_ = new TestUi;
  // The clock is fixed after the last sample receipt (2015-03-25), so all sample receipts lie in
  // the past.
  Clock::setNow(QDateTime(QDate(2015, 3, 31), QTime(9, 30)));
  // Routes the 缴费记录 buttons of the student and receipt entry windows to
  // StudentPaymentsWindow::Open.
  StudentPaymentsLink::SetHandler(
      [](QWidget* parent, const QString& cardNo) { StudentPaymentsWindow::Open(parent, cardNo); });
}

void TestStudentPayments::cleanup() {
  // Windows are closed and the registry is reset before the captured messages are checked; the
  // data goes last because the windows may still use it.
  CloseAllPayments();
  FormRegistry::Reset();
  VERIFY_NO_REPORTS(*ui_);
  delete ui_;
  delete data_;
}

// S001 gets three receipts, stored out of date order (R003, R001, R004), so the checks below show
// sorting. R004 is a refund with a negative quantity and amount, and S002's single receipt checks
// that other students are left out.
void TestStudentPayments::addSample() {
  AddStudent("S001", "张三");
  AddStudent("S002", "李四");
  Receipt later{"R003", "2015-03-20 10:00:00", 300.5};
  later.lines = {{"钢琴", "课时", 100.25, 2, 200.5}, {"书法", "月", 100, 1, 100, "第二行"}};
  AddFor("S001", later);
  Receipt first{"R001", "2015-03-01 08:00:00", 120};
  // R003 keeps the default pay type and cashier, which its row check expects as 现金 and 出纳甲.
  first.payType = "微信";
  first.cashier = "出纳乙";
  first.lines = {{"舞蹈", "次", 60, 2, 120}};
  AddFor("S001", first);
  Receipt refund{"R004", "2015-03-25 16:00:00", -100};
  refund.lines = {{"书法", "月", 100, -1, -100, "退费"}};
  AddFor("S001", refund);
  Receipt other{"R002", "2015-03-05 09:00:00", 999};
  other.lines = {{"美术", "学期", 999, 1, 999}};
  AddFor("S002", other);
}

void TestStudentPayments::receiptsOfOneStudent() {
  addSample();
  const StudentPayments::Result r = StudentPayments::Run("S001");
  QVERIFY(r.ok);
  QCOMPARE(r.name, QString("张三"));
  QCOMPARE(r.count, 3);
  QCOMPARE(r.totalCents, qint64(32050));  // 120 + 300.50 - 100
  // Oldest first; a receipt's own columns on its first line only.
  QCOMPARE(r.rows.size(), 4);
  // There are 11 columns: number, time, pay type, cashier, receipt amount, then item, unit,
  // quantity, price, line amount and note.
  QCOMPARE(r.rows[0], (QStringList{"R001", "2015-03-01 08:00:00", "微信", "出纳乙", "120.00",
                                   "舞蹈", "次", "2", "60.00", "120.00", ""}));
  QCOMPARE(r.rows[1].mid(0, 6),
           (QStringList{"R003", "2015-03-20 10:00:00", "现金", "出纳甲", "300.50", "钢琴"}));
  // R003's second line leaves the five receipt columns blank and fills only the line columns.
  QCOMPARE(r.rows[2],
           (QStringList{"", "", "", "", "", "书法", "月", "1", "100.00", "100.00", "第二行"}));
  QCOMPARE(r.rows[3][0], QString("R004"));
  QCOMPARE(r.rows[3][9], QString("-100.00"));
  // The lines make up the receipts.
  qint64 lines = 0;
  // Sums column 9 in rounded cents: 12000 + 20050 + 10000 - 10000 = 32050. The rounding keeps
  // float error in values such as 200.5 * 100 out of the sum.
  for (const QStringList& row : r.rows) lines += qRound64(row[9].toDouble() * 100);
  QCOMPARE(lines, r.totalCents);
  // Nobody's receipts: an empty list.
  const StudentPayments::Result none = StudentPayments::Run("S999");
  QVERIFY(none.ok);
  QCOMPARE(none.count, 0);
  QVERIFY(none.rows.isEmpty());
}

void TestStudentPayments::window() {
  addSample();
  StudentPaymentsWindow* w = StudentPaymentsWindow::Open(nullptr, "S001");
  QVERIFY(w);
  QCOMPARE(w->windowTitle(), QString("缴费记录(张三 S001)"));
  QCOMPARE(Find<QGroupBox>(w, "gbResult")->title(),
           QString("缴费记录 - 收据: 3张    合计: 320.50"));
  auto* grid = Find<StringGrid>(w, "sgPayments");
  // Header row plus the four data rows.
  QCOMPARE(grid->RowCount(), 5);
  QCOMPARE(grid->RowTexts(0), StudentPayments::ColumnTitles());
  QCOMPARE(grid->RowTexts(1)[0], QString("R001"));

  QTemporaryDir dir;
  // The export writes to the name queued here, which is then read back from the temporary folder.
  ui_->fileNames << dir.filePath("jf.xlsx");
  QTest::mouseClick(Find<QPushButton>(w, "btnExportExcel"), Qt::LeftButton);
  QCOMPARE(ui_->texts(TestUi::Kind::Done), QStringList{"导出成功！"});
  const XlsxSheet s = ReadXlsx(dir.filePath("jf.xlsx"));
  QCOMPARE(s.name, QString("缴费记录(张三 S001)"));
  QCOMPARE(s.at("A2").text, QString("R001"));
  QVERIFY(s.at("B2").number);  // a date cell
  QCOMPARE(s.at("E2").format, QString("0.00"));
  // Row 6 follows the header and the four lines and holds the total.
  QCOMPARE(s.at("A6").text, QString("合计"));
  QCOMPARE(s.at("E6").text.toDouble(), 320.5);
  ui_->fileNames << dir.filePath("jf.docx");
  QTest::mouseClick(Find<QPushButton>(w, "btnExportDoc"), Qt::LeftButton);
  // Done messages accumulate, so the second export makes two.
  QCOMPARE(ui_->texts(TestUi::Kind::Done), QStringList(2, "导出成功！"));
  // Header, four lines and the total row.
  QCOMPARE(ReadDocx(dir.filePath("jf.docx")).rows.size(), 6);

  // The printed list: A4 landscape, every line, the total.
  Report::ReportTemplate tpl;
  QString error;
  QVERIFY2(Report::ReadTemplate(StudentPayments::TemplatePath(), &tpl, &error), qPrintable(error));
  const Report::PreparedReport rep =
      Report::Prepare(tpl, StudentPayments::ReportData(w->Payments()));
  QCOMPARE(rep.pages.size(), 1);
  QCOMPARE(rep.pages[0].size, QSizeF(297, 210));
  QStringList texts;
  for (const Report::PreparedItem& it : rep.pages[0].items) texts << it.text;
  QVERIFY(texts.contains("学生：张三（学生编号：S001）"));
  QVERIFY(texts.contains("合计：收据 3 张，￥320.50"));
  // 书法 appears on R003's second line and on the R004 refund, and each line is printed.
  QCOMPARE(texts.count("书法"), 2);
}

void TestStudentPayments::noStudentChosen() {
  // Both an empty card number and "0" count as no student chosen: each gives a hint and opens no
  // window.
  QVERIFY(!StudentPaymentsWindow::Open(nullptr, ""));
  QVERIFY(!StudentPaymentsWindow::Open(nullptr, "0"));
  QCOMPARE(ui_->texts(TestUi::Kind::Hint), (QStringList{"请先选择学生！", "请先选择学生！"}));
}

void TestStudentPayments::studentWindowButton() {
  addSample();
  StudentWindow w;
  ShowWindow(&w);
  QPushButton* btn = Find<QPushButton>(&w, "btnPayments");
  QCOMPARE(btn->text(), QString("缴费记录"));
  QVERIFY(btn->isVisible());
  btn->click();  // nobody selected
  QCOMPARE(ui_->texts(TestUi::Kind::Hint), QStringList{"请先在列表中选择学生！"});
  QVERIFY(!OpenedPayments());
  auto* grid = Find<StringGrid>(&w, "sgList");
  // Starts at 1 to skip the header and looks for 李四 in column 7. Selecting that row makes the
  // button open the window for S002, which has one receipt.
  int row = 1;
  while (row < grid->RowCount() && grid->Cell(7, row) != QString("李四")) ++row;
  QVERIFY(row < grid->RowCount());
  grid->SetRow(row);
  btn->click();
  QVERIFY(OpenedPayments());
  QCOMPARE(OpenedPayments()->Payments().cardNo, QString("S002"));
  QCOMPARE(OpenedPayments()->Payments().count, 1);
}

void TestStudentPayments::receiptWindowButton() {
  addSample();
  ReceiptEntryWindow w;
  ShowWindow(&w);
  QPushButton* btn = Find<QPushButton>(&w, "btnPayments");
  QVERIFY(btn->isVisible());
  btn->click();  // nobody looked up
  QCOMPARE(ui_->texts(TestUi::Kind::Hint), QStringList{"请先输入学生编号或姓名查到学生！"});
  QTest::keyClicks(Find<QLineEdit>(&w, "edtCardNo"), "S001");
  // The lookup fills the name field after the typing, so QTRY_VERIFY polls until 张三 appears before
  // the button is used.
  QTRY_VERIFY(Find<QLineEdit>(&w, "edtStuName")->text() == QString("张三"));
  btn->click();
  QVERIFY(OpenedPayments());
  QCOMPARE(OpenedPayments()->Payments().count, 3);
  QCOMPARE(OpenedPayments()->Payments().totalCents, qint64(32050));
}

QTEST_MAIN(TestStudentPayments)
#include "tst_studentpayments.moc"
