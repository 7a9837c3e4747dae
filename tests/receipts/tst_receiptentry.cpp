/*
 * Exercises the receipt entry store flow in ReceiptEntry directly, without any widgets: Add, Edit,
 * Load, ProposedNumber and PickedLine. Most tests open a temporary database with TempData, seed
 * students, receipts and numbering through the fixtures, then build an Input from input() and
 * change one field. They check the returned Outcome or Loaded, the row counts in tb_ReceiptMain
 * and tb_ReceiptDetail, and the running number read back from ReceiptNumber. Edit and Load need an
 * administrator login; a scope guard clears it so later tests start logged out.
 */
#include <QScopeGuard>
#include <QtTest>

#include "LoginState.h"
#include "ReceiptEntry.h"
#include "ReceiptFixtures.h"
#include "ReceiptMarks.h"
#include "ReceiptNumber.h"
#include "TestSupport.h"

using namespace Fixtures;
using ReceiptEntry::Input;
using ReceiptEntry::Outcome;
// Lets Input be a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(Input)

// The entry window's store flow without the window: number, checks, store,
// running number, next number.
class TestReceiptEntry : public QObject {
  Q_OBJECT
 private slots:
  void refusals_data();
  void refusals();
  void addTakesTheBoxOrTheNextFreeNumber_data();
  void addTakesTheBoxOrTheNextFreeNumber();
  void editRefusesVoidedAndTakenNumbers();
  void loadReadsTheStore();
  void proposedNumberIsFree();
  void pickedLine_data();
  void pickedLine();
};

namespace {

// One line of 2 x 150, a student, a total to match.
Input input(const QString& no = QString()) {
  Input in;
  in.receiptNo = no;
  in.receiptDate = QStringLiteral("2016-02-15 10:30:00");
  in.cardNo = QStringLiteral("S1");
  in.payType = QStringLiteral("现金");
  in.totalMoney = QStringLiteral("300.00");
  in.totalMoneyBig = QStringLiteral("叁佰元整");
  // Forty grid lines with only row 0 filled, so the 300.00 total equals that line's subtotal.
  in.rows = QVector<ReceiptStore::GridLine>(40);
  in.rows[0] = {QStringLiteral("英语"), QStringLiteral("课时"), "2", "150", "300.00", ""};
  return in;
}

// Product names of a receipt's detail lines in ID order, joined by commas; an empty string when it
// has none. This shows which set of lines is stored under a number.
QString lines(const QString& no) {
  DataSet ds;
  Database::GetQuery(ds, "select Product from tb_ReceiptDetail where ReceiptNO = ? order by ID",
                     {no});
  QStringList out;
  for (; !ds.Eof(); ds.Next()) out << ds.AsString(0);
  return out.join(',');
}

}  // namespace

void TestReceiptEntry::refusals_data() {
  QTest::addColumn<Input>("in");
  QTest::addColumn<QString>("message");
  Input noTotal = input();
  // 0.004 rounds to 0.00 at two decimals, which the message shows.
  noTotal.totalMoney = "0.004";
  QTest::newRow("total rounds to nothing")
      << noTotal << QStringLiteral("总金额不能为: 0.00\n\n无收据内容可保存！");
  Input noStudent = input();
  // A card number of "0" is refused even though S1 exists.
  noStudent.cardNo = "0";
  QTest::newRow("no student") << noStudent << QStringLiteral("学生编号不正确！");
  Input badQty = input();
  // A bad quantity on an otherwise empty row still refuses the whole receipt; only the presence of
  // a message is checked.
  badQty.rows[3] = {"书", "本", "2x", "5", "10.00", ""};
  QTest::newRow("a row that is not a number") << badQty << QString();
  Input past = input();
  // Thirteen integer digits, one more than the twelve that the capital-figure amount can spell.
  past.totalMoney = "1000000000000.00";
  QTest::newRow("past the capital figures")
      << past
      << QStringLiteral("总金额1000000000000.00超出大写金额的位数（整数最多12位），无法保存！");
  Input wrongSum = input();
  // 299.00 against a line subtotal of 300.00.
  wrongSum.totalMoney = "299.00";
  QTest::newRow("total is not the lines") << wrongSum << QString();
}

// Each refusal names its cause, stores nothing and leaves the running number.
void TestReceiptEntry::refusals() {
  QFETCH(Input, in);
  QFETCH(QString, message);
  TempData data;
  TestUi ui;
  addStudent("S1", "张三");
  setNumbering("A", "0", "0007");
  const Outcome o = ReceiptEntry::Add(in);
  QVERIFY(!o.stored);
  QVERIFY(!o.message.isEmpty());
  // An empty expected message accepts any non-empty one.
  if (!message.isEmpty()) QCOMPARE(o.message, message);
  QCOMPARE(count("select count(*) from tb_ReceiptMain"), 0);
  QCOMPARE(count("select count(*) from tb_ReceiptDetail"), 0);
  QCOMPARE(ReceiptNumber::GetReceiptNOBeginNum(), QString("0007"));
  VERIFY_NO_REPORTS(ui);
}

