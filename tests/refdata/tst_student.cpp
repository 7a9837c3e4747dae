/*
 * Drives the student window and StudentStore through QtTest, checking widgets, hints and the rows
 * stored in tb_Student. Each reference list, whether school, major, teacher or study time, shows
 * names in one combo box and keeps a paired combo of IDs that must stay at the same index.
 * verifyPairs checks that pairing after every change of selection, refresh or row click. A Win
 * optionally seeds two names into each list before the window is shown, and confirmations are
 * answered by queueing booleans on win.ui.answers.
 */
#include <QComboBox>
#include <QRadioButton>
#include <QToolButton>
#include <QtTest>

#include "Database.h"
#include "NameListStore.h"
#include "RefTest.h"
#include "StudentStore.h"
#include "StudentWindow.h"
#include "TestSupport.h"

using namespace RefTest;

namespace {
// Each entry pairs a name combo with its ID combo. The index order must match the `tables` array
// in verifyPairs and the `pair` column in refreshPictures_data.
const char* kPairs[][2] = {{"cbbSchool", "cbbSchoolID"},
                           {"cbbMajor", "cbbMajorID"},
                           {"cbbTeacher", "cbbTeacherID"},
                           {"cbbStudyTime", "cbbStudyTimeID"}};

// The table name is concatenated into the SQL, while the name is bound as a parameter. If no row
// matches, the result is an empty string.
QString idOf(const QString& table, const QString& name) {
  return Database::GetStringList("select ID from " + table + " where Name = ?", {name}).value(0);
}

struct Win {
  TempData data;
  TestUi ui;
  StudentWindow w;
  // Reference names: two of each, unless `empty`.
  explicit Win(bool withNames = true) {
    // Names are inserted before the window is shown, because the lists are loaded at the first
    // showing. The constructor only sizes the window, so each test calls show() itself.
    if (withNames) {
      for (const char* n : {"一中", "二中"}) NameListStore::InsertName(NameList::School, n);
      for (const char* n : {"钢琴", "绘画"}) NameListStore::InsertName(NameList::Major, n);
      for (const char* n : {"王老师", "李老师"}) NameListStore::InsertName(NameList::Teacher, n);
      for (const char* n : {"周六上午", "周日下午"})
        NameListStore::InsertName(NameList::StudyTime, n);
    }
    w.resize(765, 495);
  }
  void show() { w.show(); }
  QLineEdit* edt(const char* n) { return child<QLineEdit>(&w, n); }
  QComboBox* cb(const char* n) { return child<QComboBox>(&w, n); }
  StringGrid* grid() { return child<StringGrid>(&w, "sgList"); }
  int count() {
    return Database::GetStringList("select count(*) from tb_Student").value(0).toInt();
  }
  void fill(const QString& cardNo, const QString& name) {
    edt("edtCardNo")->setText(cardNo);
    edt("edtName")->setText(name);
  }
  // Every ID list sits at the position of its name list, and its text is that name's ID.
  void verifyPairs() {
    const char* tables[] = {"tb_School", "tb_Major", "tb_Teacher", "tb_StudyTime"};
    for (int i = 0; i < 4; ++i) {
      QComboBox* names = cb(kPairs[i][0]);
      QComboBox* ids = cb(kPairs[i][1]);
      // With no choice made, both combos are at -1, and there is then no ID text to compare.
      QCOMPARE(ids->currentIndex(), names->currentIndex());
      if (names->currentIndex() >= 0)
        QCOMPARE(ids->currentText(), idOf(tables[i], names->currentText()));
    }
  }
};
}  // namespace

class TestStudent : public QObject {
  Q_OBJECT
 private slots:
  void firstShowing();
  void pairsFollowChange();
  void addAndList();
  void searchAsYouType_data();
  void searchAsYouType();
  void checkOrder_data();
  void checkOrder();
  void duplicateNumber_data();
  void duplicateNumber();
  void emptyReferenceList();
  void rowClick();
  void rowWithStaleOrDeletedSchool();
  void updateMayReuseNumber();
  void deleteAsksFirst();
  void refreshPictures_data();
  void refreshPictures();
  void cleanEmptiesTextBoxesOnly();
};

