/*
 * Drives the name-list reference windows through their buttons, grid and hint line with the
 * RefTest helpers, checking rows in the database, the grid, the hint texts and which buttons are
 * enabled. init registers FakePrint as the receipt entry window, so a test can read which tables a
 * change asked it to refill; print() only looks the instance up, so it stays null until a window's
 * change has created it. cleanup deletes that instance and resets the registry, so every test
 * starts without a receipt window.
 */
#include <QPointer>
#include <QtTest>

#include "Database.h"
#include "FormRegistry.h"
#include "NameListStore.h"
#include "NameListWindow.h"
#include "NameLists.h"
#include "ReceiptEntryLink.h"
#include "RefTest.h"
#include "TestSupport.h"

using namespace RefTest;

// Stands in for the receipt entry window: records which lists it was asked to refill.
class FakePrint : public QWidget, public ReceiptEntryLink {
  Q_OBJECT
 public:
  // Records the table of each list it is asked to refill, one entry per call.
  void RefreshNameList(NameList list) override { refreshed << NameListStore::TableName(list); }
  void SetReceiptNO(const QString&) override {}
  void RefreshReceiptList() override {}
  QStringList refreshed;
};

class TestNameLists : public QObject {
  Q_OBJECT
 private slots:
  void init();
  void cleanup();
  void registryList();
  void windowLayout_data();
  void windowLayout();
  void addUpdateDelete_data();
  void addUpdateDelete();
  void emptyName_data();
  void emptyName();
  void duplicateInOtherCase();
  void updateOfVanishedRow();
  void hintTimer();
  void printWindowCreatedHidden();
  void enterClicksAdd();

 private:
  std::unique_ptr<QWidget> open(WorkWindow window);
  FakePrint* print() const {
    // The false argument makes this a lookup only, null when nothing has created the window yet.
    return qobject_cast<FakePrint*>(FormRegistry::Instance(WorkWindow::ReceiptEntry, false));
  }
};

void TestNameLists::init() {
  FormRegistry::Register(WorkWindow::ReceiptEntry, "打印收据", [] { return new FakePrint; });
}

void TestNameLists::cleanup() {
  delete FormRegistry::Instance(WorkWindow::ReceiptEntry, false);
  FormRegistry::Reset();
}

std::unique_ptr<QWidget> TestNameLists::open(WorkWindow window) {
  std::unique_ptr<QWidget> w(NameLists::CreateNameListForm(window));
  if (w) {
    // Shown at a fixed size so clickRow can hit grid cells at their visible positions.
    w->resize(830, 412);
    w->show();
  }
  return w;
}

void TestNameLists::registryList() {
  const QVector<WorkWindow> expected{
      WorkWindow::School,      WorkWindow::Major,   WorkWindow::Teacher,    WorkWindow::StudyTime,
      WorkWindow::ProductUnit, WorkWindow::PayType, WorkWindow::Accountant, WorkWindow::ReCheck,
      WorkWindow::Cashier,     WorkWindow::Remark,  WorkWindow::Products,   WorkWindow::Students,
      WorkWindow::Users};
  // The windows keep the object names the accessibility walk knows them by.
  const QStringList objectNames{"frmSchool",      "frmMajor",   "frmTeacher",    "frmStudyTime",
                                "frmProductUnit", "frmPayType", "frmAccountant", "frmReCheck",
                                "frmCashier",     "frmRemark",  "frmProduct",    "frmStudent",
                                "frmUser"};
  QVector<WorkWindow> windows;
  for (const auto& f : RefDataForms::Forms()) windows << f.window;
  QCOMPARE(windows, expected);
  // Index 7 in the form list is ReCheck, captioned 复核.
  QCOMPARE(RefDataForms::Forms().value(7).caption, QString("复核"));
  // The receipt entry window is not a name list and day closing is not a reference-data form; both
  // give null.
  QVERIFY(!NameLists::CreateNameListForm(WorkWindow::ReceiptEntry));
  QVERIFY(!RefDataForms::CreateForm(WorkWindow::DayClosing));
  TempData data;
  int i = 0;
  for (const auto& f : RefDataForms::Forms()) {
    std::unique_ptr<QWidget> w(RefDataForms::CreateForm(f.window));
    QVERIFY(w);
    QCOMPARE(w->objectName(), objectNames.value(i++));
    QCOMPARE(w->windowTitle(), f.caption);
  }
}

void TestNameLists::windowLayout_data() {
  QTest::addColumn<WorkWindow>("window");
  QTest::addColumn<QString>("title");
  QTest::newRow("school") << WorkWindow::School << "学校信息";
  QTest::newRow("cashier") << WorkWindow::Cashier << "出纳";
}

