/*
 * Tests the receipt store: date ranges for the list filters, turning grid rows into numbered
 * detail lines, and writing a header with its lines as one unit. It also covers edits and deletes
 * under an administrator login, refusal of broken or oversize receipts, the free-number search,
 * the list, student and product look-ups, and the indexes those look-ups use. Most tests open a
 * fresh TempData and a TestUi and end with VERIFY_NO_REPORTS, so any report the code raises that
 * the test did not expect fails it. Receipts and students come from the Fixtures helpers. Results
 * are checked by counting rows straight in tb_ReceiptMain and tb_ReceiptDetail.
 */
#include <QScopeGuard>
#include <QtTest>

#include "Clock.h"
#include "Database.h"
#include "Isolated.h"
#include "LoginState.h"
#include "Money.h"
#include "ReceiptEntry.h"
#include "ReceiptFixtures.h"
#include "ReceiptMarks.h"
#include "ReceiptNumber.h"
#include "ReceiptStore.h"
#include "TestSupport.h"

using namespace ReceiptStore;
using namespace Fixtures;

class TestReceiptStore : public QObject {
  Q_OBJECT
 private slots:
  void listRange_data();
  void listRange();
  void collectLines_data();
  void collectLines();
  void storeWritesHeaderAndNumberedLines();
  void failedStoreLeavesNothing();
  void failedEditKeepsOldReceipt();
  void fullDiskLosesNoReceipt();
  void deleteOneAndMany();
  void changesNeedAnAdministrator_data();
  void changesNeedAnAdministrator();
  void storeRefusesBrokenReceipts_data();
  void storeRefusesBrokenReceipts();
  void hostileTexts_data();
  void hostileTexts();
  void nextFreeNumberSkipsTakenOnes();
  void listIsNewestFirstAndNeedsStudent();
  void listByRange();
  void findStudent();
  void lookupsUseIndexes();
  void searchProduct();
};

void TestReceiptStore::listRange_data() {
  QTest::addColumn<QString>("filter");
  QTest::addColumn<QDateTime>("now");
  QTest::addColumn<QString>("from");
  QTest::addColumn<QString>("to");
  const QDateTime feb15(QDate(2016, 2, 15), QTime(10, 0));
  // A day runs from midnight to 23:59:59, both ends inclusive, as text in the stored date format.
  QTest::newRow("today") << "当天单据" << feb15 << "2016-02-15 00:00:00"
                         << "2016-02-15 23:59:59";
  // The month filter runs from the first to the last day of the month of now, so February 2016
  // ends on the 29th and February 2015 on the 28th.
  QTest::newRow("leap February") << "当月单据" << feb15 << "2016-02-01 00:00:00"
                                 << "2016-02-29 23:59:59";
  QTest::newRow("plain February") << "当月单据" << QDateTime(QDate(2015, 2, 28), QTime(23, 59))
                                  << "2015-02-01 00:00:00"
                                  << "2015-02-28 23:59:59";
  QTest::newRow("December") << "当月单据" << QDateTime(QDate(2015, 12, 31), QTime(0, 0))
                            << "2015-12-01 00:00:00"
                            << "2015-12-31 23:59:59";
  // The recent-month filter spans 15 days either side of now's day: 20 March 2016 gives 5 March to
  // 4 April.
  QTest::newRow("recent month") << "最近一个月单据" << QDateTime(QDate(2016, 3, 20), QTime(12, 0))
                                << "2016-03-05 00:00:00"
                                << "2016-04-04 23:59:59";
  // Across a leap February, 1 March 2016 less 15 days is 15 February, and plus 15 days is 16
  // March.
  QTest::newRow("recent across February")
      << "最近一个月单据" << QDateTime(QDate(2016, 3, 1), QTime(8, 0)) << "2016-02-15 00:00:00"
      << "2016-03-16 23:59:59";
  QTest::newRow("recent across the year")
      << "最近一个月单据" << QDateTime(QDate(2015, 12, 25), QTime(8, 0)) << "2015-12-10 00:00:00"
      << "2016-01-09 23:59:59";
  // The all filter and any unknown text give no range at all, so the list is not limited by date.
  QTest::newRow("all") << "全部单据" << feb15 << ""
                       << "";
  QTest::newRow("unknown lists all") << "" << feb15 << ""
                                     << "";
}

void TestReceiptStore::listRange() {
  QFETCH(QString, filter);
  QFETCH(QDateTime, now);
  QFETCH(QString, from);
  QFETCH(QString, to);
  const auto range = ListRange(filter, now);
  // An empty expected "from" stands for no range, so has_value must agree with it.
  QCOMPARE(range.has_value(), !from.isEmpty());
  if (range) {
    QCOMPARE(range->first, from);
    QCOMPARE(range->second, to);
  }
}

