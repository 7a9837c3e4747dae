// The data layer's behaviours, run once on the SQLite file and once on a fresh
// PostgreSQL database: the same test functions, two fixtures.
#include <QComboBox>
#include <QtTest>

#include "ComboFill.h"
#include "Database.h"
#include "LoginUsers.h"
#include "NameListStore.h"
#include "PgTestServer.h"
#include "ServerConnection.h"

// Each slot runs against whichever engine the constructor is given. The two subclasses fix that
// engine, and main runs both through RunOnBothEngines.
class EngineTests : public QObject {
  Q_OBJECT
 public:
  explicit EngineTests(Engine engine) : engine_(engine) {}

 private slots:
  void initTestCase();
  void newDatabaseHasFixedRows();
  void textIgnoresLetterCase_data();
  void textIgnoresLetterCase();
  void existsWithAndWithoutCase();
  void receiptNumberUniqueIgnoringCase();
  void takenNumberRefusedQuietly();
  void reservedColumnAndAmounts();
  void dateRanges_data();
  void dateRanges();
  void salesGroupingAndReceiptList();
  void studentView();
  void nameListsAndDirectLogin();
  void logins();
  void changesAndTransactions();
  void errorReportsWithoutSecrets();
  void resultSurvivesOtherStatements();

 private:
  Engine engine_;
};

// Each test opens its own EngineData for the engine and fails with its error text when it is not
// ok.
#define ENGINE_DATA(var)   \
  EngineData var(engine_); \
  QVERIFY2(var.ok(), qPrintable(var.error()))

namespace {
// The total is written with two decimals, so 10 becomes "10.00". The pay type is always the same.
bool addReceipt(const QString& no, const QString& date, const QString& cardNo, double total) {
  return Database::InsertSql(
      "insert into tb_ReceiptMain(ReceiptNO, ReceiptDate, CardNo, PayType, TotalMoney) "
      "values(?, ?, ?, ?, ?)",
      {no, date, cardNo, QStringLiteral("现金"), QString::number(total, 'f', 2)});
}
// "index" is quoted because it is a reserved word in SQL. The unit is fixed, the remark is empty
// and the three Money columns are 0.
bool addLine(int index, const QString& no, const QString& product, const QString& price,
             const QString& num, const QString& subTotal) {
  return Database::InsertSql(
      "insert into tb_ReceiptDetail(\"index\", ReceiptNO, Product, ProUnit, Price, Num, "
      "SubTotal, Remark, Money3, Money2, Money1) values(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
      {index, no, product, QStringLiteral("课时"), price, num, subTotal, QString(), "0", "0", "0"});
}
// The school defaults to 0. The major, teacher and study-time ids are always 0.
bool addStudent(const QString& cardNo, const QString& name, int schoolId = 0) {
  return Database::InsertSql(
      "insert into tb_Student(SchoolID, MajorID, TeacherID, StudyTimeID, Sex, StudentCardNo, "
      "StudentName, Phone, QQ, IDcard, Addr) values(?, 0, 0, 0, ?, ?, ?, '', '', '', '')",
      {schoolId, QStringLiteral("女"), cardNo, name});
}
}  // namespace

// A long list reads its rows between other work on the same connection.
void EngineTests::resultSurvivesOtherStatements() {
  // Adds 300 schools in one transaction, with names ending in a three-digit number from 001 to
  // 300.
  ENGINE_DATA(data);
  TestUi ui;
  {
    Database::Transaction tx;
    for (int i = 1; i <= 300; ++i)
      QVERIFY(Database::InsertSql("insert into tb_School(Name) values(?)",
                                  {QString("学校%1").arg(i, 3, 10, QLatin1Char('0'))}));
    QVERIFY(tx.Commit());
  }
  DataSet ds;
  Database::GetQuery(ds, "select Name from tb_School order by ID");
  QStringList names;
  // At k 0, 50 and so on up to 250, the loop counts schools and inserts a major while the result
  // is still being read. That happens 6 times, which gives the count of 6 below.
  for (int k = 0; !ds.Eof(); ds.Next(), ++k) {
    names << ds.AsString(0);
    if (k % 50 == 0) {
      QCOMPARE(Database::GetStringList("select count(*) from tb_School"), QStringList{"300"});
      QVERIFY(Database::InsertSql("insert into tb_Major(Name) values(?)", {names.last()}));
    }
  }
  QCOMPARE(names.size(), 300);
  QCOMPARE(names.last(), QString("学校300"));
  QCOMPARE(Database::GetStringList("select count(*) from tb_Major where Name like ?", {"学校%"}),
           QStringList{"6"});
  VERIFY_NO_REPORTS(ui);
}

