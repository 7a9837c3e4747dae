#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimeEdit>
#include <QToolButton>
#include <QtTest>

#include <QPrinter>
#include <QTimer>

#include "AppPaths.h"
#include "Clock.h"
#include "FormRegistry.h"
#include "LoginState.h"
#include "ReceiptEntryWindow.h"
#include "ReceiptFixtures.h"
#include "ReceiptNumber.h"
#include "ReceiptNumberWindow.h"
#include "SettingsFile.h"
#include "ShippedTemplates.h"
#include "StringGrid.h"
#include "TestSupport.h"

using namespace Fixtures;

namespace {
// Types text that has no key of its own (Chinese), one character a key stroke.
void typeText(QWidget* w, const QString& text) {
  for (const QChar c : text)
    QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
}
}  // namespace

// One entry window on a temporary data folder with a few students, items,
// names and templates; logged in as administrator.
class PrintFixture {
 public:
  PrintFixture() {
    Clock::setNow(QDateTime(QDate(2016, 2, 15), QTime(10, 30, 0)));
    LoginState::Set("admin", "管理员", "管理员");
    setNumbering("", "0", "0000001");
    addStudent("S1", "张三", "一中", "13800000000");
    addStudent("S2", "李四", "二中");
    addStudent("S3", "李四", "三中");
    addProduct("YW", "语文", "课时", 150, "基础班");
    addProduct("SX", "数学", "学期", 0.125);
    addProduct("EN", "O'Neil English", "课时", 99.5);
    nameId("tb_Accountant", "王会计");
    nameId("tb_ReCheck", "赵复核");
    nameId("tb_Cashier", "钱出纳");
    nameId("tb_Remark", "已付清");
    QDir().mkpath(AppPaths::templateDir());
    for (const char* t : {"A4纸张（固定行数）.fr3", "三等分无明细.fr3"}) {
      QFile f(AppPaths::templateDir() + "/" + QString::fromUtf8(t));
      f.open(QIODevice::WriteOnly);
    }
    FormRegistry::Reset();
    FormRegistry::Register(WorkWindow::ReceiptEntry, "打印收据",
                           [] { return new ReceiptEntryWindow; });
    FormRegistry::Register(WorkWindow::ReceiptNumbers, "收据编号",
                           [] { return new ReceiptNumberWindow; });
  }
  ~PrintFixture() {
    delete form;
    for (const WorkWindow name : {WorkWindow::ReceiptEntry, WorkWindow::ReceiptNumbers})
      delete FormRegistry::Instance(name, false);
    FormRegistry::Reset();
    LoginState::Clear();
  }

  ReceiptEntryWindow* open() {
    delete form;
    form = new ReceiptEntryWindow;
    form->resize(1200, 800);
    FormRegistry::SetInstance(WorkWindow::ReceiptEntry, form);
    form->show();
    QTest::qWait(0);
    return form;
  }

  template <class T>
  T* child(const char* name) {
    T* w = form->findChild<T*>(QLatin1String(name));
    if (!w) qFatal("missing control %s", name);
    return w;
  }
  StringGrid* grid(const char* name) { return child<StringGrid>(name); }
  QLineEdit* edit(const char* name) { return child<QLineEdit>(name); }
  QString text(const char* name) { return edit(name)->text(); }
  QAction* action(const char* name) { return child<QAction>(name); }

  void clickCell(StringGrid* g, int col, int row) {
    const QModelIndex i = g->model()->index(row - 1, col);
    g->scrollTo(i);
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(i).center());
  }
  void dblClickCell(StringGrid* g, int col, int row) {
    const QModelIndex i = g->model()->index(row - 1, col);
    // As the system delivers a double-click: press, release, then the second
    // press arrives as the double-click.
    const QPoint at = g->visualRect(i).center();
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, at);
  }
  // Keys go where the keyboard focus would be: the first key opens the
  // editor, which then has the focus (and gets the key's release).
  static QWidget* focusOf(StringGrid* g) {
    return g->CurrentEditor() ? g->CurrentEditor() : static_cast<QWidget*>(g);
  }
  void type(StringGrid* g, const QString& keys) {
    if (!g->CurrentEditor()) g->setFocus();
    for (const QChar c : keys) {
      QTest::keyPress(focusOf(g), c.toLatin1());
      QTest::keyRelease(focusOf(g), c.toLatin1());
    }
  }
  void key(StringGrid* g, Qt::Key k) {
    QTest::keyPress(focusOf(g), k);
    QTest::keyRelease(focusOf(g), k);
    QCoreApplication::processEvents();  // what the event loop runs after the key
  }
  // Fills an item line through the picker and the quantity column.
  void addLine(int row, const QString& search, const QString& qty) {
    StringGrid* g = grid("sgAdd");
    g->SetCurrentCell(1, row);
    type(g, search);
    key(g, Qt::Key_Return);
    if (!qty.isEmpty()) {
      g->SetCurrentCell(3, row);
      type(g, qty);
      key(g, Qt::Key_Tab);
    }
  }
  void chooseStudent(const QString& cardNo) { edit("edtCardNo")->setText(cardNo); }

  TempData data;
  TestUi ui;
  ReceiptEntryWindow* form = nullptr;
};

class TestReceiptEntryWindow : public QObject {
  Q_OBJECT
 private slots:
  void firstShowFillsTheWindow();
  void studentLookup();
  void pickerTypedEnterAndEsc();
  void pickerClickTakesRemark();
  void pickerAndGridKeys();
  void studentPickList();
  void quantityPriceAndClearing();
  void gridTakesNumbersOnly();
  void gridTextCellsRefuseLongInput_data();
  void gridTextCellsRefuseLongInput();
  void receiptWithoutLinesIsNotLoaded();
  void addValidation_data();
  void addValidation();
  void addStoresAndAdvances();
  void addResolvesTakenNumbers();
  void loadAndEdit();
  void typedDecimalsSurviveLoadAndStore();
  void editRefusals();
  void rightsChecks();
  void deleteOneAndAll();
  void longListShowsFirstRowsThenTheRest();
  void longListSortAndDeleteAllTakeEveryRow();
  void addedReceiptGoesOnTop();
  void settingsRememberedAcrossRestart();
  void printNeedsSelection();
  void storeThenCtrlPPrintsTheNewReceipt();
  void exportPdfConfirmsThePath();
  void otherWindowsRefreshLists();
  void numberBoxClickAndSettingsWindow();
};

void TestReceiptEntryWindow::firstShowFillsTheWindow() {
  PrintFixture f;
  addReceipt("OLD1", "2016-02-01 09:00:00", "S1", 150);
  f.open();
  QCOMPARE(f.form->windowTitle(), QStringLiteral("打印收据"));
  QCOMPARE(f.text("edtReceiptNO"), QString("0000001"));
  QCOMPARE(f.child<QDateEdit>("deReceiptDate")->date(), QDate(2016, 2, 15));
  QCOMPARE(f.child<QTimeEdit>("tpReceiptTime")->time(), QTime(10, 30, 0));
  QCOMPARE(f.child<QComboBox>("cbPayType")->currentText(), QStringLiteral("现金"));
  QCOMPARE(f.child<QComboBox>("cbCashier")->currentText(), QStringLiteral("钱出纳"));
  QCOMPARE(f.child<QComboBox>("cbTemplate")->count(), 2);
  QCOMPARE(f.child<QComboBox>("cbListFilter")->currentText(), QStringLiteral("全部单据"));
  QCOMPARE(f.child<QGroupBox>("gbList")->title(), QStringLiteral("【收据列表】 总数: 1"));
  QCOMPARE(f.child<QGroupBox>("gbAdd")->title(), QStringLiteral("【编辑收据】"));
  StringGrid* list = f.grid("sgList");
  QCOMPARE(list->RowTexts(0).size(), 12);
  QCOMPARE(list->Cell(11, 0), QStringLiteral("状态"));
  QCOMPARE(list->Cell(1, 0), QStringLiteral("收据单号"));
  QCOMPARE(list->Cell(1, 1), QString("OLD1"));
  QCOMPARE(list->ColWidth(10), 180);
  StringGrid* add = f.grid("sgAdd");
  QCOMPARE(add->RowCount(), 41);
  QCOMPARE(add->Cell(6, 0), QStringLiteral("明细备注"));
  QCOMPARE(add->Cell(0, 40), QString("40"));
  QCOMPARE(add->ColumnEditor(3), StringGrid::Editor::Float);
  QCOMPARE(add->ColumnEditor(5), StringGrid::Editor::ReadOnly);
  QVERIFY(!f.grid("sgSelectProduct")->isVisible());
  QVERIFY(!f.child<QPushButton>("btnEdit")->isEnabled());
  QCOMPARE(f.text("edtTotalMoneyBig"), QStringLiteral("零元零角零分"));
  VERIFY_NO_REPORTS(f.ui);
}