// Needed so that QVector<GridLine> can serve as a QTest data column.
Q_DECLARE_METATYPE(QVector<GridLine>)

void TestReceiptStore::collectLines_data() {
  QTest::addColumn<QVector<GridLine>>("rows");
  QTest::addColumn<QString>("error");
  QTest::addColumn<QStringList>("products");  // stored lines in order
  // Forty rows with only rows 0, 2 and 6 filled: empty rows are skipped, and the stored lines are
  // numbered 1, 2, 3 without gaps.
  QVector<GridLine> gaps(40);
  gaps[0] = {"A", "课时", "1", "10", "10.00", ""};
  gaps[2] = {"B", "", "2", "5", "10.00", ""};
  gaps[6] = {"C", "", "1", "1", "1.00", ""};
  QTest::newRow("rows with gaps") << gaps << "" << QStringList{"A", "B", "C"};
  QVector<GridLine> zero(3);
  // A line whose amount is zero is dropped, and so is a row whose quantity, price and amount are
  // all empty, with no error for either.
  zero[0] = {"A", "", "0", "10", "0.00", ""};
  zero[1] = {"B", "", "1", "10", "10.00", ""};
  zero[2] = {"C", "", "", "", "", ""};
  QTest::newRow("zero amount not stored") << zero << "" << QStringList{"B"};
  QVector<GridLine> badQty(4);
  // Row index 3 is reported as row 4, because messages count rows from one.
  badQty[3] = {"D", "", "abc", "10", "10.00", ""};
  QTest::newRow("quantity not a number")
      << badQty << "第4行的数量“abc”不是有效的数字，请修改后再保存！" << QStringList{};
  QVector<GridLine> emptyPrice(2);
  emptyPrice[1] = {"D", "", "1", "", "10.00", ""};
  QTest::newRow("emptied price") << emptyPrice << "第2行的单价“”不是有效的数字，请修改后再保存！"
                                 << QStringList{};
  QVector<GridLine> big(1);
  // The digit columns hold at most seven integer digits, so 10000000.00 is refused while
  // 9999999.99 passes.
  big[0] = {"E", "", "1", "10000000", "10000000.00", ""};
  QTest::newRow("amount beyond digit columns")
      << big << "第1行的金额10000000.00超出收据金额栏的位数（整数最多7位），请修改后再保存！"
      << QStringList{};
  QVector<GridLine> widest(1);
  widest[0] = {"F", "", "1", "9999999.99", "9999999.99", ""};
  QTest::newRow("widest amount") << widest << "" << QStringList{"F"};
  // A negative amount needs a column for its sign in the digit boxes.
  QVector<GridLine> widestNegative(1);
  // A negative amount gives up one integer digit to its sign: -999999.99, with six digits, passes,
  // and -1000000.00, with seven, is refused.
  widestNegative[0] = {"G", "", "-1", "999999.99", "-999999.99", ""};
  QTest::newRow("widest negative amount") << widestNegative << "" << QStringList{"G"};
  QVector<GridLine> negative(3);
  negative[0] = {"A", "", "1", "10", "10.00", ""};
  negative[2] = {"H", "", "-1", "1000000", "-1000000.00", ""};
  QTest::newRow("negative amount without a sign column")
      << negative
      << "第3行的金额-1000000.00是负数，收据金额栏没有位置写它的负号（负数整数最多6位），"
         "请修改后再保存！"
      << QStringList{};
}

void TestReceiptStore::collectLines() {
  QFETCH(QVector<GridLine>, rows);
  QFETCH(QString, error);
  QFETCH(QStringList, products);
  QVector<ReceiptDetail> lines;
  const auto message = CollectLines(rows, &lines);
  // No message means success; value_or maps that to an empty text so it can be compared with the
  // row.
  QCOMPARE(message.value_or(QString()), error);
  if (!error.isEmpty()) return;
  QStringList got;
  for (int i = 0; i < lines.size(); ++i) {
    got << lines[i].product;
    // Each stored line carries its position counted from one, whatever gaps the rows had.
    QCOMPARE(lines[i].index, i + 1);
  }
  QCOMPARE(got, products);
}

// A fixed header whose remark holds apostrophes to exercise quoting; its total 300.38 equals the
// 300.00 + 0.38 of the lines stored in storeWritesHeaderAndNumberedLines.
static ReceiptMain header(const QString& no, const QString& cardNo = QStringLiteral("S1")) {
  ReceiptMain m;
  m.receiptNo = no;
  m.receiptDate = QStringLiteral("2016-02-15 10:30:00");
  m.cardNo = cardNo;
  m.payType = QStringLiteral("现金");
  m.totalMoney = QStringLiteral("300.38");
  m.totalMoneyBig = QStringLiteral("叁佰零拾零元叁角捌分");
  m.remark = QStringLiteral("O'Neil's");
  return m;
}

