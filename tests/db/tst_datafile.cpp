#include <sys/stat.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

#include "AppPaths.h"
#include "DataFile.h"
#include "Database.h"
#include "Isolated.h"
#include "NameListStore.h"
#include "ServerConnection.h"
#include "TestSupport.h"

// The program opens only its own database file, and leaves every other file
// exactly as it found it, saying why it refused.
class TestDataFile : public QObject {
  Q_OBJECT
 private slots:
  void refusedFilesStayUntouched_data();
  void refusedFilesStayUntouched();
  void newFileIsStamped();
  void unstampedFileWithOurTablesIsAccepted();
  void permissionsAreNamed_data();
  void permissionsAreNamed();
  void fullDiskIsNamed();
  void checkCopy();

 private:
  // Returns an empty array when the file cannot be opened, as for a folder, so two unreadable
  // states still compare equal.
  static QByteArray hashOf(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
  }
  static void makeSqlite(const QString& path, const QStringList& statements) {
    {
      QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "make");
      db.setDatabaseName(path);
      QVERIFY(db.open());
      QSqlQuery q(db);
      for (const QString& s : statements) QVERIFY2(q.exec(s), qPrintable(s));
      db.close();
    }
    QSqlDatabase::removeDatabase("make");
  }
  static int pragma(const QString& path, const QString& name) {
    int v = -1;
    {
      QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "peek");
      db.setDatabaseName(path);
      db.setConnectOptions("QSQLITE_OPEN_READONLY");
      if (db.open()) {
        QSqlQuery q(db);
        if (q.exec("PRAGMA " + name) && q.next()) v = q.value(0).toInt();
      }
      db.close();
    }
    QSqlDatabase::removeDatabase("peek");
    return v;
  }
};

void TestDataFile::refusedFilesStayUntouched_data() {
  QTest::addColumn<QString>("kind");
  QTest::addColumn<QString>("says");
  QTest::newRow("Jet (.mdb)") << "jet"
                              << "旧版（Windows 版）程序的 Access 数据库";
  QTest::newRow("Access 2007 (.accdb)") << "ace"
                                        << "旧版（Windows 版）程序的 Access 数据库";
  QTest::newRow("text file") << "text"
                             << "不是本程序的数据库";
  QTest::newRow("random bytes") << "random"
                                << "不是本程序的数据库";
  QTest::newRow("another program's SQLite") << "other"
                                            << "不是本程序的数据库";
  QTest::newRow("another program's SQLite, WAL") << "otherwal"
                                                 << "不是本程序的数据库";
  QTest::newRow("stamped by another program") << "otherid"
                                              << "不是本程序的数据库";
  QTest::newRow("ours, cut in half") << "half"
                                     << "已损坏";
  QTest::newRow("ours, by a newer version") << "newer"
                                            << "较新版本";
  QTest::newRow("a folder") << "folder"
                            << "不是本程序的数据库";
}

