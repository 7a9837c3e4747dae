#pragma once
#include <QApplication>
#include <QStringList>
#include <functional>

// Options of the command line.
struct StartOptions {
  QString dataDir;               // --data DIR
  bool selfTest = false;         // --self-test
  bool encryptPassword = false;  // --encrypt-password [TEXT]
  QStringList encryptArgs;       // what follows --encrypt-password, taken as it stands
  bool copyToServer = false;     // --copy-to-server
  QString setupOwner;            // --setup-server OWNER
  bool checkData = false;        // --check-data
  bool verifyAudit = false;      // --verify-audit: checks the operation log
  QString importOld;             // --import-old PATH: the old version's file or folder
  bool help = false;             // -h, --help
  bool version = false;          // -v, --version
  QString error;                 // set when the arguments cannot be understood
  // True when the program opens its windows; the other runs need no display.
  bool needsWindows() const {
    return error.isEmpty() && !help && !version && !encryptPassword && !copyToServer &&
           setupOwner.isEmpty();
  }
};
// `args` as main() gets them, the program first. Qt's own options (-platform,
// -style ...) are accepted and left to the application object.
StartOptions ParseStartOptions(const QStringList& args);
// The text of --help.
QString StartHelpText();
// The program's version ("2.0"), and the line --version prints.
QString AppVersion();
QString VersionText();
// Names the program for the system: application name (which names the user's
// data location), version, desktop entry.
void SetAppIdentity();

// The application object. An error no handler caught is shown in a message
// box, and the program goes on.
class Application : public QApplication {
 public:
  Application(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;
};
// Shows an uncaught error the way the program does.
void ShowUncaughtError(const QString& message);

// Icons, pictures and the style sheet built into the program.
void InitResources();
// Fonts with real Chinese glyphs and the common look of every window.
void ApplyLook();
// The application style sheet (teal grid titles, green selection); once.
void ApplyStyleSheet();
// Shows the main window maximized, covering the desktop's work area even
// where no window manager maximizes it.
void ShowMaximizedOnDesktop(QWidget* window);
// Prepares the data folder: settings, database, templates. False when the
// database cannot be opened or created.
bool PrepareDataFolder();

// Runs without a screen (--self-test, --check-data): every message box is
// written to the error output instead of waiting for an answer.
void InstallConsoleUi();

// The smoke run: the main window without login, every work window opened once
// in its tab. Returns 0 when nothing failed; otherwise the number of failures.
// `beforeWindows` runs once the main window has registered its windows (a test
// puts a broken one in place there).
int RunSelfTest(const std::function<void()>& beforeWindows = {});

// --check-data: lists on standard output every stored receipt that breaks the
// store's rules. 0 when none does, 1 when some do, 2 when the database cannot
// be read.
int RunDataCheck();
