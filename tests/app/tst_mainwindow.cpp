/*
 * Runs MainWindow with a fresh TempData store per case, a TestUi catching messages and a login
 * runner that only counts how often the login dialog would appear, so showing the window never
 * blocks on a modal login. makeMain builds a 1000×700 window. Helpers reach the tab strip, the
 * page widget (the default page plus one page for each opened work window) and the NavBar, whose
 * tree entries open windows. Cases open windows through quick buttons, ShowForm, FormRegistry,
 * navigation clicks, keys and accessibility actions. They then check tab captions, the current
 * page, and that FormRegistry keeps one instance per window, shown once.
 */
#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>
#include <memory>

#include "Clock.h"
#include "FormRegistry.h"
#include "LoginState.h"
#include "LoginUsers.h"
#include "LoginWindow.h"
#include "MainWindow.h"
#include "NavBar.h"
#include "TestSupport.h"
#include "WorkWindowBase.h"

// The main window: first showing, status bar, tabs and pages, navigation.
class TestMainWindow : public QObject {
  Q_OBJECT
 private slots:
  void init();
  void cleanup();
  void startState();
  void clock();
  void firstShowingAsksForLogin_data();
  void firstShowingAsksForLogin();
  void loginFillsUserPanel();
  void oneTabPerWindow();
  void closedTabReopensSameWindow();
  void lastTabClosedShowsDefaultPage();
  void tabClickShowsItsPage();
  void windowMadeElsewhereGetsItsPage();
  void navigationEntries_data();
  void navigationEntries();
  void navigationByKeyboardAndReader_data();
  void navigationByKeyboardAndReader();
  void navigationRepeatsAndEmptyClicks();
  void navigationBarOneItemOpen();
  void defaultPageStaysCentred();

 private:
  // Shows by default because the first showing runs the login runner; startState and clock pass
  // false to look at the window before that happens.
  void makeMain(bool show = true);
  QTabBar* strip() { return main_->findChild<QTabBar*>("chrmtbsMain"); }
  // The strip holds only tabs of opened windows, while this widget also holds the default page, so
  // with one window open the strip counts 1 and the pages count 2.
  QTabWidget* pages() { return main_->findChild<QTabWidget*>("pgcMain"); }
  QStringList tabCaptions() {
    QStringList out;
    for (int i = 0; i < strip()->count(); ++i) out << strip()->tabText(i);
    return out;
  }
  // With an empty strip, currentIndex is -1 and tabText returns an empty string.
  QString currentTab() { return strip()->tabText(strip()->currentIndex()); }
  QString currentPage() { return pages()->tabText(pages()->currentIndex()); }
  QTreeWidget* openNavItem(int index);
  void clickEntry(QTreeWidget* tree, const QString& text);
  // Clicks the centre of the tab on the strip, so the strip's own click handling switches the
  // page.
  void clickTab(int index) {
    QTest::mouseClick(strip(), Qt::LeftButton, {}, strip()->tabRect(index).center());
  }
  void closeTab(int index) {
    // Uses the close button each tab carries on its right side.
    auto* close = qobject_cast<QAbstractButton*>(strip()->tabButton(index, QTabBar::RightSide));
    QVERIFY(close);
    close->click();
  }

  std::unique_ptr<TempData> data_;
  std::unique_ptr<TestUi> ui_;
  std::unique_ptr<MainWindow> main_;
  int loginsShown_ = 0;
};

void TestMainWindow::init() {
  data_ = std::make_unique<TempData>();
  ui_ = std::make_unique<TestUi>();
  loginsShown_ = 0;
  // Replaces the real modal login with a counter, so showing the main window neither waits nor
  // logs anybody in.
  MainWindow::SetLoginRunner([this](LoginWindow&) { ++loginsShown_; });
}

void TestMainWindow::cleanup() {
  // Destroys the main window before the message check and before the data folder goes, and clears
  // the runner because its lambda captures this.
  main_.reset();
  MainWindow::SetLoginRunner(nullptr);
  VERIFY_NO_REPORTS(*ui_);
  ui_.reset();
  data_.reset();
  LoginState::Clear();
}

