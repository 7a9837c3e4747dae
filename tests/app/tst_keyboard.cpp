#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>
#include <memory>

#include "../receipts/ReceiptFixtures.h"
#include "AppPaths.h"
#include "Clock.h"
#include "FormRegistry.h"
#include "LoginState.h"
#include "LoginWindow.h"
#include "MainWindow.h"
#include "NavBar.h"
#include "ShippedTemplates.h"
#include "StringGrid.h"
#include "TestSupport.h"

using namespace Fixtures;

namespace {
// Types text that has no key of its own (Chinese), one character a key stroke.
void typeChinese(QWidget* w, const QString& text) {
  for (const QChar c : text)
    QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
}
}  // namespace

// The front desk without a mouse: from the navigation bar to a stored,
// printed receipt with the keyboard alone.
class TestKeyboard : public QObject {
  Q_OBJECT
 private slots:
  void init();
  void cleanup();
  void receiptByKeyboardAlone();

 private:
  QWidget* focus() const { return QApplication::focusWidget(); }
  // Presses a key where the keyboard is, as the event loop would deliver it.
  void press(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QWidget* w = focus();
    QVERIFY(w);
    QTest::keyClick(w, key, mods);
    QApplication::processEvents();
  }
  // Each key goes where the keyboard is: the first key opens a cell's
  // editor, which then gets the key's release.
  void typeText(const QString& text) {
    for (const QChar c : text) {
      QTest::keyPress(focus(), c.toLatin1());
      QTest::keyRelease(focus(), c.toLatin1());
      QApplication::processEvents();
    }
  }
  // Tab until `target` has the keyboard; fails after `most` presses.
  void tabTo(QWidget* target, int most) {
    for (int i = 0; i < most && focus() != target; ++i) press(Qt::Key_Tab);
    QVERIFY2(focus() == target,
             qPrintable(QStringLiteral("focus on %1 instead of %2")
                            .arg(focus() ? focus()->objectName() : "-", target->objectName())));
  }

  std::unique_ptr<TempData> data_;
  std::unique_ptr<TestUi> ui_;
  std::unique_ptr<MainWindow> main_;
};

void TestKeyboard::init() {
  data_ = std::make_unique<TempData>();
  ui_ = std::make_unique<TestUi>();
  Clock::setNow(QDateTime(QDate(2026, 12, 13), QTime(9, 0, 0)));
  addStudent("S1", "张三", "一中", "13800000000");
  addStudent("S2", "李四", "二中");
  addStudent("S3", "李四", "三中");
  addProduct("YW", "语文", "课时", 150, "基础班");
  addProduct("SX", "数学", "学期", 20);
  QVERIFY(InstallShippedTemplates(AppPaths::templateDir()));
  LoginState::Set("admin", "管理员", "管理员");
  MainWindow::SetLoginRunner([](LoginWindow&) {});
  main_ = std::make_unique<MainWindow>();
  main_->resize(1280, 900);
  main_->show();
  QApplication::setActiveWindow(main_.get());
  QVERIFY(QTest::qWaitForWindowActive(main_.get()));
}

void TestKeyboard::cleanup() {
  main_.reset();
  MainWindow::SetLoginRunner(nullptr);
  VERIFY_NO_REPORTS(*ui_);
  ui_.reset();
  data_.reset();
  LoginState::Clear();
  Clock::setNow(QDateTime());
}

void TestKeyboard::receiptByKeyboardAlone() {
  auto* bar = main_->findChild<NavBar*>("sfrmbr1");
  // The first navigation title has the keyboard; Enter opens its entries and
  // Enter on the first entry opens 打印收据.
  QCOMPARE(focus(), bar->TitleButton(0));
  press(Qt::Key_Return);
  auto* tree = bar->Frame(0)->findChild<QTreeWidget*>("sTreeView1");
  QCOMPARE(focus(), tree);
  QCOMPARE(tree->currentItem()->text(0), QStringLiteral("打印收据"));
  press(Qt::Key_Return);
  QWidget* form = FormRegistry::Instance(WorkWindow::ReceiptEntry, false);
  QVERIFY(form && form->isVisible());
  auto* card = form->findChild<QLineEdit*>("edtCardNo");
  auto* grid = form->findChild<StringGrid*>("sgAdd");
  auto* picker = form->findChild<StringGrid*>("sgSelectProduct");
  auto* add = form->findChild<QPushButton*>("btnAdd");
  QCOMPARE(focus(), card);

  // The student by the start of the name: two of that name, a pick list;
  // Down and Enter choose the second.
  press(Qt::Key_Tab);
  QCOMPARE(focus()->objectName(), QString("edtStuName"));
  typeChinese(focus(), QStringLiteral("李"));
  auto* pick = form->findChild<StringGrid*>("sgPickStudent");
  QVERIFY(pick->isVisible());
  QCOMPARE(pick->Col(0), QStringList({"S2", "S3"}));
  press(Qt::Key_Down);
  press(Qt::Key_Return);
  QVERIFY(!pick->isVisible());
  QCOMPARE(card->text(), QString("S3"));

  // Tab reaches the item grid past the read-only boxes, at the first item.
  tabTo(grid, 4);
  QCOMPARE(grid->CurCol(), 1);
  QCOMPARE(grid->Row(), 1);
  // Item -> quantity -> price -> next line's item, all with Enter.
  typeText("yw");
  QVERIFY(picker->isVisible());
  press(Qt::Key_Return);
  QCOMPARE(grid->Cell(1, 1), QStringLiteral("语文"));
  QCOMPARE(grid->CurCol(), 3);
  typeText("2");
  press(Qt::Key_Return);
  QCOMPARE(grid->CurCol(), 4);
  press(Qt::Key_Return);
  QCOMPARE(grid->Row(), 2);
  QCOMPARE(grid->CurCol(), 1);
  // The picker's own keys: Down to the second item, Enter takes it.
  typeText("%");
  QCOMPARE(picker->RowCount(), 3);
  press(Qt::Key_Down);
  QCOMPARE(picker->Row(), 2);
  press(Qt::Key_Return);
  QCOMPARE(grid->Cell(1, 2), QStringLiteral("语文"));
  QCOMPARE(form->findChild<QLineEdit*>("edtTotalMoney")->text(), QString("450.00"));

  // Tab leaves the grid; on to 添加收据, Space stores the receipt.
  press(Qt::Key_Tab);
  QVERIFY(focus() != grid && !grid->isAncestorOf(focus()));
  tabTo(add, 12);
  press(Qt::Key_Space);
  QCOMPARE(count("select count(*) from tb_ReceiptMain where CardNo = 'S3'"), 1);
  QCOMPARE(count("select count(*) from tb_ReceiptDetail"), 2);
  // The next receipt starts with its student.
  QCOMPARE(focus(), card);

  // Print: Tab to the list, the first row, back to 打印收据, Space asks the printer.
  auto* list = form->findChild<StringGrid*>("sgList");
  auto* print = form->findChild<QPushButton*>("btnPrintReceipt");
  tabTo(list, 25);
  press(Qt::Key_Home);
  QCOMPARE(list->Row(), 1);
  press(Qt::Key_Backtab);
  QCOMPARE(focus(), print);
  QString dialogTitle;
  ui_->printAnswers.enqueue([&dialogTitle](QPrinter*, QWidget*, const QString& title, int) {
    dialogTitle = title;
    return false;
  });
  press(Qt::Key_Space);
  QCOMPARE(dialogTitle, QStringLiteral("打印收据"));
}

QTEST_MAIN(TestKeyboard)
#include "tst_keyboard.moc"
