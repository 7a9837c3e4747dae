// The operation log, the recycle bin, voided receipts and reprint marks, on
// a real database of either engine.
#include <sqlite3.h>
#include <unistd.h>

#include <QProcess>
#include <QSqlDriver>
#include <QtTest>

#include "AppPaths.h"
#include "AuditLog.h"
#include "Clock.h"
#include "Database.h"
#include "LoginState.h"
#include "Money.h"
#include "ReceiptFixtures.h"
#include "ReceiptMarks.h"
#include "ReceiptPrinting.h"
#include "ReceiptStore.h"
#include "RecycleBin.h"
#include "ReportEngine.h"
#include "ReportIO.h"
#include "ReportPreview.h"
#include "ShippedTemplates.h"
#include "StatConditions.h"
#include "StatStore.h"
#include "PgTestServer.h"
#include "TestSupport.h"

using namespace Fixtures;
using ReceiptStore::GridLine;

namespace {

// Stores a receipt through the store, as the window does.
QString store(const QString& no, const QVector<GridLine>& rows, const QString& replaceNo = {}) {
  // A non-zero result from CollectLines means the grid rows were refused (the later check expects
  // false for a good line), so an empty string tells the caller nothing was stored.
  QVector<ReceiptStore::ReceiptDetail> lines;
  if (ReceiptStore::CollectLines(rows, &lines)) return QString();
  // The header total is the sum of the collected subtotals: for kThreeLines 300.00 + 0.13 + 298.50
  // = 598.63, the figure the log and bin rows expect.
  double total = 0;
  for (const auto& l : lines) total += l.subTotal;
  ReceiptStore::ReceiptMain m;
  m.receiptNo = no;
  m.receiptDate = QStringLiteral("2016-02-15 10:00:00");
  m.cardNo = QStringLiteral("S1");
  m.payType = QStringLiteral("现金");
  m.totalMoney = Money::FormatMoney(total);
  m.remark = QStringLiteral("备注'一");
  // With a number to replace, StoreReceipt rewrites that receipt and the given number is echoed
  // back; otherwise AddReceipt gets the header by pointer and the number is read from m after the
  // call.
  if (!replaceNo.isEmpty()) return ReceiptStore::StoreReceipt(m, lines, replaceNo) ? no : QString();
  return ReceiptStore::AddReceipt(&m, lines) ? m.receiptNo : QString();
}

// The fifth field is count times price, rounded to cents (2 × 150 = 300.00, 1 × 0.125 = 0.13, 3 ×
// 99.5 = 298.50); the apostrophes here and in the remark put quotes through every statement that
// handles the text.
const QVector<GridLine> kThreeLines{{"语文", "课时", "2", "150", "300.00", "基础"},
                                    {"数学", "学期", "1", "0.125", "0.13", ""},
                                    {"English", "课时", "3", "99.5", "298.50", "O'Neil"}};

// Every column of the header and the lines of a receipt except the keys the
// store assigns, as text: what "comes back whole" compares.
QStringList snapshot(const QString& no) {
  // One string per row, header first, then the lines in ID order, so a stored kThreeLines receipt
  // gives four entries.
  QStringList out;
  for (const QString& table :
       {QStringLiteral("tb_ReceiptMain"), QStringLiteral("tb_ReceiptDetail")}) {
    DataSet ds;
    Database::GetQuery(
        ds, QStringLiteral("select * from %1 where ReceiptNO = ? order by ID").arg(table), {no});
    for (; !ds.Eof(); ds.Next()) {
      QStringList row;
      for (int i = 0; i < ds.FieldCount(); ++i) {
        // Names are lowered so the skip list and the text compare alike whether the engine reports
        // a column as ID or id.
        const QString f = ds.FieldNames()[i].toLower();
        if (f == "id" || f == "mainid" || f == "salekey") continue;
        row << f + "=" + ds.AsString(i);
      }
      out << row.join('|');
    }
  }
  return out;
}

// The actions in the order they were logged, for comparing whole sequences of operations.
QStringList actions() {
  return Database::GetStringList(QStringLiteral("select Action from tb_AuditLog order by Seq"));
}

}  // namespace

