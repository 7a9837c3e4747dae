/*
 * Tests backing up and restoring the database through DbMaintenance's click handlers and through
 * AutoBackup. Clock is fixed so backup names can be predicted, and TestUi records messages and
 * answers confirmations and file dialogs from its queues. init gives each test fresh data, an exit
 * handler that only counts, no login and one school row; cleanup checks that no unexpected reports
 * were made and resets the handlers. A backup's content is read by unpacking it and querying
 * tb_School over a separate SQLite connection in schoolsIn; file hashes and folder listings show
 * what was left untouched and what was left behind.
 */
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

#include "AppPaths.h"
#include "AuditLog.h"
#include "AutoBackup.h"
#include "BackupCopy.h"
#include "Clock.h"
#include "CompressedFile.h"
#include "Config.h"
#include "Database.h"
#include "DbMaintenance.h"
#include "LoginState.h"
#include "LoginUsers.h"
#include "NameListStore.h"
#include "SettingsFile.h"
#include "TestSupport.h"

// Backing up and restoring the database file through the database panel's actions.
class TestDbMaintenance : public QObject {
  Q_OBJECT
 private slots:
  void init();
  void cleanup();
  void backupNameAndContent();
  void backupNeverOverwrites();
  void backupFolderThatCannotBeMade();
  void restoreRefused_data();
  void restoreRefused();
  void restoreReplacesTheDatabase();
  void openBackupFolder();
  void backupThatCannotBeWrittenLeavesNothing();
  void leftoversAreCleanedUp();
  void writeCheckedBackup();
  void automaticBackupLeavesOnlyTheCopy();
  void packedOrPlainBackupRestoresExactly_data();
  void packedOrPlainBackupRestoresExactly();
  void damagedPackedBackupIsRefused();
  void automaticCopiesKeptByAgeOverAYear();
  void exitCopyOnlyWhenSomethingChanged();
  void exitCopyThatCannotFinishIsMadeAtTheNextStart();
  void backupFolderSummary();

 private:
  // Reads the schools over the program's own connection, sorted by name, so lists can be compared
  // directly.
  static QStringList schools() {
    return Database::GetStringList("select Name from tb_School order by Name");
  }
  static QStringList schoolsIn(const QString& backup);
  static QStringList fileNamesOf(const QStringList& files) {
    QStringList names;
    for (const QString& f : files) names << QFileInfo(f).fileName();
    return names;
  }
  // Returns an empty array when the file cannot be opened; otherwise the SHA-256 of the whole
  // file.
  static QByteArray hashOf(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
  }
  // The backup folder as the tests expect it: a fixed folder name under the temporary home.
  QString backupDir() const { return data_->home() + "/Vesmor教育培训学校收据打印数据库备份"; }

  // data_ and ui_ are created in init and deleted in cleanup, so each test gets its own.
  TempData* data_ = nullptr;
  TestUi* ui_ = nullptr;
  // Counts calls of the exit handler, that is, how many times a restore asked the program to quit.
  int exits_ = 0;
};

QStringList TestDbMaintenance::schoolsIn(const QString& backup) {
  // A packed backup is read as what it unpacks to.
  const QString file = backup + ".peek";
  QFile::remove(file);
  // Unpack returns error text; a non-empty result gives an empty list, which no schools()
  // comparison matches.
  if (!BackupCopy::Unpack(backup, file).isEmpty()) return {};
  QStringList out;
  {
    // A connection named "peek" is kept apart from the program's default connection. The inner
    // scope ends the db handle before removeDatabase, which Qt requires for the connection to be
    // dropped cleanly.
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "peek");
    db.setDatabaseName(file);
    if (db.open()) {
      QSqlQuery q(db);
      q.exec("select Name from tb_School order by Name");
      while (q.next()) out << q.value(0).toString();
    }
    db.close();
  }
  QSqlDatabase::removeDatabase("peek");
  QFile::remove(file);
  return out;
}

void TestDbMaintenance::init() {
  data_ = new TempData;
  ui_ = new TestUi;
  exits_ = 0;
  // The handler counts instead of quitting, so a successful restore can be seen without ending the
  // test process.
  DbMaintenance::SetExitHandler([this] { ++exits_; });
  LoginState::Clear();
  // A known school row that later tests look for in backups and restored files.
  QVERIFY(NameListStore::InsertName(NameList::School, "旧校区"));
}

