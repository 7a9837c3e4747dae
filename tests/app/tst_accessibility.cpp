#include <dlfcn.h>
#include <QAbstractButton>

#include <QAccessible>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QToolButton>
#include <QWidget>
#include <QtTest>
#include <functional>
#include <memory>

#include "../receipts/ReceiptFixtures.h"
#include "FormRegistry.h"
#include "LoginState.h"
#include "LoginWindow.h"
#include "MainWindow.h"
#include "NavBar.h"
#include "StringGrid.h"
#include "TestSupport.h"

namespace {
// Item views and boxes announce their own inner parts.
bool ownsItsChildren(QAccessible::Role role) {
  switch (role) {
    case QAccessible::Table:
    case QAccessible::Tree:
    case QAccessible::List:
    case QAccessible::ComboBox:
    case QAccessible::SpinBox:
    case QAccessible::EditableText:
    case QAccessible::PageTabList:
      return true;
    default:
      return false;
  }
}

QString describe(QWidget* w) {
  return QStringLiteral("%1 %2").arg(QString::fromLatin1(w->metaObject()->className()),
                                     w->objectName());
}

// Walks the accessibility tree below `iface` and lists every focusable,
// visible control a screen reader could not name.
void collectNameless(QAccessibleInterface* iface, QStringList* problems) {
  if (!iface || !iface->isValid()) return;
  const QAccessible::State state = iface->state();
  auto* widget = qobject_cast<QWidget*>(iface->object());
  if (widget && state.focusable && !state.invisible && widget->isVisible()) {
    const QString name = iface->text(QAccessible::Name).trimmed();
    auto* group = qobject_cast<QGroupBox*>(widget->parentWidget());
    if (name.isEmpty()) {
      problems->append(describe(widget) + QStringLiteral(": 没有名称"));
    } else if (group && !group->title().isEmpty() && name == group->title().trimmed() &&
               iface->role() != QAccessible::Table) {
      // A box named after its group says nothing of itself; a grid is named
      // after the caption above it.
      problems->append(describe(widget) + QStringLiteral(": 名称只是组标题 ") + name);
    }
    // On Linux a combo box announces its current text as its name; only a
    // label relation tells what the box is.
    if (iface->role() == QAccessible::ComboBox) {
      bool labelled = false;
      const auto relations = iface->relations(QAccessible::Label);
      for (const auto& rel : relations)
        if (rel.first && qobject_cast<QLabel*>(rel.first->object())) labelled = true;
      if (!labelled) problems->append(describe(widget) + QStringLiteral(": 下拉框没有标签"));
    }
  }
  if (ownsItsChildren(iface->role())) return;
  for (int i = 0; i < iface->childCount(); ++i) collectNameless(iface->child(i), problems);
}

// Accessibility events as a screen reader's bridge gets them; for a focus
// also the name and role of what got it (an entry or a cell has no object of
// its own).
struct Heard {
  QObject* object = nullptr;
  QAccessible::Event type = QAccessible::InvalidEvent;
  QString name;
  QAccessible::Role role = QAccessible::NoRole;
};
QVector<Heard>& heard() {
  static QVector<Heard> events;
  return events;
}
// The handler that was there before listening: the program's own, which
// corrects what Qt reports before the bridge hears it.
QAccessible::UpdateHandler& chained() {
  static QAccessible::UpdateHandler handler = nullptr;
  return handler;
}
void listen(QAccessibleEvent* event) {
  if (chained()) chained()(event);
  Heard h{event->object(), event->type(), QString(), QAccessible::NoRole};
  if (event->type() == QAccessible::Focus) {
    if (QAccessibleInterface* iface = event->accessibleInterface()) {
      h.name = iface->text(QAccessible::Name);
      h.role = iface->role();
    }
  }
  heard().append(h);
}
// The last focus heard.
Heard lastFocus() {
  for (auto it = heard().crbegin(); it != heard().crend(); ++it)
    if (it->type == QAccessible::Focus) return *it;
  return {};
}
// Switches Qt's accessibility on or off as an assistive tool's connection
// does. Under the offscreen platform nothing connects, and Qt drops every
// event before a listener sees it; the switch is Qt's private API, looked up
// at run time. False when it is not there.
bool switchAccessibility(bool on) {
  using Accessibility = void* (*)(const void* integration);
  using SetActive = void (*)(void* accessibility, bool on);
  auto** integration = static_cast<void**>(
      dlsym(RTLD_DEFAULT, "_ZN22QGuiApplicationPrivate20platform_integrationE"));
  auto accessibility = reinterpret_cast<Accessibility>(
      dlsym(RTLD_DEFAULT, "_ZNK20QPlatformIntegration13accessibilityEv"));
  auto setActive =
      reinterpret_cast<SetActive>(dlsym(RTLD_DEFAULT, "_ZN22QPlatformAccessibility9setActiveEb"));
  if (!integration || !*integration || !accessibility || !setActive) return false;
  void* platform = accessibility(*integration);
  if (!platform) return false;
  setActive(platform, on);
  return QAccessible::isActive() == on;
}

QAccessible::UpdateHandler startListening() {
  chained() = QAccessible::installUpdateHandler(&listen);
  return chained();
}

int heardCount(QObject* object, QAccessible::Event type) {
  int n = 0;
  for (const Heard& h : std::as_const(heard()))
    if (h.object == object && h.type == type) ++n;
  return n;
}
}  // namespace

