#pragma once
#include <QList>
#include <QQueue>
#include <QStringList>
#include <QTemporaryDir>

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

// A temporary data folder (and HOME) for one test: the database is created in
// it on first use. Destroying it closes the connections.
class TempData {
 public:
  TempData();
  ~TempData();
  QString dir() const { return dir_.path() + "/Data"; }
  QString home() const { return dir_.path() + "/home"; }
  QString root() const { return dir_.path(); }

 private:
  QTemporaryDir dir_;
  QByteArray oldHome_;
};

// Verifies that no unexpected error report was shown; call at the end of a test.
#define VERIFY_NO_REPORTS(ui) \
  QVERIFY2((ui).unexpectedReports().isEmpty(), qPrintable((ui).unexpectedReports().join("\n")))