void EngineTests::initTestCase() {
  if (engine_ == Engine::Pgsql) REQUIRE_PG_SERVER();
}

// A fresh database must report no connection problem and hold its seed rows. CurrentKind reads
// "access" for the SQLite file.
void EngineTests::newDatabaseHasFixedRows() {
  ENGINE_DATA(data);
  TestUi ui;
  const QString problem = Database::DescribeConnectionProblem();
  QVERIFY2(problem.isEmpty(), qPrintable(problem));
  QCOMPARE(Database::CurrentKind(),
           engine_ == Engine::Pgsql ? QString("pgsql") : QString("access"));
  QCOMPARE(
      Database::GetStringList("select Content from tb_Setting where Item = ?", {"DirectLogin"}),
      QStringList{"0"});
  QCOMPARE(Database::GetStringList("select UserName from tb_User where Power = ? and Status = ?",
                                   {"管理员", "有效"}),
           QStringList{"admin"});
  QCOMPARE(Database::GetStringList("select ReceiptTitle from tb_PrintSetting where id = 1"),
           QStringList{"收 款 收 据"});
  QCOMPARE(Database::GetStringList("select Name from tb_PayType order by ID"),
           (QStringList{"现金", "微信", "支付宝", "银行卡"}));
  DataSet ds;
  Database::GetQuery(ds, "select BottomRemark from tb_PrintSetting where id = ?", {1});
  QVERIFY(ds.AsString(0).contains("\r\n"));  // line breaks survive
  VERIFY_NO_REPORTS(ui);
}

// The data adds "Alpha One", "alpha one", "O'Neil" and a fourth school, plus the major "o'neil".
// The two Alpha names group together, which gives counts of 2, 1 and 1. The join pairs "O'Neil"
// with "o'neil" even though their case differs.
void EngineTests::textIgnoresLetterCase_data() {
  QTest::addColumn<QString>("sql");
  QTest::addColumn<QVariantList>("params");
  QTest::addColumn<QStringList>("expected");
  QTest::newRow("=") << "select Name from tb_School where Name = ? order by ID"
                     << QVariantList{"ALPHA one"} << QStringList{"Alpha One", "alpha one"};
  QTest::newRow("like") << "select Name from tb_School where Name like ? order by ID"
                        << QVariantList{"%LPHA%"} << QStringList{"Alpha One", "alpha one"};
  QTest::newRow("lower()") << "select Name from tb_School where lower(Name) = lower(?) order by ID"
                           << QVariantList{"O'NEIL"} << QStringList{"O'Neil"};
  QTest::newRow("group by")
      << "select count(*) as n from tb_School group by Name order by count(*) desc"
      << QVariantList{} << QStringList{"2", "1", "1"};
  QTest::newRow("in a join") << "select s.Name from tb_School s, tb_Major m where s.Name = m.Name"
                             << QVariantList{} << QStringList{"O'Neil"};
}

void EngineTests::textIgnoresLetterCase() {
  QFETCH(QString, sql);
  QFETCH(QVariantList, params);
  QFETCH(QStringList, expected);
  ENGINE_DATA(data);
  TestUi ui;
  // The quote in O'Neil goes in as a bound value, so it needs no escaping.
  for (const QString n : {"Alpha One", "alpha one", "O'Neil", "贝塔"})
    QVERIFY(Database::InsertSql("insert into tb_School(Name) values(?)", {n}));
  QVERIFY(Database::InsertSql("insert into tb_Major(Name) values(?)", {"o'neil"}));
  QCOMPARE(Database::GetStringList(sql, params), expected);
  VERIFY_NO_REPORTS(ui);
}

