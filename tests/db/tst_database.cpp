/*
 * Tests the Database layer: opening and seeding a new data file, connection strings built from the
 * settings file, the string cipher, the Exists and Exec helpers, error reports, combo selection,
 * transactions and the DataSet cursor. Each test sets up its own TempData and TestUi. A test that
 * expects a failure sets expectReports and counts the reports itself; otherwise VERIFY_NO_REPORTS
 * fails on any message shown.
 */
#include <QComboBox>
#include <QFile>
#include <QSqlQuery>
#include <QtTest>

#include "AppPaths.h"
#include "ComboFill.h"
#include "Database.h"
#include "Schema.h"
#include "SettingsFile.h"
#include "TestSupport.h"

class TestDatabase : public QObject {
  Q_OBJECT
 private slots:
  void newDatabaseHasSchemaAndFixedRows();
  void studentViewKeepsDeletedReferences();
  void connStrings_data();
  void connStrings();
  void blankPasswordKeepsKeywords();
  void decrypt_data();
  void decrypt();
  void encryptIsInverse();
  void existsIgnoresCaseAndQuotes();
  void execSqlNoRowChangedIsFalse();
  void badStatementReportsWithoutSecrets();
  void setComboBoxItemIndex_data();
  void setComboBoxItemIndex();
  void unreachableDatabase();
  void transactionRollsBack();
  void recordCountKeepsPosition();
};

void TestDatabase::newDatabaseHasSchemaAndFixedRows() {
  TempData data;
  TestUi ui;
  // Opening creates the file at databasePath and seeds fixed rows: the direct-login setting at
  // "0", one active admin user, four pay types and five units in ID order, and the print title.
  QVERIFY(Database::OpenConnection(3, "access"));
  QVERIFY(QFile::exists(AppPaths::databasePath()));
  QCOMPARE(
      Database::GetStringList("select Content from tb_Setting where Item = ?", {"DirectLogin"}),
      QStringList{"0"});
  QCOMPARE(Database::GetStringList("select UserName from tb_User where Power = ? and Status = ?",
                                   {"管理员", "有效"}),
           QStringList{"admin"});
  QCOMPARE(Database::GetStringList("select Name from tb_PayType order by ID"),
           (QStringList{"现金", "微信", "支付宝", "银行卡"}));
  QCOMPARE(Database::GetStringList("select Name from tb_ProductUnit order by ID"),
           (QStringList{"课时", "学期", "月", "次", "套"}));
  QCOMPARE(Database::GetStringList("select ReceiptTitle from tb_PrintSetting where id = 1"),
           QStringList{"收 款 收 据"});
  // the stored password is a hash, never the text
  const QString pwd = Database::GetStringList("select PWD from tb_User").value(0);
  QVERIFY(pwd.startsWith("$argon2id$"));
  // receipt numbers are unique without regard to letter case
  QVERIFY(Database::InsertSql("insert into tb_ReceiptMain(ReceiptNO, ReceiptDate) values(?, ?)",
                              {"a0005", "2026-01-01 10:00:00"}));
  // Reports are allowed only from here on, so the first insert of "a0005" must pass silently; the
  // second, differing only in case, fails with exactly one report.
  ui.expectReports = true;
  QVERIFY(!Database::InsertSql("insert into tb_ReceiptMain(ReceiptNO, ReceiptDate) values(?, ?)",
                               {"A0005", "2026-01-01 10:00:00"}));
  QCOMPARE(ui.count(UiHandler::Kind::ErrorReport), 1);
}

void TestDatabase::studentViewKeepsDeletedReferences() {
  TempData data;
  TestUi ui;
  QVERIFY(Database::InsertSql("insert into tb_School(Name) values(?)", {"一中"}));
  // MajorID 7, TeacherID 8 and StudyTimeID 9 point at no rows, yet the view still returns the
  // student with an empty MajorName; deleting the school afterwards empties SchoolName but keeps
  // the one row.
  QVERIFY(Database::InsertSql(
      "insert into tb_Student(SchoolID, MajorID, TeacherID, StudyTimeID, Sex, StudentCardNo, "
      "StudentName) values(1, 7, 8, 9, ?, ?, ?)",
      {"男", "S001", "张三"}));
  DataSet ds;
  Database::GetQuery(ds, "select * from vb_Student");
  QVERIFY(!ds.Eof());
  QCOMPARE(ds.AsString("SchoolName"), QString("一中"));
  QCOMPARE(ds.AsString("MajorName"), QString());
  QCOMPARE(ds.AsString("StudentName"), QString("张三"));
  QVERIFY(Database::DeleteSql("delete from tb_School where ID = ?", {1}));
  Database::GetQuery(ds, "select SchoolName from vb_Student");
  QCOMPARE(ds.RecordCount(), 1);
  QCOMPARE(ds.AsString(0), QString());
  VERIFY_NO_REPORTS(ui);
}