void TestReceiptEntryWindow::studentLookup() {
  PrintFixture f;
  f.open();
  QLineEdit* card = f.edit("edtCardNo");
  QLineEdit* name = f.edit("edtStuName");
  QLabel* found = f.child<QLabel>("lblCardNo");
  QTest::keyClicks(card, "s1");
  QCOMPARE(card->text(), QString("S1"));  // the stored spelling
  QCOMPARE(found->text(), QString("S1"));
  QCOMPARE(name->text(), QStringLiteral("张三"));
  QCOMPARE(f.text("edtSchool"), QStringLiteral("一中"));
  QCOMPARE(f.text("edtPhone"), QString("13800000000"));
  QCOMPARE(f.text("edtAddr"), QStringLiteral("地址S1"));
  // One more character: nobody matches.
  QTest::keyClicks(card, "9");
  QCOMPARE(found->text(), QString("0"));
  QCOMPARE(f.text("edtSchool"), QString());
  QCOMPARE(f.text("edtAddr"), QString());
  QCOMPARE(card->text(), QString("S19"));
  QCOMPARE(name->text(), QStringLiteral("张三"));
  // Emptying the box changes nothing.
  card->setText("S1");
  card->clear();
  QCOMPARE(found->text(), QString("S1"));
  QCOMPARE(f.text("edtSchool"), QStringLiteral("一中"));
  // By exact name: the number follows.
  name->clear();
  name->setText(QStringLiteral("张三"));
  QCOMPARE(card->text(), QString("S1"));
  // The number of the second of two students with one name keeps that student.
  card->setText("S3");
  QCOMPARE(name->text(), QStringLiteral("李四"));
  QCOMPARE(card->text(), QString("S3"));
  QCOMPARE(found->text(), QString("S3"));
  QCOMPARE(f.text("edtSchool"), QStringLiteral("三中"));
  VERIFY_NO_REPORTS(f.ui);
}

void TestReceiptEntryWindow::pickerTypedEnterAndEsc() {
  PrintFixture f;
  f.open();
  StringGrid* g = f.grid("sgAdd");
  StringGrid* picker = f.grid("sgSelectProduct");
  // A click in the item cell of an empty row lists every item, newest first.
  f.clickCell(g, 1, 2);
  QVERIFY(picker->isVisible());
  QCOMPARE(picker->Col(2), QStringList({"O'Neil English", "数学", "语文"}));
  QCOMPARE(picker->Cell(4, 1), QString("99.50"));
  // A click elsewhere hides it.
  f.clickCell(g, 4, 2);
  QVERIFY(!picker->isVisible());
  // Typing searches on every key release; Enter takes the first listed item.
  g->SetCurrentCell(1, 2);
  f.type(g, "yw");
  QVERIFY(picker->isVisible());
  QCOMPARE(picker->Col(2), QStringList({"语文"}));
  f.key(g, Qt::Key_Return);
  QVERIFY(!picker->isVisible());
  QCOMPARE(g->RowTexts(2), QStringList({"2", "语文", "课时", "1", "150.00", "150.00", ""}));
  QCOMPARE(f.text("edtTotalMoney"), QString("150.00"));
  QCOMPARE(f.text("edtTotalMoneyBig"), QStringLiteral("壹佰伍拾零元零角零分"));
  // Enter on row 1 fills the line like any other row; a quote in the search.
  g->SetCurrentCell(1, 1);
  f.type(g, "o'n");
  QCOMPARE(picker->RowCount(), 2);
  f.key(g, Qt::Key_Return);
  QCOMPARE(g->Cell(1, 1), QString("O'Neil English"));
  QCOMPARE(f.text("edtTotalMoney"), QString("249.50"));
  // Another item on the same row replaces the line.
  g->SetCurrentCell(1, 1);
  f.type(g, "sx");
  f.key(g, Qt::Key_Return);
  QCOMPARE(g->RowTexts(1), QStringList({"1", "数学", "学期", "1", "0.125", "0.13", ""}));
  QCOMPARE(f.text("edtTotalMoney"), QString("150.13"));
  // Nothing found: no picker over the lines; Enter keeps what was typed.
  g->SetCurrentCell(1, 3);
  f.type(g, "zz");
  QVERIFY(!picker->isVisible());
  QCOMPARE(picker->RowCount(), 1);
  f.key(g, Qt::Key_Return);
  QVERIFY(!picker->isVisible());
  QTRY_COMPARE(g->Cell(1, 3), QString("zz"));
  QCOMPARE(g->Cell(3, 3), QString());
  // Esc in the item column hides the picker.
  g->SetCurrentCell(1, 4);
  f.type(g, "y");
  QVERIFY(picker->isVisible());
  f.key(g, Qt::Key_Escape);
  QVERIFY(!picker->isVisible());
  QCOMPARE(g->Cell(3, 4), QString());
  // Also when the whole key stroke lands in the open editor.
  f.type(g, "s");
  QVERIFY(picker->isVisible() && g->IsEditing());
  QTest::keyClick(g->CurrentEditor(), Qt::Key_Escape);
  QVERIFY(!picker->isVisible());
  QCOMPARE(g->Cell(1, 4), QString());
  VERIFY_NO_REPORTS(f.ui);
}

void TestReceiptEntryWindow::pickerAndGridKeys() {
  PrintFixture f;
  f.open();
  QApplication::setActiveWindow(f.form);
  QVERIFY(QTest::qWaitForWindowActive(f.form));
  StringGrid* g = f.grid("sgAdd");
  StringGrid* picker = f.grid("sgSelectProduct");
  g->setFocus();
  g->SetCurrentCell(1, 1);
  // Moving into the item column opens nothing before something is typed.
  f.key(g, Qt::Key_Down);
  QCOMPARE(g->Row(), 2);
  QVERIFY(!picker->isVisible());
  // The picker's keys move its row while the typed text stays in the line.
  f.type(g, "%");
  QVERIFY(picker->isVisible() && g->IsEditing());
  QCOMPARE(picker->RowCount(), 4);
  QCOMPARE(picker->Row(), 1);
  f.key(g, Qt::Key_Down);
  QCOMPARE(picker->Row(), 2);
  f.key(g, Qt::Key_PageDown);
  QCOMPARE(picker->Row(), 3);
  f.key(g, Qt::Key_Down);  // stays on the last row
  QCOMPARE(picker->Row(), 3);
  f.key(g, Qt::Key_PageUp);
  QCOMPARE(picker->Row(), 1);
  f.key(g, Qt::Key_Down);
  QCOMPARE(g->Row(), 2);
  QVERIFY(picker->isVisible());
  // It never covers the totals under the grid.
  const QWidget* totals = f.child<QWidget>("pnlAddBottom");
  QVERIFY(picker->geometry().bottom() < totals->mapTo(f.form, QPoint(0, 0)).y());
  // Enter: the chosen item, then quantity, price and the next line's item.
  f.key(g, Qt::Key_Return);
  QVERIFY(!picker->isVisible());
  // The item's price as typed in 课程项目; the amount in cents.
  QCOMPARE(g->RowTexts(2), QStringList({"2", "数学", "学期", "1", "0.125", "0.13", ""}));
  QCOMPARE(g->CurCol(), 3);
  f.type(g, "4");
  f.key(g, Qt::Key_Return);
  QVERIFY(!g->IsEditing());
  QCOMPARE(g->Cell(3, 2), QString("4"));
  QCOMPARE(g->Cell(5, 2), QString("0.50"));
  QCOMPARE(g->CurCol(), 4);
  f.key(g, Qt::Key_Return);
  QCOMPARE(g->Row(), 3);
  QCOMPARE(g->CurCol(), 1);
  // A search text emptied again closes the picker.
  f.type(g, "y");
  QVERIFY(picker->isVisible());
  f.key(g, Qt::Key_Backspace);
  QVERIFY(!picker->isVisible());
  // Tab keeps what was typed and leaves the grid; the picker goes with the focus.
  f.type(g, "yw");
  QVERIFY(picker->isVisible());
  f.key(g, Qt::Key_Tab);
  QCOMPARE(g->Cell(1, 3), QString("yw"));
  QVERIFY(QApplication::focusWidget() != g && !g->isAncestorOf(QApplication::focusWidget()));
  QVERIFY(!picker->isVisible());
  // Moving the cursor out of the item column hides it as well.
  g->setFocus();
  g->SetCurrentCell(1, 4);
  f.type(g, "s");
  QVERIFY(picker->isVisible());
  f.key(g, Qt::Key_Escape);
  QVERIFY(!picker->isVisible());
  f.type(g, "s");
  QVERIFY(picker->isVisible());
  g->SetCurrentCell(4, 4);
  QVERIFY(!picker->isVisible());
  VERIFY_NO_REPORTS(f.ui);
}