class TestReceiptTrail : public QObject {
  Q_OBJECT
 private slots:
  // A fixed clock and the admin login make every log row carry a known user and time.
  void init() {
    Clock::setNow(QDateTime(QDate(2016, 2, 15), QTime(10, 30, 0)));
    LoginState::Set("admin", "管理员", "管理员");
  }
  void cleanup() { LoginState::Clear(); }

  void logRowsForStoreEditDelete();
  void verifyFindsAlteredOrRemovedRow_data();
  void verifyFindsAlteredOrRemovedRow();
  void deletedReceiptComesBackWhole();
  void restoreRefusedWhenNumberTaken();
  void deleteAllKeepsEachAndEmptyingIsRecorded();
  void crashInDeleteLeavesReceiptOrCopy_data();
  void crashInDeleteLeavesReceiptOrCopy();
  void voidedReceiptLeavesTotals();
  void voidNeedsReasonAndHappensOnce();
  void reprintMarkFromSecondPrint();
  void shippedTemplatesShowMarks();
  void pdfFromPreviewCounts();
  void oldDatabaseGetsTheTables();
};

void TestReceiptTrail::logRowsForStoreEditDelete() {
  TempData data;
  TestUi ui;
  addStudent("S1", "张三");
  QCOMPARE(store("R1", kThreeLines), QString("R1"));
  // The edit keeps only the first line, so the total drops to 300.00 and the line count to 1.
  QCOMPARE(store("R1", kThreeLines.mid(0, 1), "R1"), QString("R1"));
  QVERIFY(ReceiptStore::DeleteReceipt("R1"));
  QCOMPARE(actions(), QStringList({"保存收据", "修改收据", "删除收据"}));
  DataSet ds;
  Database::GetQuery(ds,
                     "select UserName, Desk, ReceiptNO, OldTotal, NewTotal, OldLines, NewLines, "
                     "LogTime from tb_AuditLog order by Seq");
  QStringList rows;
  for (; !ds.Eof(); ds.Next()) {
    QStringList r;
    for (int i = 0; i < 7; ++i) r << ds.AsString(i);
    rows << r.join(',');
    QVERIFY(QDateTime::fromString(ds.AsString(7), "yyyy-MM-dd hh:mm:ss").isValid());
  }
  const QString desk = AuditLog::Desk();
  // A save has no old side and a delete no new side: 598.63 with 3 lines saved, 598.63→300.00 and
  // 3→1 on the edit, then 300.00 and 1 line removed.
  QCOMPARE(rows, QStringList({"admin," + desk + ",R1,,598.63,,3",
                              "admin," + desk + ",R1,598.63,300.00,3,1",
                              "admin," + desk + ",R1,300.00,,1,"}));
  // Verify checks the chain of all three rows and reports how many it walked.
  const AuditLog::Check c = AuditLog::Verify();
  QVERIFY2(c.ok, qPrintable(c.message));
  QCOMPARE(c.rows, 3);
  // A failed store writes no row: the row is part of the store's transaction.
  ui.expectReports = true;
  // R2 is stored first so that storing another receipt under R2 is refused.
  QCOMPARE(store("R2", {{"x", "", "1", "1", "1.00", ""}}), QString("R2"));
  QVector<ReceiptStore::ReceiptDetail> line;
  QVERIFY(!ReceiptStore::CollectLines({{"y", "", "1", "2", "2.00", ""}}, &line));
  ReceiptStore::ReceiptMain taken;
  taken.receiptNo = "R2";
  taken.receiptDate = QStringLiteral("2016-02-15 11:00:00");
  taken.cardNo = QStringLiteral("S1");
  taken.totalMoney = QStringLiteral("2.00");
  // An empty number to replace makes this a new receipt, so the taken R2 fails.
  QVERIFY(!ReceiptStore::StoreReceipt(taken, line, QString()));  // number taken
  QVERIFY(ui.count(TestUi::Kind::ErrorReport) + ui.count(TestUi::Kind::Error) > 0);
  // Three earlier rows plus the R2 save: the refused store left nothing.
  QCOMPARE(actions().size(), 4);
}