void TestDbMaintenance::cleanup() {
  VERIFY_NO_REPORTS(*ui_);
  // Resetting the handlers drops lambdas that capture this, so none outlives the test object.
  DbMaintenance::SetExitHandler(nullptr);
  DbMaintenance::SetOpenFolderHandler(nullptr);
  LoginState::Clear();
  delete ui_;
  delete data_;
}

void TestDbMaintenance::backupNameAndContent() {
  // With the clock fixed, the hand backup gets the name Data_ plus the time as yyyy-MM-dd-hhmmss,
  // plus .bak.
  Clock::setNow(QDateTime(QDate(2015, 7, 24), QTime(15, 30, 45)));
  QVERIFY(!QFileInfo::exists(backupDir()));
  // Written while the program holds the database open.
  QVERIFY(NameListStore::InsertName(NameList::School, "新校区"));
  DbMaintenance::BackupDatabaseClick();
  QCOMPARE(ui_->texts(UiHandler::Kind::Done), QStringList({"备份数据库成功！"}));
  const QString file = backupDir() + "/Data_2015-07-24-153045.bak";
  QVERIFY(QFileInfo(file).isFile());
  // The folder is created on demand and holds only the finished file: no part or journal files.
  QCOMPARE(QDir(backupDir()).entryList(QDir::Files), QStringList({"Data_2015-07-24-153045.bak"}));
  QVERIFY(DbMaintenance::IsSystemDatabase(file));
  QCOMPARE(schoolsIn(file), schools());
  QVERIFY(schoolsIn(file).contains("新校区"));
  // Anyone may back up: nobody is logged in here.
  QVERIFY(LoginState::CurrentPower().isEmpty());
}

void TestDbMaintenance::backupNeverOverwrites() {
  Clock::setNow(QDateTime(QDate(2015, 7, 24), QTime(15, 30, 45)));
  DbMaintenance::BackupDatabaseClick();
  const QString file = backupDir() + "/Data_2015-07-24-153045.bak";
  const QByteArray before = hashOf(file);
  QVERIFY(NameListStore::InsertName(NameList::School, "同一秒"));
  // The second click keeps the first Done message alone and adds one error.
  DbMaintenance::BackupDatabaseClick();  // the same second: the name is taken
  QCOMPARE(ui_->texts(UiHandler::Kind::Done), QStringList({"备份数据库成功！"}));
  QCOMPARE(ui_->count(UiHandler::Kind::Error), 1);
  QVERIFY(ui_->lastText().startsWith("备份数据库失败！\r\r文件已存在"));
  // The existing file stays byte-identical and does not gain the newer row.
  QCOMPARE(hashOf(file), before);
  QVERIFY(!schoolsIn(file).contains("同一秒"));
  // One second later the name is free, so both backups are kept.
  Clock::setNow(QDateTime(QDate(2015, 7, 24), QTime(15, 30, 46)));
  DbMaintenance::BackupDatabaseClick();
  QCOMPARE(ui_->texts(UiHandler::Kind::Done), QStringList(2, "备份数据库成功！"));
  QCOMPARE(QDir(backupDir()).entryList(QDir::Files).size(), 2);
}

void TestDbMaintenance::backupFolderThatCannotBeMade() {
  // Only the backup folder itself is made, never its parents.
  const QString dir = data_->root() + "/missing/backups";
  // BackupDir comes from the BackupDir key in Config.ini, so a folder whose parent is missing can
  // be set.
  QVERIFY(SettingsFile::WriteIniString("Main", "BackupDir", dir, kConfigIni));
  QCOMPARE(DbMaintenance::BackupDir(), dir);
  DbMaintenance::BackupDatabaseClick();
  QCOMPARE(ui_->count(UiHandler::Kind::Error), 1);
  QVERIFY(ui_->lastText().startsWith("备份数据库失败！\r\r无法建立备份文件夹"));
  // The failure leaves no partly created parent folders.
  QVERIFY(!QFileInfo::exists(data_->root() + "/missing"));
}