void TestReceiptEntryWindow::studentPickList() {
  PrintFixture f;
  f.open();
  QLineEdit* card = f.edit("edtCardNo");
  QLineEdit* name = f.edit("edtStuName");
  QLabel* found = f.child<QLabel>("lblCardNo");
  StringGrid* pick = f.grid("sgPickStudent");
  // Two students of one name: a list to choose from, nobody taken yet.
  typeText(name, QStringLiteral("李四"));
  QVERIFY(pick->isVisible());
  QCOMPARE(pick->Col(0), QStringList({"S2", "S3"}));
  QCOMPARE(pick->Col(2), QStringList({QStringLiteral("二中"), QStringLiteral("三中")}));
  QCOMPARE(found->text(), QString("0"));
  QCOMPARE(f.text("edtSchool"), QString());
  // Down and Enter take the second.
  QTest::keyClick(name, Qt::Key_Down);
  QTest::keyClick(name, Qt::Key_Return);
  QVERIFY(!pick->isVisible());
  QCOMPARE(card->text(), QString("S3"));
  QCOMPARE(found->text(), QString("S3"));
  QCOMPARE(f.text("edtSchool"), QStringLiteral("三中"));
  // The start of a phone number that only one student has fills at once.
  card->clear();
  // The box keeps what is typed until it is left, then shows the number.
  QTest::keyClicks(card, "1380");
  QVERIFY(!pick->isVisible());
  QCOMPARE(card->text(), QString("1380"));
  QCOMPARE(found->text(), QString("S1"));
  QCOMPARE(name->text(), QStringLiteral("张三"));
  QCOMPARE(f.text("edtSchool"), QStringLiteral("一中"));
  QTest::keyClick(card, Qt::Key_Return);
  QCOMPARE(card->text(), QString("S1"));
  QCOMPARE(found->text(), QString("S1"));
  // The start of a number shared by three; Esc closes the list, nobody taken.
  card->clear();
  QTest::keyClicks(card, "s");
  QVERIFY(pick->isVisible());
  QCOMPARE(pick->Col(1),
           QStringList({QStringLiteral("张三"), QStringLiteral("李四"), QStringLiteral("李四")}));
  QTest::keyClick(card, Qt::Key_Escape);
  QVERIFY(!pick->isVisible());
  QCOMPARE(found->text(), QString("0"));
  // A click takes a row.
  card->clear();
  QTest::keyClicks(card, "s");
  f.clickCell(pick, 1, 2);
  QVERIFY(!pick->isVisible());
  QCOMPARE(card->text(), QString("S2"));
  QCOMPARE(f.text("edtSchool"), QStringLiteral("二中"));
  // % and _ stand for themselves.
  card->clear();
  QTest::keyClicks(card, "%");
  QVERIFY(!pick->isVisible());
  QCOMPARE(found->text(), QString("0"));
  card->setText("S_");
  QCOMPARE(found->text(), QString("0"));
  VERIFY_NO_REPORTS(f.ui);
}

void TestReceiptEntryWindow::pickerClickTakesRemark() {
  PrintFixture f;
  f.open();
  StringGrid* g = f.grid("sgAdd");
  StringGrid* picker = f.grid("sgSelectProduct");
  g->SetCell(6, 1, "old remark");
  f.clickCell(g, 1, 1);
  QVERIFY(picker->isVisible());
  f.clickCell(picker, 3, 3);  // 语文, the oldest item
  QVERIFY(!picker->isVisible());
  QCOMPARE(g->RowTexts(1), QStringList({"1", "语文", "课时", "1", "150.00", "150.00", "基础班"}));
  QCOMPARE(f.text("edtTotalMoney"), QString("150.00"));
  // Enter leaves the line remark as it is.
  g->SetCurrentCell(1, 1);
  f.type(g, "sx");
  f.key(g, Qt::Key_Return);
  QCOMPARE(g->Cell(6, 1), QStringLiteral("基础班"));
  VERIFY_NO_REPORTS(f.ui);
}

void TestReceiptEntryWindow::quantityPriceAndClearing() {
  PrintFixture f;
  f.open();
  StringGrid* g = f.grid("sgAdd");
  f.addLine(1, "yw", "3");
  QCOMPARE(g->Cell(5, 1), QString("450.00"));
  QCOMPARE(f.text("edtTotalMoney"), QString("450.00"));
  // The amount follows each key release, before the cell is left.
  g->SetCurrentCell(3, 1);
  f.type(g, "2");
  QVERIFY(g->IsEditing());
  QCOMPARE(g->Cell(5, 1), QString("300.00"));
  f.key(g, Qt::Key_Tab);
  f.addLine(2, "sx", "3");
  QCOMPARE(g->Cell(4, 2), QString("0.125"));  // the item's price with every decimal it has
  QCOMPARE(g->Cell(5, 2), QString("0.38"));
  g->SetCurrentCell(4, 2);
  f.type(g, "0.125");
  f.key(g, Qt::Key_Tab);
  QCOMPARE(g->Cell(5, 2), QString("0.38"));
  QCOMPARE(f.text("edtTotalMoney"), QString("300.38"));
  QCOMPARE(f.text("edtTotalMoneyBig"), QStringLiteral("叁佰零拾零元叁角捌分"));
  // A lone minus changes nothing; -5 makes a negative line.
  g->SetCurrentCell(4, 2);
  f.type(g, "-");
  QCOMPARE(g->Cell(5, 2), QString("0.38"));
  QCOMPARE(f.text("edtTotalMoney"), QString("300.38"));
  f.type(g, "5");
  QCOMPARE(g->Cell(5, 2), QString("-15.00"));
  f.key(g, Qt::Key_Tab);
  QCOMPARE(f.text("edtTotalMoney"), QString("285.00"));
  // A reverted edit puts back the amount of what the cells hold.
  g->SetCurrentCell(3, 2);
  f.type(g, "9");
  QCOMPARE(g->Cell(5, 2), QString("-45.00"));
  f.key(g, Qt::Key_Escape);
  QCOMPARE(g->Cell(3, 2), QString("3"));
  QCOMPARE(g->Cell(5, 2), QString("-15.00"));
  QCOMPARE(f.text("edtTotalMoney"), QString("285.00"));
  // Clearing the selected row, then all rows.
  g->SetCurrentCell(2, 2);
  f.action("mnClearRow")->trigger();
  QCOMPARE(g->RowTexts(2), QStringList({"2", "", "", "", "", "", ""}));
  QCOMPARE(f.text("edtTotalMoney"), QString("300.00"));
  f.action("mnClearAll")->trigger();
  QCOMPARE(g->Cell(1, 1), QString());
  QCOMPARE(f.text("edtTotalMoney"), QString("0.00"));
  QCOMPARE(f.text("edtTotalMoneyBig"), QStringLiteral("零元零角零分"));
  VERIFY_NO_REPORTS(f.ui);
}

void TestReceiptEntryWindow::gridTakesNumbersOnly() {
  PrintFixture f;
  f.open();
  StringGrid* g = f.grid("sgAdd");
  f.addLine(1, "yw", "3");
  QCOMPARE(g->Cell(5, 1), QString("450.00"));
  // "1e20" is refused as a whole, never taken as 120.
  g->SetCurrentCell(3, 1);
  f.type(g, "1e20");
  f.key(g, Qt::Key_Tab);
  QTRY_COMPARE(f.ui.count(TestUi::Kind::Hint), 1);
  QVERIFY2(
      f.ui.lastText().contains(QStringLiteral("第1行“数量”")) && f.ui.lastText().contains("1e20"),
      qPrintable(f.ui.lastText()));
  QCOMPARE(g->Cell(3, 1), QString("3"));
  QCOMPARE(g->Cell(5, 1), QString("450.00"));
  QCOMPARE(f.text("edtTotalMoney"), QString("450.00"));
  // Full-width digits typed with a Chinese input method are digits.
  g->SetCurrentCell(3, 1);
  f.type(g, "1");
  auto* editor = qobject_cast<QLineEdit*>(g->CurrentEditor());
  QVERIFY(editor);
  editor->selectAll();
  QInputMethodEvent ime;  // as a Chinese input method delivers it
  ime.setCommitString(QStringLiteral("２"));
  QApplication::sendEvent(editor, &ime);
  f.key(g, Qt::Key_Tab);
  QCOMPARE(g->Cell(3, 1), QString("2"));
  QCOMPARE(g->Cell(5, 1), QString("300.00"));
  QCOMPARE(f.ui.count(TestUi::Kind::Hint), 1);
  VERIFY_NO_REPORTS(f.ui);
}

