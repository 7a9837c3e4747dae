#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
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
  void navigationAndWorkArea();
  void mnemonics_data();
  void mnemonics();
  void keysInHints();

 private:
  QWidget* focus() const { return QApplication::focusWidget(); }
  // Presses a key where the keyboard is, as the event loop would deliver it.
  void press(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QWidget* w = focus();
    QVERIFY(w);
    ++presses_;
    // Under the offscreen platform an Alt letter does not reach the buttons'
    // mnemonics; the button that carries the letter (or the key, for a tool
    // button) is pressed as the key would. The bus test presses the real keys.
    if (mods == Qt::AltModifier) {
      const QKeySequence seq(QKeyCombination(mods, key));
      QAbstractButton* target = nullptr;
      for (QAbstractButton* b : w->window()->findChildren<QAbstractButton*>())
        if (b->isVisible() && b->isEnabled() &&
            (QKeySequence::mnemonic(b->text()) == seq || b->shortcut() == seq)) {
          QVERIFY2(!target, "two buttons answer the same Alt letter");
          target = b;
        }
      QVERIFY2(target, qPrintable(seq.toString() + QStringLiteral(": no button answers")));
      target->animateClick();
      QTest::qWait(200);
    } else {
      QTest::keyClick(w, key, mods);
    }
    QApplication::processEvents();
  }
  // Each key goes where the keyboard is: the first key opens a cell's
  // editor, which then gets the key's release.
  void typeText(const QString& text) {
    for (const QChar c : text) {
      ++presses_;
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
  int presses_ = 0;  // keys pressed and characters typed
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
  QCOMPARE(focus(), card);

  // From here on every key press counts: the receipt must not cost more than
  // what is typed plus ten.
  presses_ = 0;
  int typed = 0;
  // The student by the start of the name: two of that name, a pick list;
  // Down and Enter choose the second.
  press(Qt::Key_Tab);
  QCOMPARE(focus()->objectName(), QString("edtStuName"));
  typeChinese(focus(), QStringLiteral("李"));
  ++presses_;
  typed += 1;
  auto* pick = form->findChild<StringGrid*>("sgPickStudent");
  QVERIFY(pick->isVisible());
  QCOMPARE(pick->Col(0), QStringList({"S2", "S3"}));
  press(Qt::Key_Down);
  press(Qt::Key_Return);
  QVERIFY(!pick->isVisible());
  QCOMPARE(card->text(), QString("S3"));

  // Enter on the found student goes on to the first item, past the
  // student's read-only boxes.
  press(Qt::Key_Return);
  QCOMPARE(focus(), grid);
  QCOMPARE(grid->CurCol(), 1);
  QCOMPARE(grid->Row(), 1);
  // Item -> quantity -> price -> next line's item, all with Enter.
  typeText("yw");
  typed += 2;
  QVERIFY(picker->isVisible());
  press(Qt::Key_Return);
  QCOMPARE(grid->Cell(1, 1), QStringLiteral("语文"));
  QCOMPARE(grid->CurCol(), 3);
  typeText("2");
  typed += 1;
  press(Qt::Key_Return);
  QCOMPARE(grid->CurCol(), 4);
  press(Qt::Key_Return);
  QCOMPARE(grid->Row(), 2);
  QCOMPARE(grid->CurCol(), 1);
  // The picker's own keys: Down to the second item, Enter takes it.
  typeText("%");
  typed += 1;
  QCOMPARE(picker->RowCount(), 3);
  press(Qt::Key_Down);
  QCOMPARE(picker->Row(), 2);
  press(Qt::Key_Return);
  QCOMPARE(grid->Cell(1, 2), QStringLiteral("语文"));
  QCOMPARE(form->findChild<QLineEdit*>("edtTotalMoney")->text(), QString("450.00"));

  // Alt+A stores the receipt from wherever the keyboard is.
  press(Qt::Key_A, Qt::AltModifier);
  QCOMPARE(count("select count(*) from tb_ReceiptMain where CardNo = 'S3'"), 1);
  QCOMPARE(count("select count(*) from tb_ReceiptDetail"), 2);
  // The next receipt starts with its student.
  QCOMPARE(focus(), card);

  // Alt+P prints the receipt just stored (the list selects it).
  QString dialogTitle;
  ui_->printAnswers.enqueue([&dialogTitle](QPrinter*, QWidget*, const QString& title, int) {
    dialogTitle = title;
    return false;
  });
  press(Qt::Key_P, Qt::AltModifier);
  QCOMPARE(dialogTitle, QStringLiteral("打印收据"));
  // What is typed plus ten for a receipt of one line, two Enters more to
  // reach the second line.
  QVERIFY2(presses_ <= typed + 10 + 2,
           qPrintable(
               QStringLiteral("%1 key presses for %2 typed characters").arg(presses_).arg(typed)));

  // Alt+V previews it; the preview is closed as soon as it stands.
  QString previewTitle;
  QTimer closer;
  closer.setInterval(20);
  connect(&closer, &QTimer::timeout, [&previewTitle, &closer] {
    if (QWidget* w = QApplication::activeModalWidget()) {
      previewTitle = w->windowTitle();
      closer.stop();
      w->close();
    }
  });
  closer.start();
  press(Qt::Key_V, Qt::AltModifier);
  QVERIFY2(previewTitle.startsWith(QStringLiteral("打印预览")), qPrintable(previewTitle));
}

// F6 moves the keyboard between the navigation bar and the work area, and
// back to where it was; Tab goes from a title into its entries and on to the
// next title.
void TestKeyboard::navigationAndWorkArea() {
  auto* bar = main_->findChild<NavBar*>("sfrmbr1");
  QCOMPARE(focus(), bar->TitleButton(0));
  press(Qt::Key_Return);
  auto* tree = bar->Frame(0)->findChild<QTreeWidget*>("sTreeView1");
  QCOMPARE(focus(), tree);
  press(Qt::Key_Return);
  QWidget* form = FormRegistry::Instance(WorkWindow::ReceiptEntry, false);
  auto* card = form->findChild<QLineEdit*>("edtCardNo");
  QCOMPARE(focus(), card);
  press(Qt::Key_Tab);
  QWidget* inWork = focus();
  QVERIFY(form->isAncestorOf(inWork));
  press(Qt::Key_F6);
  QCOMPARE(focus(), tree);
  press(Qt::Key_F6);
  QCOMPARE(focus(), inWork);
  // Titles and entries in reading order.
  press(Qt::Key_F6);
  press(Qt::Key_Tab);
  QCOMPARE(focus(), bar->TitleButton(1));
  press(Qt::Key_Backtab);
  QCOMPARE(focus(), tree);
  press(Qt::Key_Backtab);
  QCOMPARE(focus(), bar->TitleButton(0));
  // With every panel closed F6 goes to the first title.
  press(Qt::Key_Return);
  QCOMPARE(bar->OpenIndex(), -1);
  press(Qt::Key_F6);
  QCOMPARE(focus(), inWork);
  press(Qt::Key_F6);
  QCOMPARE(focus(), bar->TitleButton(0));
}

// The main buttons of every window answer to Alt and their underlined
// letter; within one window no two controls share a letter (a shared one
// only moves the focus between them).
void TestKeyboard::mnemonics_data() {
  QTest::addColumn<WorkWindow>("window");
  QTest::addColumn<QString>("button");
  QTest::addColumn<QString>("key");
  const struct {
    WorkWindow window;
    const char* button;
    const char* key;
  } rows[] = {
      {WorkWindow::ReceiptEntry, "btnAdd", "Alt+A"},
      {WorkWindow::ReceiptEntry, "btnEdit", "Alt+M"},
      {WorkWindow::ReceiptEntry, "btnPrintReceipt", "Alt+P"},
      {WorkWindow::PrintSettings, "btnSave", "Alt+S"},
      {WorkWindow::ReceiptNumbers, "btnSave", "Alt+S"},
      {WorkWindow::Templates, "btnOpenFolder", "Alt+O"},
      {WorkWindow::School, "btnAdd", "Alt+A"},
      {WorkWindow::School, "btnUpdate", "Alt+M"},
      {WorkWindow::School, "btnDelete", "Alt+D"},
      {WorkWindow::School, "btnClean", "Alt+C"},
      {WorkWindow::Products, "btnAdd", "Alt+A"},
      {WorkWindow::Students, "btnAdd", "Alt+A"},
      {WorkWindow::Students, "btnRefreshStudent", "Alt+F"},
      {WorkWindow::Users, "btnAdd", "Alt+A"},
      {WorkWindow::Users, "btnClean", "Alt+R"},
      {WorkWindow::ReceiptStats, "btnStat", "Alt+S"},
      {WorkWindow::SalesStats, "btnExportExcel", "Alt+X"},
      {WorkWindow::DayClosing, "btnStat", "Alt+S"},
      {WorkWindow::DayClosing, "btnPrint", "Alt+P"},
      {WorkWindow::AuditLog, "btnQuery", "Alt+Q"},
      {WorkWindow::RecycleBin, "btnRestore", "Alt+R"},
  };
  for (const auto& r : rows)
    QTest::newRow(qPrintable(
        QStringLiteral("%1 %2").arg(FormRegistry::Caption(r.window), QLatin1String(r.button))))
        << r.window << QString::fromLatin1(r.button) << QString::fromLatin1(r.key);
}

void TestKeyboard::mnemonics() {
  QFETCH(WorkWindow, window);
  QFETCH(QString, button);
  QFETCH(QString, key);
  QWidget* form = main_->ShowForm(window);
  QVERIFY(form);
  auto* b = form->findChild<QAbstractButton*>(button);
  QVERIFY2(b, qPrintable(button));
  QCOMPARE(QKeySequence::mnemonic(b->text()), QKeySequence(key));
  // Every letter once in the window.
  QHash<QKeySequence, QString> seen;
  const auto claim = [&seen](const QString& text, const QString& who) {
    const QKeySequence k = QKeySequence::mnemonic(text);
    if (k.isEmpty()) return QString();
    const QString other = seen.value(k);
    seen.insert(k, who);
    return other.isEmpty() ? QString() : other;
  };
  QStringList clashes;
  for (QAbstractButton* other : form->findChildren<QAbstractButton*>())
    if (const QString c = claim(other->text(), other->objectName()); !c.isEmpty())
      clashes << QStringLiteral("%1 / %2").arg(c, other->objectName());
  for (QLabel* label : form->findChildren<QLabel*>())
    if (label->buddy())
      if (const QString c = claim(label->text(), label->objectName()); !c.isEmpty())
        clashes << QStringLiteral("%1 / %2").arg(c, label->objectName());
  QVERIFY2(clashes.isEmpty(), qPrintable(clashes.join(QLatin1Char('\n'))));
}

// The keys of the receipt window's buttons are in their hints.
void TestKeyboard::keysInHints() {
  QWidget* form = main_->ShowForm(WorkWindow::ReceiptEntry);
  const struct {
    const char* button;
    const char* key;
  } rows[] = {{"btnAdd", "Alt+A"},
              {"btnEdit", "Alt+M"},
              {"btnPrintReceipt", "Alt+P"},
              {"imgPreviewReceipt", "Alt+V"}};
  for (const auto& r : rows) {
    auto* b = form->findChild<QAbstractButton*>(r.button);
    QVERIFY2(b, r.button);
    QVERIFY2(b->toolTip().contains(QLatin1String(r.key)), qPrintable(b->toolTip()));
  }
  // The preview's own key, which has no caption to carry it.
  QCOMPARE(form->findChild<QAbstractButton*>("imgPreviewReceipt")->shortcut(),
           QKeySequence("Alt+V"));
}

QTEST_MAIN(TestKeyboard)
#include "tst_keyboard.moc"
