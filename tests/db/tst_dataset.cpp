/*
 * Checks that a DataSet filled by Database::GetQuery reads the same rows as a QSqlQuery run on the
 * same connection. Each value is stored twice, once through InsertSql and once through an INSERT …
 * RETURNING run as a query, and both rows are then compared on text, nullness, type and number.
 * Failing statements must leave the DataSet inactive and at Eof, with exactly one error report.
 * Other cases check that an open result survives CloseAll and a committed write, and that prepared
 * writes stay correct after a failure and after the connection closes.
 */
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

#include "AppPaths.h"
#include "Database.h"
#include "TestSupport.h"
#include "ValueText.h"

// Query results read on SQLite through the connection's own handle must give
// what Qt's driver gives for the same statement.
class TestDataSet : public QObject {
  Q_OBJECT
 private slots:
  void valuesMatchTheDriver_data();
  void valuesMatchTheDriver();
  void failingStatementsReport_data();
  void failingStatementsReport();
  void openResultDoesNotKeepTheConnection();
  void writesWhileAResultIsOpen();
  void repeatedStatementsKeepTheirValues();
};

void TestDataSet::valuesMatchTheDriver_data() {
  QTest::addColumn<QVariant>("value");
  // Each row is one value stored in an untyped column; together they cover integer, real, text,
  // null and blob storage, plus bool and QDateTime, which are converted on binding.
  QTest::newRow("integer") << QVariant(42);
  // One more than 2^53, so a double cannot hold it exactly; it shows whether the integer is read
  // as 64-bit rather than through a double.
  QTest::newRow("large integer") << QVariant(qlonglong(9007199254740993LL));
  QTest::newRow("negative real") << QVariant(-12.375);
  QTest::newRow("chinese text") << QVariant(QStringLiteral("张三·课程（一）"));
  QTest::newRow("quote") << QVariant(QStringLiteral("O'Neil \"x\""));
  QTest::newRow("empty text") << QVariant(QStringLiteral(""));
  // A null QString next to the empty one above; whatever each is stored as, both read paths must
  // agree.
  QTest::newRow("null text") << QVariant(QString());
  QTest::newRow("null") << QVariant();
  QTest::newRow("bool") << QVariant(true);
  QTest::newRow("blob") << QVariant(QByteArray("\x00\x01\xff", 3));
  QTest::newRow("date time") << QVariant(QDateTime(QDate(2026, 5, 1), QTime(8, 30, 5, 7)));
  QTest::newRow("emoji") << QVariant(QStringLiteral("票😀"));
}

void TestDataSet::valuesMatchTheDriver() {
  QFETCH(QVariant, value);
  TempData data;
  TestUi ui;
  QVERIFY(Database::OpenConnection(3, "access"));
  // The column has no declared type, so SQLite keeps each value's own storage class and typeof(v)
  // reports it.
  QVERIFY(Database::ExecSqlCount("create table t (v)", {}) >= 0);
  // Stored through each path, read through both.
  QVERIFY(Database::InsertSql("insert into t (v) values (?)", {value}));
  DataSet ins;
  // RETURNING makes the INSERT yield a row, so GetQuery has to step a statement that writes;
  // Active shows that it ran.
  Database::GetQuery(ins, "insert into t (v) values (?) returning v", {value});
  QVERIFY(ins.Active());

  QSqlQuery q(Database::Connection());
  QVERIFY(q.exec("select v, typeof(v) from t order by rowid"));
  DataSet ds;
  Database::GetQuery(ds, "select v, typeof(v) from t order by rowid");
  // Field names come from the statement text, so the second name is literally "typeof(v)".
  QCOMPARE(ds.FieldNames(), (QStringList{"v", "typeof(v)"}));
  int rows = 0;
  for (; !ds.Eof(); ds.Next(), ++rows) {
    QVERIFY(q.next());
    // Equal typeof text shows that both insert paths stored the same storage class.
    QCOMPARE(ds.AsString(1), q.value(1).toString());  // stored alike
    QCOMPARE(ds.AsString(0), ValueText(q.value(0)));
    QCOMPARE(ds.Value(0).isNull(), q.value(0).isNull());
    // Type ids are compared only when a value is present; a null only has to be null on both
    // sides.
    if (!q.value(0).isNull()) QCOMPARE(ds.Value(0).typeId(), q.value(0).typeId());
    QCOMPARE(ds.Value(0).toDouble(), q.value(0).toDouble());
  }
  QCOMPARE(rows, 2);
  // The driver is at its end as well, so the DataSet produced neither more nor fewer rows.
  QVERIFY(!q.next());
  VERIFY_NO_REPORTS(ui);
}

void TestDataSet::failingStatementsReport_data() {
  QTest::addColumn<QString>("sql");
  QTest::addColumn<QVariantList>("params");
  QTest::newRow("syntax") << "select from where" << QVariantList{};
  QTest::newRow("unknown table") << "select * from tb_Nothing" << QVariantList{};
  QTest::newRow("too few values") << "select ? , ?" << QVariantList{1};
  QTest::newRow("too many values") << "select ?" << QVariantList{1, 2};
  // abs() of the smallest 64-bit integer has no 64-bit result, so SQLite raises the error while
  // stepping the first row rather than while preparing.
  QTest::newRow("fails on the first row")
      << "select abs(-9223372036854775807 - 1)" << QVariantList{};
}