// hint "tips" means the login tip is shown instead of the confirmation. An empty file means the
// dialog was cancelled. Only rows with the administrator power get past the tip.
void TestDbMaintenance::restoreRefused_data() {
  QTest::addColumn<QString>("power");
  QTest::addColumn<bool>("confirm");
  QTest::addColumn<QString>(
      "file");  // "bad": a text file, "foreign": a database of another program
  QTest::addColumn<QString>("hint");
  QTest::addColumn<QString>("error");
  // Refusals for bad files show this text, then two carriage returns, then the reason.
  const QString failed = "恢复数据库失败！";
  QTest::newRow("nobody logged in") << "" << true << "good"
                                    << "tips"
                                    << "";
  QTest::newRow("ordinary user") << "普通用户" << true << "good"
                                 << "tips"
                                 << "";
  QTest::newRow("answered no") << "管理员" << false << "good"
                               << ""
                               << "";
  QTest::newRow("dialog cancelled") << "管理员" << true << ""
                                    << ""
                                    << "";
  QTest::newRow("not a database") << "管理员" << true << "bad"
                                  << "" << failed;
  QTest::newRow("other database") << "管理员" << true << "foreign"
                                  << "" << failed;
  QTest::newRow("missing file") << "管理员" << true << "missing"
                                << "" << failed;
}

void TestDbMaintenance::restoreRefused() {
  QFETCH(QString, power);
  QFETCH(bool, confirm);
  QFETCH(QString, file);
  QFETCH(QString, hint);
  QFETCH(QString, error);
  Clock::setNow(QDateTime(QDate(2015, 7, 24), QTime(15, 30, 45)));
  // A real backup, so the "good" rows choose a file that would restore.
  DbMaintenance::BackupDatabaseClick();  // a real backup to choose
  ui_->clear();
  // Added after the backup, so it would vanish if any refused restore went ahead.
  QVERIFY(NameListStore::InsertName(NameList::School, "还原后应仍在"));

  // chosen stays empty for the cancelled row, as an empty file name from the dialog.
  QString chosen;
  if (file == "good") chosen = backupDir() + "/Data_2015-07-24-153045.bak";
  if (file == "missing") chosen = backupDir() + "/nothing.bak";
  if (file == "bad") {
    chosen = data_->root() + "/text.bak";
    QFile f(chosen);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(8192, 'x'));
  }
  if (file == "foreign") {
    chosen = data_->root() + "/foreign.bak";
    {
      QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "foreign");
      db.setDatabaseName(chosen);
      QVERIFY(db.open());
      // A SQLite file with a tb_User table but not the program's other tables must still be
      // refused.
      QSqlQuery(db).exec("create table tb_User (ID integer)");
      db.close();
    }
    QSqlDatabase::removeDatabase("foreign");
  }
  if (!power.isEmpty()) LoginState::Set("who", "某人", power);
  // TestUi uses up the queued answer for the confirmation and the queued name for the file dialog.
  ui_->answers.enqueue(confirm);
  ui_->fileNames.enqueue(chosen);
  const QByteArray dbBefore = schools().join(",").toUtf8();

  DbMaintenance::RestoreDatabaseClick(nullptr);

  // The tip and the confirmation exclude each other, and the file dialog opens only after a
  // confirmation answered yes.
  QCOMPARE(ui_->texts(UiHandler::Kind::Hint),
           hint.isEmpty() ? QStringList() : QStringList({LoginState::TipsText()}));
  QCOMPARE(ui_->count(UiHandler::Kind::Confirm), hint.isEmpty() ? 1 : 0);
  if (hint.isEmpty())
    QCOMPARE(
        ui_->texts(UiHandler::Kind::Confirm),
        QStringList(
            {"此操作将删除当前使用的数据库，且不能恢复！\r\r先【是】执行操作，选【否】取消操作"}));
  QCOMPARE(ui_->dialogTitles.size(), hint.isEmpty() && confirm ? 1 : 0);
  if (!ui_->dialogFilters.isEmpty())
    QCOMPARE(ui_->dialogFilters.first(), QString("备份文件 (*.bak)"));
  // The failure says why after the message.
  QCOMPARE(ui_->count(UiHandler::Kind::Error), error.isEmpty() ? 0 : 1);
  if (!error.isEmpty()) QVERIFY(ui_->lastText().startsWith(error + "\r\r"));
  QCOMPARE(ui_->count(UiHandler::Kind::Done), 0);
  QCOMPARE(exits_, 0);
  // Nothing changed: same rows, no safety copy, no leftovers beside the database.
  QCOMPARE(schools().join(",").toUtf8(), dbBefore);
  QVERIFY(schools().contains("还原后应仍在"));
  // Still only the backup made above: a refused restore makes no safety copy.
  QCOMPARE(QDir(backupDir()).entryList(QDir::Files).size(), 1);
  QVERIFY(!QFileInfo::exists(AppPaths::databasePath() + ".restore"));
}