void TestNameLists::windowLayout() {
  QFETCH(WorkWindow, window);
  QFETCH(QString, title);
  TempData data;
  TestUi ui;
  auto w = open(window);
  auto* grid = child<StringGrid>(w.get(), "sgList");
  QCOMPARE(grid->ColCount(), 3);
  QCOMPARE(grid->RowTexts(0), (QStringList{"序号", "ID", title}));
  QCOMPARE(grid->ColWidth(1), -1);
  QCOMPARE(grid->ColWidth(2), 1020);
  QCOMPARE(child<QGroupBox>(w.get(), "gbList")->title(), QString("记录总数: 0"));
  QCOMPARE(hint(w.get()), QString("提示:"));
  QVERIFY(!child<QPushButton>(w.get(), "btnUpdate")->isEnabled());
  QVERIFY(!child<QPushButton>(w.get(), "btnDelete")->isEnabled());
  QVERIFY(child<QPushButton>(w.get(), "btnAdd")->isEnabled());
  VERIFY_NO_REPORTS(ui);
}

void TestNameLists::addUpdateDelete_data() {
  QTest::addColumn<WorkWindow>("window");
  QTest::addColumn<QString>("caption");
  QTest::addColumn<QString>("table");
  QTest::addColumn<bool>("refreshesPrint");
  QTest::addColumn<bool>("disables");
  // window, caption, table, refills the receipt window's list, 修改/删除 disabled after a change
  QTest::newRow("school") << WorkWindow::School << "学校信息"
                          << "tb_School" << false << true;
  QTest::newRow("major") << WorkWindow::Major << "专业课程"
                         << "tb_Major" << false << true;
  QTest::newRow("teacher") << WorkWindow::Teacher << "专业教师"
                           << "tb_Teacher" << false << false;
  QTest::newRow("study time") << WorkWindow::StudyTime << "学习时间"
                              << "tb_StudyTime" << false << false;
  QTest::newRow("unit") << WorkWindow::ProductUnit << "课程单位"
                        << "tb_ProductUnit" << false << true;
  QTest::newRow("pay type") << WorkWindow::PayType << "付款方式"
                            << "tb_PayType" << true << false;
  QTest::newRow("accountant") << WorkWindow::Accountant << "会计"
                              << "tb_Accountant" << true << false;
  QTest::newRow("re-check") << WorkWindow::ReCheck << "复核"
                            << "tb_ReCheck" << true << true;
  QTest::newRow("cashier") << WorkWindow::Cashier << "出纳"
                           << "tb_Cashier" << true << true;
  QTest::newRow("remark") << WorkWindow::Remark << "备注"
                          << "tb_Remark" << false << true;
}

