#include "AppStart.h"

#include <QDir>
#include <QFile>
#include <QFont>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <cstdio>
#include <exception>

#include "ADOHelper.h"
#include "AppPaths.h"
#include "ShippedTemplates.h"
#include "FormRegistry.h"
#include "UiHandler.h"
#include "ufrmMain.h"

static void initVesmorResources() {
  Q_INIT_RESOURCE(vesmor);
}

StartOptions ParseStartOptions(const QStringList& args) {
  StartOptions o;
  for (int i = 1; i < args.size(); ++i) {
    const QString& a = args[i];
    if (a == QLatin1String("--self-test")) {
      o.selfTest = true;
    } else if (a == QLatin1String("--encrypt-password")) {
      o.encryptPassword = true;
      o.encryptArgs = args.mid(i + 1);
      break;
    } else if (a == QLatin1String("--copy-to-server")) {
      o.copyToServer = true;
    } else if (a == QLatin1String("--verify-audit")) {
      o.verifyAudit = true;
    } else if (a == QLatin1String("--data")) {
      if (i + 1 >= args.size()) {
        o.error = QStringLiteral("--data 需要一个文件夹");
        return o;
      }
      o.dataDir = args[++i];
    } else if (a.startsWith(QLatin1String("--data="))) {
      o.dataDir = a.mid(7);
    }
  }
  return o;
}

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TApplication::notify(QObject* receiver, QEvent* event) {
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
  if (!qApp || !qApp->styleSheet().isEmpty()) return;
  InitResources();
  QFile file(QStringLiteral(":/style.qss"));
  if (file.open(QIODevice::ReadOnly | QIODevice::Text))
    qApp->setStyleSheet(QString::fromUtf8(file.readAll()));
}

void ShowMaximizedOnDesktop(QWidget* window) {
  if (const QScreen* screen = window->screen()) window->setGeometry(screen->availableGeometry());
  window->showMaximized();
}

bool PrepareDataFolder() {
  QDir().mkpath(AppPaths::dataDir());
  // A new data folder, or one whose templates were all removed, gets the shipped ones.
  InstallShippedTemplates(AppPaths::templateDir());
  return ADOHelper::OpenConnection(3, QString());
}

namespace {
// Records what would have stopped the smoke run for the user: every message
// box counts, an error report or an error message counts as a failure.
class SelfTestUi : public UiHandler {
 public:
  int failures = 0;
  bool message(Kind kind, const QString& caption, const QString& text) override {
    const bool failure = kind == Kind::Error || kind == Kind::ErrorReport || kind == Kind::Plain;
    if (failure) ++failures;
    std::fprintf(stderr, "%s [%s] %s\n", failure ? "FAIL" : "note", qPrintable(caption),
                 qPrintable(QString(text).replace(QLatin1Char('\r'), QLatin1Char(' '))));
    return false;
  }
  QString openFileName(QWidget*, const QString&, const QString&, const QString&) override {
    return QString();
  }
  QString saveFileName(QWidget*, const QString&, const QString&, const QString&) override {
    return QString();
  }
};
}  // namespace

int RunSelfTest() {
  SelfTestUi ui;
  UiHandler::install(&ui);
  int failures = 0;
  {
    TfrmMain::SetLoginRunner([](TfrmLogin&) {});
    TfrmMain main;
    main.show();
    QApplication::processEvents();
    const QStringList classes = FormRegistry::ClassNames();
    for (const QString& formClass : classes) {
      try {
        QWidget* form = main.ShowForm(formClass);
        QApplication::processEvents();
        if (!form || !form->isVisible()) {
          std::fprintf(stderr, "FAIL %s was not shown\n", qPrintable(formClass));
          ++failures;
        } else {
          std::fprintf(stderr, "ok   %s %s\n", qPrintable(formClass),
                       qPrintable(form->windowTitle()));
        }
      } catch (const std::exception& e) {
        std::fprintf(stderr, "FAIL %s: %s\n", qPrintable(formClass), e.what());
        ++failures;
      }
    }
    auto* strip = main.findChild<QTabBar*>(QStringLiteral("chrmtbsMain"));
    if (!strip || strip->count() != classes.size()) {
      std::fprintf(stderr, "FAIL %d tabs for %d windows\n", strip ? strip->count() : -1,
                   int(classes.size()));
      ++failures;
    }
    TfrmMain::SetLoginRunner(nullptr);
  }
  UiHandler::install(nullptr);
  return failures + ui.failures;
}