void TestDbMaintenance::restoreReplacesTheDatabase() {
  Clock::setNow(QDateTime(QDate(2015, 7, 24), QTime(15, 30, 45)));
  // The user is in the backup but deleted afterwards; a working login after the restore proves the
  // file was replaced.
  QVERIFY(LoginUsers::InsertUser("backup_only", "备份用户", "pw", "管理员", "有效"));
  DbMaintenance::BackupDatabaseClick();
  const QString chosen = backupDir() + "/Data_2015-07-24-153045.bak";
  // Changes after the backup, which the restore takes back.
  QVERIFY(NameListStore::InsertName(NameList::School, "备份之后"));
  QVERIFY(Database::ExecSql("delete from tb_User where UserName = ?", {"backup_only"}));
  ui_->clear();

  // A later clock gives the safety copy its own name, the restore time plus the 还原前 suffix.
  Clock::setNow(QDateTime(QDate(2015, 7, 25), QTime(9, 0, 0)));
  LoginState::Set("admin", "管理员", "管理员");
  ui_->answers.enqueue(true);
  ui_->fileNames.enqueue(chosen);
  DbMaintenance::RestoreDatabaseClick(nullptr);

  QCOMPARE(ui_->texts(UiHandler::Kind::Done), QStringList({"恢复数据库成功，请重新运行程序！"}));
  QCOMPARE(ui_->count(UiHandler::Kind::Confirm), 1);
  QCOMPARE(ui_->count(UiHandler::Kind::Error), 0);
  // A successful restore asks the program to quit exactly once.
  QCOMPARE(exits_, 1);
  // The next start works on the restored file, with its users.
  QVERIFY(!schools().contains("备份之后"));
  QVERIFY(schools().contains("旧校区"));
  QVERIFY(LoginUsers::CheckLogin("backup_only", "pw").has_value());
  // The replaced database went to the backup folder first.
  const QString safety = backupDir() + "/Data_2015-07-25-090000_还原前.bak";
  QVERIFY(QFileInfo(safety).isFile());
  // The safety copy holds the state just before the restore, including the post-backup row.
  QVERIFY(schoolsIn(safety).contains("备份之后"));
  QVERIFY(!QFileInfo::exists(AppPaths::databasePath() + ".restore"));
  QVERIFY(QFileInfo(chosen).isFile());  // the chosen backup stays
}

void TestDbMaintenance::openBackupFolder() {
  QStringList opened;
  DbMaintenance::SetOpenFolderHandler([&](const QString& dir) { opened << dir; });
  // With no backup folder yet, the handler is not called at all.
  DbMaintenance::OpenBackupFolderClick();  // no backup yet: nothing to open
  QVERIFY(opened.isEmpty());
  DbMaintenance::BackupDatabaseClick();
  QCOMPARE(ui_->texts(UiHandler::Kind::Done), QStringList({"备份数据库成功！"}));
  DbMaintenance::OpenBackupFolderClick();
  QCOMPARE(opened, QStringList({backupDir()}));
}

void TestDbMaintenance::backupThatCannotBeWrittenLeavesNothing() {
  Clock::setNow(QDateTime(QDate(2015, 7, 24), QTime(15, 30, 45)));
  QVERIFY(QDir().mkpath(backupDir()));
  // The temporary name is taken by something that cannot be replaced.
  const QString target = backupDir() + "/Data_2015-07-24-153045.bak";
  // A directory at the temporary name <target>.part blocks the write, which must fail.
  QVERIFY(QDir().mkpath(target + ".part"));
  DbMaintenance::BackupDatabaseClick();
  QCOMPARE(ui_->count(UiHandler::Kind::Done), 0);
  QVERIFY(ui_->lastText().startsWith("备份数据库失败！\r\r无法写入文件"));
  // After the failure neither a finished file nor a Done message exists.
  QVERIFY(!QFileInfo::exists(target));
}