// The whole round of one window: add (blanks trimmed, newest first), update
// to another row's name, delete, the buttons after each and the receipt list.
void TestNameLists::addUpdateDelete() {
  QFETCH(WorkWindow, window);
  QFETCH(QString, caption);
  QFETCH(QString, table);
  QFETCH(bool, refreshesPrint);
  QFETCH(bool, disables);
  TempData data;
  TestUi ui;
  // Counted before the window opens, since a table may already hold rows.
  const int before = Database::GetStringList("select count(*) from " + table).value(0).toInt();
  auto w = open(window);
  QCOMPARE(w->windowTitle(), caption);
  auto* grid = child<StringGrid>(w.get(), "sgList");
  QCOMPARE(grid->Cell(2, 0), caption);
  auto* edt = child<QLineEdit>(w.get(), "edtName");
  auto* btnUpdate = child<QPushButton>(w.get(), "btnUpdate");
  auto* btnDelete = child<QPushButton>(w.get(), "btnDelete");
  const QStringList expectRefresh = refreshesPrint ? QStringList{table} : QStringList{};

  // The blanks are trimmed: the stored name is 第一.
  edt->setText("  第一 ");
  click(w.get(), "btnAdd");
  QCOMPARE(hint(w.get()), QString("提示: 增加成功！"));
  QCOMPARE(edt->text(), QString());
  QVERIFY(NameListStore::NameExists(NameLists::Find(window)->list, "第一"));
  edt->setText("第二");
  click(w.get(), "btnAdd");
  // Rows are listed newest first, with the sequence number in column 0.
  QCOMPARE(grid->Cell(0, 1), QString("1"));
  QCOMPARE(grid->Cell(2, 1), QString("第二"));
  QCOMPARE(grid->Cell(2, 2), QString("第一"));
  QCOMPARE(child<QGroupBox>(w.get(), "gbList")->title(), QString("记录总数: %1").arg(before + 2));
  // Each add refills the receipt window's list once for the windows that do so, so two adds give
  // the table twice.
  QCOMPARE(print() ? print()->refreshed : QStringList(), expectRefresh + expectRefresh);
  QVERIFY(!btnUpdate->isEnabled());

  // Change 第一 to 第二, the other row's name: allowed.
  clickRow(grid, findRow(grid, 2, "第一"));
  QCOMPARE(edt->text(), QString("第一"));
  QVERIFY(btnUpdate->isEnabled() && btnDelete->isEnabled());
  const QString id = static_cast<NameListWindow*>(w.get())->SelectedId();
  edt->setText("第二");
  click(w.get(), "btnUpdate");
  QCOMPARE(hint(w.get()), QString("提示: 修改成功！"));
  QCOMPARE(edt->text(), QString());
  QCOMPARE(Database::GetStringList("select Name from " + table + " where ID = ?", {id}),
           QStringList{"第二"});
  // Whether 修改 and 删除 stay enabled after a change differs from window to window.
  QCOMPARE(btnUpdate->isEnabled(), !disables);
  QCOMPARE(btnDelete->isEnabled(), !disables);
  // Two adds and one update make three refills.
  QCOMPARE(print() ? print()->refreshed.size() : 0, expectRefresh.size() * 3);

  // Both rows now read 第二, so the row is found by its ID in column 1.
  clickRow(grid, findRow(grid, 1, id));
  click(w.get(), "btnDelete");
  QCOMPARE(hint(w.get()), QString("提示: 删除成功！"));
  QVERIFY(Database::GetStringList("select Name from " + table + " where ID = ?", {id}).isEmpty());
  // The header row plus before + 1 data rows remain.
  QCOMPARE(grid->RowCount(), before + 2);
  QCOMPARE(btnDelete->isEnabled(), !disables);
  QCOMPARE(print() ? print()->refreshed.size() : 0, expectRefresh.size() * 4);
  if (!disables) {
    // The selection still names the deleted row.
    click(w.get(), "btnDelete");
    QCOMPARE(hint(w.get()), QString("提示: 删除失败！"));
  }
  VERIFY_NO_REPORTS(ui);
}

void TestNameLists::emptyName_data() {
  QTest::addColumn<WorkWindow>("window");
  QTest::addColumn<bool>("accepted");
  QTest::newRow("school") << WorkWindow::School << false;
  QTest::newRow("paytype") << WorkWindow::PayType << false;
  QTest::newRow("remark") << WorkWindow::Remark << true;
}

void TestNameLists::emptyName() {
  QFETCH(WorkWindow, window);
  QFETCH(bool, accepted);
  TempData data;
  TestUi ui;
  auto w = open(window);
  const QString table = NameListStore::TableName(NameLists::Find(window)->list);
  auto* edt = child<QLineEdit>(w.get(), "edtName");
  const QString count = "select count(*) from " + table;
  const int before = Database::GetStringList(count).value(0).toInt();
  // The window is activated so the focus check below has a focused widget to see.
  w->activateWindow();
  edt->setText("   ");
  click(w.get(), "btnAdd");
  if (!accepted) {
    QCOMPARE(hint(w.get()), QString("提示: 请填写名称！"));
    QCOMPARE(Database::GetStringList(count).value(0).toInt(), before);
    QCOMPARE(w->focusWidget(), edt);
    // A refused add creates no receipt window.
    QVERIFY(!print());
  } else {
    // The remark window keeps an empty remark; a second one already exists.
    QCOMPARE(hint(w.get()), QString("提示: 增加成功！"));
    QCOMPARE(Database::GetStringList(count).value(0).toInt(), before + 1);
    click(w.get(), "btnAdd");
    // A second blank remark counts as a duplicate, and the message ends with the empty name.
    QCOMPARE(hint(w.get()), QString("提示: 名称已存在: "));
  }
  VERIFY_NO_REPORTS(ui);
}

void TestNameLists::duplicateInOtherCase() {
  TempData data;
  TestUi ui;
  QVERIFY(NameListStore::InsertName(NameList::Accountant, "Zhang San"));
  auto w = open(WorkWindow::Accountant);
  auto* edt = child<QLineEdit>(w.get(), "edtName");
  // The existing name differs in case and blanks, and still counts as taken.
  edt->setText(" zhang SAN  ");
  click(w.get(), "btnAdd");
  QCOMPARE(hint(w.get()), QString("提示: 名称已存在: zhang SAN"));
  // On refusal the text stays as typed, blanks included.
  QCOMPARE(edt->text(), QString(" zhang SAN  "));
  QCOMPARE(Database::GetStringList("select count(*) from tb_Accountant").value(0), QString("1"));
  QVERIFY(!print());  // nothing changed, nothing refreshed
  VERIFY_NO_REPORTS(ui);
}