void TestMainWindow::makeMain(bool show) {
  main_ = std::make_unique<MainWindow>();
  main_->resize(1000, 700);
  if (show) main_->show();
}

// Clicks the title only when that item is not already open, since clicking the open title closes
// it. Frames are made on first opening, so Frame is read after the click.
QTreeWidget* TestMainWindow::openNavItem(int index) {
  auto* bar = main_->findChild<NavBar*>("sfrmbr1");
  if (bar->OpenIndex() != index) bar->TitleButton(index)->click();
  return bar->Frame(index)->findChild<QTreeWidget*>("sTreeView1");
}

// Exactly one entry must carry the text; it is scrolled into view so its rectangle lies inside the
// viewport the click goes to.
void TestMainWindow::clickEntry(QTreeWidget* tree, const QString& text) {
  const auto items = tree->findItems(text, Qt::MatchExactly);
  QCOMPARE(items.size(), 1);
  tree->scrollToItem(items.first());
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                    tree->visualItemRect(items.first()).center());
}

void TestMainWindow::startState() {
  LoginState::Set("admin", "管理员", "管理员");  // the main window starts without a login
  makeMain(false);
  QCOMPARE(main_->windowTitle(), QString("Vesmor教育培训学校收据打印软件 V2.0"));
  // Building the main window clears the login set just before, so power is empty and the user is
  // not admin.
  QVERIFY(LoginState::CurrentPower().isEmpty());
  QVERIFY(!LoginState::IsAdmin());
  QCOMPARE(main_->StatusText(1), QString("当前用户: [未登录]"));
  QVERIFY(main_->StatusText(0).isEmpty());
  QCOMPARE(strip()->count(), 0);
  QCOMPARE(pages()->count(), 1);
  QCOMPARE(currentPage(), QString("默认"));
  QCOMPARE(main_->findChild<NavBar*>("sfrmbr1")->OpenIndex(), -1);
  QCOMPARE(main_->findChild<QWidget*>("sfrmbr1")->width(), 185);
  // Windows refusing an action show the tips text of the default page.
  QVERIFY(LoginState::TipsText().startsWith(
      "1、普通用户、未登录\r\n     只能添加收据，不能修改和删除\r\n"));
  QVERIFY(LoginState::TipsText().endsWith("   （2） 打  √:  下次直接进入系统，无须登录\r\n"));
}

void TestMainWindow::clock() {
  // Clock::setNow fixes the time the status bar shows. Calling the tick slot directly checks the
  // format at once: zero-padded fields and a 24-hour clock, as the second time shows. Then the
  // running one-second timer must pick up the new time by itself, which QTRY_COMPARE waits for.
  Clock::setNow(QDateTime(QDate(2015, 7, 4), QTime(5, 3, 9)));
  makeMain(false);
  main_->tmrTimeTimer();
  QCOMPARE(main_->StatusText(0), QString("当前时间: 2015年07月04日 05:03:09"));
  Clock::setNow(QDateTime(QDate(2015, 7, 24), QTime(15, 30, 45)));
  auto* timer = main_->findChild<QTimer*>("tmrTime");
  QVERIFY(timer && timer->isActive());
  QCOMPARE(timer->interval(), 1000);
  QTRY_COMPARE(main_->StatusText(0), QString("当前时间: 2015年07月24日 15:30:45"));
}

void TestMainWindow::firstShowingAsksForLogin_data() {
  QTest::addColumn<bool>("directLogin");
  QTest::newRow("login asked") << false;
  QTest::newRow("direct login") << true;
}

void TestMainWindow::firstShowingAsksForLogin() {
  QFETCH(bool, directLogin);
  QVERIFY(LoginUsers::SetDirectLogin(directLogin));
  makeMain(false);
  QCOMPARE(loginsShown_, 0);  // not before the first showing
  main_->show();
  // With direct login stored, no login dialog is shown. In both rows the status still reads not
  // logged in, because the counting runner logs nobody in.
  QCOMPARE(loginsShown_, directLogin ? 0 : 1);
  main_->hide();
  main_->show();
  QCOMPARE(loginsShown_, directLogin ? 0 : 1);  // only the first showing
  QCOMPARE(main_->StatusText(1), QString("当前用户: [未登录]"));
}

