/*
 * Reads the command line into StartOptions, builds the help and version texts, and holds the
 * start-up steps run before the windows open: resources, look, style sheet, data folder and the
 * maximized main window. ParseStartOptions cuts --encrypt-password and everything after it off the
 * arguments, then hands the rest to a QCommandLineParser built by addOptions and turns unknown
 * options, missing values and clashing modes into an error text. Application catches exceptions
 * that escape event delivery and shows them. RunSelfTest and RunDataCheck each install a
 * SelfTestUi on their own stack, which writes every message to the error output and counts the
 * errors, and each uninstalls it before returning.
 */
#include "AppStart.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <cstdio>
#include <exception>

#include "AppPaths.h"
#include "Database.h"
#include "FormRegistry.h"
#include "MainWindow.h"
#include "ReceiptCheck.h"
#include "ShippedTemplates.h"
#include "UiHandler.h"

// Q_INIT_RESOURCE cannot be used inside a namespace, so it sits in this global function;
// InitResources guards it to one call.
static void initVesmorResources() {
  Q_INIT_RESOURCE(vesmor);
}

namespace {

// One row of the table read by both addOptions and StartHelpText; `names` is comma-separated, and
// a one-letter name is shown with a single dash.
struct CommandOption {
  const char* names;  // "h,help"
  const char* value;  // the value's name, or nullptr for a switch
  const char* text;   // the description --help shows
};

// --help lists the options in this order; a null value marks a switch.
const CommandOption kOptions[] = {
    {"data", "文件夹", "使用这个数据文件夹（数据库、设置文件、模板）"},
    {"self-test", nullptr, "自检: 打开每个窗口一次后退出，不需要显示器"},
    {"encrypt-password", "[密码]", "加密服务器密码，供设置文件使用；不写密码时从标准输入读一行"},
    {"copy-to-server", nullptr, "把本机的数据库文件复制到设置文件中的 PostgreSQL 服务器"},
    {"setup-server", "所有者角色",
     "以所有者角色建立或升级服务器上的数据表，并为设置文件中的收据台角色授权；"
     "密码从标准输入读（第一行所有者的，第二行收据台角色的）"},
    {"verify-audit", nullptr, "检查操作日志是否被改动或删除，发现问题时以非零状态退出"},
    {"check-data", nullptr,
     "检查全部收据（明细、合计、金额位、重复单号），发现问题时以非零状态退出"},
    {"import-old", "路径",
     "把旧版的数据文件（Data.mdb 或它所在的文件夹）导入数据库；不导入时以非零状态退出"},
    {"h,help", nullptr, "显示这些说明"},
    {"v,version", nullptr, "显示程序的版本"},
};

// Options the application object itself understands (Qt's platform, style and
// X11 options): accepted here, not shown in the help.
const char* const kQtValueOptions[] = {"platform",        "platformpluginpath",
                                       "platformtheme",   "plugin",
                                       "qwindowgeometry", "qwindowicon",
                                       "qwindowtitle",    "style",
                                       "stylesheet",      "session",
                                       "display",         "geometry"};
// Qt's switches take no value; like the value options they are only accepted, never read here.
const char* const kQtSwitches[] = {"reverse", "widgetcount", "nograb", "dograb", "sync"};

// Only this exact spelling is split off by ParseStartOptions' search.
const QString kEncrypt = QStringLiteral("--encrypt-password");

void addOptions(QCommandLineParser& parser) {
  // A single-dash word such as "-data" or Qt's "-platform" is read as the long option, not as a
  // cluster of one-letter switches.
  parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  for (const CommandOption& option : kOptions) {
    const QStringList names = QString::fromUtf8(option.names).split(QLatin1Char(','));
    // --encrypt-password takes what follows it; the parser only sees the switch.
    const bool takesValue = option.value && names.first() != QLatin1String("encrypt-password");
    parser.addOption(QCommandLineOption(names, QString::fromUtf8(option.text),
                                        takesValue ? QString::fromUtf8(option.value) : QString()));
  }
  // Declared only so that the parser accepts them with their value instead of reporting an unknown
  // option; no field of StartOptions takes them.
  for (const char* name : kQtValueOptions) {
    QCommandLineOption o(QString::fromLatin1(name), QString(), QStringLiteral("value"));
    o.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(o);
  }
  for (const char* name : kQtSwitches) {
    QCommandLineOption o(QString::fromLatin1(name));
    o.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(o);
  }
}

}  // namespace