void TestDataFile::refusedFilesStayUntouched() {
  QFETCH(QString, kind);
  QFETCH(QString, says);
  TempData data(TempData::Where::LocalFile);
  TestUi ui;
  const QString path = AppPaths::databasePath();
  auto write = [&](const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  };
  if (kind == "jet" || kind == "ace") {
    // The first 19 bytes are 4 leading bytes, "Standard " and the 6-character engine name; the
    // rest of the 2048 stay zero.
    QByteArray head(2048, '\0');
    head.replace(
        0, 19, QByteArray("\x00\x01\x00\x00Standard ", 13) + (kind == "jet" ? "Jet DB" : "ACE DB"));
    write(head);
  } else if (kind == "text") {
    write("学生名单\n张三,李四\n");
  } else if (kind == "random") {
    QByteArray bytes(64 * 1024, '\0');
    for (char& c : bytes) c = char(QRandomGenerator::global()->bounded(256));
    write(bytes);
  } else if (kind == "other" || kind == "otherwal" || kind == "otherid") {
    QStringList s{"create table notes (id integer primary key, body text)",
                  "insert into notes (body) values ('keep me')"};
    // WAL mode and a foreign application_id give two more SQLite files that are not the program's.
    if (kind == "otherwal") s.prepend("PRAGMA journal_mode=WAL");
    if (kind == "otherid") s << "PRAGMA application_id = 1234";
    makeSqlite(path, s);
  } else if (kind == "half" || kind == "newer") {
    QVERIFY(Database::OpenConnection(3, QString()));
    QVERIFY(NameListStore::InsertName(NameList::School, "本校"));
    // 200 long remarks push the file past 8192 bytes, so halving it still leaves a sizeable
    // truncated file.
    for (int i = 0; i < 200; ++i)
      QVERIFY(NameListStore::InsertName(NameList::Remark, QString("备注%1").arg(i).repeated(40)));
    if (kind == "newer") {
      QSqlQuery q(Database::Connection());
      QVERIFY(q.exec("PRAGMA user_version = 99"));
    }
    // CloseAll releases the file before it is changed on disk and opened again.
    Database::CloseAll();
    if (kind == "half") {
      QFile f(path);
      QVERIFY(f.size() > 8192);
      QVERIFY(f.resize(f.size() / 2));
    }
  } else if (kind == "folder") {
    QVERIFY(QDir().mkpath(path));
  }
  // The folder listing and the hash taken here must match after the refusal, so the failed open
  // may create no journal or side file.
  const QStringList before = QDir(data.dir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
  const QByteArray hash = hashOf(path);

  QVERIFY(!Database::OpenConnection(3, QString()));
  const QString problem = Database::DescribeConnectionProblem();
  QVERIFY2(problem.contains(says), qPrintable(problem));
  // The message gives the path in native separators.
  QVERIFY2(problem.contains(QDir::toNativeSeparators(path)), qPrintable(problem));
  // Every action afterwards is refused the same way, and nothing is written.
  QVERIFY(!NameListStore::InsertName(NameList::School, "不该写入"));
  QCOMPARE(hashOf(path), hash);
  QCOMPARE(QDir(data.dir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
}

void TestDataFile::newFileIsStamped() {
  TempData data(TempData::Where::LocalFile);
  TestUi ui;
  QVERIFY(Database::OpenConnection(3, QString()));
  Database::CloseAll();
  // A new file carries both stamps, and Inspect calls it Ours.
  QCOMPARE(pragma(AppPaths::databasePath(), "application_id"), DataFile::kApplicationId);
  QCOMPARE(pragma(AppPaths::databasePath(), "user_version"), DataFile::kUserVersion);
  QCOMPARE(DataFile::Inspect(AppPaths::databasePath()).kind, DataFile::Verdict::Ours);
  VERIFY_NO_REPORTS(ui);
}

void TestDataFile::unstampedFileWithOurTablesIsAccepted() {
  TempData data(TempData::Where::LocalFile);
  TestUi ui;
  const QString path = AppPaths::databasePath();
  // A file of an earlier version: our tables, no stamp.
  QVERIFY(Database::OpenConnection(3, QString()));
  QVERIFY(NameListStore::InsertName(NameList::School, "老文件"));
  Database::CloseAll();
  makeSqlite(path, {"PRAGMA application_id = 0", "PRAGMA user_version = 0"});
  QCOMPARE(DataFile::Inspect(path).kind, DataFile::Verdict::Unstamped);
  QVERIFY(Database::OpenConnection(3, QString()));
  QVERIFY(Database::GetStringList("select Name from tb_School").contains("老文件"));
  Database::CloseAll();
  QCOMPARE(pragma(path, "application_id"), DataFile::kApplicationId);
  VERIFY_NO_REPORTS(ui);
}

void TestDataFile::permissionsAreNamed_data() {
  QTest::addColumn<QString>("file");    // the database file's mode, or "none"
  QTest::addColumn<QString>("folder");  // the data folder's mode
  QTest::addColumn<QString>("says");    // the refusal; empty when it opens
  // Modes are octal text parsed with toUInt in base 8. A read-only file still opens, with a note
  // that nothing can be stored. An unreadable file, a read-only folder and a read-only folder with
  // no file each give their own refusal naming the folder.
  QTest::newRow("file read-only") << "0400"
                                  << "0700"
                                  << "";
  QTest::newRow("file unreadable") << "0200"
                                   << "0700"
                                   << "没有权限读取数据库文件";
  QTest::newRow("folder read-only") << "0600"
                                    << "0500"
                                    << "没有权限写入数据文件夹";
  QTest::newRow("folder read-only, no file yet") << "none"
                                                 << "0500"
                                                 << "无法建立数据库文件";
}

// Run as a plain user: root may write any file.
void TestDataFile::permissionsAreNamed() {
  QFETCH(QString, file);
  QFETCH(QString, folder);
  QFETCH(QString, says);
  TempData data(TempData::Where::LocalFile);
  TestUi ui;
  ui.expectReports = true;
  const QString path = AppPaths::databasePath();
  QVERIFY(Database::OpenConnection(3, QString()));
  QVERIFY(NameListStore::InsertName(NameList::School, "只读"));
  Database::CloseAll();
  // For the "none" row the file is removed, so hashOf gives an empty array both before and after.
  if (file == "none") QVERIFY(QFile::remove(path));
  const QByteArray hash = hashOf(path);
  const QStringList before = QDir(data.dir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
  // The lambda returns an empty string on success, or a description of the first check that
  // failed, which VERIFY_ISOLATED reports.
  VERIFY_ISOLATED(Isolated::AsPlainUser(data.root(), [&]() -> QString {
    if (file != "none" && ::chmod(path.toLocal8Bit().constData(), file.toUInt(nullptr, 8)) != 0)
      return "chmod of the file failed";
    if (::chmod(data.dir().toLocal8Bit().constData(), folder.toUInt(nullptr, 8)) != 0)
      return "chmod of the folder failed";
    const bool opened = Database::OpenConnection(3, QString());
    if (says.isEmpty()) {
      if (!opened) return "not opened: " + Database::DescribeConnectionProblem();
      if (!DataFile::ReadOnlyNote().contains("不能保存任何数据"))
        return "no word that nothing can be stored: " + DataFile::ReadOnlyNote();
      if (!Database::GetStringList("select Name from tb_School").contains("只读"))
        return "the file's rows cannot be read";
      // Even when it opens, an insert into a read-only file must be refused.
      if (NameListStore::InsertName(NameList::School, "不该写入")) return "a row was stored";
    } else {
      if (opened) return "opened though it should be refused";
      const QString problem = Database::DescribeConnectionProblem();
      if (!problem.contains(says) || !problem.contains(QDir::toNativeSeparators(data.dir())))
        return "the refusal says: " + problem;
    }
    Database::CloseAll();
    return QString();
  }));
  QCOMPARE(hashOf(path), hash);
  // Reading a file in write-ahead mode leaves its empty log files beside it.
  QStringList after = QDir(data.dir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
  if (says.isEmpty())
    after.removeIf([](const QString& f) { return f.endsWith("-wal") || f.endsWith("-shm"); });
  QCOMPARE(after, before);
}

// A full disk is named, and a new file that could not be completed goes.
void TestDataFile::fullDiskIsNamed() {
  TempData data(TempData::Where::LocalFile);
  TestUi ui;
  const QString path = AppPaths::databasePath();
  // The small disk holds 64 KiB. 1 KiB blocks are written until a write comes up short or a flush
  // fails, leaving no room for a new database file.
  VERIFY_ISOLATED(Isolated::OnSmallDisk(data.dir(), 64 * 1024, [&]() -> QString {
    QFile filler(data.dir() + "/filler");
    if (!filler.open(QIODevice::WriteOnly)) return "cannot write the filler";
    const QByteArray block(1024, 'x');
    while (filler.write(block) == block.size() && filler.flush()) {
    }
    filler.close();
    if (Database::OpenConnection(3, QString())) return "opened on a full disk";
    const QString problem = Database::DescribeConnectionProblem();
    if (!problem.contains("磁盘已满")) return "the refusal says: " + problem;
    // Only the filler may remain, so the half-made database file must already be gone; the check
    // after the isolated run confirms this for the path.
    const QStringList left = QDir(data.dir()).entryList(QDir::Files);
    if (left != QStringList{"filler"}) return "left behind: " + left.join(", ");
    return QString();
  }));
  QVERIFY(!QFile::exists(path));
}

void TestDataFile::checkCopy() {
  TempData data(TempData::Where::LocalFile);
  TestUi ui;
  QVERIFY(Database::OpenConnection(3, QString()));
  Database::CloseAll();
  const QString path = AppPaths::databasePath();
  // CheckCopy returns an empty string for an acceptable file, and a message for a SQLite file
  // holding other tables or for a truncated copy of the program's own file.
  QCOMPARE(DataFile::CheckCopy(path), QString());
  const QString other = data.root() + "/other.db";
  makeSqlite(other, {"create table t (x)"});
  QVERIFY(!DataFile::CheckCopy(other).isEmpty());
  QFile f(path);
  QVERIFY(f.resize(f.size() / 2));
  QVERIFY(!DataFile::CheckCopy(path).isEmpty());
}

QTEST_MAIN(TestDataFile)
#include "tst_datafile.moc"