void TestDbMaintenance::leftoversAreCleanedUp() {
  Clock::setNow(QDateTime(QDate(2015, 7, 24), QTime(15, 30, 45)));
  DbMaintenance::BackupDatabaseClick();
  QCOMPARE(ui_->texts(UiHandler::Kind::Done), QStringList({"备份数据库成功！"}));
  const QString whole = backupDir() + "/Data_2015-07-24-153045.bak";
  const QByteArray wholeHash = hashOf(whole);
  // What a restore and two copies killed half-way leave behind.
  const QString db = AppPaths::databasePath();
  // Leftovers of both kinds: restore side files beside the database, and .part files with their
  // journal, WAL and SHM companions for hand, safety and automatic backup names.
  const QStringList left{db + ".restore",
                         db + ".restore-wal",
                         db + ".restore-shm",
                         backupDir() + "/Data_2015-07-25-090000.bak.part",
                         backupDir() + "/Data_2015-07-25-090000.bak.part-journal",
                         backupDir() + "/Data_2015-07-25-090001_还原前.bak.part",
                         backupDir() + "/Auto_2015-07-25-100000.bak.part",
                         backupDir() + "/Auto_2015-07-25-100000.bak.part-wal",
                         backupDir() + "/Auto_2015-07-25-100000.bak.part-shm"};
  for (const QString& f : left) {
    QFile file(f);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(4096, 'x'));
  }
  // Files of the user's own stay.
  const QString own = backupDir() + "/notes.part";
  // notes.part does not carry a backup's name, so it must survive the cleanup.
  QFile(own).open(QIODevice::WriteOnly);

  // The removed paths are sorted before comparing because their order is not fixed.
  QStringList removed = DbMaintenance::CleanLeftovers();
  removed.sort();
  QStringList expected = left;
  expected.sort();
  QCOMPARE(removed, expected);
  for (const QString& f : left) QVERIFY(!QFileInfo::exists(f));
  QVERIFY(QFileInfo::exists(own));
  // The finished backup in the same folder is untouched.
  QCOMPARE(hashOf(whole), wholeHash);
  QVERIFY(schools().contains("旧校区"));
  // A second call finds nothing to remove.
  QVERIFY(DbMaintenance::CleanLeftovers().isEmpty());
}

void TestDbMaintenance::writeCheckedBackup() {
  const QString target = data_->root() + "/copy.bak";
  // An empty string means success; the file is a complete system database with no .part left
  // beside it.
  QCOMPARE(DbMaintenance::WriteCheckedBackup(target), QString());
  QVERIFY(DbMaintenance::IsSystemDatabase(target));
  QVERIFY(schoolsIn(target).contains("旧校区"));
  QVERIFY(!QFileInfo::exists(target + ".part"));
  // Never over an existing file.
  const QByteArray before = hashOf(target);
  // A second write to the same target fails with the backup failure prefix and leaves the file
  // unchanged.
  QVERIFY(DbMaintenance::WriteCheckedBackup(target).startsWith("备份数据库失败！"));
  QCOMPARE(hashOf(target), before);
}

// The automatic backup goes through the same runner as the button: the
// folder then holds the two finished copies and nothing else (no part, no
// journal files of the check), each one our whole database.
void TestDbMaintenance::automaticBackupLeavesOnlyTheCopy() {
  Clock::setNow(QDateTime(QDate(2015, 7, 24), QTime(15, 30, 45)));
  DbMaintenance::BackupDatabaseClick();
  QCOMPARE(ui_->texts(UiHandler::Kind::Done), QStringList({"备份数据库成功！"}));
  QString file;
  // RunNow returns error text, empty on success, and stores the path of the copy it made through
  // the pointer.
  QCOMPARE(AutoBackup::RunNow(&file), QString());
  // Beside the automatic copy, its anchor: the log's end at that moment.
  QCOMPARE(QDir(backupDir()).entryList(QDir::Files | QDir::Hidden),
           QStringList({"Auto_2015-07-24-153045.anchor", "Auto_2015-07-24-153045.bak",
                        "Data_2015-07-24-153045.bak"}));
  QCOMPARE(QFileInfo(file).fileName(), QString("Auto_2015-07-24-153045.bak"));
  QVERIFY(DbMaintenance::IsSystemDatabase(file));
  QVERIFY(schoolsIn(file).contains("旧校区"));
}

// The backup is packed by default, a plain one (level 0) is an SQLite file;
// both restore to exactly the data backed up.
void TestDbMaintenance::packedOrPlainBackupRestoresExactly_data() {
  // level -1 leaves BackupLevel unset so the default applies; 0 writes a plain SQLite file.
  QTest::addColumn<int>("level");
  QTest::addColumn<bool>("packed");
  QTest::newRow("zstd 3 (default)") << -1 << true;
  QTest::newRow("zstd 19") << 19 << true;
  QTest::newRow("plain") << 0 << false;
}

