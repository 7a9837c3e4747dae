#pragma once
#include <QList>
#include <QQueue>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <memory>

#include "UiHandler.h"

// Records every message box, error report, file and print dialog instead of
// showing it, and holds the test to what it expects:
// - a question takes the next queued answer; a question with none queued
//   fails the test at once, as does an error report unless `expectReports`;
// - a print dialog takes the next queued answer (which may run the real
//   dialog); one with none queued fails the test at once;
// - file dialogs take the queued file names (default: cancelled);
// - a text question takes the next queued answer; one with none queued fails;
// - a message box the test never looked at (through shown(), texts(),
//   count() or lastText() of its kind) fails the test when the recorder goes.
// Hints are the window's hint line, not boxes: they need no look.
class TestUi : public UiHandler {
 public:
  struct Shown {
    Kind kind;
    QString caption;
    QString text;
  };
  using PrintAnswer =
      std::function<bool(QPrinter* printer, QWidget* parent, const QString& title, int pageCount)>;
  TestUi();
  ~TestUi() override;

  bool message(Kind kind, const QString& caption, const QString& text) override;
  QString openFileName(QWidget* parent, const QString& title, const QString& dir,
                       const QString& filter) override;
  QString saveFileName(QWidget* parent, const QString& title, const QString& dir,
                       const QString& filter) override;
  bool printDialog(QPrinter* printer, QWidget* parent, const QString& title,
                   int pageCount) override;
  std::optional<QString> askText(QWidget* parent, const QString& caption,
                                 const QString& prompt) override;

  QQueue<bool> answers;              // next answers to AskConfirm
  QQueue<QString> fileNames;         // next file names of file dialogs
  QQueue<PrintAnswer> printAnswers;  // next answers of print dialogs
  // Next answers of text questions (nullopt: cancelled); one asked with none
  // queued fails the test at once.
  QQueue<std::optional<QString>> textAnswers;
  QStringList textPrompts;     // the questions asked
  QStringList dialogTitles;    // titles of the file and print dialogs asked
  QStringList dialogFilters;   // filters of the file dialogs asked
  bool expectReports = false;  // set when a test provokes an error report on purpose

  // Every message so far, in order (all of them count as looked at).
  const QList<Shown>& shown() const;
  QStringList texts(Kind kind) const;
  QString lastText() const;
  int count(Kind kind) const { return texts(kind).size(); }
  QStringList unexpectedReports() const;
  void clear() {
    shown_.clear();
    read_.clear();
  }
  // A print dialog answer that runs the real dialog (which a test drives).
  static PrintAnswer RealPrintDialog();

 private:
  QList<Shown> shown_;
  mutable QList<bool> read_;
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
  // The server database of this folder (empty on the SQLite file).
  QString serverDatabase() const;

 private:
  QTemporaryDir dir_;
  QByteArray oldHome_;
  std::unique_ptr<ServerDatabase> serverDb_;
};

// Verifies that no unexpected error report was shown; call at the end of a test.
#define VERIFY_NO_REPORTS(ui) \
  QVERIFY2((ui).unexpectedReports().isEmpty(), qPrintable((ui).unexpectedReports().join("\n")))
