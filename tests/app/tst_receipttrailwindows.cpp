// Automatic backups, and the windows and entries of the operation log and
// the deleted receipts, on a real database.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QtTest>

#include "AppPaths.h"
#include "AuditAnchor.h"
#include "AuditLog.h"
#include "AuditLogWindow.h"
#include "AutoBackup.h"
#include "Clock.h"
#include "Database.h"
#include "DbMaintenance.h"
#include "FormRegistry.h"
#include "LoginState.h"
#include "LoginWindow.h"
#include "PgTestServer.h"
#include "ReceiptEntryWindow.h"
#include "ReceiptMarks.h"
#include "RecycleBin.h"
#include "RecycleBinWindow.h"
#include "SettingsFile.h"
#include "StringGrid.h"
#include "TestSupport.h"
#include "TrustEntries.h"
#include "VerifyAuditCommand.h"

namespace {

// Inserts one receipt header and its single detail line for student card S1 on a fixed date, with
// the detail's price and subtotal both equal to the header total; the two inserts are separate
// statements with no transaction here.
void addReceipt(const QString& no, double total) {
  Database::ExecSql(
      "insert into tb_ReceiptMain (ReceiptNO, ReceiptDate, CardNo, PayType, "
      "TotalMoney) values (?, '2016-02-15 09:00:00', 'S1', '现金', ?)",
      {no, total});
  Database::ExecSql(
      "insert into tb_ReceiptDetail (\"index\", ReceiptNO, Product, Num, Price, "
      "SubTotal) values (1, ?, '课程', 1, ?, ?)",
      {no, total, total});
}

// Lists every audit row's Action in Seq order, so a test can compare the whole sequence of logged
// operations and last() gives the newest.
QStringList actions() {
  return Database::GetStringList(QStringLiteral("select Action from tb_AuditLog order by Seq"));
}

// Drops the directory part so comparisons do not depend on where the temporary backup folder lies.
QStringList fileNames(const QStringList& paths) {
  QStringList out;
  for (const QString& p : paths) out << QFileInfo(p).fileName();
  return out;
}

}  // namespace

// Every slot runs with the clock fixed at 2016-02-15 10:30 and an administrator logged in; slots
// that need a clerk, another user or no login change that state themselves.
class TestReceiptTrailWindows : public QObject {
  Q_OBJECT
 private slots:
  void init() {
    // The fixed time makes backup names predictable: a backup taken at this moment is named
    // Auto_2016-02-15-103000.bak.
    Clock::setNow(QDateTime(QDate(2016, 2, 15), QTime(10, 30, 0)));
    LoginState::Set("admin", "管理员", "管理员");
  }
  void cleanup() {
    LoginState::Clear();
    Clock::setNow(QDateTime());
  }
  void autoBackupMadeCheckedAndRotated();
  void autoBackupAtStartOncePerDay();
  void damagedCopyFailsTheCheck();
  void loginsAreLogged();
  void entriesNeedAdministrator();
  void voidThroughTheReceiptsWindow();
  void auditWindowFiltersAndExports();
  void recycleBinWindowRestoresAndEmpties();
  void backupAndRestoreAreLogged();
  void verifyAuditCommand();
  void anchorCatchesCutAndRewrite_data();
  void anchorCatchesCutAndRewrite();
};