void TestStudent::firstShowing() {
  Win win;
  win.show();
  // The grid has 13 columns. Cell(10, 0) is a header cell, and the widths of column 1 and column
  // 12 are checked.
  QCOMPARE(win.grid()->ColCount(), 13);
  QCOMPARE(win.grid()->Cell(10, 0), QString("QQ / 微信"));
  QCOMPARE(win.grid()->ColWidth(1), -1);
  QCOMPARE(win.grid()->ColWidth(12), 200);
  QCOMPARE(win.cb("cbbSchool")->currentText(), QString("一中"));
  // At first showing, the first name of each list is selected, sGroupBox1 is hidden, and the boy
  // option is checked.
  QVERIFY(!child<QWidget>(&win.w, "sGroupBox1")->isVisible());
  QVERIFY(child<QRadioButton>(&win.w, "rbBoy")->isChecked());
  win.verifyPairs();
  VERIFY_NO_REPORTS(win.ui);
}

void TestStudent::pairsFollowChange() {
  Win win;
  win.show();
  // Moving only the name combos must move each ID combo along with it.
  for (const auto& p : kPairs) win.cb(p[0])->setCurrentIndex(1);
  win.verifyPairs();
  QCOMPARE(win.cb("cbbTeacherID")->currentText(), idOf("tb_Teacher", "李老师"));
  win.cb("cbbSchool")->setCurrentIndex(0);
  win.verifyPairs();
}

void TestStudent::addAndList() {
  Win win;
  win.show();
  win.cb("cbbMajor")->setCurrentIndex(1);
  // The card number, name and phone are trimmed before storing, and the address keeps its quote
  // intact.
  win.fill("  S001 ", " 张三 ");
  win.edt("edtPhone")->setText(" 138 ");
  win.edt("edtAddr")->setText("O'Neil 路");
  child<QRadioButton>(&win.w, "rbGirl")->setChecked(true);
  click(&win.w, "btnAdd");
  QCOMPARE(hint(&win.w), QString("提示: 增加成功！"));
  // The grid shows the chosen names, not their IDs. The columns run school, major, teacher, time,
  // number, name, sex, phone, QQ, ID number and address, after the number and ID columns.
  QCOMPARE(win.grid()->RowTexts(1).mid(2),
           (QStringList{"一中", "绘画", "王老师", "周六上午", "S001", "张三", "女", "138", "", "",
                        "O'Neil 路"}));
  QCOMPARE(win.grid()->Cell(0, 1), QString("1"));
  QCOMPARE(child<QGroupBox>(&win.w, "grpList")->title(), QString("记录总数: 1"));
  QCOMPARE(win.edt("edtCardNo")->text(), QString());
  // The stored MajorID is the ID of the major selected by index 1.
  QCOMPARE(Database::GetStringList("select MajorID from tb_Student"),
           QStringList{idOf("tb_Major", "绘画")});
  VERIFY_NO_REPORTS(win.ui);
}

// The name is checked before the number, whichever of the two is missing.
void TestStudent::checkOrder_data() {
  QTest::addColumn<QString>("cardNo");
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("expectHint");
  QTest::addColumn<QString>("focus");
  QTest::newRow("both empty: name first") << ""
                                          << " "
                                          << "提示: 请填写学生姓名！"
                                          << "edtName";
  QTest::newRow("no number") << "  "
                             << "张三"
                             << "提示: 请填写学生编号！"
                             << "edtCardNo";
}

void TestStudent::checkOrder() {
  QFETCH(QString, cardNo);
  QFETCH(QString, name);
  QFETCH(QString, expectHint);
  QFETCH(QString, focus);
  Win win;
  win.show();
  win.fill(cardNo, name);
  for (const char* b : {"btnAdd", "btnUpdate"}) {
    // Enabling the update button by hand lets it run, without a selected row, the same checks as
    // add. Both buttons must give the same hint and the same focus.
    child<QPushButton>(&win.w, "btnUpdate")->setEnabled(true);
    click(&win.w, b);
    QCOMPARE(hint(&win.w), expectHint);
    QCOMPARE(win.w.focusWidget()->objectName(), focus);
  }
  QCOMPARE(win.count(), 0);
  VERIFY_NO_REPORTS(win.ui);
}

// Numbers are compared ignoring letter case and surrounding blanks. The hint quotes the trimmed
// typed number in single quotes, and a quote inside it appears doubled.
void TestStudent::duplicateNumber_data() {
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QString>("expectHint");
  QTest::newRow("other case") << "abc-01"
                              << "提示: 学生编号已存在: 'abc-01'";
  QTest::newRow("blanks around") << "  ABC-01 "
                                 << "提示: 学生编号已存在: 'ABC-01'";
  QTest::newRow("quote shown doubled") << "x'1"
                                       << "提示: 学生编号已存在: 'x''1'";
}