void TestDatabase::connStrings_data() {
  QTest::addColumn<QString>("kind");
  QTest::addColumn<QString>("expected");
  const QString exe = AppPaths::exeDirWithSlash();
  // The "access" kind uses none of the written settings and puts the executable folder before the
  // data file path. "Access" yields an empty string while "MSSQL" still reads the lowercase mssql
  // section, and an unknown kind yields an empty string.
  QTest::newRow("access") << "access"
                          << "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + exe +
                                 "Data\\Data.mdb;Persist Security Info=False;Jet OLEDB:Database "
                                 "Password=\"qmt&bxe\";";
  QTest::newRow("Access is not access") << "Access" << QString();
  QTest::newRow("MSSQL reads section mssql")
      << "MSSQL"
      << "Provider= SQLOLEDB.1; PassWord = abc;Persist Security Info = True; User ID = sa; Initial "
         "Catalog = school; Data Source = srv;";
  QTest::newRow("sybase_oledb")
      << "sybase_oledb"
      << "Provider=Sybase.ASEOLEDBProvider;Data Source=srv;Password=abc;User ID=sa;Connect "
         "Timeout=60;";
  QTest::newRow("sybase_odbc") << "sybase_odbc"
                               << "prodiver={Sybase ASE ODBC Driver};dsn=srv;uid=sa;pwd=abc";
  QTest::newRow("unknown kind") << "oracle" << QString();
}

void TestDatabase::connStrings() {
  QFETCH(QString, kind);
  QFETCH(QString, expected);
  TempData data;
  TestUi ui;
  // Passwords sit in the settings file enciphered with DecryptKey and seed 0x5A, so each expected
  // string shows the deciphered "abc".
  const QString cipher = Database::EncryptString("abc", Database::DecryptKey(), 0x5A);
  for (const QString section : {"mssql", "sybase_oledb", "sybase_odbc"}) {
    QVERIFY(SettingsFile::WriteIniString(section, "DataSource", "srv", kConfigIni));
    QVERIFY(SettingsFile::WriteIniString(section, "Database", "school", kConfigIni));
    QVERIFY(SettingsFile::WriteIniString(section, "UserID", "sa", kConfigIni));
    QVERIFY(SettingsFile::WriteIniString(section, "Password", cipher, kConfigIni));
  }
  QCOMPARE(Database::GetConnString(kind), expected);
  VERIFY_NO_REPORTS(ui);
}

void TestDatabase::blankPasswordKeepsKeywords() {
  TempData data;
  TestUi ui;
  // A password of blanks yields an empty PassWord value while the surrounding keywords stay in
  // place.
  QVERIFY(SettingsFile::WriteIniString("mssql", "Password", "   ", kConfigIni));
  QVERIFY(Database::GetConnString("mssql").startsWith(
      "Provider= SQLOLEDB.1; PassWord = ;Persist Security Info = True; User ID = "));
  VERIFY_NO_REPORTS(ui);
}

void TestDatabase::decrypt_data() {
  QTest::addColumn<QString>("cipher");
  QTest::addColumn<bool>("ok");
  QTest::addColumn<QString>("plain");
  const QString key = "VesmorReceipt";
  const QString c = Database::EncryptString("secret", key, 0x31);
  QTest::newRow("round trip") << c << true << "secret";
  // One extra trailing character is dropped rather than refused; a pair that is not hexadecimal, a
  // leading "G", which is no hex digit, and a text of only two characters all fail.
  QTest::newRow("odd length ignores the last character") << c + "F" << true << "secret";
  QTest::newRow("bad pair") << c.left(4) + "ZZ" + c.mid(6) << false << "";
  QTest::newRow("bad seed") << "G1AB" << false << "";
  QTest::newRow("too short") << "AB" << false << "";
}