// Five daily automatic backups with a three-day keep leave only the last three copies, and backups
// made by hand survive the rotation.
void TestReceiptTrailWindows::autoBackupMadeCheckedAndRotated() {
  TempData data;
  TestUi ui;
  // The server kind makes its copies with pg_dump, so without that program the test is skipped.
  if (data.onServer() && QStandardPaths::findExecutable("pg_dump").isEmpty())
    QSKIP("pg_dump is not installed: the server kind shows a note instead (tested elsewhere)");
  // Three days, no weeks or months.
  SettingsFile::WriteIniInteger("Main", "AutoBackupDays", 3, kConfigIni);
  SettingsFile::WriteIniInteger("Main", "AutoBackupWeeks", 0, kConfigIni);
  SettingsFile::WriteIniInteger("Main", "AutoBackupMonths", 0, kConfigIni);
  const QString dir = DbMaintenance::BackupDir();
  // The folder is created first so the hand-made backups can be placed before any automatic run
  // exists.
  QDir().mkpath(dir);
  // Backups made by hand never go in the rotation.
  for (const char* name : {"Data_2015-01-01-080000.bak", "Data_2016-01-01-080000_还原前.bak"}) {
    // Opening for writing creates an empty file; only its name matters to the rotation.
    QFile f(dir + '/' + name);
    QVERIFY(f.open(QIODevice::WriteOnly));
  }
  // Runs on 10 to 14 February at 08:00; RunNow returns an empty string on success and puts the new
  // path in file.
  for (int i = 0; i < 5; ++i) {
    Clock::setNow(QDateTime(QDate(2016, 2, 10 + i), QTime(8, 0, 0)));
    QString file;
    QCOMPARE(AutoBackup::RunNow(&file), QString());
    QVERIFY(QFileInfo(file).isFile());
    // No partial file may remain once a run has finished.
    QVERIFY(!QFileInfo::exists(file + ".part"));
    // Only the local SQLite kind is opened and checked as a database copy.
    if (!data.onServer()) QVERIFY(AutoBackup::CheckSqliteCopy(file));
  }
  // Traced: copies exist for 10, 11, 12, 13 and 14 February, and a keep of three days leaves 12,
  // 13 and 14 in ascending order.
  QCOMPARE(fileNames(AutoBackup::Existing()),
           QStringList({"Auto_2016-02-12-080000.bak", "Auto_2016-02-13-080000.bak",
                        "Auto_2016-02-14-080000.bak"}));
  QVERIFY(QFileInfo::exists(dir + "/Data_2015-01-01-080000.bak"));
  QVERIFY(QFileInfo::exists(dir + "/Data_2016-01-01-080000_还原前.bak"));
  // The last run was on the 14th at 08:00, so the 15th has no backup yet.
  QVERIFY(AutoBackup::DoneOn(QDate(2016, 2, 14)));
  QVERIFY(!AutoBackup::DoneOn(QDate(2016, 2, 15)));
  VERIFY_NO_REPORTS(ui);
}

void TestReceiptTrailWindows::autoBackupAtStartOncePerDay() {
  TempData data;
  TestUi ui;
  if (data.onServer() && QStandardPaths::findExecutable("pg_dump").isEmpty())
    QSKIP("pg_dump is not installed: the server kind shows a note instead");
  // R1 exists before the start backup and R2 only after it; the exit step below depends on that
  // difference.
  addReceipt("R1", 10);
  AutoBackup::AtStart();
  // The clerk goes on working while it runs.
  addReceipt("R2", 20);
  AutoBackup::Wait();
  // The name comes from init's 10:30 clock; the backup also writes its own audit row, checked
  // next.
  QCOMPARE(fileNames(AutoBackup::Existing()), QStringList({"Auto_2016-02-15-103000.bak"}));
  QCOMPARE(actions().last(), QString("自动备份"));
  Clock::setNow(QDateTime(QDate(2016, 2, 15), QTime(15, 0, 0)));
  AutoBackup::AtStart();  // the day has its backup
  AutoBackup::Wait();
  // Still one file: the second start on the same day made no copy.
  QCOMPARE(AutoBackup::Existing().size(), 1);
  // At exit, since R2 came after the start's copy; the day keeps its last copy.
  AutoBackup::AtExit();
  QCOMPARE(fileNames(AutoBackup::Existing()), QStringList({"Auto_2016-02-15-150000.bak"}));
  // Nothing changed since: the next exit makes none.
  Clock::setNow(QDateTime(QDate(2016, 2, 15), QTime(16, 0, 0)));
  AutoBackup::AtExit();
  QCOMPARE(fileNames(AutoBackup::Existing()), QStringList({"Auto_2016-02-15-150000.bak"}));
  // Neither run showed the user an error or a hint.
  QCOMPARE(ui.count(TestUi::Kind::Error), 0);
  QCOMPARE(ui.count(TestUi::Kind::Hint), 0);
  VERIFY_NO_REPORTS(ui);
}