// Example: {"prog", "--data", "/x", "--encrypt-password", "abc"} gives encryptArgs {"abc"}, and
// only {"prog", "--data", "/x"} reaches the parser.
StartOptions ParseStartOptions(const QStringList& args) {
  StartOptions o;
  // The parser drops the first entry as the program name; with a name supplied, an empty list
  // still parses and own.last() below is never read on an empty list.
  QStringList own = args.isEmpty() ? QStringList{QStringLiteral("vesmor-receipts")} : args;
  const qsizetype encrypt = own.indexOf(kEncrypt);
  // Index 0 is the program's own name, so it is never taken for the option; -1 means the option is
  // absent.
  if (encrypt > 0) {
    o.encryptPassword = true;
    o.encryptArgs = own.mid(encrypt + 1);
    own = own.mid(0, encrypt);
  }
  QCommandLineParser parser;
  addOptions(parser);
  if (!parser.parse(own)) {
    const QStringList unknown = parser.unknownOptionNames();
    if (!unknown.isEmpty()) {
      const QString name = unknown.first();
      // The name comes back without dashes; one-letter names get one dash, others two.
      o.error = QStringLiteral("未知的选项: ") + (name.size() == 1 ? "-" : "--") + name;
    } else if (own.last() == QLatin1String("--data") || own.last() == QLatin1String("-data")) {
      o.error = QStringLiteral("--data 需要一个文件夹");
    } else {
      o.error = QStringLiteral("选项缺少它的值: ") + own.last();
    }
    return o;
  }
  // Any positional argument is refused; only the first one is named.
  if (!parser.positionalArguments().isEmpty()) {
    o.error = QStringLiteral("多余的参数: ") + parser.positionalArguments().first();
    return o;
  }
  o.selfTest = parser.isSet(QStringLiteral("self-test"));
  o.copyToServer = parser.isSet(QStringLiteral("copy-to-server"));
  o.checkData = parser.isSet(QStringLiteral("check-data"));
  o.verifyAudit = parser.isSet(QStringLiteral("verify-audit"));
  o.help = parser.isSet(QStringLiteral("help"));
  o.version = parser.isSet(QStringLiteral("version"));
  // An option given with an empty value, such as "--import-old=", is set but empty. When several
  // checks below fail, the last message written wins.
  if (parser.isSet(QStringLiteral("import-old"))) {
    o.importOld = parser.value(QStringLiteral("import-old"));
    if (o.importOld.isEmpty()) o.error = QStringLiteral("--import-old 需要旧版数据文件的路径");
  }
  if (parser.isSet(QStringLiteral("data"))) {
    o.dataDir = parser.value(QStringLiteral("data"));
    if (o.dataDir.isEmpty()) o.error = QStringLiteral("--data 需要一个文件夹");
  }
  if (parser.isSet(QStringLiteral("setup-server"))) {
    // Trimmed first, so an owner made only of spaces is refused.
    o.setupOwner = parser.value(QStringLiteral("setup-server")).trimmed();
    if (o.setupOwner.isEmpty()) o.error = QStringLiteral("--setup-server 需要所有者角色的名字");
  }
  // Only these three modes exclude each other; --self-test, --check-data, --verify-audit and
  // --import-old are not counted. Example: --copy-to-server with --setup-server x counts 2 and is
  // refused.
  if (int(o.encryptPassword) + int(o.copyToServer) + int(!o.setupOwner.isEmpty()) > 1)
    o.error = QStringLiteral("--encrypt-password、--copy-to-server 和 --setup-server 只能选一个");
  return o;
}