void TestReceiptTrail::verifyFindsAlteredOrRemovedRow_data() {
  QTest::addColumn<QString>("tamper");
  // firstBad is the Seq that Verify must report as the first bad row.
  QTest::addColumn<qlonglong>("firstBad");
  QTest::newRow("total altered") << "update tb_AuditLog set NewTotal = '1.00' where Seq = 2" << 2LL;
  QTest::newRow("user altered") << "update tb_AuditLog set UserName = 'nobody' where Seq = 3"
                                << 3LL;
  QTest::newRow("row removed") << "delete from tb_AuditLog where Seq = 2" << 2LL;
  QTest::newRow("first row removed") << "delete from tb_AuditLog where Seq = 1" << 1LL;
  QTest::newRow("hash altered") << "update tb_AuditLog set Hash = 'abc' where Seq = 2" << 2LL;
  // Altered and given a right hash of its own: the next row still follows the old one.
  QTest::newRow("altered and rehashed") << "rehash" << 3LL;
}

void TestReceiptTrail::verifyFindsAlteredOrRemovedRow() {
  QFETCH(QString, tamper);
  QFETCH(qlonglong, firstBad);
  TempData data;
  TestUi ui;
  // Four print rows to tamper with; the chain is whole before any change.
  for (const char* no : {"A", "B", "C", "D"})
    QVERIFY(AuditLog::Record(AuditLog::kPrint, no, "第1次打印"));
  QVERIFY(AuditLog::Verify().ok);
  // On a server only the owner can still change a row.
  UseServerAsOwner(data);
  if (tamper == "rehash") {
    DataSet ds;
    Database::GetQuery(ds,
                       "select Seq, LogTime, UserName, Desk, Action, ReceiptNO, OldTotal, "
                       "NewTotal, OldLines, NewLines, Detail, PrevHash from tb_AuditLog "
                       "where Seq = 2");
    QStringList fields;
    // The eleven fields before PrevHash, in this order, are what RowHash takes along with the
    // previous hash.
    for (int i = 0; i < 11; ++i) fields << ds.AsString(i);
    const QString prev = ds.AsString(11);
    ds.Close();
    // Index 5 is ReceiptNO in the select above; row 2 now hashes right on its own, but row 3's
    // PrevHash still holds row 2's old hash.
    fields[5] = "Z";
    QVERIFY(Database::ExecSql("update tb_AuditLog set ReceiptNO = 'Z', Hash = ? where Seq = 2",
                              {AuditLog::RowHash(fields, prev)}));
  } else {
    QVERIFY(Database::ExecSql(tamper));
  }
  const AuditLog::Check c = AuditLog::Verify();
  QVERIFY(!c.ok);
  QCOMPARE(c.seq, firstBad);
  // The message must name the bad row so it can be found.
  QVERIFY(c.message.contains(QString::number(firstBad)));
  VERIFY_NO_REPORTS(ui);
}

void TestReceiptTrail::deletedReceiptComesBackWhole() {
  TempData data;
  TestUi ui;
  addStudent("S1", "张三");
  QCOMPARE(store("R1", kThreeLines), QString("R1"));
  // A counted print first, so the print count on the header is among the columns that must come
  // back.
  QVERIFY(ReceiptMarks::CountPrint("R1", false));
  const QStringList before = snapshot("R1");
  QCOMPARE(before.size(), 4);
  QVERIFY(ReceiptStore::DeleteReceipt("R1"));
  QCOMPARE(count("select count(*) from tb_ReceiptMain"), 0);
  QCOMPARE(count("select count(*) from tb_ReceiptDetail"), 0);
  const QVector<QStringList> bin = RecycleBin::Rows();
  QCOMPARE(bin.size(), 1);
  // Bin row: its own ID, then number, date, student card, total and line count; column 7 holds who
  // deleted it.
  QCOMPARE(bin[0].mid(1, 5), QStringList({"R1", "2016-02-15 10:00:00", "S1", "598.63", "3"}));
  QCOMPARE(bin[0][7], QString("admin"));
  // Taking a receipt out of the bin is the owner's on a server.
  UseServerAsOwner(data);
  // Restore returns an empty string on success, the reason for refusal otherwise.
  const QString problem = RecycleBin::Restore(bin[0][0].toLongLong());
  QVERIFY2(problem.isEmpty(), qPrintable(problem + ui.unexpectedReports().join('\n')));
  QCOMPARE(snapshot("R1"), before);
  QCOMPARE(RecycleBin::Count(), 0);
  QCOMPARE(actions().last(), QString("恢复已删除收据"));
  // The statistics keys of the lines came back with them.
  QCOMPARE(count("select count(*) from tb_ReceiptDetail where MainID = 0 or SaleKey = 0"), 0);
  QVERIFY(AuditLog::Verify().ok);
  VERIFY_NO_REPORTS(ui);
}