void TestReceiptTrailWindows::damagedCopyFailsTheCheck() {
  TempData data(TempData::Where::LocalFile);
  TestUi ui;
  // A plain copy, whose pages the garbage lands on (packed copies are damaged
  // in the maintenance tests).
  SettingsFile::WriteIniInteger("Main", "BackupLevel", 0, kConfigIni);
  addReceipt("R1", 10);
  QString file;
  QCOMPARE(AutoBackup::RunNow(&file), QString());
  QVERIFY(AutoBackup::CheckSqliteCopy(file));
  // Garbage over the pages after the header.
  QFile f(file);
  QVERIFY(f.open(QIODevice::ReadWrite));
  const qint64 size = f.size();
  f.seek(4096);
  f.write(QByteArray(int(size - 4096), '\x5a'));
  f.close();
  QString problem;
  // The optional second argument receives a message that starts with a fixed prefix.
  QVERIFY(!AutoBackup::CheckSqliteCopy(file, &problem));
  QVERIFY(problem.startsWith("备份文件检查未通过"));
  // A file that does not exist fails the check as well.
  QVERIFY(!AutoBackup::CheckSqliteCopy(data.root() + "/none.bak"));
  VERIFY_NO_REPORTS(ui);
}

void TestReceiptTrailWindows::loginsAreLogged() {
  TempData data;
  TestUi ui;
  // init logged in an administrator, so the login state is cleared before the two attempts.
  LoginState::Clear();
  QVERIFY(!AttemptLogin("admin", "wrong", false));
  // The default admin has an empty password; the failed attempt and then the successful one are
  // both logged with the user name, in that order.
  QVERIFY(AttemptLogin("admin", "", false));
  DataSet ds;
  Database::GetQuery(ds, "select Action, UserName from tb_AuditLog order by Seq");
  QStringList rows;
  for (; !ds.Eof(); ds.Next()) rows << ds.AsString(0) + ":" + ds.AsString(1);
  QCOMPARE(rows, QStringList({"登录失败:admin", "登录:admin"}));
  VERIFY_NO_REPORTS(ui);
}

void TestReceiptTrailWindows::entriesNeedAdministrator() {
  TempData data;
  TestUi ui;
  LoginState::Set("clerk", "小王", "普通用户");
  // Each of the three entries, clicked as a clerk, shows one hint, so the hint list holds three
  // copies of the tips text.
  for (const char* e : {"操作日志", "检查操作日志", "已删除收据"}) TrustEntryClick(e);
  QCOMPARE(ui.texts(TestUi::Kind::Hint), QStringList(3, LoginState::TipsText()));
  LoginState::Set("admin", "管理员", "管理员");
  ui.clear();
  // One log row, so the check reports a count of 1.
  AuditLog::Record(AuditLog::kPrint, "R1");
  TrustEntryClick("检查操作日志");
  QCOMPARE(ui.texts(TestUi::Kind::Done), QStringList({"操作日志完好，共 1 条记录"}));
  // On a server only the owner can still change a row.
  UseServerAsOwner(data);
  // The receipt number changes without its hash being recomputed, so the check reports the first
  // row.
  Database::ExecSql("update tb_AuditLog set ReceiptNO = 'R9'");
  TrustEntryClick("检查操作日志");
  QVERIFY(ui.texts(TestUi::Kind::Error).value(0).startsWith("操作日志第 1 条记录"));
  VERIFY_NO_REPORTS(ui);
}