QString StartHelpText() {
  QString text = QStringLiteral("用法: vesmor-receipts [选项]\n") +
                 QStringLiteral("Vesmor教育培训学校收据打印软件 %1\n\n选项:\n").arg(AppVersion());
  for (const CommandOption& option : kOptions) {
    QStringList names;
    for (const QString& n : QString::fromUtf8(option.names).split(QLatin1Char(',')))
      names << (n.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + n;
    QString left = QStringLiteral("  ") + names.join(QStringLiteral(", "));
    if (option.value) left += QLatin1Char(' ') + QString::fromUtf8(option.value);
    // The option column is padded to 30 characters; a longer one is not cut, just followed by one
    // space.
    text += left.leftJustified(30) + QLatin1Char(' ') + QString::fromUtf8(option.text) +
            QLatin1Char('\n');
  }
  text += QStringLiteral(
              "\n不写 --data 时，数据在可执行文件旁的 Data 文件夹（存在或可写时），\n"
              "否则在用户数据目录: %1\n")
              .arg(AppPaths::userDataDir());
  return text;
}

QString AppVersion() {
  return QStringLiteral(VESMOR_VERSION);
}

QString VersionText() {
  return QStringLiteral("vesmor-receipts ") + AppVersion();
}

void SetAppIdentity() {
  QCoreApplication::setApplicationName(QStringLiteral("vesmor-receipts"));
  QCoreApplication::setApplicationVersion(AppVersion());
  QGuiApplication::setDesktopFileName(QStringLiteral(VESMOR_APP_ID));
}

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

// An exception from any handler is shown and the event counts as not handled (false), so the event
// loop goes on.
bool Application::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& e) {
    ShowUncaughtError(QString::fromUtf8(e.what()));
  } catch (...) {
    ShowUncaughtError(QStringLiteral("未知错误"));
  }
  return false;
}

void ShowUncaughtError(const QString& message) {
  ShowPlainMsg(message);
}

void InitResources() {
  // The static flag keeps resource registration to one call however many start-up steps ask for
  // it.
  static bool done = false;
  if (done) return;
  done = true;
  initVesmorResources();
}

void ApplyLook() {
  QApplication::setStyle(QStringLiteral("Fusion"));
  // The automatic fallback picks Japanese glyph shapes; name a Chinese font.
  QFont f(QStringLiteral("WenQuanYi Micro Hei"));
  f.setPointSize(10);
  QApplication::setFont(f);
}

void ApplyStyleSheet() {
  // No application object, or a sheet already set (such as one given with -stylesheet), leaves
  // things as they are.
  if (!qApp || !qApp->styleSheet().isEmpty()) return;
  InitResources();
  QFile file(QStringLiteral(":/style.qss"));
  // A missing or unreadable resource leaves the default look without a message.
  if (file.open(QIODevice::ReadOnly | QIODevice::Text))
    qApp->setStyleSheet(QString::fromUtf8(file.readAll()));
}

void ShowMaximizedOnDesktop(QWidget* window) {
  // The geometry is set first so that the window covers the work area even where showMaximized has
  // no effect; a window with no screen skips it.
  if (const QScreen* screen = window->screen()) window->setGeometry(screen->availableGeometry());
  window->showMaximized();
}

bool PrepareDataFolder() {
  // The mkpath result is not checked; only the database open decides what is returned.
  QDir().mkpath(AppPaths::dataDir());
  // A new data folder, or one whose templates were all removed, gets the shipped ones.
  InstallShippedTemplates(AppPaths::templateDir());
  return Database::OpenConnection(3, QString());
}