void TestReceiptTrail::restoreRefusedWhenNumberTaken() {
  TempData data;
  TestUi ui;
  addStudent("S1", "张三");
  QCOMPARE(store("R1", kThreeLines), QString("R1"));
  QVERIFY(ReceiptStore::DeleteReceipt("R1"));
  // A receipt numbered r1, differing only in case, is enough to block the restore.
  addReceipt("r1", "2016-02-16 09:00:00", "S1", 5);  // the number came back meanwhile
  const qlonglong id = RecycleBin::Rows().value(0).value(0).toLongLong();
  UseServerAsOwner(data);
  QCOMPARE(RecycleBin::Restore(id), QString("收据编号 R1 已被其他收据使用，无法恢复！"));
  QCOMPARE(RecycleBin::Count(), 1);
  // The copy was not put back: only r1's single line is in the table, and the copy stays in the
  // bin.
  QCOMPARE(count("select count(*) from tb_ReceiptDetail"), 1);
  // An ID with no bin row gets its own message.
  QCOMPARE(RecycleBin::Restore(id + 100), QString("该收据已不在已删除收据中！"));
  VERIFY_NO_REPORTS(ui);
}

void TestReceiptTrail::deleteAllKeepsEachAndEmptyingIsRecorded() {
  TempData data;
  TestUi ui;
  addStudent("S1", "张三");
  for (const char* no : {"R1", "R2", "R3"}) QCOMPARE(store(no, kThreeLines), QString(no));
  // An empty number in the list does not make the call fail; R2 stays and the other two go to the
  // bin.
  QVERIFY(ReceiptStore::DeleteReceipts({"R1", "R3", ""}));
  QCOMPARE(RecycleBin::Count(), 2);
  QCOMPARE(count("select count(*) from tb_ReceiptMain"), 1);
  int removed = -1;
  UseServerAsOwner(data);
  // Empty reports through the pointer how many copies it removed, and the log row's Detail carries
  // that count.
  QVERIFY(RecycleBin::Empty(&removed));
  QCOMPARE(removed, 2);
  QCOMPARE(RecycleBin::Count(), 0);
  DataSet ds;
  Database::GetQuery(ds, "select Action, Detail from tb_AuditLog order by Seq desc limit 1");
  QCOMPARE(ds.AsString(0), QString("清空已删除收据"));
  QCOMPARE(ds.AsString(1), QString("清除 2 张已删除收据"));
  VERIFY_NO_REPORTS(ui);
}

// The child: deletes R1 and dies (the process ends at once, nothing
// committed) at the moment a row of `table` is written or removed.
static void dieNow(sqlite3_context*, int, sqlite3_value**) {
  // _exit ends the process at once, skipping destructors and exit handlers, so the open
  // transaction is never committed; 9 is the code the parent looks for.
  _exit(9);
}
// Runs in the child process that main starts when the crash variable is set; 2 and 3 mark setup
// failures, apart from the 9 of a crash.
static int crashChild(const QString& dir, const QString& table, const QString& event) {
  AppPaths::setDataDir(dir);
  if (!Database::OpenConnection(3, QString())) return 2;
  QSqlDatabase db = Database::Connection();
  // The QSQLITE driver hands out its sqlite3* inside a QVariant, and the function must be
  // registered on that very handle.
  sqlite3* h = *static_cast<sqlite3* const*>(db.driver()->handle().data());
  // die_now takes no arguments and calls dieNow.
  sqlite3_create_function(h, "die_now", 0, SQLITE_UTF8, nullptr, dieNow, nullptr, nullptr);
  QSqlQuery q(db);
  // A TEMP trigger lives only on this connection and leaves the file's schema alone; AFTER fires
  // once the row is changed inside the delete's transaction.
  if (!q.exec(QString("CREATE TEMP TRIGGER crash AFTER %1 ON main.%2 BEGIN SELECT die_now(); END")
                  .arg(event, table)))
    return 3;
  // The child runs no test init, so it logs in here as init does for the parent.
  LoginState::Set("admin", "管理员", "管理员");
  ReceiptStore::DeleteReceipt("R1");
  return 0;  // not reached when the trigger fires
}