void TestReceiptEntryWindow::gridTextCellsRefuseLongInput_data() {
  QTest::addColumn<int>("col");
  QTest::addColumn<QString>("pasted");
  QTest::addColumn<bool>("taken");
  QTest::newRow("item name at its limit") << 1 << QString(100, QChar(u'课')) << true;
  QTest::newRow("item name of 100,000 characters") << 1 << QString(100000, QChar(u'课')) << false;
  // One unit short of the room a pair needs: refused whole, never half stored.
  QTest::newRow("emoji past the item limit")
      << 1 << QString(99, QChar(u'课')) + QString::fromUtf8("😀") << false;
  QTest::newRow("unit past its limit") << 2 << QString(51, QChar(u'本')) << false;
  QTest::newRow("line remark past its limit") << 6 << QString(101, QChar(u'注')) << false;
}

// A paste into a text cell of the item grid is held to what the store, the
// print and the exports carry, as in the single-line boxes.
void TestReceiptEntryWindow::gridTextCellsRefuseLongInput() {
  QFETCH(int, col);
  QFETCH(QString, pasted);
  QFETCH(bool, taken);
  PrintFixture f;
  f.open();
  StringGrid* g = f.grid("sgAdd");
  g->SetCurrentCell(col, 1);
  g->setFocus();
  g->edit(g->model()->index(0, col));
  QWidget* editor = g->CurrentEditor();
  QVERIFY(editor);
  auto* le = qobject_cast<QLineEdit*>(editor);
  if (!le) le = editor->findChild<QLineEdit*>();
  QVERIFY(le);
  le->insert(pasted);  // what a paste or an input method does
  QCoreApplication::processEvents();
  if (taken) {
    QCOMPARE(le->text(), pasted);
    QCOMPARE(f.ui.count(TestUi::Kind::Hint), 0);
  } else {
    QCOMPARE(le->text(), QString());
    QTRY_COMPARE(f.ui.count(TestUi::Kind::Hint), 1);
    QVERIFY2(f.ui.lastText().contains(QStringLiteral("未输入")), qPrintable(f.ui.lastText()));
  }
  VERIFY_NO_REPORTS(f.ui);
}

void TestReceiptEntryWindow::receiptWithoutLinesIsNotLoaded() {
  PrintFixture f;
  addReceipt("R1", "2016-02-15 09:00:00", "S1", 13110);
  Database::ExecSql("delete from tb_ReceiptDetail where ReceiptNO = ?", {"R1"});
  f.open();
  StringGrid* list = f.grid("sgList");
  QCOMPARE(list->Cell(1, 1), QString("R1"));
  f.dblClickCell(list, 1, 1);
  // Said, and nothing of it shown: a header without its lines cannot be stored.
  QCOMPARE(f.ui.count(TestUi::Kind::Error), 1);
  QVERIFY(f.ui.lastText().contains(QStringLiteral("收据 R1 没有明细")));
  QVERIFY(!f.child<QPushButton>("btnEdit")->isEnabled());
  QCOMPARE(f.text("edtTotalMoney"), QString("0.00"));
  QCOMPARE(f.text("edtCardNo"), QString());
  f.child<QPushButton>("btnAdd")->click();
  QCOMPARE(count("select count(*) from tb_ReceiptMain"), 1);
  QCOMPARE(f.ui.count(TestUi::Kind::Error), 2);
  QVERIFY2(f.ui.lastText().contains(QStringLiteral("总金额不能为")), qPrintable(f.ui.lastText()));
  VERIFY_NO_REPORTS(f.ui);
}

void TestReceiptEntryWindow::addValidation_data() {
  QTest::addColumn<QString>("student");
  QTest::addColumn<QString>("qty");  // quantity cell of the line on row 2
  QTest::addColumn<QString>("message");
  QTest::newRow("total 0") << "S1"
                           << "0"
                           << "总金额不能为: 0.00\n\n无收据内容可保存！";
  QTest::newRow("no student") << "nobody"
                              << "2"
                              << "学生编号不正确！";
  QTest::newRow("emptied quantity") << "S1"
                                    << ""
                                    << "第2行的数量“”不是有效的数字，请修改后再保存！";
  QTest::newRow("line too large") << "S1"
                                  << "99999"
                                  << "第2行的金额14999850.00超出收据金额栏的位数（整数最多7位），"
                                     "请修改后再保存！";
}

void TestReceiptEntryWindow::addValidation() {
  QFETCH(QString, student);
  QFETCH(QString, qty);
  QFETCH(QString, message);
  PrintFixture f;
  f.open();
  StringGrid* g = f.grid("sgAdd");
  f.chooseStudent(student);
  f.addLine(2, "yw", qty == "" ? "1" : qty);
  if (qty.isEmpty()) {
    // Emptying the quantity keeps the line's amount.
    g->SetCurrentCell(3, 2);
    f.key(g, Qt::Key_F2);
    QVERIFY(g->IsEditing());
    qobject_cast<QLineEdit*>(g->CurrentEditor())->clear();
    f.key(g, Qt::Key_Tab);
    QCOMPARE(g->Cell(3, 2), QString());
    QCOMPARE(g->Cell(5, 2), QString("150.00"));
  }
  f.child<QPushButton>("btnAdd")->click();
  QCOMPARE(f.ui.texts(TestUi::Kind::Error), QStringList({message}));
  QCOMPARE(count("select count(*) from tb_ReceiptMain"), 0);
  QCOMPARE(count("select count(*) from tb_ReceiptDetail"), 0);
  // Nothing typed is lost and the number is not used up.
  QCOMPARE(g->Cell(1, 2), QStringLiteral("语文"));
  QCOMPARE(f.text("edtCardNo"), student);
  QCOMPARE(ReceiptNumber::GetReceiptNOBeginNum(), QString("0000001"));
  VERIFY_NO_REPORTS(f.ui);
}

void TestReceiptEntryWindow::addStoresAndAdvances() {
  PrintFixture f;
  f.open();
  StringGrid* g = f.grid("sgAdd");
  f.chooseStudent("S1");
  f.addLine(1, "yw", "2");
  f.addLine(3, "o'n", "");
  f.addLine(7, "sx", "3");
  g->SetCell(6, 3, "O'Neil's remark");
  f.child<QComboBox>("cbRemarkMain")->setEditText("it's paid");
  f.child<QComboBox>("cbAccountant")->setCurrentIndex(0);
  f.child<QPushButton>("btnAdd")->click();
  QVERIFY(f.ui.texts(TestUi::Kind::Error).isEmpty());

  DataSet ds;
  Database::GetQuery(ds, "select * from tb_ReceiptMain");
  QCOMPARE(ds.AsString("ReceiptNO"), QString("0000001"));
  QCOMPARE(ds.AsString("ReceiptDate"), QString("2016-02-15 10:30:00"));
  QCOMPARE(ds.AsString("CardNo"), QString("S1"));
  QCOMPARE(ds.AsString("Accountant"), QStringLiteral("王会计"));
  QCOMPARE(ds.AsFloat("TotalMoney"), 399.88);  // 300.00 + 99.50 + 3 x 0.125
  QCOMPARE(ds.AsString("TotalMoneyBig"), QStringLiteral("叁佰玖拾玖元捌角捌分"));
  QCOMPARE(ds.AsString("Remark"), QString("it's paid"));
  Database::GetQuery(ds, "select \"index\", Product, Remark from tb_ReceiptDetail order by ID");
  QStringList lines;
  for (; !ds.Eof(); ds.Next())
    lines << ds.AsString(0) + ":" + ds.AsString(1) + ":" + ds.AsString(2);
  QCOMPARE(lines, QStringList({"1:语文:", "2:O'Neil English:O'Neil's remark", "3:数学:"}));

  // The next number, an empty entry area, the new receipt on top of the list.
  QCOMPARE(f.text("edtReceiptNO"), QString("0000002"));
  QCOMPARE(ReceiptNumber::GetReceiptNOBeginNum(), QString("0000002"));
  QCOMPARE(f.text("edtCardNo"), QString());
  QCOMPARE(f.child<QLabel>("lblCardNo")->text(), QString("0"));
  QCOMPARE(g->Cell(1, 1), QString());
  QCOMPARE(g->Row(), 1);
  QCOMPARE(g->CurCol(), 3);
  QCOMPARE(f.text("edtTotalMoney"), QString("0.00"));
  QCOMPARE(f.grid("sgList")->RowTexts(1).mid(1, 5),
           QStringList({"0000001", "2016-02-15 10:30:00", "399.88", "S1", "张三"}));
  QCOMPARE(f.child<QGroupBox>("gbList")->title(), QStringLiteral("【收据列表】 总数: 1"));
  VERIFY_NO_REPORTS(f.ui);
}