void TestReceiptTrailWindows::voidThroughTheReceiptsWindow() {
  TempData data;
  TestUi ui;
  Database::ExecSql("insert into tb_Student (StudentCardNo, StudentName) values ('S1', '张三')");
  addReceipt("R1", 10);
  addReceipt("R2", 20);
  // The registry is reset before the window is built and again after the block has destroyed it.
  FormRegistry::Reset();
  {
    ReceiptEntryWindow form;
    form.resize(1200, 800);
    form.show();
    QTest::qWait(0);
    StringGrid* list = form.findChild<StringGrid*>("sgList");
    // The list shows the newest first: R2 above R1.
    QCOMPARE(list->Col(1), QStringList({"R2", "R1"}));
    // Selects R1's row; the queued answer below becomes the reason the prompt returns.
    list->SetCurrentCell(1, 2);
    ui.textAnswers.enqueue(QStringLiteral("收错金额"));
    form.findChild<QAction*>("mnVoidSelected")->trigger();
    QCOMPARE(ui.textPrompts, QStringList({"作废收据 R1，请填写作废原因："}));
    // Column 11 of R1's row now shows the void mark with its reason.
    QCOMPARE(list->Cell(11, 2), QString("作废：收错金额"));
    QVERIFY(ReceiptMarks::Of("R1").voided);
    // Cancelled: nothing happens.
    ui.textAnswers.enqueue(std::nullopt);
    list->SetCurrentCell(1, 1);
    form.findChild<QAction*>("mnVoidSelected")->trigger();
    QVERIFY(!ReceiptMarks::Of("R2").voided);
    QVERIFY(ui.textAnswers.isEmpty());
    // A clerk may not, and is not asked for a reason.
    LoginState::Set("clerk", "小王", "普通用户");
    // R2 is still selected, and the prompt count stays at 2, so no reason was asked; a hint is
    // shown instead.
    form.findChild<QAction*>("mnVoidSelected")->trigger();
    QCOMPARE(ui.textPrompts.size(), 2);
    QVERIFY(!ReceiptMarks::Of("R2").voided);
    QCOMPARE(ui.texts(TestUi::Kind::Hint), QStringList({LoginState::TipsText()}));
  }
  FormRegistry::Reset();
  VERIFY_NO_REPORTS(ui);
}

void TestReceiptTrailWindows::auditWindowFiltersAndExports() {
  TempData data;
  TestUi ui;
  LoginState::Set("admin", "管理员", "管理员");
  AuditLog::Record(AuditLog::kPrint, "R1");
  // A second administrator, so the user filter has two names to tell apart.
  LoginState::Set("boss", "老板", "管理员");
  AuditLog::Record(AuditLog::kVoid, "R2", "原因");
  AuditLog::Record(AuditLog::kPrint, "R2");
  AuditLogWindow form;
  form.show();
  QTest::qWait(0);
  StringGrid* g = form.findChild<StringGrid*>("sgLog");
  if (data.onServer()) {  // the server's clock wrote the rows, not the test's
    form.findChild<QCheckBox*>("chkDate")->setChecked(false);
    form.runQuery();
  }
  QCOMPARE(g->Col(5), QStringList({"R2", "R2", "R1"}));  // newest first
  // The filter "BOSS" matches the user boss, so the user match ignores case; the two rows come
  // newest first.
  form.findChild<QComboBox*>("cbUser")->setEditText("BOSS");
  form.runQuery();
  QCOMPARE(g->Col(4), QStringList({"打印收据", "作废收据"}));
  form.findChild<QComboBox*>("cbAction")->setCurrentText("打印收据");
  form.runQuery();
  // The grid counts its header row, so 2 means one row: boss's print of R2.
  QCOMPARE(g->RowCount(), 2);
  // 全部 lifts the user filter; "r1" matches R1 regardless of case, and the action filter still
  // keeps prints only.
  form.findChild<QComboBox*>("cbUser")->setEditText("全部");
  form.findChild<QLineEdit*>("edtReceiptNO")->setText("r1");
  form.runQuery();
  QCOMPARE(g->Col(2), QStringList({"admin"}));
  // Another day: nothing in the range.
  Clock::setNow(QDateTime(QDate(2016, 5, 1), QTime(8, 0)));
  AuditLogWindow later;
  later.show();
  QTest::qWait(0);
  if (!data.onServer())  // the server's clock wrote the rows, not the test's
    QCOMPARE(later.findChild<StringGrid*>("sgLog")->RowCount(), 1);
  // Export as the statistics do.
  const QString file = data.root() + "/log.html";
  // The queued name answers the save dialog; the export writes the first window's current rows,
  // which still include R1.
  ui.fileNames.enqueue(file);
  form.exportHtml();
  QCOMPARE(ui.texts(TestUi::Kind::Done), QStringList({"导出成功！"}));
  QFile f(file);
  QVERIFY(f.open(QIODevice::ReadOnly));
  const QString html = QString::fromUtf8(f.readAll());
  QVERIFY(html.contains("打印收据") && html.contains("R1"));
  VERIFY_NO_REPORTS(ui);
}