void TestNameLists::updateOfVanishedRow() {
  TempData data;
  TestUi ui;
  QVERIFY(NameListStore::InsertName(NameList::Teacher, "王老师"));
  auto w = open(WorkWindow::Teacher);
  auto* grid = child<StringGrid>(w.get(), "sgList");
  clickRow(grid, 1);
  // The row is deleted behind the window's back, by the ID in column 1 of the selected row.
  QVERIFY(NameListStore::DeleteName(NameList::Teacher, grid->Cell(1, 1)));
  child<QLineEdit>(w.get(), "edtName")->setText("李老师");
  click(w.get(), "btnUpdate");
  QCOMPARE(hint(w.get()), QString("提示: 修改失败！"));
  // A failed update leaves the typed text in the box.
  QCOMPARE(child<QLineEdit>(w.get(), "edtName")->text(), QString("李老师"));
  VERIFY_NO_REPORTS(ui);
}

void TestNameLists::hintTimer() {
  TempData data;
  TestUi ui;
  auto w = open(WorkWindow::Major);
  auto* edt = child<QLineEdit>(w.get(), "edtName");
  click(w.get(), "btnAdd");
  QCOMPARE(hint(w.get()), QString("提示: 请填写名称！"));
  // A hint lasts four ticks and clears on the fifth.
  tick(w.get(), 4);
  QCOMPARE(hint(w.get()), QString("提示: 请填写名称！"));
  tick(w.get(), 1);
  QCOMPARE(hint(w.get()), QString("提示:"));
  // A second hint restarts the count: three ticks of the first do not shorten it.
  edt->setText("美术");
  click(w.get(), "btnAdd");
  tick(w.get(), 3);
  edt->setText("美术");
  click(w.get(), "btnAdd");
  QCOMPARE(hint(w.get()), QString("提示: 名称已存在: 美术"));
  // Counting from the second hint: had the first hint's three ticks carried over, one tick would
  // have cleared it.
  tick(w.get(), 4);
  QCOMPARE(hint(w.get()), QString("提示: 名称已存在: 美术"));
  tick(w.get(), 1);
  QCOMPARE(hint(w.get()), QString("提示:"));
  // A row click shows nothing and leaves the count alone.
  click(w.get(), "btnClean");
  clickRow(child<StringGrid>(w.get(), "sgList"), 1);
  QCOMPARE(hint(w.get()), QString("提示:"));
  // The count stays at 5, where the last hint ran out.
  QCOMPARE(w->findChild<HintLine*>()->Counter(), 5);
  VERIFY_NO_REPORTS(ui);
}

void TestNameLists::printWindowCreatedHidden() {
  TempData data;
  TestUi ui;
  auto w = open(WorkWindow::Cashier);
  QVERIFY(!print());
  child<QLineEdit>(w.get(), "edtName")->setText("赵出纳");
  click(w.get(), "btnAdd");
  QVERIFY(print());
  QVERIFY(print()->isHidden());
  QCOMPARE(print()->refreshed, QStringList{"tb_Cashier"});
  // Without a receipt window in the registry the change still goes through.
  cleanup();
  FormRegistry::Register(WorkWindow::ReceiptEntry, "打印收据", [] { return nullptr; });
  child<QLineEdit>(w.get(), "edtName")->setText("钱出纳");
  click(w.get(), "btnAdd");
  QCOMPARE(hint(w.get()), QString("提示: 增加成功！"));
  VERIFY_NO_REPORTS(ui);
}

// 增加 is the window's default button: Enter in the name box adds.
void TestNameLists::enterClicksAdd() {
  TempData data;
  TestUi ui;
  auto w = open(WorkWindow::StudyTime);
  auto* edt = child<QLineEdit>(w.get(), "edtName");
  w->activateWindow();
  // Return triggers the default button only in an active window.
  QVERIFY(QTest::qWaitForWindowActive(w.get()));
  edt->setFocus();
  QTest::keyClicks(edt, "Evening");
  QTest::keyClick(edt, Qt::Key_Return);
  QCOMPARE(hint(w.get()), QString("提示: 增加成功！"));
  // The check ignores case, so evening finds the stored Evening.
  QVERIFY(NameListStore::NameExists(NameList::StudyTime, "evening"));
  VERIFY_NO_REPORTS(ui);
}

QTEST_MAIN(TestNameLists)
#include "tst_namelists.moc"