void TestReceiptEntryWindow::addResolvesTakenNumbers() {
  PrintFixture f;
  setNumbering("A", "-1", "999");
  addReceipt("a160215999", "2016-02-01 09:00:00", "S1");   // the composed number
  addReceipt("A1602151000", "2016-02-01 09:00:00", "S1");  // and the one after it
  f.open();
  // The box proposes a number no receipt has: past both.
  QCOMPARE(f.text("edtReceiptNO"), QString("A1602151001"));
  QCOMPARE(ReceiptNumber::GetReceiptNOBeginNum(), QString("1001"));
  // Typed over with the taken one: the store takes the next free number.
  f.form->SetReceiptNO("A160215999");
  f.chooseStudent("S2");
  f.addLine(1, "yw", "");
  f.child<QPushButton>("btnAdd")->click();
  QVERIFY(f.ui.texts(TestUi::Kind::Error).isEmpty());
  QCOMPARE(count("select count(*) from tb_ReceiptMain where ReceiptNO = 'A1602151001'"), 1);
  QCOMPARE(ReceiptNumber::GetReceiptNOBeginNum(), QString("1002"));
  QCOMPARE(f.text("edtReceiptNO"), QString("A1602151002"));
  // The number box holds a stored number (typed by another window): a fresh one is used.
  f.form->SetReceiptNO("A1602151001");
  f.chooseStudent("S2");
  f.addLine(1, "yw", "");
  f.child<QPushButton>("btnAdd")->click();
  QCOMPARE(count("select count(*) from tb_ReceiptMain where ReceiptNO = 'A1602151002'"), 1);
  QCOMPARE(count("select count(*) from tb_ReceiptMain"), 4);
  QCOMPARE(f.text("edtReceiptNO"), QString("A1602151003"));
  VERIFY_NO_REPORTS(f.ui);
}

void TestReceiptEntryWindow::loadAndEdit() {
  PrintFixture f;
  f.open();
  f.chooseStudent("S1");
  f.addLine(1, "yw", "2");
  f.addLine(2, "sx", "3");
  f.child<QComboBox>("cbPayType")->setCurrentText(QStringLiteral("微信"));
  f.child<QComboBox>("cbRemarkMain")->setEditText(QStringLiteral("已付清"));
  f.child<QPushButton>("btnAdd")->click();
  StringGrid* list = f.grid("sgList");
  StringGrid* g = f.grid("sgAdd");
  QCOMPARE(list->RowCount(), 2);

  f.dblClickCell(list, 1, 1);
  QVERIFY(f.child<QPushButton>("btnEdit")->isEnabled());
  QCOMPARE(f.text("edtReceiptNO"), QString("0000001"));
  QCOMPARE(f.child<QLabel>("lblReceiptNO")->text(), QString("0000001"));
  QCOMPARE(f.text("edtCardNo"), QString("S1"));
  QCOMPARE(f.text("edtStuName"), QStringLiteral("张三"));
  QCOMPARE(f.child<QLabel>("lblCardNo")->text(), QString("S1"));
  QCOMPARE(f.child<QComboBox>("cbPayType")->currentText(), QStringLiteral("微信"));
  QCOMPARE(f.child<QComboBox>("cbRemarkMain")->currentText(), QStringLiteral("已付清"));
  QCOMPARE(f.text("edtTotalMoney"), QString("300.38"));
  QCOMPARE(g->RowTexts(1), QStringList({"1", "语文", "课时", "2", "150.00", "300.00", ""}));
  QCOMPARE(g->RowTexts(2).mid(1, 5), QStringList({"数学", "学期", "3", "0.125", "0.38"}));

  // A failed edit (no content) leaves the stored receipt as it was.
  f.action("mnClearAll")->trigger();
  f.child<QPushButton>("btnEdit")->click();
  QCOMPARE(f.ui.count(TestUi::Kind::Error), 1);
  QCOMPARE(count("select count(*) from tb_ReceiptDetail where ReceiptNO = '0000001'"), 2);

  // Reload, change a quantity, replace.
  f.ui.clear();
  f.action("mnEditSelected")->trigger();
  g->SetCurrentCell(3, 2);
  f.type(g, "5");
  f.key(g, Qt::Key_Tab);
  f.child<QPushButton>("btnEdit")->click();
  QVERIFY(f.ui.texts(TestUi::Kind::Error).isEmpty());
  QCOMPARE(count("select count(*) from tb_ReceiptMain"), 1);
  QCOMPARE(count("select count(*) from tb_ReceiptDetail where ReceiptNO = '0000001'"), 2);
  DataSet ds;
  Database::GetQuery(ds, "select TotalMoney from tb_ReceiptMain where ReceiptNO = '0000001'");
  QCOMPARE(ds.AsFloat("TotalMoney"), 300.63);  // 300.00 + 5 x 0.125
  // An edit keeps the running part; the box shows the next number, the entry area is idle.
  QCOMPARE(ReceiptNumber::GetReceiptNOBeginNum(), QString("0000002"));
  QCOMPARE(f.text("edtReceiptNO"), QString("0000002"));
  QVERIFY(!f.child<QPushButton>("btnEdit")->isEnabled());
  QCOMPARE(f.child<QLabel>("lblReceiptNO")->text(), QString("0"));
  VERIFY_NO_REPORTS(f.ui);
}

// Quantities and prices are stored as typed: a loaded receipt stored again
// unchanged, or with a quantity typed again, keeps every amount.
void TestReceiptEntryWindow::typedDecimalsSurviveLoadAndStore() {
  PrintFixture f;
  f.open();
  StringGrid* g = f.grid("sgAdd");
  f.chooseStudent("S1");
  auto typeLine = [&](int row, const QString& qty, const QString& price) {
    g->SetCell(1, row, QStringLiteral("课时费%1").arg(row));
    g->SetCurrentCell(4, row);
    f.type(g, price);
    f.key(g, Qt::Key_Tab);
    g->SetCurrentCell(3, row);
    f.type(g, qty);
    f.key(g, Qt::Key_Tab);
  };
  typeLine(1, "3", "33.333");      // three lessons for 100
  typeLine(2, "3", "-0.125");      // a refund line
  typeLine(3, "-1", "999999.99");  // the widest negative line the digit boxes hold
  QCOMPARE(g->Cell(5, 1), QString("100.00"));
  QCOMPARE(g->Cell(5, 2), QString("-0.38"));
  QCOMPARE(f.text("edtTotalMoney"), QString("-999900.37"));
  f.child<QPushButton>("btnAdd")->click();
  QVERIFY2(f.ui.texts(TestUi::Kind::Error).isEmpty(), qPrintable(f.ui.lastText()));
  DataSet ds;
  Database::GetQuery(ds, "select Price, Num, SubTotal from tb_ReceiptDetail order by \"index\"");
  QCOMPARE(ds.AsString("Price"), QString("33.333"));
  QCOMPARE(ds.AsFloat("SubTotal"), 100.0);
  ds.Next();
  QCOMPARE(ds.AsString("Price"), QString("-0.125"));
  QCOMPARE(ds.AsFloat("SubTotal"), -0.38);

  const auto reload = [&] {
    f.grid("sgList")->SetCurrentCell(1, 1);
    f.action("mnEditSelected")->trigger();
  };
  reload();
  QCOMPARE(g->RowTexts(1).mid(3, 3), QStringList({"3", "33.333", "100.00"}));
  QCOMPARE(g->RowTexts(2).mid(3, 3), QStringList({"3", "-0.125", "-0.38"}));
  QCOMPARE(f.text("edtTotalMoney"), QString("-999900.37"));
  // The quantities typed again: the amounts stay.
  for (int row : {1, 2}) {
    g->SetCurrentCell(3, row);
    f.type(g, "3");
    f.key(g, Qt::Key_Tab);
  }
  QCOMPARE(g->Cell(5, 1), QString("100.00"));
  QCOMPARE(g->Cell(5, 2), QString("-0.38"));
  QCOMPARE(f.text("edtTotalMoney"), QString("-999900.37"));
  f.child<QPushButton>("btnEdit")->click();
  QVERIFY2(f.ui.texts(TestUi::Kind::Error).isEmpty(), qPrintable(f.ui.lastText()));
  // Stored unchanged once more.
  reload();
  f.child<QPushButton>("btnEdit")->click();
  Database::GetQuery(ds, "select TotalMoney from tb_ReceiptMain");
  QCOMPARE(ds.AsFloat("TotalMoney"), -999900.37);
  Database::GetQuery(ds, "select Price, SubTotal from tb_ReceiptDetail order by \"index\"");
  QCOMPARE(ds.AsString("Price"), QString("33.333"));
  QCOMPARE(ds.AsFloat("SubTotal"), 100.0);
  ds.Next();
  QCOMPARE(ds.AsFloat("SubTotal"), -0.38);

  // One more yuan on the negative line has no column for its sign: refused,
  // nothing changed.
  reload();
  g->SetCurrentCell(4, 3);
  f.type(g, "1000000");
  f.key(g, Qt::Key_Tab);
  f.child<QPushButton>("btnEdit")->click();
  QCOMPARE(
      f.ui.texts(TestUi::Kind::Error),
      QStringList({"第3行的金额-1000000.00是负数，收据金额栏没有位置写它的负号（负数整数最多6位），"
                   "请修改后再保存！"}));
  Database::GetQuery(ds, "select TotalMoney from tb_ReceiptMain");
  QCOMPARE(ds.AsFloat("TotalMoney"), -999900.37);
  VERIFY_NO_REPORTS(f.ui);
}