void TestDbMaintenance::packedOrPlainBackupRestoresExactly() {
  QFETCH(int, level);
  QFETCH(bool, packed);
  if (level >= 0) QVERIFY(Config::Set(Config::Key::BackupLevel, level));
  Clock::setNow(QDateTime(QDate(2015, 7, 24), QTime(15, 30, 45)));
  // Enough rows that the pages repeat and a packed copy is visibly smaller.
  for (int i = 0; i < 300; ++i)
    QVERIFY(
        NameListStore::InsertName(NameList::School, QString("分校%1").arg(i, 3, 10, QChar('0'))));
  // The school list before the backup, which the restore must bring back exactly.
  const QStringList before = schools();
  DbMaintenance::BackupDatabaseClick();
  QCOMPARE(ui_->texts(UiHandler::Kind::Done), QStringList({"备份数据库成功！"}));
  const QString file = backupDir() + "/Data_2015-07-24-153045.bak";
  const QString unpacked = data_->root() + "/unpacked.db";
  // Unpack accepts the plain copy too, so the size comparison below works for every row.
  QCOMPARE(BackupCopy::Unpack(file, unpacked), QString());
  QCOMPARE(CompressedFile::IsCompressed(file), packed);
  QFile f(file);
  QVERIFY(f.open(QIODevice::ReadOnly));
  // The 16-byte SQLite header, with its trailing NUL, is at the start exactly when the copy is not
  // packed.
  QCOMPARE(f.read(16) == QByteArray("SQLite format 3\0", 16), !packed);
  if (packed)
    QVERIFY2(f.size() * 3 < QFileInfo(unpacked).size(), qPrintable(QString::number(f.size())));
  f.close();
  QVERIFY(DbMaintenance::IsSystemDatabase(file));
  // A hand backup leaves no anchor file beside it; only automatic copies have one.
  QCOMPARE(QDir(backupDir()).entryList(QDir::Files | QDir::Hidden),
           QStringList({"Data_2015-07-24-153045.bak"}));

  QVERIFY(NameListStore::InsertName(NameList::School, "备份之后"));
  LoginState::Set("admin", "管理员", "管理员");
  ui_->answers.enqueue(true);
  ui_->fileNames.enqueue(file);
  DbMaintenance::RestoreDatabaseClick(nullptr);
  QCOMPARE(ui_->count(UiHandler::Kind::Error), 0);
  QCOMPARE(ui_->count(UiHandler::Kind::Confirm), 1);
  // The restore's Done message follows the earlier backup's, and afterwards schools() equals the
  // list taken before the backup.
  QCOMPARE(ui_->texts(UiHandler::Kind::Done),
           QStringList({"备份数据库成功！", "恢复数据库成功，请重新运行程序！"}));
  QCOMPARE(exits_, 1);
  QCOMPARE(schools(), before);
  QVERIFY(!QFileInfo::exists(AppPaths::databasePath() + ".restore"));
}

void TestDbMaintenance::damagedPackedBackupIsRefused() {
  Clock::setNow(QDateTime(QDate(2015, 7, 24), QTime(15, 30, 45)));
  DbMaintenance::BackupDatabaseClick();
  QCOMPARE(ui_->texts(UiHandler::Kind::Done), QStringList({"备份数据库成功！"}));
  const QString file = backupDir() + "/Data_2015-07-24-153045.bak";
  // The default level packs, so the damage below hits packed pages.
  QVERIFY(CompressedFile::IsCompressed(file));
  // A byte changed in the middle of the packed pages, and a copy cut short.
  QFile f(file);
  QVERIFY(f.open(QIODevice::ReadWrite));
  const qint64 size = f.size();
  // The middle byte is XORed with a nonzero mask, so it always changes.
  f.seek(size / 2);
  const char byte = f.read(1).at(0);
  f.seek(size / 2);
  f.write(QByteArray(1, char(byte ^ 0x5a)));
  f.close();
  const QString cut = backupDir() + "/Data_cut.bak";
  QVERIFY(QFile::copy(file, cut));
  // A second copy cut to a third of its size stands for an interrupted write.
  QVERIFY(QFile::resize(cut, size / 3));
  // Each bad file must fail CheckFile and be refused only after the confirmation. No quit is
  // requested, the data is unchanged, and neither a .restore nor a .check.part file is left.
  for (const QString& bad : {file, cut}) {
    QVERIFY(!BackupCopy::CheckFile(bad).isEmpty());
    QVERIFY(!DbMaintenance::IsSystemDatabase(bad));
    // Each pass inserts a school named from the last eight characters of the path, so the two
    // passes differ.
    QVERIFY(NameListStore::InsertName(NameList::School, "仍在 " + bad.right(8)));
    const QStringList now = schools();
    ui_->clear();
    LoginState::Set("admin", "管理员", "管理员");
    ui_->answers.enqueue(true);
    ui_->fileNames.enqueue(bad);
    DbMaintenance::RestoreDatabaseClick(nullptr);
    QCOMPARE(ui_->count(UiHandler::Kind::Confirm), 1);
    QCOMPARE(ui_->count(UiHandler::Kind::Error), 1);
    QVERIFY2(ui_->lastText().startsWith("恢复数据库失败！"), qPrintable(ui_->lastText()));
    QCOMPARE(exits_, 0);
    QCOMPARE(schools(), now);
    QVERIFY(!QFileInfo::exists(AppPaths::databasePath() + ".restore"));
    QVERIFY(!QFileInfo::exists(bad + ".check.part"));
  }
}