void TestMainWindow::loginFillsUserPanel() {
  QVERIFY(LoginUsers::InsertUser("zhang", "张三", "Pw1", "普通用户", "有效"));
  // The runner plays the user: it types the name in another case, types the password and calls
  // logIn. The status then shows the login name as stored, with display name and power.
  MainWindow::SetLoginRunner([this](LoginWindow& login) {
    ++loginsShown_;
    login.findChild<QComboBox*>("cbUserName")->setEditText("Zhang");
    login.findChild<QLineEdit*>("edtPWD")->setText("Pw1");
    login.logIn();
  });
  makeMain();
  QCOMPARE(loginsShown_, 1);
  QCOMPARE(main_->StatusText(1), QString("当前用户: 张三(zhang)  权限: 普通用户"));
  QCOMPARE(LoginState::CurrentPower(), QString("普通用户"));
}

void TestMainWindow::oneTabPerWindow() {
  makeMain();
  auto* quick = main_->findChild<QToolButton*>("btnQuickPrint");
  quick->click();
  QWidget* form = FormRegistry::Instance(WorkWindow::ReceiptEntry, false);
  QVERIFY(form);
  // A second click reuses the window and its tab: same pointer, one tab, pages holding the default
  // page plus one, and the form shown only once.
  quick->click();
  QCOMPARE(FormRegistry::Instance(WorkWindow::ReceiptEntry, false), form);
  QCOMPARE(tabCaptions(), QStringList({"打印收据"}));
  QCOMPARE(pages()->count(), 2);
  QCOMPARE(currentPage(), QString("打印收据"));
  QVERIFY(form->isVisible());
  QCOMPARE(qobject_cast<WorkWindowBase*>(form)->FormShowCount(), 1);

  // New tabs go to the end and the last one opened becomes current.
  main_->findChild<QToolButton*>("btnQuickStatSale")->click();
  main_->findChild<QToolButton*>("btnQuickStatReceipt")->click();
  QCOMPARE(tabCaptions(), QStringList({"打印收据", "销量统计", "收据统计"}));
  QCOMPARE(currentTab(), QString("收据统计"));
  QCOMPARE(currentPage(), QString("收据统计"));
  main_->findChild<QToolButton*>("btnQuickDayClosing")->click();
  QCOMPARE(currentPage(), QString("日结"));
}

void TestMainWindow::closedTabReopensSameWindow() {
  makeMain();
  QWidget* form = main_->ShowForm(WorkWindow::School);
  auto* work = qobject_cast<WorkWindowBase*>(form);
  QVERIFY(work);
  // A dynamic property stands for what the user typed into the window; it survives because closing
  // the tab hides the form and keeps its page.
  form->setProperty("typed", "left as it was");  // the window's state
  main_->ShowForm(WorkWindow::Major);
  closeTab(0);
  QCOMPARE(tabCaptions(), QStringList({"专业课程"}));
  QVERIFY(!form->isVisible());

  // Reopening returns the same form and appends its tab at the end; pages count 3, the default
  // page plus two forms, and the form is not shown a second time.
  QCOMPARE(main_->ShowForm(WorkWindow::School), form);
  QCOMPARE(tabCaptions(), QStringList({"专业课程", "学校信息"}));
  QCOMPARE(currentPage(), QString("学校信息"));
  QCOMPARE(pages()->count(), 3);  // the page was kept, not made again
  QVERIFY(form->isVisible());
  QCOMPARE(form->property("typed").toString(), QString("left as it was"));
  QCOMPARE(work->FormShowCount(), 1);
}

void TestMainWindow::lastTabClosedShowsDefaultPage() {
  makeMain();
  main_->ShowForm(WorkWindow::PayType);
  main_->ShowForm(WorkWindow::Cashier);
  // Closing the current last tab makes the tab before it current; closing the only tab empties the
  // strip and brings back the default page with its quick buttons.
  closeTab(1);
  QCOMPARE(currentTab(), QString("付款方式"));
  QCOMPARE(currentPage(), QString("付款方式"));
  closeTab(0);
  QCOMPARE(strip()->count(), 0);
  QCOMPARE(currentPage(), QString("默认"));
  QVERIFY(main_->findChild<QWidget*>("btnQuickPrint")->isVisible());
}

