#include <dlfcn.h>
#include <QAbstractButton>

#include <QAccessible>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>
#include <QtTest>
#include <memory>

#include "FormRegistry.h"
#include "LoginState.h"
#include "LoginWindow.h"
#include "MainWindow.h"
#include "NavBar.h"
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

// Accessibility events as a screen reader's bridge gets them.
struct Heard {
  QObject* object;
  QAccessible::Event type;
};
QVector<Heard>& heard() {
  static QVector<Heard> events;
  return events;
}
void listen(QAccessibleEvent* event) {
  heard().append({event->object(), event->type()});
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
  const QAccessible::UpdateHandler before = QAccessible::installUpdateHandler(&listen);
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

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