void EngineTests::existsWithAndWithoutCase() {
  ENGINE_DATA(data);
  TestUi ui;
  // With the fourth argument true, "ADMIN" finds the admin user. With it false, only the exact
  // "admin" does.
  QVERIFY(Database::Exists("tb_User", "UserName", "ADMIN", true));
  QVERIFY(!Database::Exists("tb_User", "UserName", "ADMIN", false));
  QVERIFY(Database::Exists("tb_User", "UserName", "admin", false));
  QVERIFY(!Database::Exists("tb_User", "UserName", "O'Neil", true));
  VERIFY_NO_REPORTS(ui);
}

// A number that differs from a stored one only in letter case is refused as a duplicate. The
// refusal gives exactly one error report from ExecSql, and only the first row stays.
void EngineTests::receiptNumberUniqueIgnoringCase() {
  ENGINE_DATA(data);
  TestUi ui;
  QVERIFY(addReceipt("a0005", "2026-01-01 10:00:00", "S1", 10));
  QVERIFY(Database::Exists("tb_ReceiptMain", "ReceiptNO", "A0005", true));
  ui.expectReports = true;
  QVERIFY(!addReceipt("A0005", "2026-01-01 10:00:00", "S1", 10));
  QCOMPARE(ui.count(UiHandler::Kind::ErrorReport), 1);
  QVERIFY(ui.lastText().startsWith("函数名：ExecSql"));
  QCOMPARE(Database::GetStringList("select ReceiptNO from tb_ReceiptMain"), QStringList{"a0005"});
}

// How a store that races another desk for one number finds out without an
// error report: the insert changes no row.
void EngineTests::takenNumberRefusedQuietly() {
  ENGINE_DATA(data);
  TestUi ui;
  // Both engines accept "on conflict do nothing", so a duplicate number changes no row instead of
  // raising an error.
  const QString insert =
      "insert into tb_ReceiptMain(ReceiptNO, ReceiptDate, TotalMoney) values(?, ?, ?) "
      "on conflict do nothing";
  QVERIFY(Database::InsertSql(insert, {"a0005", "2026-01-01 10:00:00", "1.00"}));
  // InsertSql gives false when no row went in, and ExecSqlCount gives 0. Neither makes a report.
  QVERIFY(!Database::InsertSql(insert, {"A0005", "2026-01-01 11:00:00", "2.00"}));
  QCOMPARE(Database::ExecSqlCount(insert, {"A0005", "2026-01-01 11:00:00", "2.00"}), 0);
  QVERIFY(Database::InsertSql(insert, {"A0006", "2026-01-01 11:00:00", "2.00"}));
  // Amounts read back without trailing zeros, so 1.00 reads as "1".
  QCOMPARE(Database::GetStringList("select TotalMoney from tb_ReceiptMain order by ID"),
           (QStringList{"1", "2"}));
  VERIFY_NO_REPORTS(ui);
}

void EngineTests::reservedColumnAndAmounts() {
  ENGINE_DATA(data);
  TestUi ui;
  // The lines go in with index 2 first. Reading them ordered by "index" must still give index 1
  // first.
  QVERIFY(addLine(2, "R1", "钢琴", "150.00", "2.00", "300.00"));
  QVERIFY(addLine(1, "R1", "O'Neil", "0.10", "3.00", "0.30"));
  DataSet ds;
  Database::GetQuery(ds,
                     "select \"index\", Product, Num, Price, SubTotal from tb_ReceiptDetail "
                     "where ReceiptNO = ? order by \"index\"",
                     {"r1"});
  QCOMPARE(ds.RecordCount(), 2);
  QCOMPARE(ds.AsString("index"), QString("1"));
  QCOMPARE(ds.AsString("Product"), QString("O'Neil"));
  // 0.30 reads as "0.3", and the sum 300.00 + 0.30 reads as "300.3".
  QCOMPARE(ds.AsString("SubTotal"), QString("0.3"));
  ds.Next();
  QCOMPARE(ds.AsString("Num"), QString("2"));  // as the store renders 2.00
  QCOMPARE(ds.AsFloat("Price"), 150.0);
  QCOMPARE(Database::GetStringList("select sum(SubTotal) as s from tb_ReceiptDetail"),
           QStringList{"300.3"});
  VERIFY_NO_REPORTS(ui);
}