void TestDatabase::decrypt() {
  QFETCH(QString, cipher);
  QFETCH(bool, ok);
  QFETCH(QString, plain);
  TestUi ui;
  ui.expectReports = !ok;
  // The sentinel shows that a failed decrypt leaves the output argument as it was. Each failure
  // gives one report led by the function-name and exception-class labels, with the message label
  // after them.
  QString result = "unchanged";
  QCOMPARE(Database::DecryptString(cipher, "VesmorReceipt", result), ok);
  QCOMPARE(result, ok ? plain : QString("unchanged"));
  if (!ok) {
    QCOMPARE(ui.count(UiHandler::Kind::ErrorReport), 1);
    QVERIFY(ui.lastText().startsWith("函数名：DecryptString\r异常类名："));
    QVERIFY(ui.lastText().contains("\r异常信息："));
  }
}

void TestDatabase::encryptIsInverse() {
  TestUi ui;
  // Seeds across the range 0 to 255 all round-trip a text with blanks and punctuation.
  for (int seed : {0, 1, 127, 200, 255}) {
    const QString plain = "P@ss w0rd~!";
    QString back;
    QVERIFY(Database::DecryptString(Database::EncryptString(plain, "VesmorReceipt", seed),
                                    "VesmorReceipt", back));
    QCOMPARE(back, plain);
  }
}

void TestDatabase::existsIgnoresCaseAndQuotes() {
  TempData data;
  TestUi ui;
  // With the last argument true the match ignores letter case; with false only the stored "admin"
  // matches exactly.
  QVERIFY(Database::Exists("tb_User", "UserName", "Admin", true));
  QVERIFY(Database::Exists("tb_User", "UserName", "ADMIN", true));
  QVERIFY(!Database::Exists("tb_User", "UserName", "Admin", false));
  QVERIFY(Database::Exists("tb_User", "UserName", "admin", false));
  // a quote is just part of the value
  QVERIFY(!Database::Exists("tb_User", "UserName", "O'Neil", true));
  QVERIFY(Database::InsertSql("insert into tb_School(Name) values(?)", {"O'Neil"}));
  QVERIFY(Database::Exists("tb_School", "Name", "o'neil", true));
  VERIFY_NO_REPORTS(ui);
  // names of tables and fields come from the system, never from input
  ui.expectReports = true;
  // A table name with an appended statement is reported under the Exists label, and the later
  // lookup shows tb_User and the connection still work.
  QVERIFY(!Database::Exists("tb_School; drop table tb_User", "Name", "x", true));
  QVERIFY(ui.lastText().startsWith("函数名：Exists"));
  QVERIFY(Database::Exists("tb_User", "UserName", "admin", true));
}

void TestDatabase::execSqlNoRowChangedIsFalse() {
  TempData data;
  TestUi ui;
  // Update and delete return false when no row matches, while ExecSqlCount returns the number of
  // rows changed, 1 here.
  QVERIFY(!Database::UpdateSql("update tb_School set Name = ? where ID = ?", {"x", 999}));
  QVERIFY(!Database::DeleteSql("delete from tb_School where ID = ?", {999}));
  QVERIFY(Database::InsertSql("insert into tb_School(Name) values(?)", {"x"}));
  QCOMPARE(Database::ExecSqlCount("update tb_School set Name = ?", {"y"}), 1);
  VERIFY_NO_REPORTS(ui);
}

void TestDatabase::badStatementReportsWithoutSecrets() {
  TempData data;
  TestUi ui;
  ui.expectReports = true;
  // The report names ExecSql and the exception class EDatabaseError; a failed GetQuery leaves the
  // DataSet inactive. No message shown may contain the database password or any connection string
  // text.
  QVERIFY(!Database::ExecSql("update no_such_table set x = 1"));
  QCOMPARE(ui.count(UiHandler::Kind::ErrorReport), 1);
  QVERIFY(ui.lastText().startsWith("函数名：ExecSql\r异常类名：EDatabaseError\r异常信息："));
  DataSet ds;
  Database::GetQuery(ds, "select nothing from nowhere");
  QVERIFY(!ds.Active());
  QVERIFY(ui.lastText().startsWith("函数名：GetQuery"));
  for (const auto& s : ui.shown()) {
    QVERIFY(!s.text.contains("qmt&bxe"));
    QVERIFY(!s.text.contains("Provider="));
  }
}