// Builds detail lines and only warns on a collection error, so the result may be empty.
static QVector<ReceiptDetail> lines(const QVector<GridLine>& rows) {
  QVector<ReceiptDetail> out;
  const auto error = CollectLines(rows, &out);
  if (error) qWarning() << *error;
  return out;
}

// Stores the rows under `no` with the total of their amounts.
static bool store(const QString& no, const QVector<GridLine>& rows, const QString& replaceNo = {}) {
  const QVector<ReceiptDetail> ls = lines(rows);
  ReceiptMain m = header(no);
  // Summing the subTotals keeps the header total equal to the lines, which the store checks.
  double sum = 0;
  for (const ReceiptDetail& d : ls) sum += d.subTotal;
  m.totalMoney = Money::FormatMoney(sum);
  return StoreReceipt(m, ls, replaceNo);
}

void TestReceiptStore::storeWritesHeaderAndNumberedLines() {
  TempData data;
  TestUi ui;
  addStudent("S1", "张三");
  QVector<GridLine> rows(40);
  // The cells have blanks at both ends and an apostrophe; the store keeps them trimmed.
  rows[0] = {" O'Neil 英语 ", " 课时 ", "2", "150", "300.00", " 备注 "};
  // 3 × 0.125 = 0.375, entered as the amount 0.38.
  rows[5] = {"书本", "套", "3", "0.125", "0.38", ""};
  bool stored = StoreReceipt(header("A0001"), lines(rows));
  QVERIFY2(stored, qPrintable(ui.texts(TestUi::Kind::ErrorReport).join("\n")));

  DataSet ds;
  Database::GetQuery(ds, "select * from tb_ReceiptMain");
  QCOMPARE(ds.AsString("ReceiptNO"), QString("A0001"));
  QCOMPARE(ds.AsString("ReceiptDate"), QString("2016-02-15 10:30:00"));
  QCOMPARE(ds.AsFloat("TotalMoney"), 300.38);
  QCOMPARE(ds.AsString("Remark"), QString("O'Neil's"));
  Database::GetQuery(ds, "select * from tb_ReceiptDetail order by ID");
  QCOMPARE(ds.AsInteger("index"), 1);
  QCOMPARE(ds.AsString("Product"), QString("O'Neil 英语"));
  QCOMPARE(ds.AsString("ProUnit"), QString("课时"));
  QCOMPARE(ds.AsString("Remark"), QString("备注"));
  QStringList digits;
  // Reads the nine digit columns from the highest, Money9, down to Money1.
  for (int i = 9; i >= 1; --i) digits << ds.AsString(QString("Money%1").arg(i));
  // 300.00 fills the last five columns with 3, 0, 0, 0, 0, two of them being the decimals; the
  // column just above the first digit takes the yuan sign and the higher ones stay empty.
  QCOMPARE(digits, QStringList({"", "", "", "￥", "3", "0", "0", "0", "0"}));
  ds.Next();
  QCOMPARE(ds.AsInteger("index"), 2);
  QCOMPARE(ds.AsFloat("Num"), 3.0);
  QCOMPARE(ds.AsString("Price"), QString("0.125"));  // as typed
  QCOMPARE(ds.AsFloat("SubTotal"), 0.38);
  ds.Next();
  QVERIFY(ds.Eof());

  // Loaded back as stored: quantities as they are, prices with every decimal
  // (at least two), so a line multiplies out to its amount again.
  const QVector<QStringList> loaded = ReceiptLines("a0001");
  QCOMPARE(loaded.size(), 2);
  // 150 is loaded back as "150.00", while 0.125 keeps its three decimals.
  QCOMPARE(loaded[0], QStringList({"O'Neil 英语", "课时", "2", "150.00", "300.00", "备注"}));
  QCOMPARE(loaded[1], QStringList({"书本", "套", "3", "0.125", "0.38", ""}));
  VERIFY_NO_REPORTS(ui);
}

void TestReceiptStore::failedStoreLeavesNothing() {
  TempData data;
  TestUi ui;
  addStudent("S1", "张三");
  QVector<GridLine> rows(2);
  rows[0] = {"A", "", "1", "10", "10.00", ""};
  QVERIFY(store("A0001", rows));
  // The same number again (letter case differs): refused by the store as a whole.
  ui.expectReports = true;
  rows[1] = {"B", "", "1", "5", "5.00", ""};
  // "a0001" collides with "A0001", so this second receipt is refused with one error report, and
  // neither its header nor its two lines are kept.
  QVERIFY(!store("a0001", rows));
  QCOMPARE(ui.count(TestUi::Kind::ErrorReport), 1);
  QCOMPARE(count("select count(*) from tb_ReceiptMain"), 1);
  QCOMPARE(count("select count(*) from tb_ReceiptDetail"), 1);
}

