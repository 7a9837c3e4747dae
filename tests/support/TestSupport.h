#pragma once
#include <QList>
#include <QQueue>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

#include "UiHandler.h"

// Records every message box, error report and file dialog instead of showing
// it. Questions take the queued answers (default No); dialogs the queued file
// names (default: cancelled). An error report nobody expected fails the test
// through `unexpectedReports()`.
class TestUi : public UiHandler {
 public:
  struct Shown {
    Kind kind;
    QString caption;
    QString text;
  };
  TestUi();
  ~TestUi() override;

  bool message(Kind kind, const QString& caption, const QString& text) override;
  QString openFileName(QWidget* parent, const QString& title, const QString& dir,
                       const QString& filter) override;
  QString saveFileName(QWidget* parent, const QString& title, const QString& dir,
                       const QString& filter) override;

  QList<Shown> shown;
  QQueue<bool> answers;        // next answers to AskConfirm
  QQueue<QString> fileNames;   // next file names of file dialogs
  QStringList dialogTitles;    // titles of the file dialogs asked
  QStringList dialogFilters;   // filters of the file dialogs asked
  bool expectReports = false;  // set when a test provokes an error report on purpose

  QStringList texts(Kind kind) const;
  QString lastText() const { return shown.isEmpty() ? QString() : shown.last().text; }
  int count(Kind kind) const { return texts(kind).size(); }
  QStringList unexpectedReports() const;
  void clear() { shown.clear(); }
};

class ServerDatabase;

// True when the environment asks the tests to run on the PostgreSQL test
// server (VESMOR_TEST_KIND=pgsql; the server from VESMOR_PG_HOST and friends,
// which scripts/pg-cluster writes, else a cluster of the test program's own).
bool TestsOnServer();

// A temporary data folder (and HOME) for one test: the database is created in
// it on first use. On the server (TestsOnServer(), unless `where` says
// LocalFile) the settings file of the folder points at a fresh database of
// its own instead, dropped again at the end. Destroying it closes the
// connections.
class TempData {
 public:
  enum class Where { AsEnvironmentSays, LocalFile };
  explicit TempData(Where where = Where::AsEnvironmentSays);
  ~TempData();
  QString dir() const { return dir_.path() + "/Data"; }
  QString home() const { return dir_.path() + "/home"; }
  QString root() const { return dir_.path(); }
  bool onServer() const { return serverDb_ != nullptr; }

 private:
  QTemporaryDir dir_;
  QByteArray oldHome_;
  std::unique_ptr<ServerDatabase> serverDb_;
};

// Verifies that no unexpected error report was shown; call at the end of a test.
#define VERIFY_NO_REPORTS(ui) \
  QVERIFY2((ui).unexpectedReports().isEmpty(), qPrintable((ui).unexpectedReports().join("\n")))