// The clock moved a day at a time over more than a year, a copy each day:
// the folder keeps seven days, five weeks and twelve months of them, and the
// backups made by hand.
void TestDbMaintenance::automaticCopiesKeptByAgeOverAYear() {
  Clock::setNow(QDateTime(QDate(2015, 1, 1), QTime(8, 0, 0)));
  DbMaintenance::BackupDatabaseClick();
  QCOMPARE(ui_->texts(UiHandler::Kind::Done), QStringList({"备份数据库成功！"}));
  const QDate first(2015, 1, 2);
  // 430 daily copies, each taken at the same hour, more than a year of them.
  const int days = 430;
  for (int d = 0; d < days; ++d) {
    Clock::setNow(QDateTime(first.addDays(d), QTime(8, 0, 0)));
    QCOMPARE(AutoBackup::RunNow(), QString());
  }
  const QDate last = first.addDays(days - 1);
  const QStringList autos = AutoBackup::Existing();
  // 7 days, 5 weeks and 12 months give 24 kept copies, ordered oldest first.
  QCOMPARE(autos.size(), 7 + 5 + 12);
  // The newest seven days, one each.
  for (int i = 0; i < 7; ++i)
    QCOMPARE(QFileInfo(autos[autos.size() - 1 - i]).fileName(),
             "Auto_" + last.addDays(-i).toString("yyyy-MM-dd") + "-080000.bak");
  // The date is read from the ten characters after the Auto_ prefix.
  const QDate oldest =
      QDate::fromString(QFileInfo(autos.first()).fileName().mid(5, 10), "yyyy-MM-dd");
  // The oldest kept copy lies between twelve and fifteen months before the last one.
  QVERIFY2(oldest <= last.addYears(-1) && oldest >= last.addMonths(-15),
           qPrintable(oldest.toString()));
  // The hand backup made before the loop is never pruned.
  QVERIFY(QFileInfo::exists(backupDir() + "/Data_2015-01-01-080000.bak"));
  // Only finished copies in the folder, and the anchors of the kept ones.
  QStringList anchors;
  for (const QString& f : autos) anchors << QFileInfo(f).completeBaseName() + ".anchor";
  QCOMPARE(QDir(backupDir()).entryList({"*.anchor"}, QDir::Files, QDir::Name), anchors);
  // Two files per kept copy (the .bak and its anchor) plus the one hand backup; nothing else
  // remains.
  QCOMPARE(QDir(backupDir()).entryList(QDir::Files | QDir::Hidden).size(), 2 * autos.size() + 1);
  for (const QString& f : {autos.first(), autos.last()})
    QVERIFY(DbMaintenance::IsSystemDatabase(f));
}