namespace {
// Records what would have stopped the smoke run for the user: every message
// box counts, an error report or an error message counts as a failure.
class SelfTestUi : public UiHandler {
 public:
  int failures = 0;
  bool message(Kind kind, const QString& caption, const QString& text) override {
    // Error, ErrorReport and Plain count as failures, every other kind only as a note; returning
    // false answers every question with no.
    const bool failure = kind == Kind::Error || kind == Kind::ErrorReport || kind == Kind::Plain;
    if (failure) ++failures;
    std::fprintf(stderr, "%s [%s] %s\n", failure ? "FAIL" : "note", qPrintable(caption),
                 qPrintable(QString(text).replace(QLatin1Char('\r'), QLatin1Char(' '))));
    return false;
  }
  // An empty name behaves like a cancelled dialog; for example, AuditLogWindow's export returns on
  // a blank path.
  QString openFileName(QWidget*, const QString&, const QString&, const QString&) override {
    return QString();
  }
  QString saveFileName(QWidget*, const QString&, const QString&, const QString&) override {
    return QString();
  }
};
}  // namespace

void InstallConsoleUi() {
  // Static, so it may stay installed for the rest of the run, unlike the stack handlers of
  // RunSelfTest and RunDataCheck.
  static SelfTestUi ui;
  UiHandler::install(&ui);
}

int RunSelfTest(const std::function<void()>& beforeWindows) {
  SelfTestUi ui;
  UiHandler::install(&ui);
  int failures = 0;
  {
    // A runner that does nothing keeps a login window from waiting for input; it is cleared again
    // before the main window is destroyed.
    MainWindow::SetLoginRunner([](LoginWindow&) {});
    MainWindow main;
    main.show();
    // Lets the main window lay out and run its queued work before the forms open.
    QApplication::processEvents();
    if (beforeWindows) beforeWindows();
    const QVector<WorkWindow> windows = FormRegistry::Windows();
    // A form that throws is counted, and the loop goes on with the next window.
    for (const WorkWindow window : windows) {
      const QString name = FormRegistry::Caption(window);
      try {
        QWidget* form = main.ShowForm(window);
        QApplication::processEvents();
        if (!form || !form->isVisible()) {
          std::fprintf(stderr, "FAIL %s was not shown\n", qPrintable(name));
          ++failures;
        } else {
          std::fprintf(stderr, "ok   %s %s\n", qPrintable(name), qPrintable(form->windowTitle()));
        }
      } catch (const std::exception& e) {
        std::fprintf(stderr, "FAIL %s: %s\n", qPrintable(name), e.what());
        ++failures;
      }
    }
    // The tab strip, found by object name, must hold exactly one tab per registered window; a
    // missing strip is reported as -1 tabs.
    auto* strip = main.findChild<QTabBar*>(QStringLiteral("chrmtbsMain"));
    if (!strip || strip->count() != windows.size()) {
      std::fprintf(stderr, "FAIL %d tabs for %d windows\n", strip ? strip->count() : -1,
                   int(windows.size()));
      ++failures;
    }
    MainWindow::SetLoginRunner(nullptr);
  }
  UiHandler::install(nullptr);
  // Window failures plus the error messages counted by the handler.
  return failures + ui.failures;
}

int RunDataCheck() {
  // Nothing to show on a screen: every message goes to the error output.
  SelfTestUi ui;
  UiHandler::install(&ui);
  bool read = false;
  QStringList imported;
  const QStringList problems = ReceiptCheck::FindProblems(&read, &imported);
  UiHandler::install(nullptr);
  // Problems go to standard output when the database was read, otherwise to the error output.
  for (const QString& p : problems)
    std::fprintf(read ? stdout : stderr, "%s\n",
                 qPrintable(QString(p).replace(QLatin1Char('\r'), QLatin1Char(' '))));
  if (!read) return 2;
  // The old version's history as it was is named, and is no fault.
  if (!imported.isEmpty()) {
    std::fprintf(stdout, "%s\n", qPrintable(ReceiptCheck::AsImportedHeading()));
    for (const QString& p : imported) std::fprintf(stdout, "  %s\n", qPrintable(p));
  }
  if (problems.isEmpty()) std::fprintf(stdout, "数据检查完毕，没有发现问题。\n");
  return problems.isEmpty() ? 0 : 1;
}