void TestStudent::duplicateNumber() {
  QFETCH(QString, typed);
  QFETCH(QString, expectHint);
  Win win;
  win.show();
  // Two students are stored first, one with a number that contains a quote. For the "quote shown
  // doubled" row, "x'1" collides with "X'1" only because letter case is ignored.
  win.fill("ABC-01", "甲");
  click(&win.w, "btnAdd");
  win.fill("X'1", "乙");
  click(&win.w, "btnAdd");
  QCOMPARE(win.count(), 2);
  win.fill(typed, "丙");
  click(&win.w, "btnAdd");
  QCOMPARE(hint(&win.w), expectHint);
  QCOMPARE(win.count(), 2);
  // A rejected add keeps the text the user typed.
  QCOMPARE(win.edt("edtName")->text(), QString("丙"));
  VERIFY_NO_REPORTS(win.ui);
}

void TestStudent::emptyReferenceList() {
  // No names are seeded, and one school is added. The school list therefore passes, and the empty
  // major list is reported ahead of the equally empty teacher and study-time lists.
  Win win(false);
  NameListStore::InsertName(NameList::School, "一中");
  win.show();
  win.fill("S1", "张三");
  click(&win.w, "btnAdd");
  QCOMPARE(hint(&win.w), QString("提示: 专业课程列表为空，请先在【专业课程】中增加！"));
  QCOMPARE(win.count(), 0);
  QCOMPARE(win.edt("edtName")->text(), QString("张三"));
  VERIFY_NO_REPORTS(win.ui);
}

void TestStudent::rowClick() {
  Win win;
  win.show();
  for (const auto& p : kPairs) win.cb(p[0])->setCurrentIndex(1);
  win.fill("S2", "李四");
  win.edt("edtQQ")->setText("qq1");
  win.edt("edtIDcard")->setText("110");
  click(&win.w, "btnAdd");
  // Resetting every list to index 0 before the row click shows that the restored index 1 comes
  // from the clicked row.
  for (const auto& p : kPairs) win.cb(p[0])->setCurrentIndex(0);
  clickRow(win.grid(), 1);
  for (const auto& p : kPairs) QCOMPARE(win.cb(p[0])->currentIndex(), 1);
  win.verifyPairs();
  QCOMPARE(win.edt("edtCardNo")->text(), QString("S2"));
  QCOMPARE(win.edt("edtQQ")->text(), QString("qq1"));
  QCOMPARE(win.edt("edtIDcard")->text(), QString("110"));
  // The boy option was never changed for this student, so loading the row checks it.
  QVERIFY(child<QRadioButton>(&win.w, "rbBoy")->isChecked());
  QVERIFY(child<QPushButton>(&win.w, "btnUpdate")->isEnabled());
  QVERIFY(child<QPushButton>(&win.w, "btnDelete")->isEnabled());

  // A sex other than 男 in the data selects 女.
  QVERIFY(Database::UpdateSql("update tb_Student set Sex = ?", {"male"}));
  // btnRefreshStudent reloads the grid, so the changed Sex value is read from the database.
  click(&win.w, "btnRefreshStudent");
  QCOMPARE(hint(&win.w), QString("提示: 刷新学生档案列表成功！"));
  clickRow(win.grid(), 1);
  QVERIFY(child<QRadioButton>(&win.w, "rbGirl")->isChecked());
  VERIFY_NO_REPORTS(win.ui);
}

