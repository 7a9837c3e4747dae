#pragma once
#include <QApplication>
#include <QStringList>

// Options of the command line.
struct StartOptions {
  QString dataDir;               // --data DIR
  bool selfTest = false;         // --self-test
  bool encryptPassword = false;  // --encrypt-password [TEXT]
  QStringList encryptArgs;       // what follows --encrypt-password
  bool copyToServer = false;     // --copy-to-server
  bool verifyAudit = false;      // --verify-audit: checks the operation log, no window
  QString error;                 // set when the arguments cannot be understood
};
StartOptions ParseStartOptions(const QStringList& args);

// The application object. An error no handler caught is shown in a message
// box, and the program goes on.
class TApplication : public QApplication {
 public:
  TApplication(int& argc, char** argv);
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

// The smoke run: the main window without login, every work window opened once
// in its tab. Returns 0 when nothing failed; otherwise the number of failures.
int RunSelfTest();