void TestMainWindow::tabClickShowsItsPage() {
  makeMain();
  const WorkWindow windows[] = {WorkWindow::Teacher, WorkWindow::Remark, WorkWindow::Users};
  for (const WorkWindow w : windows) main_->ShowForm(w);
  QCOMPARE(currentPage(), QString("登录用户"));
  // Clicking a tab shows that form and hides the others without showing any form again, so every
  // show count stays 1.
  clickTab(0);
  QCOMPARE(currentPage(), QString("专业教师"));
  QVERIFY(FormRegistry::Instance(WorkWindow::Teacher, false)->isVisible());
  QVERIFY(!FormRegistry::Instance(WorkWindow::Users, false)->isVisible());
  clickTab(1);
  QCOMPARE(currentPage(), QString("备注"));
  for (const WorkWindow w : windows)
    QCOMPARE(qobject_cast<WorkWindowBase*>(FormRegistry::Instance(w, false))->FormShowCount(), 1);
}

void TestMainWindow::windowMadeElsewhereGetsItsPage() {
  makeMain();
  // Another window makes the receipt entry window hidden, then asks for it.
  QWidget* form = FormRegistry::Instance(WorkWindow::ReceiptEntry, true);
  QVERIFY(form && !form->isVisible());
  QCOMPARE(form->parent(), main_.get());
  FormRegistry::Show(WorkWindow::ReceiptEntry);
  QCOMPARE(tabCaptions(), QStringList({"打印收据"}));
  QCOMPARE(currentPage(), QString("打印收据"));
  QCOMPARE(FormRegistry::Instance(WorkWindow::ReceiptEntry, false), form);
  QVERIFY(form->isVisible());
}

void TestMainWindow::navigationEntries_data() {
  QTest::addColumn<int>("item");
  QTest::addColumn<QString>("entry");
  QTest::addColumn<WorkWindow>("window");
  QTest::addColumn<QString>("caption");
  // Each row: navigation item index, entry text, the window it opens, and that window's title,
  // which is also its tab and page caption; only the template entry has a caption different from
  // its text.
  const struct {
    int item;
    const char* entry;
    WorkWindow window;
    const char* caption;
  } rows[] = {
      {0, "打印收据", WorkWindow::ReceiptEntry, "打印收据"},
      {0, "打印设置", WorkWindow::PrintSettings, "打印设置"},
      {0, "打印模板", WorkWindow::Templates, "修改收据模板"},
      {1, "收据编号", WorkWindow::ReceiptNumbers, "收据编号"},
      {1, "学校信息", WorkWindow::School, "学校信息"},
      {1, "专业课程", WorkWindow::Major, "专业课程"},
      {1, "专业教师", WorkWindow::Teacher, "专业教师"},
      {1, "课程项目", WorkWindow::Products, "课程项目"},
      {1, "课程单位", WorkWindow::ProductUnit, "课程单位"},
      {1, "学习时间", WorkWindow::StudyTime, "学习时间"},
      {1, "学生档案", WorkWindow::Students, "学生档案"},
      {1, "付款方式", WorkWindow::PayType, "付款方式"},
      {1, "会计", WorkWindow::Accountant, "会计"},
      {1, "复核", WorkWindow::ReCheck, "复核"},
      {1, "出纳", WorkWindow::Cashier, "出纳"},
      {1, "备注", WorkWindow::Remark, "备注"},
      {1, "登录用户", WorkWindow::Users, "登录用户"},
      {2, "收据统计", WorkWindow::ReceiptStats, "收据统计"},
      {2, "销量统计", WorkWindow::SalesStats, "销量统计"},
      {2, "日结", WorkWindow::DayClosing, "日结"},
  };
  // Row names are the entry texts, which are distinct in this table.
  for (const auto& r : rows)
    QTest::newRow(r.entry) << r.item << QString(r.entry) << r.window << QString(r.caption);
}

