/*
 * Helpers that write small rows straight into the test database with plain SQL through
 * Database::ExecSql, read one number back through Database::GetQuery, and set the
 * receipt-numbering keys in the settings file. addStudent gets its school's ID from nameId, and
 * addReceipt writes a header together with exactly one detail line, so the tests can build
 * students, products and receipts without going through the program's stores.
 */
#pragma once
#include <QString>
#include <QVariantList>

#include "Database.h"
#include "SettingsFile.h"

// Small rows for the receipt tests, written straight into the test database.
namespace Fixtures {

// Inserts the name, then takes the table's largest ID as the new row's; this holds only while IDs
// grow and no other insert lands between the two statements.
inline int nameId(const QString& table, const QString& name) {
  Database::ExecSql(QStringLiteral("insert into %1 (Name) values (?)").arg(table), {name});
  DataSet ds;
  Database::GetQuery(ds, QStringLiteral("select max(ID) from %1").arg(table));
  return ds.Value(0).toInt();
}

inline void addStudent(const QString& cardNo, const QString& name, const QString& school = {},
                       const QString& phone = {}) {
  // Without a school the student gets SchoolID 0 and no tb_School row is added.
  const int schoolId = school.isEmpty() ? 0 : nameId(QStringLiteral("tb_School"), school);
  // A null phone (the default) is stored as an empty string; QQ and Addr come from the card
  // number, so card S1 gets QQS1 and 地址S1.
  Database::ExecSql(QStringLiteral("insert into tb_Student (SchoolID, StudentCardNo, StudentName, "
                                   "Phone, QQ, Addr) values (?, ?, ?, ?, ?, ?)"),
                    {schoolId, cardNo, name, phone.isNull() ? QStringLiteral("") : phone,
                     QStringLiteral("QQ") + cardNo, QStringLiteral("地址") + cardNo});
}

inline void addProduct(const QString& code, const QString& name, const QString& unit, double price,
                       const QString& remark = {}) {
  // A null remark is stored as an empty string, like the phone above.
  Database::ExecSql(
      QStringLiteral(
          "insert into tb_Product (Code, Name, Unit, Price, Remark) values (?, ?, ?, ?, ?)"),
      {code, name, unit, price, remark.isNull() ? QStringLiteral("") : remark});
}

inline void addReceipt(const QString& no, const QString& date, const QString& cardNo,
                       double total = 100, const QString& payType = QStringLiteral("现金")) {
  Database::ExecSql(QStringLiteral("insert into tb_ReceiptMain (ReceiptNO, ReceiptDate, CardNo, "
                                   "PayType, TotalMoney) values (?, ?, ?, ?, ?)"),
                    {no, date, cardNo, payType, total});
  // The one line is row 1 with quantity 1 and price and subtotal both equal to the total, so
  // receipt A1 at 100 gets product 课程A1, 1 × 100 = 100, and header and line agree. The column name
  // index is quoted because it is an SQL keyword.
  Database::ExecSql(QStringLiteral("insert into tb_ReceiptDetail (\"index\", ReceiptNO, Product, "
                                   "Num, Price, SubTotal) values (1, ?, ?, 1, ?, ?)"),
                    {no, QStringLiteral("课程") + no, total, total});
}

// Returns the first value of the result, for queries such as select count(*).
inline int count(const QString& sql, const QVariantList& params = {}) {
  DataSet ds;
  Database::GetQuery(ds, sql, params);
  return ds.Value(0).toInt();
}

// All three numbering keys go to the Main section of the settings file.
inline void setNumbering(const QString& prefix, const QString& preDate, const QString& begin) {
  SettingsFile::WriteIniString("Main", "ReceiptNOPreCustom", prefix, kConfigIni);
  SettingsFile::WriteIniString("Main", "ReceiptNOPreDate", preDate, kConfigIni);
  SettingsFile::WriteIniString("Main", "ReceiptNOBeginNum", begin, kConfigIni);
}

}  // namespace Fixtures