void TestReceiptStore::failedEditKeepsOldReceipt() {
  TempData data;
  TestUi ui;
  addStudent("S1", "张三");
  QVector<GridLine> rows(1);
  rows[0] = {"A", "", "1", "10", "10.00", ""};
  QVERIFY(store("A0001", rows));
  QVERIFY(store("A0002", rows));
  // The scope guard logs out even when a later check fails and returns early, so the login does
  // not leak into other tests.
  LoginState::Set("admin", "管理员", "管理员");  // edits are the administrator's
  const auto loggedOut = qScopeGuard([] { LoginState::Clear(); });
  // Replacing A0001 under a number another receipt has fails as a whole.
  ui.expectReports = true;
  rows[0] = {"Z", "", "2", "10", "20.00", ""};
  // Replacing A0001 under A0002, which already exists, leaves A0001 with its old line, and the two
  // receipts still hold one line each.
  QVERIFY(!store("A0002", rows, "A0001"));
  QCOMPARE(count("select count(*) from tb_ReceiptMain where ReceiptNO = 'A0001'"), 1);
  QCOMPARE(
      count("select count(*) from tb_ReceiptDetail where ReceiptNO = 'A0001' and Product = 'A'"),
      1);
  QCOMPARE(count("select count(*) from tb_ReceiptDetail"), 2);
  // A successful edit replaces header and lines.
  ui.expectReports = false;
  ui.clear();
  // Under a free number the edit removes A0001 with its lines and stores the new header and line
  // under A0003.
  QVERIFY(store("A0003", rows, "A0001"));
  QCOMPARE(count("select count(*) from tb_ReceiptMain where ReceiptNO = 'A0001'"), 0);
  QCOMPARE(count("select count(*) from tb_ReceiptDetail where ReceiptNO = 'A0001'"), 0);
  QCOMPARE(
      count("select count(*) from tb_ReceiptDetail where ReceiptNO = 'A0003' and Product = 'Z'"),
      1);
  VERIFY_NO_REPORTS(ui);
}

// The disk fills up under a store: the receipt is refused whole with a word
// about the disk, the file stays sound, and storing works again once there
// is room.
void TestReceiptStore::fullDiskLosesNoReceipt() {
  // A local database file is needed so that it can sit on the small disk.
  TempData data(TempData::Where::LocalFile);
  TestUi ui;
  ui.expectReports = true;
  // OnSmallDisk runs the lambda on a 4 MiB disk at the data directory. An empty returned text
  // means every check passed, and any other text is the failure.
  VERIFY_ISOLATED(Isolated::OnSmallDisk(data.dir(), 4 * 1024 * 1024, [&]() -> QString {
    addStudent("S1", "张三");
    QVector<GridLine> rows(40);
    // Forty rows with long product and remark texts make the receipt large enough to need new room
    // in the file.
    for (int i = 0; i < rows.size(); ++i)
      rows[i] = {QString("课程%1").arg(i).repeated(10), "课时", "1", "10", "10.00",
                 QString("备注%1").arg(i).repeated(20)};
    if (!store("A0001", rows)) return "the first receipt was not stored";
    // Write-ahead log emptied, so the next store needs new room.
    Database::ExecSql("PRAGMA wal_checkpoint(TRUNCATE)");
    QFile filler(data.dir() + "/filler");
    if (!filler.open(QIODevice::WriteOnly)) return "cannot write the filler";
    const QByteArray block(4096, 'x');
    // Fills the disk block by block until a write or a flush fails.
    while (filler.write(block) == block.size() && filler.flush()) {
    }
    filler.close();
    // Clears earlier reports so that lastText below is the refusal's own message.
    ui.clear();
    if (store("A0002", rows)) return "stored on a full disk";
    const QString said = ui.lastText();
    // The message must name a full disk rather than a general failure.
    if (!said.contains("磁盘已满")) return "the message says: " + said;
    // Frees the room before the checks so that the counts and the integrity check can run.
    filler.remove();
    // One header and forty lines are exactly the first receipt, so nothing of the refused one
    // remains.
    if (count("select count(*) from tb_ReceiptMain") != 1 ||
        count("select count(*) from tb_ReceiptDetail") != 40)
      return "a part of the refused receipt is in the file";
    if (Database::GetStringList("PRAGMA integrity_check") != QStringList{"ok"})
      return "the file is damaged";
    // With room again, the same receipt now stores.
    if (!store("A0002", rows)) return "not stored after the disk had room again";
    return QString();
  }));
}

