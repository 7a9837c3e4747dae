/*
 * Stands in for the application's UI handler during tests, so no real box ever waits for a click.
 * A strict handler is installed at application start and fails the test on any dialog at all. A
 * TestUi replaces it while it lives: it records each message, serves queued answers, and when
 * destroyed reinstalls the strict handler and fails the test for any box nobody looked at. All of
 * these fail through failTest. A second startup hook skips or fails the whole program when server
 * tests are asked for but no server is available. TempData points HOME and the data folder at a
 * temporary directory, and on a server also at a database of its own, and undoes this when
 * destroyed.
 */
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QTest>
#include <cstdio>
#include <cstdlib>

#include "AppPaths.h"
#include "Clock.h"
#include "Database.h"
#include "DialogHandler.h"
#include "PgTestServer.h"

namespace {

// Fails the running test function, or the whole program outside of one.
void failTest(const QString& what) {
  const QByteArray text = ("unexpected " + what).toUtf8();
  // Inside a test function only a failure is recorded and the caller carries on, so every caller
  // must still return a harmless value such as cancelled or false.
  if (QTest::currentTestFunction()) {
    // Once a test has failed, later failures are not added, so only the first reason shows. Each
    // one is reported at this file and line, not at the caller.
    if (!QTest::currentTestFailed()) QTest::qFail(text.constData(), __FILE__, __LINE__);
    return;
  }
  // Outside any test function, for example from a TestUi destroyed after the tests have run,
  // nothing can record a failure, so the process ends with code 1. std::_Exit runs no destructors
  // or atexit handlers, so stderr is flushed by hand first.
  std::fprintf(stderr, "FAIL: %s\n", text.constData());
  std::fflush(stderr);
  std::_Exit(1);
}

// Installed whenever no TestUi is: a message box or file dialog that no test
// asked for fails the running test at once, instead of waiting on a real
// modal box until the time-out.
class StrictUi : public UiHandler {
 public:
  // Each override reports the call and then answers as if the user had cancelled or said no, so
  // the code under test takes its cancel path after the failure.
  bool message(Kind, const QString& caption, const QString& text) override {
    unexpected(QStringLiteral("message box \"%1\": %2").arg(caption, text));
    return false;
  }
  QString openFileName(QWidget*, const QString& title, const QString&, const QString&) override {
    unexpected(QStringLiteral("file dialog \"%1\"").arg(title));
    return {};
  }
  QString saveFileName(QWidget*, const QString& title, const QString&, const QString&) override {
    unexpected(QStringLiteral("file dialog \"%1\"").arg(title));
    return {};
  }
  bool printDialog(QPrinter*, QWidget*, const QString& title, int) override {
    unexpected(QStringLiteral("print dialog \"%1\"").arg(title));
    return false;
  }
  std::optional<QString> askText(QWidget*, const QString& caption, const QString&) override {
    unexpected(QStringLiteral("text question \"%1\"").arg(caption));
    return std::nullopt;
  }

 private:
  static void unexpected(const QString& what) { failTest(what + " (no TestUi installed)"); }
};

// A function-local static is built on first use, so it exists when the startup hook runs and is
// still there when any TestUi is destroyed.
StrictUi& strictUi() {
  static StrictUi strict;
  return strict;
}

void installStrictUi() {
  UiHandler::install(&strictUi());
}

}  // namespace

// Runs as soon as the QCoreApplication exists, so even tests that never create a TestUi fail on an
// unexpected dialog.
Q_COREAPP_STARTUP_FUNCTION(installStrictUi)

TestUi::TestUi() {
  // Replaces whatever handler is installed. The destructor installs the strict handler, not the
  // one that was here before.
  UiHandler::install(this);
}

TestUi::~TestUi() {
  // Reinstalled before the unread check, so nothing shown after this object is gone can reach it.
  UiHandler::install(&strictUi());
  QStringList unread;
  // read_ runs parallel to shown_, index by index. For example, an error followed by a hint,
  // neither looked at, reports only the error.
  for (int i = 0; i < shown_.size(); ++i)
    if (!read_[i] && shown_[i].kind != Kind::Hint)
      unread << QStringLiteral("“%1”: %2").arg(shown_[i].caption, shown_[i].text);
  if (!unread.isEmpty())
    failTest(QStringLiteral("message box the test never looked at: ") + unread.join(" | "));
}

bool TestUi::message(Kind kind, const QString& caption, const QString& text) {
  // Every call is recorded, and a matching unread flag is appended, before any kind-specific
  // handling.
  shown_.append({kind, caption, text});
  read_.append(false);
  if (kind == Kind::ErrorReport && !expectReports) {
    // Marked read so the destructor does not report the same box a second time.
    read_.last() = true;
    failTest(QStringLiteral("error report: ") + text);
  }
  // Every kind except Confirm counts as acknowledged and uses no queued answer.
  if (kind != Kind::Confirm) return true;
  if (answers.isEmpty()) {
    read_.last() = true;
    failTest(QStringLiteral("question with no answer queued: ") + text);
    return false;
  }
  // Answers are used first in, first out: with {true, false} queued, the first question gets true
  // and the second false.
  return answers.dequeue();
}

QString TestUi::openFileName(QWidget*, const QString& title, const QString&,
                             const QString& filter) {
  dialogTitles << title;
  dialogFilters << filter;
  // An empty queue gives an empty string, which stands for a cancelled dialog. Unlike a question,
  // this is not a failure.
  return fileNames.isEmpty() ? QString() : fileNames.dequeue();
}

