/*
 * Checks how AppPaths picks the data folder. A folder set with setDataDir wins. Otherwise Data
 * beside the executable's folder is used, unless that folder is a system program folder or cannot
 * be written, in which case the user data location under HOME is used. init points HOME at a
 * temporary folder and unsets XDG_DATA_HOME, so the user location is predictable. cleanup restores
 * both variables and clears the set folder, so each test starts from the same state.
 */
#include <unistd.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "AppPaths.h"

// The data folder: `--data` wins; `Data` beside the executable for a portable
// copy or the build tree; the user's data location for an installed program.
class TestAppPaths : public QObject {
  Q_OBJECT
 private slots:
  void init();
  void cleanup();
  void defaultFolder_data();
  void defaultFolder();
  void installedUsesUserLocation();
  void dataOptionWins();
  void systemProgramDirs_data();
  void systemProgramDirs();

 private:
  QTemporaryDir home_;
  QByteArray oldHome_, oldXdg_;
  // Where the user location resolves with XDG_DATA_HOME unset: HOME/.local/share/<application
  // name>/Data.
  QString userData() const {
    return home_.path() + "/.local/share/" + QCoreApplication::applicationName() + "/Data";
  }
};

void TestAppPaths::init() {
  oldHome_ = qgetenv("HOME");
  oldXdg_ = qgetenv("XDG_DATA_HOME");
  qputenv("HOME", home_.path().toUtf8());
  qunsetenv("XDG_DATA_HOME");
}

void TestAppPaths::cleanup() {
  AppPaths::setDataDir(QString());
  qputenv("HOME", oldHome_);
  // qgetenv gives an empty value for an unset variable, so an empty saved value is restored as
  // unset.
  if (oldXdg_.isEmpty())
    qunsetenv("XDG_DATA_HOME");
  else
    qputenv("XDG_DATA_HOME", oldXdg_);
}

void TestAppPaths::defaultFolder_data() {
  QTest::addColumn<bool>("dataExists");
  QTest::newRow("portable copy with its Data") << true;
  QTest::newRow("writable folder without Data yet") << false;
}

void TestAppPaths::defaultFolder() {
  QFETCH(bool, dataExists);
  QTemporaryDir exe;
  if (dataExists) QVERIFY(QDir(exe.path()).mkdir("Data"));
  // Whether or not Data exists, a writable executable folder yields the Data folder inside it.
  QCOMPARE(AppPaths::defaultDataDir(exe.path()), exe.path() + "/Data");
  // Deciding creates nothing.
  QCOMPARE(QFileInfo::exists(exe.path() + "/Data"), dataExists);
}

void TestAppPaths::installedUsesUserLocation() {
  // Installed in /usr/bin: the data goes to the user's data location, also
  // for root, who could write there.
  if (!QFileInfo::exists("/usr/bin/Data"))
    QCOMPARE(AppPaths::defaultDataDir("/usr/bin"), userData());
  QVERIFY(AppPaths::userDataDir().startsWith(home_.path() + "/"));

  QTemporaryDir exe;
  // Read and execute only, so the folder cannot be written. Full permissions come back before any
  // QSKIP or QCOMPARE, so QTemporaryDir can still delete the folder.
  QVERIFY(QFile::setPermissions(exe.path(), QFile::ReadOwner | QFile::ExeOwner));
  const bool root = geteuid() == 0;
  const QString got = AppPaths::defaultDataDir(exe.path());
  QVERIFY(
      QFile::setPermissions(exe.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
  if (root) QSKIP("root may write into a read-only folder; the /usr/bin case above still ran");
  QCOMPARE(got, userData());
}

void TestAppPaths::dataOptionWins() {
  QTemporaryDir named;
  // The path is normalised, so sub/../mine becomes mine.
  AppPaths::setDataDir(named.path() + "/sub/../mine");
  QCOMPARE(AppPaths::dataDir(), QDir(named.path() + "/mine").absolutePath());
  QCOMPARE(AppPaths::databasePath(), named.path() + "/mine/Data.mdb");
  QCOMPARE(AppPaths::configIniPath(), named.path() + "/mine/Config.ini");
  QCOMPARE(AppPaths::templateDir(), named.path() + "/mine/Template");
  QCOMPARE(AppPaths::resolveIniName("Data\\Config.ini"), named.path() + "/mine/Config.ini");

  // Without it the program's own folder decides (the build tree is writable).
  AppPaths::setDataDir(QString());
  QCOMPARE(AppPaths::dataDir(), QCoreApplication::applicationDirPath() + "/Data");
}

void TestAppPaths::systemProgramDirs_data() {
  QTest::addColumn<QString>("dir");
  QTest::addColumn<bool>("system");
  QTest::newRow("/usr/bin") << "/usr/bin" << true;
  QTest::newRow("/usr/bin/ with slash") << "/usr/bin/" << true;
  QTest::newRow("/usr/local/bin") << "/usr/local/bin" << true;
  // /usr/bin/../bin is recognised as /usr/bin.
  QTest::newRow("/usr/bin/../bin") << "/usr/bin/../bin" << true;
  // /usr itself does not count as a program folder.
  QTest::newRow("/usr") << "/usr" << false;
  QTest::newRow("home folder") << QDir::homePath() << false;
  QTest::newRow("build tree") << QCoreApplication::applicationDirPath() << false;
}

void TestAppPaths::systemProgramDirs() {
  QFETCH(QString, dir);
  QFETCH(bool, system);
  QCOMPARE(AppPaths::isSystemProgramDir(dir), system);
}

QTEST_GUILESS_MAIN(TestAppPaths)
#include "tst_apppaths.moc"