void TestReceiptStore::storeRefusesBrokenReceipts_data() {
  QTest::addColumn<QString>("fault");
  QTest::addColumn<QString>("says");
  // Each row names a fault, set below after the lines were collected cleanly, and a piece of text
  // the refusal must contain.
  QTest::newRow("no lines") << "nolines"
                            << "没有明细";
  QTest::newRow("total above the lines") << "total"
                                         << "与明细金额之和15.00不符";
  QTest::newRow("digit columns off") << "digits"
                                     << "金额栏与金额";
  QTest::newRow("half a character") << "surrogate"
                                    << "不完整的字符";
  QTest::newRow("NUL in a text") << "nul"
                                 << "不完整的字符";
}

void TestReceiptStore::storeRefusesBrokenReceipts() {
  QFETCH(QString, fault);
  QFETCH(QString, says);
  TempData data;
  TestUi ui;
  addStudent("S1", "张三");
  QVector<GridLine> rows(2);
  rows[0] = {"A", "", "1", "10", "10.00", ""};
  rows[1] = {"B", "", "1", "5", "5.00", ""};
  QVector<ReceiptDetail> ls = lines(rows);
  ReceiptMain m = header("R1");
  // 10.00 + 5.00 makes the lines agree with this total before any fault is set.
  m.totalMoney = "15.00";
  if (fault == "nolines") ls.clear();
  if (fault == "total") m.totalMoney = "15.01";
  // Changes one digit column of the second line so that it no longer matches the line's amount.
  if (fault == "digits") ls[1].money[7] = "9";
  // 0xD869 is a high surrogate with no low surrogate after it.
  if (fault == "surrogate") ls[0].product = QString("课程") + QChar(0xD869);
  if (fault == "nul") m.remark = QString("备注") + QChar(0) + "尾";
  if (fault == "longitem") ls[0].product = QString("课").repeated(101);
  // Both ways in, neither window nor check in front: the store itself refuses.
  QVERIFY(!StoreReceipt(m, ls));
  QVERIFY(!AddReceipt(&m, ls));
  QCOMPARE(ui.count(TestUi::Kind::Error), 2);
  QVERIFY2(ui.lastText().contains(says), qPrintable(ui.lastText()));
  QCOMPARE(count("select count(*) from tb_ReceiptMain"), 0);
  QCOMPARE(count("select count(*) from tb_ReceiptDetail"), 0);
  VERIFY_NO_REPORTS(ui);
}

void TestReceiptStore::hostileTexts_data() {
  QTest::addColumn<QString>("text");
  QTest::newRow("quotes and SQL") << QString("O'Neil\"; drop table tb_User; -- ' or '1'='1");
  QTest::newRow("tab and line breaks") << QString("一\t二\r\n三\n");
  QTest::newRow("rare CJK and emoji") << QString("𪚥龘😀👨‍👩‍👧");
  QTest::newRow("control characters") << QString(
      "a\x01"
      "b\x07"
      "c\x1b[31m");
  QTest::newRow("percent and underscore") << QString("100%_\\x");
  QTest::newRow("long text") << QString("长").repeated(100000);
  QTest::newRow("right-to-left marks") << QString("abc\u202Edef\u200B");
}

void TestReceiptStore::hostileTexts() {
  QFETCH(QString, text);
  TempData data;
  TestUi ui;
  addStudent("S1", "张三");
  QVector<GridLine> rows(1);
  // Item and unit are kept to what the store's indexes carry (refused above).
  const bool fitsItem = text.size() <= 50;
  const QString item = fitsItem ? text : QString("课程");
  rows[0] = {item, item, "1", "10", "10.00", text};
  QVector<ReceiptDetail> ls = lines(rows);
  QCOMPARE(ls.size(), 1);
  ReceiptMain m = header("R1");
  m.totalMoney = "10.00";
  m.remark = text;
  m.payType = text;
  QVERIFY(StoreReceipt(m, ls));
  // Stored and read back exactly (the grid trims the ends of its cells).
  const QVector<QStringList> back = ReceiptLines("R1");
  QCOMPARE(back.size(), 1);
  // Grid fields come back trimmed, so a text that ends in a line break loses it.
  QCOMPARE(back[0].at(0), item.trimmed());
  QCOMPARE(back[0].at(1), item.trimmed());
  QCOMPARE(back[0].at(5), text.trimmed());
  DataSet ds;
  Database::GetQuery(ds, "select Remark, PayType from tb_ReceiptMain where ReceiptNO = ?", {"R1"});
  // Header fields are compared exactly, with no trimming.
  QCOMPARE(ds.AsString(0), text);
  QCOMPARE(ds.AsString(1), text);
  // The SQL-looking text was stored as data, so tb_User still has rows.
  QVERIFY(count("select count(*) from tb_User") > 0);  // nothing dropped
  VERIFY_NO_REPORTS(ui);
}

