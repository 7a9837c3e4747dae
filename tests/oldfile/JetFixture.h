#pragma once
// An old version's Data.mdb written by the test-only Jet writer
// (tests/jet/make_fixture.py, or the busy school's tests/jet/fullset.py) with
// `options`; the path, or empty (with the
// writer's complaint in the test's output) when it could not be written.
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QtDebug>

inline QString WriteJetFixture(const QString& path, const QStringList& options,
                               const QString& writer = QStringLiteral("make_fixture.py")) {
  QProcess p;
  p.start("/usr/bin/python3",
          QStringList{QStringLiteral(VESMOR_SOURCE_DIR "/tests/jet/") + writer, path} + options);
  if (!p.waitForFinished(60000) || p.exitCode() != 0) {
    qWarning() << p.readAllStandardError();
    return {};
  }
  return path;
}