void TestDatabase::setComboBoxItemIndex_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<int>("index");
  // The box starts on item 2. An exact match selects its item, text that differs only in case or
  // is absent falls back to item 0, and empty text clears the selection to -1.
  QTest::newRow("found") << "微信" << 1;
  QTest::newRow("letter case counts") << "ab" << 0;
  QTest::newRow("missing selects the first") << "nothing" << 0;
  QTest::newRow("empty text") << "" << -1;
}

void TestDatabase::setComboBoxItemIndex() {
  QFETCH(QString, text);
  QFETCH(int, index);
  TestUi ui;
  QComboBox box;
  box.addItems({"现金", "微信", "AB"});
  box.setCurrentIndex(2);
  ComboFill::SetComboBoxItemIndex(&box, text);
  QCOMPARE(box.currentIndex(), index);
  VERIFY_NO_REPORTS(ui);
}

void TestDatabase::unreachableDatabase() {
  TempData data;
  TestUi ui;
  ui.expectReports = true;
  QFile f(AppPaths::databasePath());
  QVERIFY(f.open(QIODevice::WriteOnly));
  // 4096 bytes of 'x' make a file that cannot be opened. The plain helpers then fail without any
  // report, while BindNameComboBox reports once under BindComboBox1 and keeps the box's existing
  // item.
  f.write(QByteArray(4096, 'x'));  // not a database
  f.close();
  QVERIFY(!Database::OpenConnection(3, "access"));
  QVERIFY(!Database::ExecSql("update tb_School set Name = ?", {"x"}));
  QVERIFY(!Database::Exists("tb_User", "UserName", "admin", true));
  QVERIFY(Database::GetStringList("select Name from tb_School").isEmpty());
  QCOMPARE(ui.count(UiHandler::Kind::ErrorReport), 0);  // these fail silently
  QComboBox box;
  box.addItem("kept");
  ComboFill::BindNameComboBox(NameList::School, &box);
  QCOMPARE(box.count(), 1);
  QCOMPARE(ui.count(UiHandler::Kind::ErrorReport), 1);
  QVERIFY(ui.lastText().startsWith("函数名：BindComboBox1"));
}

void TestDatabase::transactionRollsBack() {
  TempData data;
  TestUi ui;
  {
    // The Transaction rolls back when it leaves scope without Commit, so the first insert vanishes
    // and only "b" remains.
    Database::Transaction t;
    QVERIFY(t.ok());
    QVERIFY(Database::InsertSql("insert into tb_School(Name) values(?)", {"a"}));
  }  // not committed
  QCOMPARE(Database::GetStringList("select Name from tb_School").size(), 0);
  {
    Database::Transaction t;
    QVERIFY(Database::InsertSql("insert into tb_School(Name) values(?)", {"b"}));
    QVERIFY(t.Commit());
  }
  QCOMPARE(Database::GetStringList("select Name from tb_School"), QStringList{"b"});
  VERIFY_NO_REPORTS(ui);
}

void TestDatabase::recordCountKeepsPosition() {
  TempData data;
  TestUi ui;
  for (int i = 0; i < 5; ++i)
    QVERIFY(Database::InsertSql("insert into tb_School(Name) values(?)", {QString::number(i)}));
  DataSet ds;
  Database::GetQuery(ds, "select Name from tb_School order by ID");
  // After one Next the cursor is on the second row, and RecordCount must not move it. AsString
  // finds a field by name without regard to case ("name" for Name).
  ds.Next();
  QCOMPARE(ds.AsString(0), QString("1"));
  QCOMPARE(ds.RecordCount(), 5);
  QCOMPARE(ds.AsString(0), QString("1"));
  QStringList rest;
  for (; !ds.Eof(); ds.Next()) rest << ds.AsString("name");
  QCOMPARE(rest, (QStringList{"1", "2", "3", "4"}));
  VERIFY_NO_REPORTS(ui);
}

QTEST_MAIN(TestDatabase)
#include "tst_database.moc"