// BETWEEN includes both ends. So a range that starts at D4's last second and ends at D5's first
// second returns both, and the leap month's range reaches D4 on its 29th day.
void EngineTests::dateRanges_data() {
  QTest::addColumn<QString>("from");
  QTest::addColumn<QString>("to");
  QTest::addColumn<QStringList>("expected");
  QTest::newRow("one day") << "2016-02-15 00:00:00"
                           << "2016-02-15 23:59:59" << QStringList{"D2", "D3"};
  QTest::newRow("leap month") << "2016-02-01 00:00:00"
                              << "2016-02-29 23:59:59" << QStringList{"D1", "D2", "D3", "D4"};
  QTest::newRow("bounds are inclusive") << "2016-02-29 23:59:59"
                                        << "2016-03-01 00:00:00" << QStringList{"D4", "D5"};
}

// Five receipts fall on the first day, the middle and the end of the leap month, plus the first
// moment after it. Each row selects the receipts in its range.
void EngineTests::dateRanges() {
  QFETCH(QString, from);
  QFETCH(QString, to);
  QFETCH(QStringList, expected);
  ENGINE_DATA(data);
  TestUi ui;
  QVERIFY(addReceipt("D1", "2016-02-01 00:00:00", "S1", 1));
  QVERIFY(addReceipt("D2", "2016-02-15 08:30:00", "S1", 1));
  QVERIFY(addReceipt("D3", "2016-02-15 23:59:59", "S1", 1));
  QVERIFY(addReceipt("D4", "2016-02-29 23:59:59", "S1", 1));
  QVERIFY(addReceipt("D5", "2016-03-01 00:00:00", "S1", 1));
  QCOMPARE(Database::GetStringList("select ReceiptNO from tb_ReceiptMain where ReceiptDate "
                                   "between ? and ? order by ReceiptDate",
                                   {from, to}),
           expected);
  // read back in the form it was written
  QCOMPARE(
      Database::GetStringList("select ReceiptDate from tb_ReceiptMain where ReceiptNO = ?", {"D2"}),
      QStringList{"2016-02-15 08:30:00"});
  VERIFY_NO_REPORTS(ui);
}

// Grouping ignores letter case, so "Piano" and "piano" in March form one group: Num 2 + 2 = 4,
// SubTotal 300 + 300 = 600, two lines. The other product's 150 comes second, and N3 in April falls
// outside the range.
void EngineTests::salesGroupingAndReceiptList() {
  ENGINE_DATA(data);
  TestUi ui;
  QVERIFY(addStudent("S001", "张三"));
  QVERIFY(addReceipt("N1", "2016-03-01 09:00:00", "s001", 450));
  QVERIFY(addLine(1, "N1", "Piano", "150.00", "2.00", "300.00"));
  QVERIFY(addLine(2, "N1", "钢琴", "150.00", "1.00", "150.00"));
  QVERIFY(addReceipt("N2", "2016-03-02 09:00:00", "S001", 300));
  QVERIFY(addLine(1, "N2", "piano", "150.00", "2.00", "300.00"));
  QVERIFY(addReceipt("N3", "2016-04-02 09:00:00", "S001", 100));
  QVERIFY(addLine(1, "N3", "Piano", "100.00", "1.00", "100.00"));

  DataSet ds;
  Database::GetQuery(ds,
                     "select d.Product, d.ProUnit, d.Price, sum(d.Num) as Num, "
                     "sum(d.SubTotal) as SubTotal, count(*) as Lines "
                     "from tb_ReceiptDetail d, tb_ReceiptMain m "
                     "where d.ReceiptNO = m.ReceiptNO and m.ReceiptDate between ? and ? "
                     "group by d.Product, d.ProUnit, d.Price order by sum(d.SubTotal) desc",
                     {"2016-03-01 00:00:00", "2016-03-31 23:59:59"});
  QCOMPARE(ds.RecordCount(), 2);
  QCOMPARE(ds.AsString("Product").toLower(), QString("piano"));
  QCOMPARE(ds.AsString("Num"), QString("4"));
  QCOMPARE(ds.AsFloat("SubTotal"), 600.0);
  QCOMPARE(ds.AsString("Lines"), QString("2"));
  ds.Next();
  QCOMPARE(ds.AsString("Product"), QString("钢琴"));

  // the receipt list: every column of both tables, read by plain names
  Database::GetQuery(ds,
                     "select * from tb_ReceiptMain a, tb_Student b "
                     "where a.CardNo = b.StudentCardNo order by a.ID desc");
  QCOMPARE(ds.RecordCount(), 3);
  QCOMPARE(ds.AsString("ReceiptNO"), QString("N3"));
  QCOMPARE(ds.AsString("StudentName"), QString("张三"));
  QCOMPARE(ds.AsString("TotalMoney"), QString("100"));
  VERIFY_NO_REPORTS(ui);
}