void TestReceiptTrailWindows::recycleBinWindowRestoresAndEmpties() {
  TempData data;
  TestUi ui;
  addReceipt("R1", 10);
  addReceipt("R2", 20);
  // On a server the desk role can put R1 into the bin, but restoring and emptying each fail with
  // an error naming the owner role, and the bin keeps its one receipt; the owner then clears the
  // bin so the common part below starts empty.
  if (data.onServer()) {
    // The desks' role puts receipts into the bin; taking them out again is the
    // owner's, and the window says so, naming the role.
    {
      Database::Transaction tx;
      QVERIFY(RecycleBin::Keep("R1"));
      QVERIFY(tx.Commit());
    }
    RecycleBinWindow form;
    form.show();
    QTest::qWait(0);
    // Selects R1's row.
    form.findChild<StringGrid*>("sgBin")->SetCurrentCell(2, 1);
    form.findChild<QPushButton*>("btnRestore")->click();
    form.findChild<QPushButton*>("btnEmpty")->click();
    const QStringList errors = ui.texts(TestUi::Kind::Error);
    QCOMPARE(errors.size(), 2);
    for (const QString& e : errors)
      QVERIFY2(e.contains("所有者角色 " + PgServer::shared().user), qPrintable(e));
    QCOMPARE(RecycleBin::Count(), 1);
    ui.clear();
    UseServerAsOwner(data);
    QVERIFY(Database::ExecSql("delete from tb_RecycleBin"));
  }
  // The log is emptied so actions() below holds only what this part records.
  Database::ExecSql("delete from tb_AuditLog");
  {
    Database::Transaction tx;
    // Both receipts go into the bin and are then deleted from the receipt tables, all committed
    // together.
    QVERIFY(RecycleBin::Keep("R1") && RecycleBin::Keep("R2"));
    QVERIFY(Database::ExecSql("delete from tb_ReceiptMain"));
    QVERIFY(Database::ExecSql("delete from tb_ReceiptDetail"));
    QVERIFY(tx.Commit());
  }
  RecycleBinWindow form;
  form.show();
  QTest::qWait(0);
  StringGrid* g = form.findChild<StringGrid*>("sgBin");
  // Newest first, and the group title counts both.
  QCOMPARE(g->Col(2), QStringList({"R2", "R1"}));
  QCOMPARE(form.findChild<QGroupBox*>("gbBin")->title(), QString("【已删除收据】 总数: 2"));
  // Selects R1, the second data row.
  g->SetCurrentCell(2, 2);
  form.findChild<QPushButton*>("btnRestore")->click();
  QCOMPARE(ui.texts(TestUi::Kind::Error), QStringList());
  QCOMPARE(ui.texts(TestUi::Kind::Done), QStringList({"收据 R1 已恢复！"}));
  QCOMPARE(g->Col(2), QStringList({"R2"}));
  // Only R1 is back in the receipt table.
  QCOMPARE(Database::GetStringList("select ReceiptNO from tb_ReceiptMain"), QStringList({"R1"}));
  // Emptying is asked for; No keeps everything.
  ui.clear();
  // False answers the confirmation with No.
  ui.answers.enqueue(false);
  form.findChild<QPushButton*>("btnEmpty")->click();
  QCOMPARE(ui.texts(TestUi::Kind::Confirm),
           QStringList(
               {"将永久清除 1 张已删除收据，清除后不能恢复！\n\n选【是】继续，选【否】取消操作"}));
  QCOMPARE(RecycleBin::Count(), 1);
  ui.answers.enqueue(true);
  form.findChild<QPushButton*>("btnEmpty")->click();
  QCOMPARE(ui.count(TestUi::Kind::Confirm), 2);
  QCOMPARE(ui.texts(TestUi::Kind::Done), QStringList({"已清除 1 张已删除收据！"}));
  QCOMPARE(RecycleBin::Count(), 0);
  // Only the header row remains.
  QCOMPARE(g->RowCount(), 1);
  // mid(2) skips the first two rows logged in this part and checks that the last two are the
  // restore and the emptying.
  QCOMPARE(actions().mid(2), QStringList({"恢复已删除收据", "清空已删除收据"}));
  QVERIFY(AuditLog::Verify().ok);
  VERIFY_NO_REPORTS(ui);
}