// Every focusable control of every work window has a name a screen reader can
// announce.
class TestAccessibility : public QObject {
  Q_OBJECT
 private slots:
  void init();
  void cleanup();
  void everyControlNamed_data();
  void everyControlNamed();
  void hintLineAnnounced_data();
  void hintLineAnnounced();
  void focusHeard();
  void gridCellNames();

 private:
  std::unique_ptr<TempData> data_;
  std::unique_ptr<TestUi> ui_;
  std::unique_ptr<MainWindow> main_;
};

void TestAccessibility::init() {
  data_ = std::make_unique<TempData>();
  ui_ = std::make_unique<TestUi>();
  LoginState::Set("admin", "管理员", "管理员");
  MainWindow::SetLoginRunner([](LoginWindow&) {});
  main_ = std::make_unique<MainWindow>();
  main_->resize(1280, 800);
  main_->show();
  QVERIFY(QTest::qWaitForWindowExposed(main_.get()));
}

void TestAccessibility::cleanup() {
  main_.reset();
  MainWindow::SetLoginRunner(nullptr);
  VERIFY_NO_REPORTS(*ui_);
  ui_.reset();
  data_.reset();
  LoginState::Clear();
}

void TestAccessibility::everyControlNamed_data() {
  QTest::addColumn<WorkWindow>("window");
  QTest::addColumn<int>("navItem");  // -1: a work window
  for (int i = 0; i < 4; ++i)
    QTest::newRow(qPrintable(QStringLiteral("navigation %1").arg(i)))
        << WorkWindow::ReceiptEntry << i;
  // The registry is filled by the main window; the table lists the windows
  // the program registers.
  const WorkWindow windows[] = {
      WorkWindow::ReceiptEntry,   WorkWindow::PrintSettings, WorkWindow::Templates,
      WorkWindow::ReceiptNumbers, WorkWindow::School,        WorkWindow::Major,
      WorkWindow::Teacher,        WorkWindow::Products,      WorkWindow::ProductUnit,
      WorkWindow::StudyTime,      WorkWindow::Students,      WorkWindow::PayType,
      WorkWindow::Accountant,     WorkWindow::ReCheck,       WorkWindow::Cashier,
      WorkWindow::Remark,         WorkWindow::Users,         WorkWindow::ReceiptStats,
      WorkWindow::SalesStats,     WorkWindow::DayClosing};
  for (const WorkWindow w : windows)
    QTest::newRow(qPrintable(QStringLiteral("window %1").arg(int(w)))) << w << -1;
}

void TestAccessibility::everyControlNamed() {
  QFETCH(WorkWindow, window);
  QFETCH(int, navItem);
  QWidget* root = main_.get();
  if (navItem >= 0) {
    main_->findChild<NavBar*>("sfrmbr1")->OpenItem(navItem);
  } else {
    QVERIFY(FormRegistry::Windows().contains(window));
    root = main_->ShowForm(window);
    QVERIFY(root);
  }
  QApplication::processEvents();
  QStringList problems;
  collectNameless(QAccessible::queryAccessibleInterface(root), &problems);
  QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
}

void TestAccessibility::hintLineAnnounced_data() {
  QTest::addColumn<WorkWindow>("window");
  QTest::addColumn<QString>("emptyBox");  // emptied first, so that the button fails
  QTest::addColumn<QString>("button");
  QTest::addColumn<QString>("hint");
  QTest::newRow("收据编号") << WorkWindow::ReceiptNumbers << "edtBeginNum"
                            << "btnSave"
                            << "自定义起始数不能为空！";
  QTest::newRow("学生档案") << WorkWindow::Students << "edtName"
                            << "btnAdd"
                            << "请填写学生姓名！";
  QTest::newRow("学校信息") << WorkWindow::School << "edtName"
                            << "btnAdd"
                            << "请填写名称！";
}

// A hint shown under a window's fields reaches a screen reader while the
// focus stays where it is: the line is the window's status line, named by
// the hint, and every hint (the same one again too) is announced.
void TestAccessibility::hintLineAnnounced() {
  QFETCH(WorkWindow, window);
  QFETCH(QString, emptyBox);
  QFETCH(QString, button);
  QFETCH(QString, hint);
  if (!switchAccessibility(true))
    QSKIP("Qt's accessibility cannot be switched on without an assistive tool here");
  heard().clear();
  const QAccessible::UpdateHandler before = startListening();
  QWidget* form = main_->ShowForm(window);
  QVERIFY(form);
  QApplication::processEvents();
  auto* box = form->findChild<QLineEdit*>(emptyBox);
  auto* press = form->findChild<QAbstractButton*>(button);
  auto* line = form->findChild<QLabel*>(QStringLiteral("lblMsg"));
  QVERIFY(box && press && line);
  box->clear();

  QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(line);
  QVERIFY(iface);
  QCOMPARE(iface->role(), QAccessible::StatusBar);
  QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("提示:"));

  heard().clear();
  press->click();
  QVERIFY2(iface->text(QAccessible::Name).contains(hint),
           qPrintable(iface->text(QAccessible::Name)));
  QCOMPARE(heardCount(line, QAccessible::NameChanged), 1);
  QCOMPARE(heardCount(line, QAccessible::Alert), 1);
  // The same hint again: the text does not change, yet it is said again.
  press->click();
  QCOMPARE(heardCount(line, QAccessible::NameChanged), 2);
  QCOMPARE(heardCount(line, QAccessible::Alert), 2);
  QAccessible::installUpdateHandler(before);
  QVERIFY(switchAccessibility(false));
}