void TestMainWindow::navigationEntries() {
  QFETCH(int, item);
  QFETCH(QString, entry);
  QFETCH(WorkWindow, window);
  QFETCH(QString, caption);
  makeMain();
  QTreeWidget* tree = openNavItem(item);
  QVERIFY(tree);
  clickEntry(tree, entry);
  QCOMPARE(tabCaptions(), QStringList({caption}));
  QCOMPARE(currentPage(), caption);
  QWidget* form = FormRegistry::Instance(window, false);
  QVERIFY(form && form->isVisible());
  QCOMPARE(form->windowTitle(), caption);
}

void TestMainWindow::navigationByKeyboardAndReader_data() {
  QTest::addColumn<int>("item");
  QTest::addColumn<QString>("entry");
  QTest::addColumn<WorkWindow>("window");
  QTest::addColumn<QString>("how");  // a key, or an action of the screen reader
  const struct {
    int item;
    const char* entry;
    WorkWindow window;
  } rows[] = {{0, "打印设置", WorkWindow::PrintSettings},
              {1, "学生档案", WorkWindow::Students},
              {2, "销量统计", WorkWindow::SalesStats}};
  // Three entries, one each from items 0 to 2, each run four ways: 3×4 = 12 rows.
  for (const auto& r : rows)
    for (const char* how : {"Return", "Space", "press", "activate"})
      QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(QString::fromUtf8(r.entry), how)))
          << r.item << QString::fromUtf8(r.entry) << r.window << QString(how);
}

void TestMainWindow::navigationByKeyboardAndReader() {
  QFETCH(int, item);
  QFETCH(QString, entry);
  QFETCH(WorkWindow, window);
  QFETCH(QString, how);
  makeMain();
  // The window must be active before key clicks reach the focus widget.
  QApplication::setActiveWindow(main_.get());
  QVERIFY(QTest::qWaitForWindowActive(main_.get()));
  auto* bar = main_->findChild<NavBar*>("sfrmbr1");
  // After the first showing the keyboard is on the first navigation title;
  // Tab goes from title to title, Enter opens one.
  QCOMPARE(QApplication::focusWidget(), bar->TitleButton(0));
  // Tab moves one title per press, so item 2 takes two presses from title 0.
  for (int i = 0; i < item; ++i) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  QCOMPARE(QApplication::focusWidget(), bar->TitleButton(item));
  QTest::keyClick(bar->TitleButton(item), Qt::Key_Return);
  QCOMPARE(bar->OpenIndex(), item);
  auto* tree = bar->Frame(item)->findChild<QTreeWidget*>("sTreeView1");
  QCOMPARE(QApplication::focusWidget(), tree);
  if (how == "Return" || how == "Space") {
    // Moves down until the current item is the entry. The loop is bounded by the item count, so a
    // missing entry ends it and the comparison below fails.
    for (int i = 0; i < tree->topLevelItemCount() && tree->currentItem()->text(0) != entry; ++i)
      QTest::keyClick(tree, Qt::Key_Down);
    QCOMPARE(tree->currentItem()->text(0), entry);
    QTest::keyClick(tree, how == "Return" ? Qt::Key_Return : Qt::Key_Space);
  } else {
    // The tree's accessible name is the open title's text. The entry child is found by its name
    // and must offer the press or activate action, and either one opens the window.
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(tree);
    QVERIFY(list);
    QCOMPARE(list->text(QAccessible::Name), bar->TitleButton(item)->text());
    QAccessibleInterface* found = nullptr;
    for (int i = 0; i < list->childCount(); ++i)
      if (list->child(i)->text(QAccessible::Name) == entry) found = list->child(i);
    QVERIFY(found);
    QAccessibleActionInterface* actions = found->actionInterface();
    QVERIFY(actions);
    const QString action =
        how == "press" ? QAccessibleActionInterface::pressAction() : QStringLiteral("activate");
    QVERIFY(actions->actionNames().contains(action));
    actions->doAction(action);
  }
  QWidget* form = FormRegistry::Instance(window, false);
  QVERIFY(form && form->isVisible());
  QCOMPARE(currentTab(), form->windowTitle());
  // The keyboard goes on in the window just opened.
  QVERIFY(form->isAncestorOf(QApplication::focusWidget()));
}

