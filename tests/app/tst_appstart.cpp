/*
 * Tests the program's start-up layer. It checks that an exception thrown from an event handler is
 * shown through the UI hook while the event loop keeps running. It checks how ParseStartOptions
 * turns an argument list into a StartOptions (data folder, self-test flag, tool flags, error text)
 * and which results need windows. It runs the built program with no display and checks that the
 * windowless tools give the expected exit codes and output. It also checks that RunSelfTest counts
 * a window that fails on first show. The in-process tests run under the Application object that
 * main creates before QTest::qExec; the subprocess test gets a stripped environment and a fresh
 * HOME.
 */
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <stdexcept>

#include "AppStart.h"
#include "FormRegistry.h"
#include "TestSupport.h"
#include "WorkWindowBase.h"

namespace {
// Fails on every event of the user type, as a handler with a fault would.
class Thrower : public QObject {
 public:
  // Only QEvent::User throws; every other event goes on to QObject::event, so the object still
  // handles Qt's own events normally.
  bool event(QEvent* e) override {
    if (e->type() == QEvent::User) throw std::runtime_error("出错了：无效的值");
    return QObject::event(e);
  }
};

// A window whose first showing reports a database error.
class BrokenForm : public WorkWindowBase {
 protected:
  // Reports an error with a method name, an exception class name and a message instead of showing,
  // so a self test that opens this window sees a failure.
  void FormShow() override { ShowErrorReport("TBroken.FormShow", "EOleException", "无法读取"); }
};
}  // namespace

// Each private slot is one test; a slot ending in _data fills rows for the slot of the same name,
// which QtTest then runs once per row.
class TestAppStart : public QObject {
  Q_OBJECT
 private slots:
  void uncaughtErrorIsShownAndProgramGoesOn();
  void startOptions_data();
  void startOptions();
  void toolOptions();
  void programWithoutDisplay_data();
  void programWithoutDisplay();
  void selfTestPassesAndFails();
};

// The throwing event is delivered twice: first synchronously through sendEvent, then queued
// through postEvent so the running event loop delivers it.
void TestAppStart::uncaughtErrorIsShownAndProgramGoesOn() {
  TestUi ui;
  Thrower thrower;
  QEvent direct(QEvent::User);
  QCoreApplication::sendEvent(&thrower, &direct);
  // Exactly one Plain text arrives, and it is the exception's message unchanged.
  QCOMPARE(ui.texts(UiHandler::Kind::Plain), QStringList({"出错了：无效的值"}));

  // From inside the event loop: the loop keeps running.
  ui.clear();
  // postEvent takes ownership of the heap-allocated event.
  QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
  bool later = false;
  QTimer::singleShot(20, [&] { later = true; });
  // The timer can only fire if the loop survived the throwing delivery; QTRY_VERIFY spins the
  // event loop until the flag is set or its default timeout runs out.
  QTRY_VERIFY(later);
  QCOMPARE(ui.texts(UiHandler::Kind::Plain), QStringList({"出错了：无效的值"}));
}

// Each row holds an argument list whose first element stands for the program name, then the
// expected data folder, the self-test flag, and whether any error text is expected.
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
  // A --data with nothing after it and a --data= with an empty value are both errors, and dataDir
  // stays empty in both.
  QTest::newRow("data without folder") << QStringList{"p", "--data"} << "" << false << true;
  QTest::newRow("data= empty") << QStringList{"p", "--data="} << "" << false << true;
  QTest::newRow("unknown option") << QStringList{"p", "--bogus"} << "" << false << true;
  QTest::newRow("unknown short option") << QStringList{"p", "-x"} << "" << false << true;
  // A positional argument is refused like an unknown option.
  QTest::newRow("stray argument") << QStringList{"p", "file.txt"} << "" << false << true;
  // Qt's own platform, layout-direction and style options pass without an error, and --data after
  // them is still read.
  QTest::newRow("Qt's own options")
      << QStringList{"p", "-platform", "offscreen", "-reverse", "--style=Fusion", "--data", "d"}
      << "d" << false << false;
}

