#include <QTextStream>
#include <QTimer>
#include <cstdio>

#include "ADOHelper.h"
#include "AppPaths.h"
#include "AppStart.h"
#include "AutoBackup.h"
#include "ServerConnection.h"
#include "ServerTools.h"
#include "UiHandler.h"
#include "VerifyAuditCommand.h"
#include "ufrmMain.h"

int main(int argc, char** argv) {
  QStringList args;
  for (int i = 0; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
  const StartOptions options = ParseStartOptions(args);
  if (!options.error.isEmpty()) {
    std::fprintf(stderr, "%s\n", qPrintable(options.error));
    return 2;
  }
  // The smoke run and the log check need no screen.
  if ((options.selfTest || options.verifyAudit) && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");

  TApplication app(argc, argv);
  QApplication::setApplicationDisplayName(QStringLiteral("Vesmor教育培训学校收据打印软件 V2.0"));
  if (!options.dataDir.isEmpty()) AppPaths::setDataDir(options.dataDir);
  if (options.encryptPassword || options.copyToServer) {
    QTextStream in(stdin), out(stdout), err(stderr);
    return options.encryptPassword ? ServerTools::EncryptPassword(options.encryptArgs, in, out, err)
                                   : ServerTools::CopyToServer(out, err);
  }
  if (options.verifyAudit) {
    const int rc = VerifyAuditCommand();
    ADOHelper::CloseAll();
    return rc;
  }
  ApplyLook();
  if (!PrepareDataFolder()) {
    const QString problem = ADOHelper::DescribeConnectionProblem();
    std::fprintf(stderr, "%s\n", qPrintable(problem));
    if (!options.selfTest) ShowErrorMsg(problem);
    // Without its file the program cannot work; a server may come back, and
    // the next operation then works without a restart.
    if (options.selfTest || ADOHelper::CurrentKind() == ADOHelper::kAccess) return 1;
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
    TfrmMain frmMain;
    // Shown from inside the event loop, so that leaving the login window with
    // its exit picture ends the program.
    QTimer::singleShot(0, &frmMain, [&frmMain] { ShowMaximizedOnDesktop(&frmMain); });
    rc = app.exec();
  }
  AutoBackup::AtExit();
  // The windows and their results are gone; the connections close cleanly.
  ADOHelper::CloseAll();
  return rc;
}