void TestReceiptStore::deleteOneAndMany() {
  TempData data;
  TestUi ui;
  // Four receipts, each with one line, as the final counts show.
  for (const char* no : {"N1", "N2", "N3", "N4"}) addReceipt(no, "2016-01-01 00:00:00", "S1");
  LoginState::Set("admin", "管理员", "管理员");
  // Deleting works whatever the letter case of the number.
  QVERIFY(DeleteReceipt("n1"));
  QVERIFY(DeleteReceipt("N1"));  // already gone: nothing to do, no failure
  // Deleting a list removes N2 and N3, leaving N4 with its one line.
  QVERIFY(DeleteReceipts({"N2", "N3"}));
  QCOMPARE(count("select count(*) from tb_ReceiptMain"), 1);
  QCOMPARE(count("select count(*) from tb_ReceiptDetail"), 1);
  LoginState::Clear();
  VERIFY_NO_REPORTS(ui);
}

void TestReceiptStore::changesNeedAnAdministrator_data() {
  QTest::addColumn<QString>("power");  // empty: nobody logged in
  QTest::newRow("ordinary user") << QStringLiteral("普通用户");
  QTest::newRow("nobody") << QString();
}

// The store and the marks refuse an edit, a delete and a void by anyone but an
// administrator, whoever calls them: the receipt stays as it was, in no bin and
// no log.
void TestReceiptStore::changesNeedAnAdministrator() {
  QFETCH(QString, power);
  TempData data;
  TestUi ui;
  addStudent("S1", "张三");
  QVector<GridLine> rows(1);
  rows[0] = {"A", "", "1", "10", "10.00", ""};
  // Adding needs no login, so both stores succeed before any login is set.
  QVERIFY(store("A0001", rows));  // anyone adds
  QVERIFY(store("A0002", rows));
  // An empty power runs the checks with nobody logged in.
  if (!power.isEmpty()) LoginState::Set("clerk", "收银员", power);
  const auto loggedOut = qScopeGuard([] { LoginState::Clear(); });

  rows[0] = {"Z", "", "2", "10", "20.00", ""};
  QVERIFY(!store("A0003", rows, "A0001"));
  QVERIFY(!DeleteReceipt("A0001"));
  QVERIFY(!DeleteReceipts({"A0001", "A0002"}));
  // A refused void and a refused entry edit both return the login tips text as their message.
  QCOMPARE(ReceiptMarks::Void("A0001", QStringLiteral("写错了")), LoginState::TipsText());
  ReceiptEntry::Input in;
  in.receiptNo = QStringLiteral("A0001");
  QCOMPARE(ReceiptEntry::Edit(in, "A0001").message, LoginState::TipsText());

  // Both receipts still exist with their original lines; none is voided or moved to the recycle
  // bin.
  QCOMPARE(count("select count(*) from tb_ReceiptMain"), 2);
  QCOMPARE(count("select count(*) from tb_ReceiptDetail where Product = 'A'"), 2);
  QCOMPARE(count("select count(*) from tb_ReceiptMain where Voided <> 0"), 0);
  QCOMPARE(count("select count(*) from tb_RecycleBin"), 0);
  VERIFY_NO_REPORTS(ui);
}

void TestReceiptStore::nextFreeNumberSkipsTakenOnes() {
  TempData data;
  TestUi ui;
  setNumbering("NO", "0", "0001");
  // The first free number is the composed one itself, and the stored running part stays 0001.
  QCOMPARE(NextFreeReceiptNO(), QString("NO0001"));
  QCOMPARE(ReceiptNumber::GetReceiptNOBeginNum(), QString("0001"));
  addReceipt("no0001", "2016-01-01 00:00:00", "S1");
  addReceipt("NO0002", "2016-01-01 00:00:00", "S1");
  addReceipt("NO0004", "2016-01-01 00:00:00", "S1");
  // no0001 and NO0002 are taken, whatever the letter case, so 0003 is the first free number and is
  // written back as the new running part.
  QCOMPARE(NextFreeReceiptNO(), QString("NO0003"));
  QCOMPARE(ReceiptNumber::GetReceiptNOBeginNum(), QString("0003"));
  // Other desks took a long run of numbers meanwhile (more than one look covers).
  for (int n = 3; n <= 40; ++n)
    if (n != 4)
      addReceipt(QStringLiteral("NO%1").arg(n, 4, 10, QLatin1Char('0')), "2016-01-01 00:00:00",
                 "S1");
  // Numbers 3 to 40 are all taken now, so the first free one is 41, and it is written back as
  // well.
  QCOMPARE(NextFreeReceiptNO(), QString("NO0041"));
  QCOMPARE(ReceiptNumber::GetReceiptNOBeginNum(), QString("0041"));
  VERIFY_NO_REPORTS(ui);
}