void TestAppStart::startOptions() {
  QFETCH(QStringList, args);
  QFETCH(QString, dataDir);
  QFETCH(bool, selfTest);
  QFETCH(bool, error);
  const StartOptions o = ParseStartOptions(args);
  QCOMPARE(o.dataDir, dataDir);
  QCOMPARE(o.selfTest, selfTest);
  // Only the presence of an error is compared here; toolOptions checks the exact texts.
  QCOMPARE(!o.error.isEmpty(), error);
}

// Each tool option sets its own flag and makes needsWindows false; a parse error also makes it
// false, as the --nope case shows.
void TestAppStart::toolOptions() {
  const StartOptions help = ParseStartOptions({"p", "--help"});
  QVERIFY(help.help && help.error.isEmpty() && !help.needsWindows());
  QVERIFY(ParseStartOptions({"p", "-h"}).help);
  const StartOptions version = ParseStartOptions({"p", "-v"});
  QVERIFY(version.version && !version.needsWindows());
  QVERIFY(ParseStartOptions({"p", "--data", "d"}).needsWindows());
  QVERIFY(!ParseStartOptions({"p", "--nope"}).needsWindows());

  // What follows --encrypt-password is the password, even when it looks like an option.
  const StartOptions enc = ParseStartOptions({"p", "--data", "d", "--encrypt-password", "-x--y"});
  // Everything after --encrypt-password is kept unparsed in encryptArgs, yet a --data before it is
  // still read. With nothing after it, encryptArgs is empty, and the "from input" row below then
  // supplies the password on standard input.
  QVERIFY(enc.encryptPassword && enc.error.isEmpty() && !enc.needsWindows());
  QCOMPARE(enc.encryptArgs, QStringList{"-x--y"});
  QCOMPARE(enc.dataDir, QString("d"));
  QCOMPARE(ParseStartOptions({"p", "--encrypt-password"}).encryptArgs, QStringList());

  const StartOptions copy = ParseStartOptions({"p", "--copy-to-server", "--data=/d"});
  QVERIFY(copy.copyToServer && !copy.needsWindows());
  QCOMPARE(copy.dataDir, QString("/d"));

  // --setup-server takes the next argument as its owner value. Without that argument, the error
  // names the option. Combining it with --copy-to-server is also an error.
  const StartOptions setup = ParseStartOptions({"p", "--setup-server", "vesmor"});
  QVERIFY(setup.error.isEmpty() && !setup.needsWindows());
  QCOMPARE(setup.setupOwner, QString("vesmor"));
  QCOMPARE(ParseStartOptions({"p", "--setup-server"}).error,
           QString("选项缺少它的值: --setup-server"));
  QVERIFY(!ParseStartOptions({"p", "--setup-server", "v", "--copy-to-server"}).error.isEmpty());

  // Exact messages: the unknown option is quoted; --data without a folder gets its own text; with
  // several stray arguments only the first one, "a", is named.
  QCOMPARE(ParseStartOptions({"p", "--bogus"}).error, QString("未知的选项: --bogus"));
  QCOMPARE(ParseStartOptions({"p", "--data"}).error, QString("--data 需要一个文件夹"));
  QCOMPARE(ParseStartOptions({"p", "a", "b"}).error, QString("多余的参数: a"));

  // The help text must name every tool option but must not mention Qt's platform option.
  const QString text = StartHelpText();
  for (const char* option : {"--data", "--self-test", "--encrypt-password", "--copy-to-server",
                             "--setup-server", "--help", "--version"})
    QVERIFY2(text.contains(QLatin1String(option)), option);
  QVERIFY(!text.contains("platform"));
  QVERIFY(!AppVersion().isEmpty());
}