void TestStudent::rowWithStaleOrDeletedSchool() {
  Win win;
  win.show();
  win.cb("cbbSchool")->setCurrentIndex(1);
  win.fill("S3", "王五");
  click(&win.w, "btnAdd");
  // Renamed in the school window: this window's list still has the old name.
  QVERIFY(NameListStore::UpdateName(NameList::School, idOf("tb_School", "二中"), "二中新校区"));
  click(&win.w, "btnRefreshStudent");
  // The row still points at the renamed school's ID, which the window's list does not hold under
  // its old name. The school combo is expected to show its first entry, and the pairs must stay
  // aligned.
  clickRow(win.grid(), 1);
  QCOMPARE(win.cb("cbbSchool")->currentText(), QString("一中"));
  win.verifyPairs();

  // Deleted: the row shows no school and the lists are left without a choice;
  // saving asks for a school instead of storing a broken reference.
  QVERIFY(NameListStore::DeleteName(NameList::School, idOf("tb_School", "二中新校区")));
  click(&win.w, "btnRefreshStudent");
  // Cell takes the column first: column 2 is the school, and row 1 is the student.
  QCOMPARE(win.grid()->Cell(2, 1), QString());
  clickRow(win.grid(), 1);
  QCOMPARE(win.cb("cbbSchool")->currentIndex(), -1);
  win.verifyPairs();
  // The row is still selected after the failed update, so choosing a school and pressing update
  // again saves it.
  click(&win.w, "btnUpdate");
  QCOMPARE(hint(&win.w), QString("提示: 请选择在读学校！"));
  win.cb("cbbSchool")->setCurrentIndex(0);
  click(&win.w, "btnUpdate");
  QCOMPARE(hint(&win.w), QString("提示: 修改成功！"));
  QCOMPARE(win.grid()->Cell(2, 1), QString("一中"));
  VERIFY_NO_REPORTS(win.ui);
}

void TestStudent::updateMayReuseNumber() {
  Win win;
  win.show();
  win.fill("A1", "甲");
  click(&win.w, "btnAdd");
  win.fill("B2", "乙");
  click(&win.w, "btnAdd");
  clickRow(win.grid(), findRow(win.grid(), 6, "B2"));
  // B2 is given the number A1 that the other student already holds. Update accepts this, while add
  // rejects the same case.
  win.edt("edtCardNo")->setText("A1");
  click(&win.w, "btnUpdate");
  QCOMPARE(hint(&win.w), QString("提示: 修改成功！"));
  QCOMPARE(Database::GetStringList("select count(*) from tb_Student where StudentCardNo = 'A1'"),
           QStringList{"2"});
  QVERIFY(!child<QPushButton>(&win.w, "btnUpdate")->isEnabled());
  QVERIFY(!child<QPushButton>(&win.w, "btnDelete")->isEnabled());
  VERIFY_NO_REPORTS(win.ui);
}

void TestStudent::deleteAsksFirst() {
  Win win;
  win.show();
  win.fill("D1", "丁");
  click(&win.w, "btnAdd");
  clickRow(win.grid(), 1);
  // Answers are taken in queue order, one for each confirmation. The first is declined, which
  // reports a delete failure and keeps the row.
  win.ui.answers.enqueue(false);
  click(&win.w, "btnDelete");
  QCOMPARE(
      win.ui.texts(UiHandler::Kind::Confirm),
      QStringList{"即将删除所选学生档案，删除后无法恢复！\r\r选【是】执行删除，选【否】取消操作"});
  QCOMPARE(hint(&win.w), QString("提示: 删除失败！"));
  QCOMPARE(win.count(), 1);
  win.ui.answers.enqueue(true);
  click(&win.w, "btnDelete");
  // The confirm count covers both clicks, and only the second click, with a true answer, removes
  // the student.
  QCOMPARE(win.ui.count(UiHandler::Kind::Confirm), 2);
  QCOMPARE(hint(&win.w), QString("提示: 删除成功！"));
  QCOMPARE(win.count(), 0);
  QCOMPARE(win.grid()->RowCount(), 1);
  QVERIFY(!child<QPushButton>(&win.w, "btnDelete")->isEnabled());
  VERIFY_NO_REPORTS(win.ui);
}

// Each row names a refresh button, the index into kPairs, the list to insert into, and the
// expected hint. The teacher row uses imgRefreshStuType.
void TestStudent::refreshPictures_data() {
  QTest::addColumn<QString>("picture");
  QTest::addColumn<int>("pair");
  QTest::addColumn<NameList>("list");
  QTest::addColumn<QString>("expectHint");
  QTest::newRow("school") << "imgRefreshSchool" << 0 << NameList::School
                          << "提示: 刷新在读学校列表成功！";
  QTest::newRow("major") << "imgRefreshMajor" << 1 << NameList::Major
                         << "提示: 刷新专业课程列表成功！";
  QTest::newRow("teacher") << "imgRefreshStuType" << 2 << NameList::Teacher
                           << "提示: 刷新专业教师列表成功！";
  QTest::newRow("time") << "imgRefreshStudyTime" << 3 << NameList::StudyTime
                        << "提示: 刷新学习时间列表成功！";
}