void TestReceiptStore::listIsNewestFirstAndNeedsStudent() {
  TempData data;
  TestUi ui;
  addStudent("S1", "张三");
  addReceipt("R1", "2016-01-01 08:00:00", "S1", 150);
  // R2's card belongs to no student, so R2 is left out of the list.
  addReceipt("R2", "2016-01-02 08:00:00", "gone", 10);
  // Card "s1" in lower case still matches student S1, and 0.375 is shown rounded as 0.38.
  addReceipt("R3", "2015-12-31 08:00:00", "s1", 0.375);
  const QVector<QStringList> rows = ReceiptList("全部单据", Clock::now());
  // Newest first means last added first: R3 comes before R1 although its date is earlier. Each row
  // starts with a running row number from 1.
  QCOMPARE(rows.size(), 2);
  QCOMPARE(rows[0], QStringList({"1", "R3", "2015-12-31 08:00:00", "0.38", "S1", "张三", "现金", "",
                                 "", "", "", ""}));
  QCOMPARE(rows[1].mid(0, 4), QStringList({"2", "R1", "2016-01-01 08:00:00", "150.00"}));
  // The caption's count goes its own way through the tables: the same rule.
  QCOMPARE(ReceiptListCount("全部单据", Clock::now()), 2);
  VERIFY_NO_REPORTS(ui);
}

void TestReceiptStore::listByRange() {
  TempData data;
  TestUi ui;
  addStudent("S1", "张三");
  // Receipts placed on either side of each range bound test that both ends are inclusive to the
  // second.
  addReceipt("Jan31", "2016-01-31 23:59:59", "S1");
  addReceipt("Feb01", "2016-02-01 00:00:00", "S1");
  addReceipt("Feb15", "2016-02-15 12:00:00", "S1");
  addReceipt("Feb29", "2016-02-29 23:59:59", "S1");
  addReceipt("Mar01", "2016-03-01 00:00:00", "S1");
  addReceipt("NoStudent", "2016-02-15 12:00:00", "gone");
  auto numbers = [](const QString& filter, const QDateTime& now) {
    QStringList out;
    for (const QStringList& r : ReceiptList(filter, now)) out << r[1];
    // The lambda also requires ReceiptListCount to agree with the list and returns a marker list
    // otherwise.
    if (ReceiptListCount(filter, now) != out.size()) return QStringList{"count differs"};
    return out;
  };
  const QDateTime feb15(QDate(2016, 2, 15), QTime(9, 0));
  // Feb29 at 23:59:59 is in February, Jan31 and Mar01 are not, and NoStudent is dropped for its
  // missing student.
  QCOMPARE(numbers("当月单据", feb15), QStringList({"Feb29", "Feb15", "Feb01"}));
  QCOMPARE(numbers("当天单据", feb15), QStringList({"Feb15"}));
  // 14 February ±15 days spans 30 January to 29 February, so Jan31 and Feb29 are in and Mar01 is
  // out.
  QCOMPARE(numbers("最近一个月单据", QDateTime(QDate(2016, 2, 14), QTime(9, 0))),
           QStringList({"Feb29", "Feb15", "Feb01", "Jan31"}));
  // All five receipts that have a student; NoStudent is excluded.
  QCOMPARE(numbers("全部单据", feb15).size(), 5);
  VERIFY_NO_REPORTS(ui);
}

void TestReceiptStore::findStudent() {
  TempData data;
  TestUi ui;
  addStudent("S1", "李四", "一中", "123");
  addStudent("S2", "李四", "二中");
  addStudent("AB7", "Tom");
  // FindStudent takes either a card number or a name.
  auto s = FindStudent("S2");
  QVERIFY(s);
  QCOMPARE(s->name, QStringLiteral("李四"));
  QCOMPARE(s->school, QStringLiteral("二中"));
  s = FindStudent("李四");  // two of that name: the first entered
  QVERIFY(s);
  QCOMPARE(s->cardNo, QString("S1"));
  QCOMPARE(s->phone, QString("123"));
  QCOMPARE(s->addr, QStringLiteral("地址S1"));
  s = FindStudent("ab7");  // letter case ignored
  QVERIFY(s);
  QCOMPARE(s->cardNo, QString("AB7"));
  QCOMPARE(FindStudent("tom")->cardNo, QString("AB7"));
  // Card numbers must match whole, so "S" finds neither S1 nor S2; a trailing quote also finds
  // nothing and raises no report.
  QVERIFY(!FindStudent("S"));
  QVERIFY(!FindStudent("S1'"));
  VERIFY_NO_REPORTS(ui);
}