void TestReceiptTrailWindows::backupAndRestoreAreLogged() {
  TempData data(TempData::Where::LocalFile);
  TestUi ui;
  int exits = 0;
  // Counts calls to the exit handler; the restore calls it once.
  DbMaintenance::SetExitHandler([&] { ++exits; });
  DbMaintenance::BackupDatabaseClick();
  QCOMPARE(ui.texts(TestUi::Kind::Done), QStringList({"备份数据库成功！"}));
  QCOMPARE(actions(), QStringList({"备份数据库"}));
  // The name of the backup just made, taken from the 10:30 clock before the clock moves on.
  const QString backup = DbMaintenance::BackupFileName(Clock::now());
  Clock::setNow(QDateTime(QDate(2016, 2, 15), QTime(11, 0, 0)));
  // A row logged after the backup, which the restored database must not contain.
  AuditLog::Record(AuditLog::kPrint, "R1");
  // Yes to the confirmation, and the file dialog returns the backup made above.
  ui.answers.enqueue(true);
  ui.fileNames.enqueue(backup);
  DbMaintenance::RestoreDatabaseClick(nullptr);
  QCOMPARE(exits, 1);
  QCOMPARE(ui.count(TestUi::Kind::Confirm), 1);
  QCOMPARE(ui.texts(TestUi::Kind::Done),
           QStringList({"备份数据库成功！", "恢复数据库成功，请重新运行程序！"}));
  QVERIFY(Database::OpenConnection(3, QString()));
  // The restored database: its own rows, then the restore.
  QCOMPARE(actions(), QStringList({"还原数据库"}));
  QVERIFY(AuditLog::Verify().ok);
  DbMaintenance::SetExitHandler({});
  VERIFY_NO_REPORTS(ui);
}

// --verify-audit: 0 for a whole log, 1 for an altered one.
void TestReceiptTrailWindows::verifyAuditCommand() {
  TempData data;
  TestUi ui;
  QVERIFY(AuditLog::Record(AuditLog::kPrint, "R1"));
  QVERIFY(AuditLog::Record(AuditLog::kPrint, "R2"));
  QCOMPARE(VerifyAuditCommand(), 0);
  // Only the owner can still change a row on a server.
  UseServerAsOwner(data);
  // Row 1's action changes while its stored hash stays the same, so the command returns 1.
  QVERIFY(Database::ExecSql("update tb_AuditLog set Action = '登录' where Seq = 1"));
  QCOMPARE(VerifyAuditCommand(), 1);
  VERIFY_NO_REPORTS(ui);
}