// A screen reader hears where the keyboard goes: the title, the entry of a
// panel, the cell of a grid, the pick list's row, the tab. Each with a name
// and a role it can speak.
void TestAccessibility::focusHeard() {
  if (!switchAccessibility(true))
    QSKIP("Qt's accessibility cannot be switched on without an assistive tool here");
  Fixtures::addProduct("YW", "语文", "课时", 150, "基础班");
  const QAccessible::UpdateHandler before = startListening();
  auto* bar = main_->findChild<NavBar*>("sfrmbr1");
  QWidget* form = nullptr;
  StringGrid* grid = nullptr;
  const auto key = [](Qt::Key k) {
    QTest::keyClick(QApplication::focusWidget(), k);
    QApplication::processEvents();
  };
  const struct {
    const char* what;
    std::function<void()> act;
    QAccessible::Role role;
    QString name;  // the name heard starts with it
  } steps[] = {
      {"a title by Tab", [&] { bar->TitleButton(3)->setFocus(Qt::TabFocusReason); },
       QAccessible::PushButton, "数据库"},
      {"the title 打印收据", [&] { bar->TitleButton(0)->setFocus(Qt::BacktabFocusReason); },
       QAccessible::PushButton, "打印收据"},
      {"its first entry on Enter", [&] { key(Qt::Key_Return); }, QAccessible::ListItem, "打印收据"},
      {"the next entry on Down", [&] { key(Qt::Key_Down); }, QAccessible::ListItem, "打印设置"},
      {"the receipt window's item grid",
       [&] {
         form = main_->ShowForm(WorkWindow::ReceiptEntry);
         grid = form->findChild<StringGrid*>("sgAdd");
         grid->setFocus(Qt::TabFocusReason);
       },
       QAccessible::Cell, "课程项目：空"},
      {"the cell's box while typing", [&] { QTest::keyClicks(QApplication::focusWidget(), "y"); },
       QAccessible::EditableText, "课程项目"},
      {"the pick list's row", [&] { QTest::keyClicks(QApplication::focusWidget(), "w"); },
       QAccessible::Cell, "语文"},
      {"the quantity after the pick", [&] { key(Qt::Key_Return); }, QAccessible::Cell, "数量：1"},
      {"the tab strip",
       [&] { main_->findChild<QTabBar*>("chrmtbsMain")->setFocus(Qt::TabFocusReason); },
       QAccessible::PageTab, "打印收据"},
  };
  for (const auto& step : steps) {
    heard().clear();
    step.act();
    QApplication::processEvents();
    QApplication::processEvents();
    const Heard last = lastFocus();
    QVERIFY2(last.type == QAccessible::Focus, step.what);
    QVERIFY2(last.role == step.role && last.name.startsWith(step.name),
             qPrintable(QStringLiteral("%1: heard %2 role %3")
                            .arg(QLatin1String(step.what), last.name)
                            .arg(int(last.role))));
  }
  QAccessible::installUpdateHandler(before);
  QVERIFY(switchAccessibility(false));
}

// A cell of a grid of cells is named by its column and text, a cell of a list
// chosen by rows by its text (a screen reader reads the row cell by cell with
// the columns); an empty cell says so.
void TestAccessibility::gridCellNames() {
  StringGrid grid;
  grid.SetColCount(3);
  grid.SetRowCount(3);
  grid.SetTitles({QStringLiteral("序号"), QStringLiteral("课程项目"), QStringLiteral("数量")});
  grid.SetCell(0, 1, QStringLiteral("1"));
  grid.SetCell(1, 1, QStringLiteral("语文"));
  grid.SetCell(2, 1, QStringLiteral("2"));
  const auto name = [&grid](int col, int row) {
    return grid.model()->index(row - 1, col).data(Qt::AccessibleTextRole).toString();
  };
  const struct {
    bool rows;
    int col, row;
    const char* name;
  } cases[] = {
      {false, 1, 1, "课程项目：语文"},
      {false, 2, 1, "数量：2"},
      {false, 1, 2, "课程项目：空"},
      {true, 1, 1, "语文"},
      {true, 2, 2, "空"},
  };
  for (const auto& c : cases) {
    grid.SetRowSelect(c.rows);
    QCOMPARE(name(c.col, c.row), QString::fromUtf8(c.name));
  }
}

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