// The look-ups that run on every keystroke or for every add must not scan.
void TestReceiptStore::lookupsUseIndexes() {
  TempData data;
  TestUi ui;
  QVERIFY(Database::OpenConnection(3, QString()));
  // On a server the plan text is lowercased, and index names are matched with blanks around them.
  if (data.onServer()) {
    // The tables are tiny, so the server would scan them anyway; with scans
    // ruled out the plan shows whether an index can serve the look-up.
    auto plan = [](const QString& sql) {
      QSqlQuery q(Database::Connection());
      // Sequential scans are turned off only for this explain and are reset after it, so the
      // connection goes back to normal.
      q.exec("set enable_seqscan = off");
      q.exec("explain " + sql);
      QStringList out;
      while (q.next()) out << q.value(0).toString();
      q.exec("reset enable_seqscan");
      return out.join(" | ").toLower();
    };
    const QString card = plan("select * from vb_Student a where a.StudentCardNo = 'x'");
    QVERIFY2(card.contains(" ix_student_cardno "), qPrintable(card));
    const QString name = plan("select * from vb_Student a where a.StudentName = 'x'");
    QVERIFY2(name.contains(" ix_student_name "), qPrintable(name));
    const QString no = plan("select ReceiptNO from tb_ReceiptMain where ReceiptNO = 'x'");
    QVERIFY2(no.contains(" tb_receiptmain_receiptno_key "), qPrintable(no));
    return;
  }
  auto plan = [](const QString& sql) {
    QSqlQuery q(Database::Connection());
    q.exec("explain query plan " + sql);
    QStringList out;
    while (q.next()) out << q.value(3).toString();
    return out.join(" | ");
  };
  const QString card = plan("select * from vb_Student a where a.StudentCardNo = 'x'");
  QVERIFY2(card.contains("USING INDEX ix_Student_CardNo"), qPrintable(card));
  const QString name = plan("select * from vb_Student a where a.StudentName = 'x'");
  QVERIFY2(name.contains("USING INDEX ix_Student_Name"), qPrintable(name));
  const QString no = plan("select ReceiptNO from tb_ReceiptMain where ReceiptNO = 'x'");
  // A covering index answers the number look-up without reading the table's rows.
  QVERIFY2(no.contains("USING COVERING INDEX"), qPrintable(no));
  const QString list = plan(
      "select a.ReceiptNO from tb_ReceiptMain a, tb_Student b where a.CardNo = b.StudentCardNo "
      "order by a.ID desc");
  // No temporary B-tree means the order by ID is served from an index rather than a separate sort.
  QVERIFY2(!list.contains("TEMP B-TREE"), qPrintable(list));
}

void TestReceiptStore::searchProduct() {
  TempData data;
  TestUi ui;
  addProduct("YW", "语文", "课时", 150, "基础");
  addProduct("SX", "数学", "学期", 0.125);
  addProduct("EN", "O'Neil English", "课时", 99.5);
  addProduct("SX2", "数学提高", "学期", 200);
  auto names = [](const QString& text, int limit = kPickerLimit) {
    QStringList out;
    for (const QStringList& r : SearchProduct(text, limit)) out << r[1];
    return out;
  };
  // An empty search lists every product, newest added first.
  QCOMPARE(names(""), QStringList({"数学提高", "O'Neil English", "数学", "语文"}));
  // The search text is trimmed and matches part of the name.
  QCOMPARE(names(" 数学 "), QStringList({"数学提高", "数学"}));
  QCOMPARE(names("sx"), QStringList({"数学提高", "数学"}));  // code, letter case ignored
  QCOMPARE(names("o'neil"), QStringList({"O'Neil English"}));
  // A percent sign in the text acts as a wildcard, so "数%高" matches "数学提高".
  QCOMPARE(names("数%高"), QStringList({"数学提高"}));
  // The limit cuts the list after the newest rows.
  QCOMPARE(names("", 2), QStringList({"数学提高", "O'Neil English"}));
  // A result row holds the code, name, unit, the price with at least two decimals, and the last
  // field given when adding.
  QCOMPARE(SearchProduct("语文")[0], QStringList({"YW", "语文", "课时", "150.00", "基础"}));
  QCOMPARE(SearchProduct("SX")[1][3], QString("0.125"));  // every decimal the price has
  VERIFY_NO_REPORTS(ui);
}

QTEST_GUILESS_MAIN(TestReceiptStore)
#include "tst_receiptstore.moc"
