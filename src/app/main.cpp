#include <QCoreApplication>
#include <QTextStream>
#include <QTimer>
#include <cstdio>

#include "AppPaths.h"
#include "AppStart.h"
#include "AutoBackup.h"
#include "DataFile.h"
#include "Database.h"
#include "DbMaintenance.h"
#include "DialogHandler.h"
#include "ImportOldCommand.h"
#include "MainWindow.h"
#include "OldImportDialog.h"
#include "QtTranslations.h"
#include "ServerConnection.h"
#include "ServerSetup.h"
#include "ServerTools.h"
#include "UiHandler.h"
#include "VerifyAuditCommand.h"

namespace {

// --help, --version and the two server tools: no window, so no display needed.
int runWithoutWindows(int argc, char** argv, const StartOptions& options) {
  QCoreApplication app(argc, argv);
  SetAppIdentity();
  QTextStream in(stdin), out(stdout), err(stderr);
  if (!options.error.isEmpty()) {
    err << options.error << "\n用 --help 查看可用的选项\n";
    return 2;
  }
  if (options.help) {
    out << StartHelpText();
    return 0;
  }
  if (options.version) {
    out << VersionText() << "\n";
    return 0;
  }
  if (!options.dataDir.isEmpty()) AppPaths::setDataDir(options.dataDir);
  if (!options.setupOwner.isEmpty()) return ServerSetup::Run(options.setupOwner, in, out, err);
  return options.encryptPassword ? ServerTools::EncryptPassword(options.encryptArgs, in, out, err)
                                 : ServerTools::CopyToServer(out, err);
}

}  // namespace

int main(int argc, char** argv) {
  QStringList args;
  for (int i = 0; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
  const StartOptions options = ParseStartOptions(args);
  if (!options.needsWindows()) return runWithoutWindows(argc, argv, options);

  // The smoke run the data check and the log check need no screen.
  const bool console =
      options.selfTest || options.checkData || options.verifyAudit || !options.importOld.isEmpty();
  if (console && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");

  Application app(argc, argv);
  SetAppIdentity();
  QApplication::setApplicationDisplayName(QStringLiteral("Vesmor教育培训学校收据打印软件 V2.0"));
  if (!options.dataDir.isEmpty()) AppPaths::setDataDir(options.dataDir);
  static DialogHandler dialogs;
  UiHandler::setDefault(&dialogs);
  // Nothing may wait for an answer nobody can give.
  if (console) InstallConsoleUi();
  if (options.checkData) return RunDataCheck();
  if (!options.importOld.isEmpty()) {
    const int rc = ImportOldCommand(options.importOld);
    Database::CloseAll();
    return rc;
  }
  if (options.verifyAudit) {
    const int rc = VerifyAuditCommand();
    Database::CloseAll();
    return rc;
  }
  ApplyLook();
  InstallQtTranslations();
  // A school moving over copies its old Data folder in: its Access file is
  // offered for import before the store takes its place.
  if (!options.selfTest && Database::CurrentKind() == Database::kAccess)
    OldImportDialog::OfferAtStart();
  if (!PrepareDataFolder()) {
    const QString problem = Database::DescribeConnectionProblem();
    std::fprintf(stderr, "%s\n", qPrintable(problem));
    if (!options.selfTest) ShowErrorMsg(problem);
    // Without its file the program cannot work; a server may come back, and
    // the next operation then works without a restart.
    // A kind the program does not know has nothing to come back to either.
    if (options.selfTest || Database::CurrentKind() != Database::kPgsql) return 1;
  }
  // What a backup or restore cut short left behind goes, with a note.
  const QStringList leftovers = DbMaintenance::CleanLeftovers();
  if (!leftovers.isEmpty())
    ShowHintMsg(QStringLiteral("上次未完成的备份或还原留下的临时文件已删除：\r") +
                leftovers.join(QStringLiteral("\r")));
  if (!DataFile::ReadOnlyNote().isEmpty()) {
    std::fprintf(stderr, "%s\n", qPrintable(DataFile::ReadOnlyNote()));
    if (!options.selfTest) ShowHintMsg(DataFile::ReadOnlyNote());
  }
  // A setting from before the link was encrypted keeps working, said once.
  if (const QString note = ServerConnection::StartNote(); !note.isEmpty()) {
    std::fprintf(stderr, "%s\n",
                 qPrintable(QString(note).replace(QLatin1Char('\r'), QLatin1Char(' '))));
    if (!options.selfTest) ShowHintMsg(note);
  }
  if (options.selfTest) {
    const int failures = RunSelfTest();
    std::fprintf(stderr, "self-test: %d failure(s)\n", failures);
    return failures == 0 ? 0 : 1;
  }

  // The day's first backup runs beside the clerk's work.
  AutoBackup::AtStart();
  int rc = 0;
  {
    MainWindow frmMain;
    // Shown from inside the event loop, so that leaving the login window with
    // its exit picture ends the program.
    QTimer::singleShot(0, &frmMain, [&frmMain] { ShowMaximizedOnDesktop(&frmMain); });
    rc = app.exec();
  }
  AutoBackup::AtExit();
  // The windows and their results are gone; the connections close cleanly.
  Database::CloseAll();
  return rc;
}