void TestMainWindow::navigationRepeatsAndEmptyClicks() {
  makeMain();
  QTreeWidget* print = openNavItem(0);
  // A click in the empty area with nothing selected does nothing.
  QTest::mouseClick(print->viewport(), Qt::LeftButton, {},
                    QPoint(10, print->viewport()->height() - 5));
  QCOMPARE(strip()->count(), 0);
  clickEntry(print, "打印模板");
  // A second click on the same entry adds no tab.
  clickEntry(print, "打印模板");
  QCOMPARE(tabCaptions(), QStringList({"修改收据模板"}));

  QTreeWidget* base = openNavItem(1);
  clickEntry(base, "学校信息");
  clickEntry(base, "专业课程");
  QCOMPARE(tabCaptions(), QStringList({"修改收据模板", "学校信息", "专业课程"}));
  // Clicking an entry whose tab exists switches to it, so the strip stays at 3.
  clickEntry(base, "学校信息");
  QCOMPARE(strip()->count(), 3);
  QCOMPARE(currentTab(), QString("学校信息"));
  QCOMPARE(currentPage(), QString("学校信息"));

  // With an entry selected, a click in the empty area runs it again.
  closeTab(1);
  QCOMPARE(tabCaptions(), QStringList({"修改收据模板", "专业课程"}));
  QTest::mouseClick(base->viewport(), Qt::LeftButton, {},
                    QPoint(10, base->viewport()->height() - 5));
  QCOMPARE(tabCaptions(), QStringList({"修改收据模板", "专业课程", "学校信息"}));
  QCOMPARE(currentPage(), QString("学校信息"));
}

// Four titles. Frames are made lazily, only one item is open at a time, and clicking the open
// title closes it, leaving OpenIndex at -1 and the frame hidden but still there.
void TestMainWindow::navigationBarOneItemOpen() {
  makeMain();
  auto* bar = main_->findChild<NavBar*>("sfrmbr1");
  QCOMPARE(bar->Count(), 4);
  QStringList titles;
  for (int i = 0; i < 4; ++i) titles << bar->TitleButton(i)->text();
  QCOMPARE(titles, QStringList({"打印收据", "基础数据", "数据统计", "数  据  库"}));
  QVERIFY(!bar->Frame(2));  // panels are made when first opened
  bar->TitleButton(2)->click();
  QCOMPARE(bar->OpenIndex(), 2);
  QWidget* stat = bar->Frame(2);
  QVERIFY(stat && stat->isVisible());
  bar->TitleButton(3)->click();
  QCOMPARE(bar->OpenIndex(), 3);
  QVERIFY(!stat->isVisible());
  QStringList entries;
  auto* tree = bar->Frame(3)->findChild<QTreeWidget*>("sTreeView1");
  for (int i = 0; i < tree->topLevelItemCount(); ++i) entries << tree->topLevelItem(i)->text(0);
  QCOMPARE(entries, QStringList({"备份数据库", "还原数据库", "打开备份目录", "操作日志",
                                 "检查操作日志", "已删除收据", "检查数据", "导入旧版数据…"}));
  bar->TitleButton(3)->click();  // all items may be closed
  QCOMPARE(bar->OpenIndex(), -1);
  QVERIFY(!bar->Frame(3)->isVisible());
}

void TestMainWindow::defaultPageStaysCentred() {
  makeMain();
  auto* page = main_->findChild<QWidget*>("sTabSheet1");
  auto* group = main_->findChild<QGroupBox*>("grpOftenUsed");
  auto* tips = main_->findChild<QLabel*>("lblTips");
  QCOMPARE(group->size(), QSize(447, 129));  // four quick buttons
  // After each resize, processEvents lets the layout run; the group and tips are then centred in
  // the page with integer division, so a page 980 wide puts the group at (980-447)/2 = 266, and
  // the tips sit 50 px below the group.
  for (const QSize& size : {QSize(1000, 700), QSize(1400, 900), QSize(800, 600)}) {
    main_->resize(size);
    QApplication::processEvents();
    QCOMPARE(group->x(), (page->width() - group->width()) / 2);
    QCOMPARE(tips->x(), (page->width() - tips->width()) / 2);
    QCOMPARE(tips->y(), group->y() + group->height() + 50);
  }
}

// QTEST_MAIN makes the QApplication and runs each private slot, with its data function where one
// exists.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