void TestReceiptEntryWindow::editRefusals() {
  PrintFixture f;
  addReceipt("R1", "2016-02-15 09:00:00", "S1", 150);
  addReceipt("R2", "2016-02-15 09:30:00", "S2", 99.5);
  f.open();
  StringGrid* list = f.grid("sgList");
  QCOMPARE(list->Cell(1, 2), QString("R1"));
  // After a reset the edit button is still enabled but nothing is loaded.
  f.dblClickCell(list, 1, 2);
  f.child<QToolButton>("imgClean")->click();
  QVERIFY(f.child<QPushButton>("btnEdit")->isEnabled());
  f.chooseStudent("S1");
  f.addLine(1, "yw", "");
  f.child<QPushButton>("btnEdit")->click();
  QCOMPARE(f.ui.texts(TestUi::Kind::Error),
           QStringList({"没有要修改的收据！\n\n请先在收据列表中双击要修改的收据。"}));
  QCOMPARE(count("select count(*) from tb_ReceiptMain"), 2);
  // Replacing R1 under the number of R2 is refused; R1 stays.
  f.ui.clear();
  f.dblClickCell(list, 1, 2);
  f.form->SetReceiptNO("r2");
  f.child<QPushButton>("btnEdit")->click();
  QCOMPARE(f.ui.texts(TestUi::Kind::Error),
           QStringList({"收据编号 r2 已被其他收据使用，不能保存修改！"}));
  QCOMPARE(count("select count(*) from tb_ReceiptMain where ReceiptNO in ('R1', 'R2')"), 2);
  QCOMPARE(count("select count(*) from tb_ReceiptDetail where ReceiptNO = 'R1'"), 1);
  VERIFY_NO_REPORTS(f.ui);
}

void TestReceiptEntryWindow::rightsChecks() {
  PrintFixture f;
  addReceipt("R1", "2016-02-15 09:00:00", "S1", 150);
  f.open();
  LoginState::Set("clerk", "小王", "普通用户");
  StringGrid* list = f.grid("sgList");
  f.dblClickCell(list, 1, 1);
  f.action("mnEditSelected")->trigger();
  f.action("mnDeleteSelected")->trigger();
  f.ui.answers.enqueue(true);
  f.action("mnDeleteAll")->trigger();
  QCOMPARE(f.ui.texts(TestUi::Kind::Hint), QStringList(4, LoginState::TipsText()));
  QCOMPARE(f.ui.count(TestUi::Kind::Confirm), 0);
  QCOMPARE(f.text("edtCardNo"), QString());
  QVERIFY(!f.child<QPushButton>("btnEdit")->isEnabled());
  QCOMPARE(count("select count(*) from tb_ReceiptMain"), 1);
  // Without any login the same.
  LoginState::Clear();
  f.ui.clear();
  f.action("mnDeleteSelected")->trigger();
  QCOMPARE(f.ui.count(TestUi::Kind::Hint), 1);
  QCOMPARE(count("select count(*) from tb_ReceiptMain"), 1);
  VERIFY_NO_REPORTS(f.ui);
}

void TestReceiptEntryWindow::deleteOneAndAll() {
  PrintFixture f;
  addReceipt("OLD", "2016-02-10 09:00:00", "S1");
  addReceipt("T1", "2016-02-15 08:00:00", "S1");
  addReceipt("T2", "2016-02-15 09:00:00", "S2");
  addReceipt("T3", "2016-02-15 09:30:00", "S3");
  f.open();
  StringGrid* list = f.grid("sgList");
  QComboBox* filter = f.child<QComboBox>("cbListFilter");
  filter->setCurrentIndex(1);  // 当天单据
  QCOMPARE(list->Col(1), QStringList({"T3", "T2", "T1"}));
  QCOMPARE(f.child<QGroupBox>("gbList")->title(), QStringLiteral("【收据列表】 总数: 3"));
  // Delete the selected receipt: asked first; No keeps it.
  list->SetCurrentCell(1, 2);
  f.ui.answers.enqueue(false);
  f.action("mnDeleteSelected")->trigger();
  QCOMPARE(f.ui.texts(TestUi::Kind::Confirm),
           QStringList({"将删除收据 T2（可在【已删除收据】中恢复）！\n\n选【是】继续删除，选【否】"
                        "取消操作"}));
  QCOMPARE(list->Col(1), QStringList({"T3", "T2", "T1"}));
  f.ui.clear();
  f.ui.answers.enqueue(true);
  f.action("mnDeleteSelected")->trigger();
  QCOMPARE(list->Col(1), QStringList({"T3", "T1"}));
  QCOMPARE(count("select count(*) from tb_ReceiptDetail where ReceiptNO = 'T2'"), 0);
  f.ui.clear();
  // Delete all, answered No: nothing goes.
  f.ui.answers.enqueue(false);
  f.action("mnDeleteAll")->trigger();
  QCOMPARE(f.ui.texts(TestUi::Kind::Confirm),
           QStringList({"将删除列表中的全部收据（可在【已删除收据】中恢复）！\n\n选【是】继续删除，"
                        "选【否】取消操作"}));
  QCOMPARE(count("select count(*) from tb_ReceiptMain"), 3);
  // Yes: only what the range shows.
  f.ui.answers.enqueue(true);
  f.action("mnDeleteAll")->trigger();
  QCOMPARE(f.ui.count(TestUi::Kind::Confirm), 2);
  QCOMPARE(count("select count(*) from tb_ReceiptMain"), 1);
  QCOMPARE(count("select count(*) from tb_ReceiptMain where ReceiptNO = 'OLD'"), 1);
  QCOMPARE(count("select count(*) from tb_ReceiptDetail"), 1);
  QCOMPARE(f.child<QGroupBox>("gbList")->title(), QStringLiteral("【收据列表】 总数: 0"));
  // Deleting never touches the running part.
  QCOMPARE(ReceiptNumber::GetReceiptNOBeginNum(), QString("0000001"));
  VERIFY_NO_REPORTS(f.ui);
}

// More receipts than the list reads at once or in one step.
constexpr int kLongList = 5300;

// Receipts R0001 .. R<n>, one minute apart from 2016-01-01 08:00, newest last.
static void addManyReceipts(int n) {
  Database::Transaction tx;
  const QDateTime start(QDate(2016, 1, 1), QTime(8, 0));
  for (int i = 1; i <= n; ++i)
    addReceipt(QString("R%1").arg(i, 4, 10, QLatin1Char('0')),
               start.addSecs(60 * i).toString("yyyy-MM-dd hh:mm:ss"),
               QString("S%1").arg(i % 3 + 1));
  QVERIFY(tx.Commit());
}