// Card "s9" finds the student stored as "S9". MajorID 0 matches no major, so MajorName reads
// empty, and after its school is deleted, SchoolName reads as empty text too.
void EngineTests::studentView() {
  ENGINE_DATA(data);
  TestUi ui;
  QVERIFY(Database::InsertSql("insert into tb_School(Name) values(?)", {"一中"}));
  const int school = Database::GetStringList("select ID from tb_School").value(0).toInt();
  QVERIFY(addStudent("S9", "李四", school));
  DataSet ds;
  Database::GetQuery(ds, "select * from vb_Student where StudentCardNo = ?", {"s9"});
  QCOMPARE(ds.RecordCount(), 1);
  QVERIFY(ds.FieldIndex("aID") >= 0);
  QCOMPARE(ds.AsString("SchoolName"), QString("一中"));
  QCOMPARE(ds.AsString("MajorName"), QString());
  QVERIFY(Database::DeleteSql("delete from tb_School where ID = ?", {school}));
  QCOMPARE(Database::GetStringList("select SchoolName from vb_Student"), QStringList{""});
  VERIFY_NO_REPORTS(ui);
}

// Starts with three teachers. Deleting the first leaves two, and adding one more makes three,
// which is the combo count below. A second delete of the same ID returns false.
void EngineTests::nameListsAndDirectLogin() {
  ENGINE_DATA(data);
  TestUi ui;
  using namespace NameListStore;
  using namespace LoginUsers;
  QVERIFY(InsertName(NameList::Teacher, "甲"));
  QVERIFY(InsertName(NameList::Teacher, "Zed"));
  QVERIFY(InsertName(NameList::Teacher, "乙"));
  QVERIFY(NameExists(NameList::Teacher, "zED"));
  const QString id =
      Database::GetStringList("select ID from tb_Teacher where Name = ?", {"甲"}).value(0);
  QVERIFY(DeleteName(NameList::Teacher, id));
  QVERIFY(!DeleteName(NameList::Teacher, id));
  QVERIFY(InsertName(NameList::Teacher, "丙"));
  QVERIFY(UpdateName(
      NameList::Teacher,
      Database::GetStringList("select ID from tb_Teacher where Name = ?", {"zed"}).value(0),
      "Zoe"));
  QComboBox ids, names;
  ComboFill::BindIdComboBox(NameList::Teacher, &ids);
  ComboFill::BindNameComboBox(NameList::Teacher, &names);
  QCOMPARE(names.count(), 3);
  // Item i of the id combo must name the same teacher as item i of the name combo.
  for (int i = 0; i < ids.count(); ++i)
    QCOMPARE(Database::GetStringList("select Name from tb_Teacher where ID = ?",
                                     {ids.itemText(i).toInt()}),
             QStringList{names.itemText(i)});
  QVERIFY(!GetDirectLogin());
  QVERIFY(SetDirectLogin(true));
  QVERIFY(GetDirectLogin());
  // The setting is stored as "-1" when on, and the lowercase item name still finds it.
  QCOMPARE(
      Database::GetStringList("select Content from tb_Setting where Item = ?", {"directlogin"}),
      QStringList{"-1"});
  VERIFY_NO_REPORTS(ui);
}