void TestReceiptEntry::addTakesTheBoxOrTheNextFreeNumber_data() {
  QTest::addColumn<QString>("box");
  QTest::addColumn<QString>("stored");
  QTest::addColumn<QString>("next");
  // A0007 is taken, the running number stands at 0007.
  QTest::newRow("empty box: the next free number") << ""
                                                   << "A0008"
                                                   << "A0009";
  // a0007 matches the stored A0007 regardless of letter case, so it is taken and the next free
  // A0008 is used.
  QTest::newRow("a taken number: the next free one") << "a0007"
                                                     << "A0008"
                                                     << "A0009";
  // Surrounding spaces are trimmed. A number of its own does not consume the running number, so
  // the next proposal is still A0008.
  QTest::newRow("a number of its own") << " X1 "
                                       << "X1"
                                       << "A0008";
}

void TestReceiptEntry::addTakesTheBoxOrTheNextFreeNumber() {
  QFETCH(QString, box);
  QFETCH(QString, stored);
  QFETCH(QString, next);
  TempData data;
  TestUi ui;
  addStudent("S1", "张三");
  addReceipt("A0007", "2016-01-01 08:00:00", "S1");
  setNumbering("A", "0", "0007");
  const Outcome o = ReceiptEntry::Add(input(box));
  QVERIFY2(o.stored, qPrintable(o.message));
  QCOMPARE(o.receiptNo, stored);
  QCOMPARE(o.nextNo, next);
  QCOMPARE(lines(stored), QStringLiteral("英语"));
  // Matching TotalMoney = 300 shows the total is stored as a number, not as the text "300.00".
  QCOMPARE(count("select count(*) from tb_ReceiptMain where TotalMoney = 300"), 1);
  VERIFY_NO_REPORTS(ui);
}

void TestReceiptEntry::editRefusesVoidedAndTakenNumbers() {
  TempData data;
  TestUi ui;
  addStudent("S1", "张三");
  setNumbering("A", "0", "0001");
  QVERIFY(ReceiptEntry::Add(input("A0001")).stored);
  QVERIFY(ReceiptEntry::Add(input("A0002")).stored);
  Input changed = input("A0001");
  changed.rows[0] = {QStringLiteral("数学"), QStringLiteral("课时"), "3", "100", "300.00", ""};
  LoginState::Set("admin", "管理员", "管理员");
  const auto loggedOut = qScopeGuard([] { LoginState::Clear(); });

  // An original number of "0" means no receipt was loaded for the edit.
  QCOMPARE(ReceiptEntry::Edit(changed, "0").message,
           QStringLiteral("没有要修改的收据！\n\n请先在收据列表中双击要修改的收据。"));
  // The clash is found regardless of case, and the message repeats the number as typed.
  changed.receiptNo = "a0002";
  QCOMPARE(ReceiptEntry::Edit(changed, "A0001").message,
           QStringLiteral("收据编号 a0002 已被其他收据使用，不能保存修改！"));
  changed.receiptNo = "";
  QCOMPARE(ReceiptEntry::Edit(changed, "A0001").message, QStringLiteral("收据编号不能为空！"));
  // After three refused edits, A0001 still holds its original line.
  QCOMPARE(lines("A0001"), QStringLiteral("英语"));

  // Under a new number of its own: the old one goes, the running number stays.
  changed.receiptNo = "B9";
  const Outcome o = ReceiptEntry::Edit(changed, "A0001");
  QVERIFY2(o.stored, qPrintable(o.message));
  QCOMPARE(lines("B9"), QStringLiteral("数学"));
  QCOMPARE(count("select count(*) from tb_ReceiptMain where ReceiptNO = 'A0001'"), 0);
  // The two adds moved the running number to 0003; the edit under B9 left it there.
  QCOMPARE(o.nextNo, QString("A0003"));

  // An empty string from Void means the receipt was voided.
  QCOMPARE(ReceiptMarks::Void("B9", QStringLiteral("写错了")), QString());
  QCOMPARE(ReceiptEntry::Edit(changed, "B9").message, QStringLiteral("收据 B9 已作废，不能修改！"));
  VERIFY_NO_REPORTS(ui);
}

