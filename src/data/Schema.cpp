/*
 * Builds the system's schema for whichever driver the connection uses. tableStatements renders the
 * CREATE statements with the Dialect's type texts, CreateTables runs them, and InsertFixedRows
 * adds the setting row, the print settings row, the admin user and the default pay types and
 * units. Create wraps both in one transaction. PrepareServer does the same on a server under an
 * advisory transaction lock and looks for the tables again inside that lock, so desks starting
 * together create the tables only once. IsKnownTable is the list that callers check before they
 * put a table name into SQL.
 */
#include "Schema.h"

#include <QSqlError>
#include <QSqlQuery>

#include "Dialect.h"
#include "PasswordHash.h"

namespace Schema {

// Every one of these tables gets the same shape, ID plus Name.
const QStringList& NameTables() {
  static const QStringList t{"tb_School",      "tb_Major",   "tb_Teacher",    "tb_StudyTime",
                             "tb_ProductUnit", "tb_PayType", "tb_Accountant", "tb_ReCheck",
                             "tb_Cashier",     "tb_Remark"};
  return t;
}

const QStringList& AllTables() {
  // Built once on first use: seven fixed tables followed by the ten name lists, 17 names in all.
  static const QStringList t = [] {
    QStringList all{"tb_User",    "tb_Setting",     "tb_PrintSetting", "tb_Product",
                    "tb_Student", "tb_ReceiptMain", "tb_ReceiptDetail"};
    all << NameTables();
    return all;
  }();
  return t;
}

bool IsKnownTable(const QString& table) {
  // Letter case is ignored. The view vb_Student is accepted as well, although AllTables does not
  // hold it.
  return AllTables().contains(table, Qt::CaseInsensitive) ||
         table.compare(QLatin1String("vb_Student"), Qt::CaseInsensitive) == 0;
}

QString DefaultReceiptTitle() {
  return QStringLiteral("收 款 收 据");
}
QString DefaultRightRemark() {
  return QStringLiteral("①存根(白)  ②客户(红)  ③财务(黄)");
}
QString DefaultBottomRemark() {
  return QStringLiteral(
      "Vesmor软件(www.vesmor.com)欢迎您再次光临！ \r\n"
      "(下方备注可通过按钮[打印收据]->[打印设置]窗口进行设置)");
}

namespace {

// Order matters: the view comes after the tables it joins, and each index after its table. The
// Dialect supplies the per-engine texts for the key, text, long text, number and date-time
// columns.
QStringList tableStatements(const Dialect& d) {
  const QString T = d.text;
  QStringList s;
  s << QString(
           "CREATE TABLE tb_User (ID %1, UserName %2, RealName %2, PWD TEXT NOT NULL DEFAULT "
           "'', Power %2, Status %2)")
           .arg(d.autoKey, T);
  s << QString("CREATE TABLE tb_Setting (Item %1, Content %1)").arg(T);
  s << QString(
           "CREATE TABLE tb_PrintSetting (id INTEGER PRIMARY KEY, Logo %1, QRCode %1, "
           "ReceiptTitle %1, RightRemark %1, BottomRemark %2)")
           .arg(T, d.longText);
  for (const QString& t : NameTables())
    s << QString("CREATE TABLE %1 (ID %2, Name %3)").arg(t, d.autoKey, T);
  s << QString("CREATE TABLE tb_Product (ID %1, Code %2, Name %2, Unit %2, Price %3, Remark %2)")
           .arg(d.autoKey, T, d.number);
  s << QString(
           "CREATE TABLE tb_Student (ID %1, SchoolID INTEGER NOT NULL DEFAULT 0, MajorID "
           "INTEGER NOT NULL DEFAULT 0, TeacherID INTEGER NOT NULL DEFAULT 0, StudyTimeID "
           "INTEGER NOT NULL DEFAULT 0, Sex %2, StudentCardNo %2, StudentName %2, Phone %2, "
           "QQ %2, IDcard %2, Addr %2)")
           .arg(d.autoKey, T);
  s << QString(
           "CREATE TABLE tb_ReceiptMain (ID %1, ReceiptNO %2 UNIQUE, ReceiptDate %3, CardNo "
           "%2, PayType %2, Accountant %2, Recheck %2, Cashier %2, TotalMoney %4, "
           "TotalMoneyBig %2, Remark %2)")
           .arg(d.autoKey, T, d.dateTime, d.number);
  QString money;
  // Counts down, so the column text reads ", Money9 T, Money8 T, …, Money1 T".
  for (int i = 9; i >= 1; --i) money += QString(", Money%1 %2").arg(i).arg(T);
  // index is quoted because it is a reserved word in SQL.
  s << QString(
           "CREATE TABLE tb_ReceiptDetail (ID %1, \"index\" INTEGER NOT NULL DEFAULT 0, "
           "ReceiptNO %2, Product %2, ProUnit %2, Price %3, Num %3, SubTotal %3, Remark %2%4)")
           .arg(d.autoKey, T, d.number, money);
  // A student whose school, course, teacher or study time was deleted stays
  // in the view with an empty name there.
  s << "CREATE VIEW vb_Student AS SELECT s.ID AS aID, COALESCE(sc.Name, '') AS SchoolName, "
       "COALESCE(m.Name, '') AS MajorName, COALESCE(t.Name, '') AS TeacherName, "
       "COALESCE(st.Name, '') AS StudyTimeName, s.StudentCardNo, s.StudentName, s.Sex, "
       "s.Phone, s.QQ, s.IDcard, s.Addr "
       "FROM tb_Student s LEFT JOIN tb_School sc ON sc.ID = s.SchoolID "
       "LEFT JOIN tb_Major m ON m.ID = s.MajorID LEFT JOIN tb_Teacher t ON t.ID = s.TeacherID "
       "LEFT JOIN tb_StudyTime st ON st.ID = s.StudyTimeID";
  s << "CREATE INDEX ix_Student_CardNo ON tb_Student (StudentCardNo)";
  s << "CREATE INDEX ix_Student_Name ON tb_Student (StudentName)";
  s << "CREATE INDEX ix_ReceiptMain_Date ON tb_ReceiptMain (ReceiptDate)";
  s << "CREATE INDEX ix_ReceiptMain_CardNo ON tb_ReceiptMain (CardNo)";
  // Leads with ReceiptNO for a receipt's lines; the other columns let the sales
  // statistics group the lines of the chosen receipts without reading the table.
  s << "CREATE INDEX ix_ReceiptDetail_ReceiptNO ON tb_ReceiptDetail (ReceiptNO, Product, ProUnit, "
       "Price, Num, SubTotal)";
  s << "CREATE INDEX ix_User_UserName ON tb_User (UserName)";
  s << "CREATE INDEX ix_Setting_Item ON tb_Setting (Item)";
  return s;
}

// error may be null. When it is set, it holds the driver's message for the failing statement.
bool exec(QSqlDatabase& db, const QString& sql, const QVariantList& values, QString* error) {
  QSqlQuery q(db);
  // Statements without values run as they are: the server cannot prepare DDL.
  if (values.isEmpty()) {
    if (q.exec(sql)) return true;
    if (error) *error = q.lastError().text();
    return false;
  }
  if (!q.prepare(sql)) {
    if (error) *error = q.lastError().text();
    return false;
  }
  // Values are bound in order, one for each ? placeholder.
  for (const QVariant& v : values) q.addBindValue(v);
  if (!q.exec()) {
    if (error) *error = q.lastError().text();
    return false;
  }
  return true;
}

// Asked inside the locked transaction, so a desk that waited sees the tables.
bool hasTable(QSqlDatabase& db, const QString& lowerName) {
  QSqlQuery q(db);
  // Reads PostgreSQL's catalog, so it works only on the server. The name must be given in lower
  // case because unquoted table names are stored folded to lower case.
  q.prepare(
      "SELECT 1 FROM pg_catalog.pg_tables WHERE schemaname = current_schema() AND "
      "tablename = ?");
  q.addBindValue(lowerName);
  return q.exec() && q.next();
}

// The fixed key of the advisory lock. Every desk uses the same number, so one desk's creation
// holds the others back.
const qlonglong kServerSchemaLock = 0x5665736d6f72LL;  // "Vesmor"

}  // namespace

bool CreateTables(QSqlDatabase& db, QString* error) {
  const Dialect& d = DialectFor(db.driverName());
  // The extension is trusted: the owner of the database may create it.
  if (d.driver == QLatin1String("QPSQL") &&
      !exec(db, "CREATE EXTENSION IF NOT EXISTS citext", {}, error))
    return false;
  // Stops at the first failing statement. The caller rolls back.
  for (const QString& sql : tableStatements(d))
    if (!exec(db, sql, {}, error)) return false;
  return true;
}

bool InsertFixedRows(QSqlDatabase& db, QString* error) {
  // Each later step runs only while ok is still true, so error keeps the first failure.
  bool ok = exec(db, "INSERT INTO tb_Setting (Item, Content) VALUES (?, ?)",
                 {QStringLiteral("DirectLogin"), QStringLiteral("0")}, error);
  if (ok)
    ok = exec(db,
              "INSERT INTO tb_PrintSetting (id, Logo, QRCode, ReceiptTitle, RightRemark, "
              "BottomRemark) VALUES (1, '', '', ?, ?, ?)",
              {DefaultReceiptTitle(), DefaultRightRemark(), DefaultBottomRemark()}, error);
  if (ok)
    ok = exec(db,
              "INSERT INTO tb_User (UserName, RealName, PWD, Power, Status) VALUES (?, ?, ?, ?, ?)",
              {QStringLiteral("admin"), QStringLiteral("管理员"), HashPassword(QString()),
               QStringLiteral("管理员"), QStringLiteral("有效")},
              error);
  // The check inside each loop skips the remaining inserts once one has failed.
  for (const char* name : {"现金", "微信", "支付宝", "银行卡"})
    if (ok)
      ok = exec(db, "INSERT INTO tb_PayType (Name) VALUES (?)", {QString::fromUtf8(name)}, error);
  for (const char* name : {"课时", "学期", "月", "次", "套"})
    if (ok)
      ok = exec(db, "INSERT INTO tb_ProductUnit (Name) VALUES (?)", {QString::fromUtf8(name)},
                error);
  return ok;
}

bool Create(QSqlDatabase& db, QString* error) {
  // One transaction, so a failed step leaves no part of the schema behind.
  if (!db.transaction()) {
    if (error) *error = db.lastError().text();
    return false;
  }
  if (!CreateTables(db, error) || !InsertFixedRows(db, error)) {
    db.rollback();
    return false;
  }
  return db.commit();
}

bool LockServerSchema(QSqlDatabase& db, QString* error) {
  // pg_advisory_xact_lock waits until the key is free and releases it only when the transaction
  // ends. Since a value is bound, exec prepares the statement.
  return exec(db, "SELECT pg_advisory_xact_lock(?)", {kServerSchemaLock}, error);
}

bool PrepareServer(QSqlDatabase& db, QString* error) {
  // A complete database needs neither a transaction nor the lock.
  if (LooksLikeOurs(db)) return true;
  if (!db.transaction()) {
    if (error) *error = db.lastError().text();
    return false;
  }
  // Desks starting together on an empty database: the first creates the
  // tables, the others wait for it here and then find them.
  bool ok = LockServerSchema(db, error);
  // Checked after the lock is taken, so a desk that waited sees the tables the first desk
  // committed and creates nothing.
  if (ok && !hasTable(db, QStringLiteral("tb_user")))
    ok = CreateTables(db, error) && InsertFixedRows(db, error);
  if (!ok) {
    db.rollback();
    return false;
  }
  if (!db.commit()) {
    if (error) *error = db.lastError().text();
    return false;
  }
  // Checked again after the commit. If tb_User already existed but, say, tb_Student is missing,
  // nothing was created and the error reports a database with only part of the tables.
  if (LooksLikeOurs(db)) return true;
  if (error) *error = QStringLiteral("数据库中只有本系统的部分数据表");
  return false;
}

bool LooksLikeOurs(const QSqlDatabase& db) {
  const QStringList tables = db.tables(QSql::Tables);
  for (const QString& t : {QStringLiteral("tb_User"), QStringLiteral("tb_ReceiptMain"),
                           QStringLiteral("tb_ReceiptDetail"), QStringLiteral("tb_Student")}) {
    // Letter case is ignored, since a server lists its tables in lower case.
    if (!tables.contains(t, Qt::CaseInsensitive)) return false;
  }
  return true;
}

}  // namespace Schema