void TestDbMaintenance::exitCopyOnlyWhenSomethingChanged() {
  Clock::setNow(QDateTime(QDate(2015, 7, 24), QTime(8, 0, 0)));
  // AtStart starts the day's copy, and Wait blocks until it is finished.
  AutoBackup::AtStart();
  AutoBackup::Wait();
  QCOMPARE(AutoBackup::Existing().size(), 1);
  // A login and a backup by hand are noted in the log, but change no data.
  QVERIFY(AuditLog::Record(AuditLog::kLogin));
  Clock::setNow(QDateTime(QDate(2015, 7, 24), QTime(12, 0, 0)));
  AutoBackup::AtExit();
  QCOMPARE(AutoBackup::Existing().size(), 1);
  QVERIFY(!AutoBackup::ChangedSinceCopy());
  // A name stored: the exit copies it.
  QVERIFY(NameListStore::InsertName(NameList::School, "午后"));
  QVERIFY(AutoBackup::ChangedSinceCopy());
  Clock::setNow(QDateTime(QDate(2015, 7, 24), QTime(17, 0, 0)));
  // The exit copy replaces the morning copy of the same day, and ChangedSinceCopy is cleared
  // again.
  AutoBackup::AtExit();
  // One copy a day stays: the day's last.
  QCOMPARE(fileNamesOf(AutoBackup::Existing()), QStringList({"Auto_2015-07-24-170000.bak"}));
  QVERIFY(schoolsIn(AutoBackup::Existing().last()).contains("午后"));
  QVERIFY(!AutoBackup::ChangedSinceCopy());
}

void TestDbMaintenance::exitCopyThatCannotFinishIsMadeAtTheNextStart() {
  Clock::setNow(QDateTime(QDate(2015, 7, 24), QTime(8, 0, 0)));
  AutoBackup::AtStart();
  AutoBackup::Wait();
  QVERIFY(NameListStore::InsertName(NameList::School, "来不及"));
  // No time at all to wait: the copy is stopped, nothing of it stays.
  Clock::setNow(QDateTime(QDate(2015, 7, 24), QTime(17, 0, 0)));
  // A wait limit of zero stops the copy; only the morning copy and its anchor stay, and the owed
  // copy is noted in Config.
  AutoBackup::AtExit(0);
  QCOMPARE(QDir(backupDir()).entryList(QDir::Files | QDir::Hidden),
           QStringList({"Auto_2015-07-24-080000.anchor", "Auto_2015-07-24-080000.bak"}));
  QVERIFY(Config::Bool(Config::Key::AutoBackupPending));
  QCOMPARE(ui_->count(UiHandler::Kind::Error), 0);
  // The next start, the same day, owes the copy and makes it.
  Database::CloseAll();
  Clock::setNow(QDateTime(QDate(2015, 7, 24), QTime(17, 5, 0)));
  AutoBackup::AtStart();
  AutoBackup::Wait();
  // The next start the same day makes the owed copy, which replaces the morning one and holds the
  // late row.
  QCOMPARE(fileNamesOf(AutoBackup::Existing()), QStringList({"Auto_2015-07-24-170500.bak"}));
  QVERIFY(schoolsIn(AutoBackup::Existing().last()).contains("来不及"));
  QVERIFY(!Config::Bool(Config::Key::AutoBackupPending));
  QCOMPARE(ui_->count(UiHandler::Kind::Error), 0);
}

void TestDbMaintenance::backupFolderSummary() {
  Clock::setNow(QDateTime(QDate(2015, 7, 24), QTime(8, 0, 0)));
  DbMaintenance::BackupDatabaseClick();
  QCOMPARE(ui_->texts(UiHandler::Kind::Done), QStringList({"备份数据库成功！"}));
  // The automatic copy is made in the same second as the hand backup; it can coexist with it
  // because its prefix differs.
  QCOMPARE(AutoBackup::RunNow(), QString());
  Clock::setNow(QDateTime(QDate(2015, 7, 25), QTime(8, 0, 0)));
  QCOMPARE(AutoBackup::RunNow(), QString());
  const DbMaintenance::BackupFolder f = DbMaintenance::ReadBackupFolder();
  QCOMPARE(f.dir, backupDir());
  // Two automatic copies and one hand backup; bytes is the sum of all .bak sizes in the folder.
  QCOMPARE(f.automatic, 2);
  QCOMPARE(f.byHand, 1);
  qint64 bytes = 0;
  for (const QFileInfo& i : QDir(backupDir()).entryInfoList({"*.bak"}, QDir::Files))
    bytes += i.size();
  QCOMPARE(f.bytes, bytes);
  const QString text = DbMaintenance::BackupFolderText(f);
  // The summary opens with the total and automatic counts and ends with the folder path in native
  // separators.
  QVERIFY2(text.startsWith("3 份备份（自动 2 份），共 "), qPrintable(text));
  QVERIFY(text.endsWith("\n" + QDir::toNativeSeparators(backupDir())));
}

QTEST_MAIN(TestDbMaintenance)
#include "tst_dbmaintenance.moc"