QString TestUi::saveFileName(QWidget*, const QString& title, const QString&,
                             const QString& filter) {
  dialogTitles << title;
  dialogFilters << filter;
  return fileNames.isEmpty() ? QString() : fileNames.dequeue();
}

bool TestUi::printDialog(QPrinter* printer, QWidget* parent, const QString& title, int pageCount) {
  // The title is recorded even when the call then fails, so a test can see which dialog was asked
  // for.
  dialogTitles << title;
  if (printAnswers.isEmpty()) {
    failTest(QStringLiteral("print dialog with no answer queued: ") + title);
    return false;
  }
  // The queued callable receives the same arguments; RealPrintDialog supplies one that runs the
  // real dialog.
  return printAnswers.dequeue()(printer, parent, title, pageCount);
}

std::optional<QString> TestUi::askText(QWidget*, const QString& caption, const QString& prompt) {
  // The prompt is recorded before the queue check, so the question that failed still appears in
  // textPrompts.
  textPrompts << prompt;
  if (textAnswers.isEmpty()) {
    failTest(QStringLiteral("text question with no answer queued: ") + caption);
    return std::nullopt;
  }
  return textAnswers.dequeue();
}

const QList<TestUi::Shown>& TestUi::shown() const {
  // read_ is mutable, so this const accessor can mark every message as looked at.
  read_.fill(true);
  return shown_;
}

// Marks only messages of this kind as read; count() goes through here, so counting also counts as
// looking.
QStringList TestUi::texts(Kind kind) const {
  QStringList out;
  for (int i = 0; i < shown_.size(); ++i) {
    if (shown_[i].kind != kind) continue;
    read_[i] = true;
    out << shown_[i].text;
  }
  return out;
}

QString TestUi::lastText() const {
  // An empty list returns at once, since read_.last() needs at least one element.
  if (shown_.isEmpty()) return QString();
  read_.last() = true;
  return shown_.last().text;
}

QStringList TestUi::unexpectedReports() const {
  // texts() runs either way, so reports are marked read even when they are expected and an empty
  // list is returned.
  const QStringList reports = texts(Kind::ErrorReport);
  return expectReports ? QStringList() : reports;
}

TestUi::PrintAnswer TestUi::RealPrintDialog() {
  return &DialogHandler::RunPrintDialog;
}

bool TestsOnServer() {
  // The value is trimmed and lower-cased, so " PgSQL " also selects the server.
  return qEnvironmentVariable("VESMOR_TEST_KIND").trimmed().toLower() == QLatin1String("pgsql");
}

namespace {

// A test program asked to run on the server without one: under CI that is a
// failure; elsewhere the whole program is skipped (ctest knows exit code 77)
// with the reason.
void checkTestServer() {
  // The shared server is looked up only when server tests are asked for.
  if (!TestsOnServer()) return;
  const PgServer& server = PgServer::shared();
  if (server.available()) return;
  const QByteArray why = server.why().toLocal8Bit();
  // Only the exact value "true" counts as CI; anything else leads to a skip.
  if (qEnvironmentVariable("CI") == QLatin1String("true")) {
    std::fprintf(stderr, "FAIL: VESMOR_TEST_KIND=pgsql and CI=true need a PostgreSQL server: %s\n",
                 why.constData());
    std::fflush(stderr);
    std::_Exit(1);
  }
  std::printf("SKIP: VESMOR_TEST_KIND=pgsql but no PostgreSQL server could be started: %s\n",
              why.constData());
  std::fflush(stdout);
  std::_Exit(77);
}

}  // namespace

// Runs at application start, before any test, so a missing server ends the whole program rather
// than each test separately.
Q_COREAPP_STARTUP_FUNCTION(checkTestServer)

TempData::TempData(Where where) {
  oldHome_ = qgetenv("HOME");
  QDir().mkpath(home());
  qputenv("HOME", home().toUtf8());
  // Closes connections to the previous data folder before the folder changes.
  Database::CloseAll();
  AppPaths::setDataDir(dir());
  QDir().mkpath(dir());
  // LocalFile keeps the test on its local file whatever the environment says.
  if (where == Where::AsEnvironmentSays && TestsOnServer()) {
    const PgServer& server = PgServer::shared();
    // qFatal ends the whole program, unlike failTest, since no test can run without its database.
    if (!server.available()) qFatal("no PostgreSQL test server: %s", qPrintable(server.why()));
    serverDb_ = std::make_unique<ServerDatabase>(server);
    if (!serverDb_->ok())
      qFatal("cannot create a test database on the server: %s", qPrintable(serverDb_->error));
    // An empty error string means the set-up succeeded.
    const QString error = UseServerForDesks(server, serverDb_->name());
    if (!error.isEmpty()) qFatal("cannot set the test database up: %s", qPrintable(error));
  }
}

QString TempData::serverDatabase() const {
  return serverDb_ ? serverDb_->name() : QString();
}

TempData::~TempData() {
  // Connections close before the server database object is released and before the data folder is
  // cleared. Clock and HOME are then put back so the next test starts from the same state.
  Database::CloseAll();
  serverDb_.reset();
  AppPaths::setDataDir(QString());
  Clock::setNow(QDateTime());
  qputenv("HOME", oldHome_);
}