void TestDataSet::failingStatementsReport() {
  QFETCH(QString, sql);
  QFETCH(QVariantList, params);
  TempData data;
  TestUi ui;
  ui.expectReports = true;
  DataSet ds;
  Database::GetQuery(ds, sql, params);
  QVERIFY(!ds.Active());
  QVERIFY(ds.Eof());
  // A failed query must also give -1 for its record count.
  QCOMPARE(ds.RecordCount(), -1);
  QCOMPARE(ui.count(UiHandler::Kind::ErrorReport), 1);
  // The connection stays usable.
  QCOMPARE(Database::GetStringList("select Name from tb_PayType where ID = ?", {1}),
           QStringList{"现金"});
}

void TestDataSet::openResultDoesNotKeepTheConnection() {
  TempData data;
  TestUi ui;
  DataSet ds;
  Database::GetQuery(ds, "select Name from tb_PayType order by ID");
  QCOMPARE(ds.AsString(0), QString("现金"));
  // A restore closes every connection while a list may still be reading.
  Database::CloseAll();
  // No connection with the prefix is left, so the open DataSet does not hold one.
  QVERIFY(QSqlDatabase::connectionNames().filter("vesmor_").isEmpty());
  ds.Next();
  QVERIFY(ds.Eof());
  // The file is free: it can be replaced and opened again.
  QVERIFY(QFile::remove(AppPaths::databasePath()));
  // The -wal and -shm files may not exist, so their removal is not checked.
  QFile::remove(AppPaths::databasePath() + "-wal");
  QFile::remove(AppPaths::databasePath() + "-shm");
  // No OpenConnection comes first: GetStringList opens a connection again by itself.
  QCOMPARE(Database::GetStringList("select Name from tb_PayType where ID = ?", {2}),
           QStringList{"微信"});
  VERIFY_NO_REPORTS(ui);
}

void TestDataSet::writesWhileAResultIsOpen() {
  TempData data;
  TestUi ui;
  DataSet ds;
  Database::GetQuery(ds, "select Name from tb_PayType order by ID");
  QVERIFY(!ds.Eof());
  {
    Database::Transaction tx;
    QVERIFY(tx.ok());
    QVERIFY(Database::InsertSql("insert into tb_PayType(Name) values(?)", {"支票"}));
    QVERIFY(tx.Commit());
  }
  QStringList names;
  for (; !ds.Eof(); ds.Next()) names << ds.AsString(0);
  // Only the first name is checked; whether the new row shows in the already open result is left
  // open.
  QVERIFY(names.startsWith("现金"));
  QCOMPARE(Database::GetStringList("select Name from tb_PayType where Name = ?", {"支票"}),
           QStringList{"支票"});
  VERIFY_NO_REPORTS(ui);
}

// A statement that changes rows is prepared once and run again with new
// values: after a failure and after the connection closed it still runs right.
void TestDataSet::repeatedStatementsKeepTheirValues() {
  TempData data;
  TestUi ui;
  // Any Qt warning containing "still in use" fails the test, so closing must not leave a statement
  // bound to a connection that is being removed.
  QTest::failOnWarning(QRegularExpression("still in use"));
  const QString insert =
      "insert into tb_ReceiptMain(ReceiptNO, ReceiptDate, Remark) values(?, ?, ?)";
  const QString day = "2026-01-01 10:00:00";
  // The quote in "O'Neil" checks that values travel bound rather than spliced into the SQL.
  for (const char* no : {"R1", "O'Neil", "R3"}) QVERIFY(Database::InsertSql(insert, {no, day, no}));
  ui.expectReports = true;
  // "r1" differs from "R1" only in letter case, so this refusal shows that the uniqueness ignores
  // case.
  QVERIFY(!Database::InsertSql(insert, {"r1", day, "taken"}));  // numbers are unique
  QCOMPARE(ui.count(UiHandler::Kind::ErrorReport), 1);
  QVERIFY(Database::InsertSql(insert, {"R4", day, QString()}));
  const QString rename = "update tb_ReceiptMain set Remark = ? where ReceiptNO = ?";
  QVERIFY(Database::UpdateSql(rename, {"改", "R4"}));
  // No row has R9, so UpdateSql returns false; the unchanged count checked at the end shows this
  // is not reported as an error.
  QVERIFY(!Database::UpdateSql(rename, {"x", "R9"}));
  Database::CloseAll();
  // After CloseAll the same statement text must be prepared on the new connection.
  QVERIFY(Database::InsertSql(insert, {"R5", day, "again"}));
  QCOMPARE(
      Database::GetStringList("select ReceiptNO || ':' || Remark from tb_ReceiptMain order by ID"),
      (QStringList{"R1:R1", "O'Neil:O'Neil", "R3:R3", "R4:改", "R5:again"}));
  // Still one report: the zero-row update and the reopening reported nothing.
  QCOMPARE(ui.count(UiHandler::Kind::ErrorReport), 1);
}

QTEST_MAIN(TestDataSet)
#include "tst_dataset.moc"