void TestStudent::refreshPictures() {
  QFETCH(QString, picture);
  QFETCH(int, pair);
  QFETCH(NameList, list);
  QFETCH(QString, expectHint);
  Win win;
  win.show();
  QComboBox* names = win.cb(kPairs[pair][0]);
  // Index 1 is selected before the refresh, to show that the refresh resets the list to index 0.
  names->setCurrentIndex(1);
  QVERIFY(NameListStore::InsertName(list, "新增项"));
  QTest::mouseClick(child<QToolButton>(&win.w, qPrintable(picture)), Qt::LeftButton);
  QCOMPARE(hint(&win.w), expectHint);
  QCOMPARE(names->count(), 3);
  QCOMPARE(names->currentIndex(), 0);
  win.verifyPairs();
  // Selecting the new third entry checks that the ID list was reloaded with it.
  names->setCurrentIndex(2);
  win.verifyPairs();
  VERIFY_NO_REPORTS(win.ui);
}

void TestStudent::cleanEmptiesTextBoxesOnly() {
  Win win;
  win.show();
  win.cb("cbbTeacher")->setCurrentIndex(1);
  child<QRadioButton>(&win.w, "rbGirl")->setChecked(true);
  for (const char* e : {"edtCardNo", "edtName", "edtPhone", "edtQQ", "edtIDcard", "edtAddr"})
    win.edt(e)->setText("x");
  click(&win.w, "btnClean");
  for (const char* e : {"edtCardNo", "edtName", "edtPhone", "edtQQ", "edtIDcard", "edtAddr"})
    QCOMPARE(win.edt(e)->text(), QString());
  // The clean button empties only the six text boxes; the combo selection and the sex option stay
  // as they were.
  QCOMPARE(win.cb("cbbTeacher")->currentIndex(), 1);
  QVERIFY(child<QRadioButton>(&win.w, "rbGirl")->isChecked());
}

// The search matches the card number ignoring letter case, the name, the phone and the ID number,
// and the typed text is trimmed. Every student's address contains 中山路, so that row proves the
// address is not searched.
void TestStudent::searchAsYouType_data() {
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QStringList>("numbers");
  QTest::newRow("empty: all") << "" << QStringList{"S001", "S002", "T100"};
  QTest::newRow("number, letter case ignored") << "s00" << QStringList{"S001", "S002"};
  QTest::newRow("name") << "李" << QStringList{"S002", "T100"};
  QTest::newRow("phone") << "1390" << QStringList{"S002"};
  QTest::newRow("ID number") << "44030" << QStringList{"T100"};
  QTest::newRow("address is not searched") << "中山路" << QStringList{};
  QTest::newRow("blanks around") << "  T1 " << QStringList{"T100"};
}

void TestStudent::searchAsYouType() {
  QFETCH(QString, typed);
  QFETCH(QStringList, numbers);
  Win win;
  // Students are stored with only sex, number, name, phone, ID number and address set.
  auto add = [](const QString& card, const QString& name, const QString& phone,
                const QString& idCard) {
    StudentStore::Student s;
    s.sex = "男";
    s.cardNo = card;
    s.name = name;
    s.phone = phone;
    s.idCard = idCard;
    s.addr = "中山路1号";
    QVERIFY(StudentStore::InsertStudent(s));
  };
  add("S001", "张三", "13800000000", "110101199001010011");
  add("S002", "李四", "13900000000", "110101199001010022");
  add("T100", "李五", "13700000000", "440301199001010033");
  win.show();
  QLineEdit* search = win.edt("edtSearch");
  // Typed one key after the other, as the clerk does.
  typeText(search, typed);
  // Column 6 is the card number. It is sorted before comparing, so the test does not depend on the
  // grid's row order.
  QStringList shown = win.grid()->Col(6);
  shown.sort();
  QCOMPARE(shown, numbers);
  // The caption counts all three students, whatever the filter.
  QCOMPARE(child<QGroupBox>(&win.w, "grpList")->title(), QString("记录总数: 3"));
  // A row of the narrowed list is the student it shows.
  if (!numbers.isEmpty()) {
    clickRow(win.grid(), 1);
    // Clicking the first row of the narrowed grid loads that row's student, not the student who
    // held that row before filtering.
    QCOMPARE(win.edt("edtCardNo")->text(), win.grid()->Cell(6, 1));
  }
  search->clear();
  // Clearing the search box lists all three students again, beneath the header row.
  QCOMPARE(win.grid()->RowCount() - 1, 3);
  VERIFY_NO_REPORTS(win.ui);
}

QTEST_MAIN(TestStudent)
#include "tst_student.moc"