// Whoever may change the log's rows can cut its end off or compute its chain
// anew, and the chain alone then looks whole; the anchor an automatic backup
// left beside it does not.
void TestReceiptTrailWindows::anchorCatchesCutAndRewrite_data() {
  // Each row gives the kind of change and a word the anchor check's report must contain.
  QTest::addColumn<QString>("change");
  QTest::addColumn<QString>("named");
  QTest::newRow("the end cut off") << "cut"
                                   << "截短";
  QTest::newRow("the chain computed anew") << "rewrite"
                                           << "改写";
}

void TestReceiptTrailWindows::anchorCatchesCutAndRewrite() {
  QFETCH(QString, change);
  QFETCH(QString, named);
  TempData data;
  TestUi ui;
  if (data.onServer() && QStandardPaths::findExecutable("pg_dump").isEmpty())
    QSKIP("pg_dump is not installed: the server kind makes no automatic backup without it");
  // Three rows, so the anchor left by the next backup records Seq 3.
  for (const char* no : {"R1", "R2", "R3"}) QVERIFY(AuditLog::Record(AuditLog::kPrint, no));
  QString file;
  QCOMPARE(AutoBackup::RunNow(&file), QString());
  // The newest anchor in the backup folder belongs to the copy just made.
  const AuditAnchor::Anchor anchor = AuditAnchor::Newest(DbMaintenance::BackupDir());
  QCOMPARE(anchor.file, AuditAnchor::PathFor(file));
  QCOMPARE(anchor.seq, 3);
  QCOMPARE(VerifyAuditCommand(), 0);
  // Rows after the anchor change nothing.
  QVERIFY(AuditLog::Record(AuditLog::kPrint, "R4"));
  // An empty string from Check means the log still matches the anchor.
  QCOMPARE(AuditAnchor::Check(anchor), QString());
  QCOMPARE(VerifyAuditCommand(), 0);
  UseServerAsOwner(data);
  if (change == "cut") {
    // Rows 3 and 4 go, and the chain of rows 1 and 2 is still whole, but the anchor recorded Seq
    // 3.
    QVERIFY(Database::ExecSql("delete from tb_AuditLog where Seq >= 3"));
  } else {
    // After row 2 changes, every row's hash is recomputed in Seq order from an empty previous
    // hash, using the eleven selected columns with Seq first, so the chain verifies again.
    QVERIFY(Database::ExecSql("update tb_AuditLog set Action = '登录' where Seq = 2"));
    DataSet ds;
    Database::GetQuery(ds,
                       "select Seq, LogTime, UserName, Desk, Action, ReceiptNO, OldTotal, "
                       "NewTotal, OldLines, NewLines, Detail from tb_AuditLog order by Seq");
    QString prev;
    for (; !ds.Eof(); ds.Next()) {
      QStringList fields;
      for (int i = 0; i < 11; ++i) fields << ds.AsString(i);
      const QString hash = AuditLog::RowHash(fields, prev);
      QVERIFY(Database::ExecSql("update tb_AuditLog set PrevHash = ?, Hash = ? where Seq = ?",
                                {prev, hash, ds.Value(0)}));
      prev = hash;
    }
  }
  // The chain alone passes in both cases; only the anchor check finds the change.
  QVERIFY(AuditLog::Verify().ok);
  const QString found = AuditAnchor::Check(AuditAnchor::Newest(DbMaintenance::BackupDir()));
  QVERIFY2(found.contains(named), qPrintable(found));
  QCOMPARE(VerifyAuditCommand(), 1);
  VERIFY_NO_REPORTS(ui);
}

QTEST_MAIN(TestReceiptTrailWindows)
#include "tst_receipttrailwindows.moc"