// The user name matches in any case, but the password must match exactly. The seeded admin logs in
// with an empty password.
void EngineTests::logins() {
  ENGINE_DATA(data);
  TestUi ui;
  QVERIFY(LoginUsers::InsertUser("Clerk", "王五", "Secret", "普通用户", "有效"));
  QVERIFY(LoginUsers::CheckLogin("CLERK", "Secret").has_value());
  QVERIFY(!LoginUsers::CheckLogin("clerk", "secret").has_value());
  QVERIFY(LoginUsers::CheckLogin("Admin", "").has_value());
  VERIFY_NO_REPORTS(ui);
}

void EngineTests::changesAndTransactions() {
  ENGINE_DATA(data);
  TestUi ui;
  // UpdateSql gives false when no row matches, here ID 999. The seed holds four pay types, so
  // ExecSqlCount reports 4.
  QVERIFY(!Database::UpdateSql("update tb_School set Name = ? where ID = ?", {"x", 999}));
  QCOMPARE(Database::ExecSqlCount("update tb_PayType set Name = Name || ?", {"!"}), 4);
  {
    // Leaving the block without Commit undoes both inserts.
    Database::Transaction t;
    QVERIFY(t.ok());
    QVERIFY(addReceipt("T1", "2026-01-01 10:00:00", "S1", 5));
    QVERIFY(addLine(1, "T1", "x", "5.00", "1.00", "5.00"));
  }  // not committed: neither header nor line
  QCOMPARE(Database::GetStringList("select count(*) from tb_ReceiptMain"), QStringList{"0"});
  QCOMPARE(Database::GetStringList("select count(*) from tb_ReceiptDetail"), QStringList{"0"});
  {
    Database::Transaction t;
    QVERIFY(addReceipt("T1", "2026-01-01 10:00:00", "S1", 5));
    QVERIFY(addLine(1, "T1", "x", "5.00", "1.00", "5.00"));
    QVERIFY(t.Commit());
  }
  QCOMPARE(Database::GetStringList("select ReceiptNO from tb_ReceiptDetail"), QStringList{"T1"});
  VERIFY_NO_REPORTS(ui);
}

// Each failed statement gives one report, which starts with the function name and the exception
// class. A failed GetQuery leaves ds inactive. No report may carry the server password or a
// "password=" key.
void EngineTests::errorReportsWithoutSecrets() {
  ENGINE_DATA(data);
  TestUi ui;
  ui.expectReports = true;
  QVERIFY(!Database::ExecSql("update no_such_table set x = 1"));
  QVERIFY(ui.lastText().startsWith("函数名：ExecSql\r异常类名：EDatabaseError\r异常信息："));
  DataSet ds;
  Database::GetQuery(ds, "select nothing from tb_School");
  QVERIFY(!ds.Active());
  QVERIFY(ui.lastText().startsWith("函数名：GetQuery"));
  QCOMPARE(ui.count(UiHandler::Kind::ErrorReport), 2);
  const QString password = PgServer::shared().password;
  for (const auto& s : ui.shown()) {
    if (engine_ == Engine::Pgsql) QVERIFY(!s.text.contains(password));
    QVERIFY(!s.text.contains("password="));
  }
  // the connection is still good after a failed statement
  QVERIFY(Database::Exists("tb_User", "UserName", "admin", true));
}

// Runs every EngineTests slot on the SQLite file.
class SqliteEngine : public EngineTests {
  Q_OBJECT
 public:
  SqliteEngine() : EngineTests(Engine::Sqlite) {}
};

// Runs every EngineTests slot on a PostgreSQL database.
class PgsqlEngine : public EngineTests {
  Q_OBJECT
 public:
  PgsqlEngine() : EngineTests(Engine::Pgsql) {}
};

// Runs both engine fixtures in one process.
int main(int argc, char** argv) {
  return RunOnBothEngines<SqliteEngine, PgsqlEngine>(argc, argv);
}

#include "tst_engines.moc"