static QStringList receiptNumbers(int from, int to) {
  QStringList out;
  for (int i = from; from <= to ? i <= to : i >= to; i += from <= to ? 1 : -1)
    out << QString("R%1").arg(i, 4, 10, QLatin1Char('0'));
  return out;
}

static QStringList runningNumbers(int n) {
  QStringList out;
  for (int i = 1; i <= n; ++i) out << QString::number(i);
  return out;
}

void TestReceiptEntryWindow::longListShowsFirstRowsThenTheRest() {
  PrintFixture f;
  addManyReceipts(kLongList);
  f.open();
  StringGrid* list = f.grid("sgList");
  QGroupBox* box = f.child<QGroupBox>("gbList");
  // The caption has the whole count at once, from the counts the database
  // keeps, while the list holds only its first rows.
  QCOMPARE(box->title(), QStringLiteral("【收据列表】 总数: %1").arg(kLongList));
  f.form->RefreshReceiptList();
  QVERIFY(f.form->ReceiptListLoading());
  QCOMPARE(box->title(), QStringLiteral("【收据列表】 总数: %1").arg(kLongList));
  const int first = list->RowCount();
  QVERIFY(first - 1 < kLongList);
  QCOMPARE(list->Col(1), receiptNumbers(kLongList, kLongList - (first - 1) + 1));
  // Nothing more is read while the end of the list is out of sight.
  QCoreApplication::processEvents();
  QCOMPARE(list->RowCount(), first);
  // Ctrl+End brings the next rows each time the end comes into sight, numbered on.
  list->setFocus();
  for (int i = 0; i < 5 && f.form->ReceiptListLoading(); ++i) {
    QTest::keyClick(list, Qt::Key_End, Qt::ControlModifier);
    QCoreApplication::processEvents();
    QVERIFY(list->RowCount() > first);
  }
  QVERIFY(!f.form->ReceiptListLoading());
  QCOMPARE(list->RowCount() - 1, kLongList);
  QCOMPARE(list->Col(1), receiptNumbers(kLongList, 1));
  QCOMPARE(list->Col(0), runningNumbers(kLongList));
  QCOMPARE(list->RowTexts(kLongList).mid(1, 6),
           QStringList({"R0001", "2016-01-01 08:01:00", "100.00", "S2", "李四", "现金"}));
  QCOMPARE(f.child<QGroupBox>("gbList")->title(),
           QStringLiteral("【收据列表】 总数: %1").arg(kLongList));
  // Another range while the list still loads: only that range's rows, and
  // nothing of the old range arrives later.
  f.form->RefreshReceiptList();
  QVERIFY(f.form->ReceiptListLoading());
  f.child<QComboBox>("cbListFilter")->setCurrentIndex(1);  // 当天单据
  QVERIFY(!f.form->ReceiptListLoading());
  QCoreApplication::processEvents();
  QCOMPARE(list->RowCount(), 1);
  QCOMPARE(box->title(), QStringLiteral("【收据列表】 总数: 0"));
  VERIFY_NO_REPORTS(f.ui);
}

void TestReceiptEntryWindow::longListSortAndDeleteAllTakeEveryRow() {
  PrintFixture f;
  addManyReceipts(kLongList);
  f.open();
  StringGrid* list = f.grid("sgList");
  // A title click while the list loads sorts the whole list.
  f.form->BindReceiptList();
  QVERIFY(f.form->ReceiptListLoading());
  emit list->horizontalHeader()->sectionClicked(1);
  QVERIFY(!f.form->ReceiptListLoading());
  QCOMPARE(list->SortColumn(), 1);
  QCOMPARE(list->Col(1), receiptNumbers(1, kLongList));
  QCOMPARE(list->Col(0), runningNumbers(kLongList));
  // Deleting all while the list loads deletes every receipt of the range.
  f.form->BindReceiptList();
  QVERIFY(f.form->ReceiptListLoading());
  f.ui.answers.enqueue(true);
  f.action("mnDeleteAll")->trigger();
  QCOMPARE(f.ui.count(TestUi::Kind::Confirm), 1);
  QCOMPARE(count("select count(*) from tb_ReceiptMain"), 0);
  QCOMPARE(count("select count(*) from tb_ReceiptDetail"), 0);
  QCOMPARE(list->RowCount(), 1);
  QCOMPARE(f.child<QGroupBox>("gbList")->title(), QStringLiteral("【收据列表】 总数: 0"));
  VERIFY_NO_REPORTS(f.ui);
}

void TestReceiptEntryWindow::addedReceiptGoesOnTop() {
  PrintFixture f;
  addManyReceipts(kLongList);
  f.open();
  StringGrid* list = f.grid("sgList");
  auto addOne = [&f](const QDate& day) {
    f.chooseStudent("S1");
    f.addLine(1, "yw", "1");
    f.child<QDateEdit>("deReceiptDate")->setDate(day);
    f.child<QPushButton>("btnAdd")->click();
    QVERIFY(f.ui.texts(TestUi::Kind::Error).isEmpty());
  };
  // Added while the list still loads: on top, every row once.
  f.form->BindReceiptList();
  addOne(QDate(2016, 2, 15));
  QVERIFY(!f.form->ReceiptListLoading());  // the store read the rest first
  QCOMPARE(list->RowCount() - 1, kLongList + 1);
  QCOMPARE(list->RowTexts(1).mid(0, 3), QStringList({"1", "0000001", "2016-02-15 10:30:00"}));
  QCOMPARE(list->Col(1).mid(1), receiptNumbers(kLongList, 1));
  QCOMPARE(list->Col(0), runningNumbers(kLongList + 1));
  QCOMPARE(f.child<QGroupBox>("gbList")->title(),
           QStringLiteral("【收据列表】 总数: %1").arg(kLongList + 1));
  // The new receipt becomes the selected one, also when another was selected.
  list->SetCurrentCell(1, 5);
  addOne(QDate(2016, 2, 15));
  QCOMPARE(list->Row(), 1);
  QCOMPARE(list->Cell(1, 1), QString("0000002"));
  QCOMPARE(f.child<QGroupBox>("gbList")->title(),
           QStringLiteral("【收据列表】 总数: %1").arg(kLongList + 2));
  // A receipt outside the range shown does not join the list.
  f.child<QComboBox>("cbListFilter")->setCurrentIndex(2);  // 当月单据
  QCOMPARE(list->Col(1), QStringList({"0000002", "0000001"}));
  addOne(QDate(2016, 1, 20));
  QCOMPARE(list->Col(1), QStringList({"0000002", "0000001"}));
  QCOMPARE(f.child<QGroupBox>("gbList")->title(), QStringLiteral("【收据列表】 总数: 2"));
  // A sorted list is read again, in its stored order, new receipt on top.
  emit list->horizontalHeader()->sectionClicked(1);
  QCOMPARE(list->Col(1), QStringList({"0000001", "0000002"}));
  addOne(QDate(2016, 2, 16));
  QCOMPARE(list->SortColumn(), -1);
  QCOMPARE(list->Col(1), QStringList({"0000004", "0000002", "0000001"}));
  QCOMPARE(f.child<QGroupBox>("gbList")->title(), QStringLiteral("【收据列表】 总数: 3"));
  VERIFY_NO_REPORTS(f.ui);
}

