#include <QTimer>
#include <QtTest>
#include <stdexcept>

#include "AppStart.h"
#include "FormRegistry.h"
#include "TestSupport.h"
#include "WorkForm.h"

namespace {
// Fails on every event of the user type, as a handler with a fault would.
class Thrower : public QObject {
 public:
  bool event(QEvent* e) override {
    if (e->type() == QEvent::User) throw std::runtime_error("出错了：无效的值");
    return QObject::event(e);
  }
};

// A window whose first showing reports a database error.
class BrokenForm : public TWorkForm {
 protected:
  void FormShow() override { ShowErrorReport("TBroken.FormShow", "EOleException", "无法读取"); }
};
}  // namespace

class TestAppStart : public QObject {
  Q_OBJECT
 private slots:
  void uncaughtErrorIsShownAndProgramGoesOn();
  void startOptions_data();
  void startOptions();
  void selfTestPassesAndFails();
};

void TestAppStart::uncaughtErrorIsShownAndProgramGoesOn() {
  TestUi ui;
  Thrower thrower;
  QEvent direct(QEvent::User);
  QCoreApplication::sendEvent(&thrower, &direct);
  QCOMPARE(ui.texts(UiHandler::Kind::Plain), QStringList({"出错了：无效的值"}));

  // From inside the event loop: the loop keeps running.
  ui.clear();
  QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
  bool later = false;
  QTimer::singleShot(20, [&] { later = true; });
  QTRY_VERIFY(later);
  QCOMPARE(ui.texts(UiHandler::Kind::Plain), QStringList({"出错了：无效的值"}));
}

void TestAppStart::startOptions_data() {
  QTest::addColumn<QStringList>("args");
  QTest::addColumn<QString>("dataDir");
  QTest::addColumn<bool>("selfTest");
  QTest::addColumn<bool>("error");
  QTest::newRow("none") << QStringList{"p"} << "" << false << false;
  QTest::newRow("data") << QStringList{"p", "--data", "/x/y"} << "/x/y" << false << false;
  QTest::newRow("data=") << QStringList{"p", "--data=/x"} << "/x" << false << false;
  QTest::newRow("self-test") << QStringList{"p", "--self-test", "--data", "d"} << "d" << true
                             << false;
  QTest::newRow("data without folder") << QStringList{"p", "--data"} << "" << false << true;
}

void TestAppStart::startOptions() {
  QFETCH(QStringList, args);
  QFETCH(QString, dataDir);
  QFETCH(bool, selfTest);
  QFETCH(bool, error);
  const StartOptions o = ParseStartOptions(args);
  QCOMPARE(o.dataDir, dataDir);
  QCOMPARE(o.selfTest, selfTest);
  QCOMPARE(!o.error.isEmpty(), error);
}

void TestAppStart::selfTestPassesAndFails() {
  TempData data;
  QCOMPARE(RunSelfTest(), 0);
  FormRegistry::Register("TfrmBroken", "坏窗口", [] { return new BrokenForm; });
  QVERIFY(RunSelfTest() > 0);
}

int main(int argc, char** argv) {
  TApplication app(argc, argv);
  TestAppStart test;
  return QTest::qExec(&test, argc, argv);
}
#include "tst_appstart.moc"