void TestReceiptTrail::crashInDeleteLeavesReceiptOrCopy_data() {
  QTest::addColumn<QString>("table");
  QTest::addColumn<QString>("event");
  QTest::newRow("after the copy") << "tb_RecycleBin"
                                  << "INSERT";
  QTest::newRow("after the log row") << "tb_AuditLog"
                                     << "INSERT";
  QTest::newRow("header removed") << "tb_ReceiptMain"
                                  << "DELETE";
  QTest::newRow("lines removed") << "tb_ReceiptDetail"
                                 << "DELETE";
}

void TestReceiptTrail::crashInDeleteLeavesReceiptOrCopy() {
  QFETCH(QString, table);
  QFETCH(QString, event);
  // A local file, so the child can open the same SQLite database from the data directory.
  TempData data(TempData::Where::LocalFile);
  TestUi ui;
  addStudent("S1", "张三");
  QCOMPARE(store("R1", kThreeLines), QString("R1"));
  const QStringList before = snapshot("R1");
  // The parent holds no connection while the child works on the file.
  Database::CloseAll();
  QProcess child;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // Directory, table and event joined by newlines; main splits them back in this order.
  env.insert("VESMOR_CRASH_CHILD", data.dir() + '\n' + table + '\n' + event);
  child.setProcessEnvironment(env);
  child.start(QCoreApplication::applicationFilePath(), {});
  QVERIFY(child.waitForFinished(60000));
  // 9 proves the trigger fired inside the delete rather than the child returning 0, 2 or 3.
  QCOMPARE(child.exitCode(), 9);  // died inside the delete
  QVERIFY(Database::OpenConnection(3, QString()));
  // Either the receipt or its copy; here the receipt, whole, and no copy.
  QCOMPARE(snapshot("R1"), before);
  QCOMPARE(RecycleBin::Count(), 0);
  // The delete's log row went with its transaction; only the save remains and the chain still
  // checks.
  QCOMPARE(actions(), QStringList({"保存收据"}));
  QVERIFY(AuditLog::Verify().ok);
  // The same delete without a crash: the copy and no receipt.
  QVERIFY(ReceiptStore::DeleteReceipt("R1"));
  QCOMPARE(RecycleBin::Count(), 1);
  QCOMPARE(snapshot("R1"), QStringList());
  VERIFY_NO_REPORTS(ui);
}

void TestReceiptTrail::voidedReceiptLeavesTotals() {
  TempData data;
  TestUi ui;
  addStudent("S1", "张三");
  QCOMPARE(store("R1", kThreeLines), QString("R1"));
  QCOMPARE(store("R2", kThreeLines.mid(0, 1)), QString("R2"));
  // The reason is trimmed before it is stored; an empty result means the void went through.
  QCOMPARE(ReceiptMarks::Void("R1", "  写错学生  "), QString());
  const ReceiptMarks::Marks m = ReceiptMarks::Of("R1");
  QVERIFY(m.voided);
  QCOMPARE(m.voidReason, QString("写错学生"));
  QCOMPARE(m.voidBy, QString("admin"));
  // The receipt keeps its number and lines.
  QCOMPARE(count("select count(*) from tb_ReceiptDetail where ReceiptNO = 'R1'"), 3);
  // Receipt and sales statistics count only R2.
  StatConditions::Values v;
  // Empty condition values set no filter; the receipt query yields numbers and the sale query
  // course names, so R2's one 语文 line is all that counts.
  const StatStore::Clause rq = StatStore::ReceiptStatQuery(v);
  QCOMPARE(Database::GetStringList(rq.text, rq.params), QStringList({"R2"}));
  const StatStore::Clause sq = StatStore::SaleStatQuery(v);
  QCOMPARE(Database::GetStringList(sq.text, sq.params), QStringList({"语文"}));
  // The list sets it apart; the print carries the stamp.
  const auto row = ReceiptStore::ReceiptListRow("R1", "全部单据", Clock::now());
  QVERIFY(row);
  // Column 11 of a list row carries the receipt's status text: here the void and its reason, later
  // the print count.
  QCOMPARE(row->value(11), QString("作废：写错学生"));
  const Report::ReportData d = LoadReceiptData("R1");
  QCOMPARE(d.dataset("Main")->value(0, "VoidMark").toString(), QString("作废"));
  QCOMPARE(LoadReceiptData("R2").dataset("Main")->value(0, "VoidMark").toString(), QString());
  // Not to be edited any more.
  QVERIFY(ReceiptStore::IsVoided("R1"));
  // Storing over a voided receipt is refused and the mark stays.
  QVERIFY(store("R1", kThreeLines, "R1").isEmpty());
  QVERIFY(ReceiptMarks::Of("R1").voided);
  DataSet ds;
  Database::GetQuery(ds,
                     "select Action, ReceiptNO, OldTotal, Detail from tb_AuditLog "
                     "order by Seq desc limit 1");
  // The void's log row keeps the total of the receipt and its reason.
  QCOMPARE((QStringList{ds.AsString(0), ds.AsString(1), ds.AsString(2), ds.AsString(3)}),
           QStringList({"作废收据", "R1", "598.63", "写错学生"}));
  VERIFY_NO_REPORTS(ui);
}