// The program itself, started without a display: the tools that need no
// window run, the others say what is wrong.
void TestAppStart::programWithoutDisplay_data() {
  QTest::addColumn<QStringList>("args");
  QTest::addColumn<QByteArray>("input");
  QTest::addColumn<int>("exitCode");
  QTest::addColumn<QString>("out");  // a regular expression the standard output matches
  QTest::addColumn<QString>("err");  // one for the error output
  // The out and err columns are regular expressions. For --version the output must be the program
  // name, the escaped version and one newline, and stderr must be empty.
  QTest::newRow("--version") << QStringList{"--version"} << QByteArray() << 0
                             << "^vesmor-receipts " + QRegularExpression::escape(AppVersion()) +
                                    "\n$"
                             << "^$";
  QTest::newRow("--help") << QStringList{"--help"} << QByteArray() << 0 << "用法: vesmor-receipts"
                          << "^$";
  // A usage error exits with 2 and writes only to stderr, with a pointer to --help.
  QTest::newRow("unknown option") << QStringList{"--nope"} << QByteArray() << 2 << "^$"
                                  << "未知的选项: --nope\n用 --help";
  // Both password rows expect one token of at least six non-space characters. In the first the
  // password comes from the argument; in the second it is read from standard input.
  QTest::newRow("--encrypt-password TEXT")
      << QStringList{"--encrypt-password", "secret"} << QByteArray() << 0 << "^\\S{6,}\n$"
      << "^$";
  QTest::newRow("--encrypt-password from input")
      << QStringList{"--encrypt-password"} << QByteArray("secret\n") << 0 << "^\\S{6,}\n$"
      << "^$";
  // A fresh HOME holds no server settings, so the server tools run, fail with exit 1 and say what
  // is missing.
  QTest::newRow("--setup-server without a server in the settings")
      << QStringList{"--setup-server", "vesmor"} << QByteArray() << 1 << "^$"
      << "未填写数据库名 Database";
  QTest::newRow("--copy-to-server without a database file")
      << QStringList{"--copy-to-server"} << QByteArray() << 1 << "^$"
      << "没有本地数据库文件";
}

void TestAppStart::programWithoutDisplay() {
  QFETCH(QStringList, args);
  QFETCH(QByteArray, input);
  QFETCH(int, exitCode);
  QFETCH(QString, out);
  QFETCH(QString, err);
  // A new temporary HOME for each row keeps the real user's settings and the other rows' files out
  // of the run.
  QTemporaryDir home;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // Without the display variables and QT_QPA_PLATFORM, any attempt to open a window fails.
  // XDG_DATA_HOME is removed so that data paths follow the new HOME.
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_DATA_HOME"})
    env.remove(name);
  env.insert("HOME", home.path());
  QProcess p;
  p.setProcessEnvironment(env);
  // The --data folder inside the temporary home comes before the row's own arguments; the last
  // check proves the tools created no database there.
  p.start(VESMOR_PROGRAM, QStringList{"--data", home.path() + "/Data"} + args);
  QVERIFY(p.waitForStarted());
  // Closing the write channel gives a tool that reads standard input an end of input, instead of
  // leaving it waiting until the minute runs out.
  p.write(input);
  p.closeWriteChannel();
  QVERIFY(p.waitForFinished(60000));
  const QString stdOut = QString::fromUtf8(p.readAllStandardOutput());
  const QString stdErr = QString::fromUtf8(p.readAllStandardError());
  // A crash fails here and shows stderr; the exit code is only meaningful after a normal exit.
  QVERIFY2(p.exitStatus() == QProcess::NormalExit, qPrintable(stdErr));
  QVERIFY2(p.exitCode() == exitCode, qPrintable(stdOut + stdErr));
  QVERIFY2(QRegularExpression(out).match(stdOut).hasMatch(), qPrintable(stdOut));
  QVERIFY2(QRegularExpression(err).match(stdErr).hasMatch(), qPrintable(stdErr));
  // The tools leave the data folder alone.
  QVERIFY(!QFileInfo::exists(home.path() + "/Data/Data.mdb"));
}

// On fresh temporary data RunSelfTest returns 0. Given a function that runs first and registers
// BrokenForm under the audit log window, it returns a positive count.
void TestAppStart::selfTestPassesAndFails() {
  TempData data;
  QCOMPARE(RunSelfTest(), 0);
  // A window that fails to show, in place of one of the program's.
  QVERIFY(RunSelfTest([] {
            FormRegistry::Register(WorkWindow::AuditLog, "坏窗口", [] { return new BrokenForm; });
          }) > 0);
}

// main is written by hand so the program's own Application class, not a plain QCoreApplication, is
// running while the tests execute.
int main(int argc, char** argv) {
  Application app(argc, argv);
  TestAppStart test;
  return QTest::qExec(&test, argc, argv);
}
#include "tst_appstart.moc"
