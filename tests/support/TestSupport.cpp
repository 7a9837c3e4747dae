#include "TestSupport.h"

#include <QDir>

#include "ADOHelper.h"
#include "AppPaths.h"
#include "Clock.h"

TestUi::TestUi() {
  UiHandler::install(this);
}
TestUi::~TestUi() {
  UiHandler::install(nullptr);
}

bool TestUi::message(Kind kind, const QString& caption, const QString& text) {
  shown.append({kind, caption, text});
  if (kind == Kind::Confirm) return answers.isEmpty() ? false : answers.dequeue();
  return true;
}

QString TestUi::openFileName(QWidget*, const QString& title, const QString&,
                             const QString& filter) {
  dialogTitles << title;
  dialogFilters << filter;
  return fileNames.isEmpty() ? QString() : fileNames.dequeue();
}

QString TestUi::saveFileName(QWidget*, const QString& title, const QString&,
                             const QString& filter) {
  dialogTitles << title;
  dialogFilters << filter;
  return fileNames.isEmpty() ? QString() : fileNames.dequeue();
}

QStringList TestUi::texts(Kind kind) const {
  QStringList out;
  for (const Shown& s : shown)
    if (s.kind == kind) out << s.text;
  return out;
}

QStringList TestUi::unexpectedReports() const {
  return expectReports ? QStringList() : texts(Kind::ErrorReport);
}

TempData::TempData() {
  oldHome_ = qgetenv("HOME");
  QDir().mkpath(home());
  qputenv("HOME", home().toUtf8());
  ADOHelper::CloseAll();
  AppPaths::setDataDir(dir());
  QDir().mkpath(dir());
}

TempData::~TempData() {
  ADOHelper::CloseAll();
  AppPaths::setDataDir(QString());
  Clock::setNow(QDateTime());
  qputenv("HOME", oldHome_);
}