void TestReceiptEntryWindow::settingsRememberedAcrossRestart() {
  PrintFixture f;
  addReceipt("OLD", "2016-01-10 09:00:00", "S1");
  addReceipt("TODAY", "2016-02-15 08:00:00", "S1");
  f.open();
  f.child<QComboBox>("cbListFilter")->setCurrentIndex(1);
  QComboBox* templates = f.child<QComboBox>("cbTemplate");
  templates->setCurrentIndex(1);
  const QString chosen = templates->currentText();
  QCOMPARE(SettingsFile::ReadIniInteger("Main", "ReceiptListFilter", -1, kConfigIni), 1);
  QCOMPARE(SettingsFile::ReadIniInteger("Main", "ReceiptTemplateIndex", -1, kConfigIni), 1);
  // Opening the template list reads the folder again and selects the first
  // name; the remembered index stays.
  QFile extra(AppPaths::templateDir() + "/新模板.fr3");
  QVERIFY(extra.open(QIODevice::WriteOnly));
  extra.close();
  QTest::mouseClick(templates, Qt::LeftButton);
  templates->hidePopup();
  QCOMPARE(templates->count(), 3);
  QCOMPARE(templates->currentIndex(), 0);
  QCOMPARE(SettingsFile::ReadIniInteger("Main", "ReceiptTemplateIndex", -1, kConfigIni), 1);
  QVERIFY(QFile::remove(extra.fileName()));

  f.open();  // the program started again
  QCOMPARE(f.child<QComboBox>("cbListFilter")->currentText(), QStringLiteral("当天单据"));
  QCOMPARE(f.grid("sgList")->Col(1), QStringList({"TODAY"}));
  QCOMPARE(f.child<QComboBox>("cbTemplate")->currentText(), chosen);
  // An index the box does not have falls back to every receipt.
  SettingsFile::WriteIniInteger("Main", "ReceiptListFilter", 9, kConfigIni);
  f.open();
  QCOMPARE(f.child<QComboBox>("cbListFilter")->currentIndex(), 0);
  QCOMPARE(f.grid("sgList")->RowCount(), 3);
  VERIFY_NO_REPORTS(f.ui);
}

void TestReceiptEntryWindow::printNeedsSelection() {
  PrintFixture f;
  f.open();
  // An empty list: a clear hint instead of an empty report.
  f.child<QPushButton>("btnPrintReceipt")->click();
  f.child<QToolButton>("imgPreviewReceipt")->click();
  f.action("mnExportPdf")->trigger();
  QCOMPARE(f.ui.texts(TestUi::Kind::Hint),
           QStringList({"请先在收据列表中选择要打印的收据！", "请先在收据列表中选择要打印的收据！",
                        "请先在收据列表中选择要导出的收据！"}));
  QVERIFY(f.ui.dialogFilters.isEmpty());
  // With a receipt selected the PDF export asks for a file; cancelling does nothing.
  addReceipt("R1", "2016-02-15 09:00:00", "S1");
  f.child<QComboBox>("cbListFilter")->setCurrentIndex(1);
  f.grid("sgList")->SetCurrentCell(1, 1);
  f.ui.clear();
  f.action("mnExportPdf")->trigger();
  QCOMPARE(f.ui.dialogFilters, QStringList({"PDF文件 (*.pdf)"}));
  QCOMPARE(f.ui.dialogTitles, QStringList({"导出PDF"}));
  QVERIFY(f.ui.shown().isEmpty());
  VERIFY_NO_REPORTS(f.ui);
}

// A template the fixture's empty files are replaced with.
static void useShippedTemplate(const QString& name) {
  ShippedTemplateNames();  // registers the program's templates
  const QString file = AppPaths::templateDir() + "/" + name + ".fr3";
  QFile::remove(file);
  QVERIFY(QFile::copy(":/templates/" + name + ".fr3", file));
}

// Store, then Ctrl+P: the print of the receipt just stored.
void TestReceiptEntryWindow::storeThenCtrlPPrintsTheNewReceipt() {
  PrintFixture f;
  useShippedTemplate(QStringLiteral("A4纸张（固定行数）"));
  addReceipt("OLD", "2016-02-15 09:00:00", "S1");
  f.open();
  StringGrid* list = f.grid("sgList");
  list->SetCurrentCell(1, 1);
  QCOMPARE(list->Cell(1, 1), QString("OLD"));
  f.chooseStudent("S1");
  f.addLine(1, "yw", "1");
  f.child<QPushButton>("btnAdd")->click();
  QVERIFY(f.ui.texts(TestUi::Kind::Error).isEmpty());
  QCOMPARE(list->Cell(1, list->Row()), QString("0000001"));

  QString printed;
  QString title;
  f.ui.printAnswers.enqueue([&](QPrinter* printer, QWidget*, const QString& t, int) {
    title = t;
    printed = printer->docName();
    return false;
  });
  f.form->activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(f.form));
  QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : f.form;
  QTest::keyClick(focus, Qt::Key_P, Qt::ControlModifier);
  QCOMPARE(title, QStringLiteral("打印收据"));
  QCOMPARE(printed, QString("0000001"));
  QVERIFY(f.ui.shown().isEmpty());  // cancelled in the dialog: nothing said
  VERIFY_NO_REPORTS(f.ui);
}

void TestReceiptEntryWindow::exportPdfConfirmsThePath() {
  PrintFixture f;
  useShippedTemplate(QStringLiteral("A4纸张（固定行数）"));
  addReceipt("R1", "2016-02-15 09:00:00", "S1");
  f.open();
  f.grid("sgList")->SetCurrentCell(1, 1);
  const QString file = f.data.root() + "/收据R1";  // the extension is added
  f.ui.fileNames.enqueue(file);
  f.action("mnExportPdf")->trigger();
  QVERIFY(QFile::exists(file + ".pdf"));
  QCOMPARE(f.ui.texts(TestUi::Kind::Done),
           QStringList({"已导出PDF文件：" + QDir::toNativeSeparators(file + ".pdf")}));
  VERIFY_NO_REPORTS(f.ui);
}

void TestReceiptEntryWindow::otherWindowsRefreshLists() {
  PrintFixture f;
  // Not open yet: the registry creates it hidden, and the call reaches it.
  auto* w =
      qobject_cast<ReceiptEntryWindow*>(FormRegistry::Instance(WorkWindow::ReceiptEntry, true));
  QVERIFY(w && !w->isVisible());
  QCOMPARE(ReceiptEntryLink::Instance(false), static_cast<ReceiptEntryLink*>(w));
  nameId("tb_PayType", "支票");
  w->RefreshNameList(NameList::PayType);
  QComboBox* pay = w->findChild<QComboBox*>("cbPayType");
  QCOMPARE(pay->count(), 5);
  QCOMPARE(pay->currentIndex(), 0);
  for (const NameList list : {NameList::Accountant, NameList::ReCheck, NameList::Cashier}) {
    const QString table = NameListStore::TableName(list);
    nameId(table, QString("新") + table);
    w->RefreshNameList(list);
  }
  QCOMPARE(w->findChild<QComboBox*>("cbAccountant")->itemText(1), QString("新tb_Accountant"));
  QCOMPARE(w->findChild<QComboBox*>("cbRecheck")->count(), 2);
  QCOMPARE(w->findChild<QComboBox*>("cbCashier")->currentText(), QStringLiteral("钱出纳"));
  w->SetReceiptNO("X1");
  QCOMPARE(w->findChild<QLineEdit*>("edtReceiptNO")->text(), QString("X1"));
  VERIFY_NO_REPORTS(f.ui);
}

void TestReceiptEntryWindow::numberBoxClickAndSettingsWindow() {
  PrintFixture f;
  f.open();
  QLineEdit* box = f.edit("edtReceiptNO");
  f.form->SetReceiptNO("stale");
  QTest::mouseClick(box, Qt::LeftButton);
  QCOMPARE(box->text(), QString("0000001"));
  // A double-click opens the number settings as a window of its own, owned
  // by the entry window; the registry holds the same instance.
  QTest::mouseDClick(box, Qt::LeftButton);
  auto* settings =
      qobject_cast<ReceiptNumberWindow*>(FormRegistry::Instance(WorkWindow::ReceiptNumbers, false));
  QVERIFY(settings);
  QVERIFY(settings->isVisible());
  QVERIFY(settings->isWindow());
  QCOMPARE(settings->parentWidget(), f.form);
  QCOMPARE(settings->windowTitle(), QStringLiteral("收据编号"));
  // Saving there writes the number into the entry window.
  settings->findChild<QCheckBox*>("chkNOPreCustom")->setChecked(true);
  settings->findChild<QLineEdit*>("edtNOPreCustom")->setText("NO");
  settings->findChild<QPushButton*>("btnSave")->click();
  QCOMPARE(box->text(), QString("NO0000001"));
  // Shown again: the same window, reloaded from the settings file.
  settings->findChild<QLineEdit*>("edtNOPreCustom")->setText("unsaved");
  settings->close();
  QTest::mouseDClick(box, Qt::LeftButton);
  QCOMPARE(FormRegistry::Instance(WorkWindow::ReceiptNumbers, false), settings);
  QCOMPARE(settings->findChild<QLineEdit*>("edtNOPreCustom")->text(), QString("NO"));
  VERIFY_NO_REPORTS(f.ui);
}

QTEST_MAIN(TestReceiptEntryWindow)
#include "tst_receiptentrywindow.moc"