// A receipt is loaded for an edit from the store as stored, never from what
// a list shows; only an administrator loads one.
void TestReceiptEntry::loadReadsTheStore() {
  TempData data;
  TestUi ui;
  addStudent("S1", "张三");
  Input in = input("A0001");
  in.totalMoney = QStringLiteral("320.50");
  in.totalMoneyBig = QStringLiteral("叁佰贰拾元伍角");
  in.remark = QStringLiteral("寒假班");
  in.rows[0] = {QStringLiteral("英语"), QStringLiteral("课时"), "2", "150.125", "300.25", ""};
  in.rows[1] = {QStringLiteral("书"), QStringLiteral("本"), "1", "20.25", "20.25", "教材"};
  QVERIFY(ReceiptEntry::Add(in).stored);

  // Before any login, Load returns the login hint as its message.
  QCOMPARE(ReceiptEntry::Load("A0001").message, LoginState::TipsText());  // nobody logged in
  LoginState::Set("admin", "管理员", "管理员");
  const auto loggedOut = qScopeGuard([] { LoginState::Clear(); });
  // The spaces around the number are trimmed before lookup.
  const ReceiptEntry::Loaded l = ReceiptEntry::Load(" A0001 ");
  QVERIFY2(l.ok, qPrintable(l.message));
  QCOMPARE(l.main.receiptNo, QString("A0001"));
  QCOMPARE(l.main.receiptDate, QString("2016-02-15 10:30:00"));
  QCOMPARE(l.main.cardNo, QString("S1"));
  QCOMPARE(l.main.payType, QStringLiteral("现金"));
  QCOMPARE(l.main.totalMoney, QString("320.50"));
  QCOMPARE(l.main.remark, QStringLiteral("寒假班"));
  QCOMPARE(l.lines.size(), 2);
  QCOMPARE(l.lines[0], QStringList({"英语", "课时", "2", "150.125", "300.25", ""}));
  QCOMPARE(l.lines[1].value(5), QStringLiteral("教材"));

  // A0009 was never stored, and the refusal speaks of missing detail lines.
  const ReceiptEntry::Loaded gone = ReceiptEntry::Load("A0009");
  QVERIFY(!gone.ok);
  QCOMPARE(gone.message, QStringLiteral("收据 A0009 没有明细（可能已被删除），未载入。"));
  VERIFY_NO_REPORTS(ui);
}

// The number proposed for a new receipt is one no receipt has, however the
// stored ones were made.
void TestReceiptEntry::proposedNumberIsFree() {
  TempData data;
  TestUi ui;
  setNumbering("A", "0", "0001");
  QCOMPARE(ReceiptEntry::ProposedNumber(), QString("A0001"));
  addReceipt("A0001", "2016-02-15 10:00:00", "S1");  // another desk's
  // Receipts added this way bypass the numbering, so ProposedNumber has to look at the stored
  // numbers to skip A0001 and a0002.
  addReceipt("a0002", "2016-02-15 10:00:00", "S1");  // letter case aside, taken too
  QCOMPARE(ReceiptEntry::ProposedNumber(), QString("A0003"));
  QCOMPARE(ReceiptEntry::ProposedNumber(), QString("A0003"));  // asking again takes nothing
  VERIFY_NO_REPORTS(ui);
}

void TestReceiptEntry::pickedLine_data() {
  QTest::addColumn<QString>("price");
  QTest::addColumn<QString>("shownPrice");
  QTest::addColumn<QString>("amount");
  QTest::newRow("whole") << "150"
                         << "150.00"
                         << "150.00";
  // A quantity of one at 12.125 gives an amount of 12.13 in cents, while the price keeps all three
  // decimals.
  QTest::newRow("every decimal kept") << "12.125"
                                      << "12.125"
                                      << "12.13";
  // A price that is not a number becomes 0.00 in both cells.
  QTest::newRow("not a number") << "abc"
                                << "0.00"
                                << "0.00";
}

// A picked course item fills its row: one of it, its price, the amount.
void TestReceiptEntry::pickedLine() {
  QFETCH(QString, price);
  QFETCH(QString, shownPrice);
  QFETCH(QString, amount);
  const ReceiptStore::GridLine l =
      ReceiptEntry::PickedLine(QStringLiteral("英语"), QStringLiteral("课时"), price, "寒假");
  QCOMPARE(l.product, QStringLiteral("英语"));
  QCOMPARE(l.unit, QStringLiteral("课时"));
  QCOMPARE(l.num, QString("1"));
  QCOMPARE(l.price, shownPrice);
  QCOMPARE(l.subTotal, amount);
  QCOMPARE(l.remark, QStringLiteral("寒假"));
}

// No QApplication with widgets is needed, since no window is created.
QTEST_GUILESS_MAIN(TestReceiptEntry)
#include "tst_receiptentry.moc"