void TestReceiptTrail::voidNeedsReasonAndHappensOnce() {
  TempData data;
  TestUi ui;
  addStudent("S1", "张三");
  QCOMPARE(store("R1", kThreeLines), QString("R1"));
  // A blank reason, an unknown number and a second void are each refused with their own message.
  QCOMPARE(ReceiptMarks::Void("R1", "   "), QString("请填写作废原因！"));
  QCOMPARE(ReceiptMarks::Void("NONE", "x"), QString("找不到收据“NONE”！"));
  QCOMPARE(ReceiptMarks::Void("R1", "重复"), QString());
  QCOMPARE(ReceiptMarks::Void("R1", "再次"), QString("收据“R1”已经作废！"));
  // The refused second void left the first reason in place and wrote no log row.
  QCOMPARE(ReceiptMarks::Of("R1").voidReason, QString("重复"));
  QCOMPARE(actions(), QStringList({"保存收据", "作废收据"}));
  VERIFY_NO_REPORTS(ui);
}

void TestReceiptTrail::reprintMarkFromSecondPrint() {
  TempData data;
  TestUi ui;
  addStudent("S1", "张三");
  QCOMPARE(store("R1", kThreeLines), QString("R1"));
  auto mark = [] {
    return LoadReceiptData("R1").dataset("Main")->value(0, "ReprintMark").toString();
  };
  QCOMPARE(mark(), QString());  // the first print (and its preview) carries none
  QVERIFY(ReceiptMarks::CountPrint("R1", false));
  // The mark is one more than the counted prints: after one print the next preparation reads 第2次.
  QCOMPARE(mark(), QString("补打（第2次打印）"));
  // The true flag counts a PDF export; after a first print, a paper print is logged as 补打收据: 打印收据,
  // 导出PDF, 补打收据 for counts 1, 2 and 3.
  QVERIFY(ReceiptMarks::CountPrint("R1", true));
  QVERIFY(ReceiptMarks::CountPrint("R1", false));
  QCOMPARE(mark(), QString("补打（第4次打印）"));
  QCOMPARE(ReceiptMarks::Of("R1").printCount, 3);
  QCOMPARE(actions(), QStringList({"保存收据", "打印收据", "导出PDF", "补打收据"}));
  // An edit keeps the count.
  QCOMPARE(store("R1", kThreeLines.mid(0, 2), "R1"), QString("R1"));
  QCOMPARE(ReceiptMarks::Of("R1").printCount, 3);
  QCOMPARE(ReceiptStore::ReceiptListRow("R1", "全部单据", Clock::now())->value(11),
           QString("已打印3次"));
  VERIFY_NO_REPORTS(ui);
}

// Every shipped template shows both marks when they are set.
void TestReceiptTrail::shippedTemplatesShowMarks() {
  TempData data;
  TestUi ui;
  addStudent("S1", "张三");
  QCOMPARE(store("R1", kThreeLines), QString("R1"));
  QVERIFY(ReceiptMarks::CountPrint("R1", false));
  QCOMPARE(ReceiptMarks::Void("R1", "测试"), QString());
  const QStringList names = ShippedTemplateNames();
  // Seven templates ship, and each is checked on the first page of a receipt that is both
  // reprinted and voided.
  QCOMPARE(names.size(), 7);
  for (const QString& name : names) {
    Report::ReportTemplate tpl;
    QString error;
    // The templates are read from the Qt resources, not from the data directory.
    QVERIFY2(Report::ReadTemplate(":/templates/" + name + ".fr3", &tpl, &error), qPrintable(error));
    const Report::PreparedReport r = Report::Prepare(tpl, LoadReceiptData("R1"));
    QVERIFY(!r.pages.isEmpty());
    QStringList texts;
    for (const auto& item : r.pages.first().items) texts << item.text;
    QVERIFY2(texts.contains("补打（第2次打印）"), qPrintable(name));
    QVERIFY2(texts.contains("作废"), qPrintable(name));
  }
  VERIFY_NO_REPORTS(ui);
}

// A PDF or print made from the preview counts, and the preview closes so the
// next one is prepared with its reprint mark.
void TestReceiptTrail::pdfFromPreviewCounts() {
  TempData data;
  TestUi ui;
  addStudent("S1", "张三");
  QCOMPARE(store("R1", kThreeLines), QString("R1"));
  Report::ReportTemplate tpl;
  QString error;
  QVERIFY(Report::ReadTemplate(":/templates/" + ShippedTemplateNames().value(0) + ".fr3", &tpl,
                               &error));
  Report::ReportPreview preview(Report::Prepare(tpl, LoadReceiptData("R1")));
  int issued = 0;
  // The preview reports each issue with its PDF flag, and counting it is left to the callback, as
  // the window does.
  preview.setOnIssued([&](bool pdf) {
    QVERIFY(pdf);
    QVERIFY(ReceiptMarks::CountPrint("R1", pdf));
    ++issued;
  });
  // The queued name answers the save dialog the export opens.
  ui.fileNames.enqueue(data.root() + "/r1.pdf");
  QVERIFY(preview.exportPdf());
  QCOMPARE(ui.texts(TestUi::Kind::Done),
           QStringList(QStringLiteral("已导出PDF文件：%1").arg(data.root() + "/r1.pdf")));
  QCOMPARE(issued, 1);
  // The preview is accepted after the export, so the next receipt is prepared anew with its mark.
  QCOMPARE(preview.result(), int(QDialog::Accepted));
  QCOMPARE(ReceiptMarks::Of("R1").printCount, 1);
  QCOMPARE(actions().last(), QString("导出PDF"));
  // Cancelled: nothing counted.
  ui.fileNames.enqueue(QString());
  QVERIFY(!preview.exportPdf());
  QCOMPARE(issued, 1);
  VERIFY_NO_REPORTS(ui);
}

void TestReceiptTrail::oldDatabaseGetsTheTables() {
  TempData data;
  TestUi ui;
  // The receipt is stored before the tables are taken away.
  addReceipt("OLD", "2016-02-10 09:00:00", "S1", 20);
  // Only the owner changes tables on a server; its start brings them back.
  UseServerAsOwner(data);
  QVERIFY(Database::OpenConnection(3, QString()));
  {
    QSqlDatabase db = Database::Connection();
    // As an earlier version left it.
    for (const char* sql : {"DROP TABLE tb_AuditLog", "DROP TABLE tb_RecycleBin"})
      QVERIFY(QSqlQuery(db).exec(sql));
    // The columns the void and print marks live in are dropped from the header table.
    for (const char* c : {"PrintCount", "Voided", "VoidReason", "VoidBy", "VoidTime"})
      QVERIFY(QSqlQuery(db).exec(QString("ALTER TABLE tb_ReceiptMain DROP COLUMN %1").arg(c)));
  }
  Database::CloseAll();
  // Opening again puts the tables and columns back, so the delete can copy to the bin and log; the
  // new log table starts empty.
  QVERIFY(Database::OpenConnection(3, QString()));
  QVERIFY(ReceiptStore::DeleteReceipt("OLD"));
  QCOMPARE(RecycleBin::Count(), 1);
  QCOMPARE(actions(), QStringList({"删除收据"}));
  VERIFY_NO_REPORTS(ui);
}

int main(int argc, char** argv) {
  // The child of the crash test.
  const QString crash = qEnvironmentVariable("VESMOR_CRASH_CHILD");
  if (!crash.isEmpty()) {
    QApplication app(argc, argv);
    const QStringList p = crash.split('\n');
    return crashChild(p.value(0), p.value(1), p.value(2));
  }
  QApplication app(argc, argv);
  TestReceiptTrail t;
  return QTest::qExec(&t, argc, argv);
}

#include "tst_receipttrail.moc"
