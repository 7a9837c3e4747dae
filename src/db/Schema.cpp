#include "Schema.h"

#include <QHash>

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include "Dialect.h"
#include "PasswordHash.h"
#include "ReceiptCountSchema.h"

namespace Schema {

const QStringList& NameTables() {
  static const QStringList t{"tb_School",      "tb_Major",   "tb_Teacher",    "tb_StudyTime",
                             "tb_ProductUnit", "tb_PayType", "tb_Accountant", "tb_ReCheck",
                             "tb_Cashier",     "tb_Remark"};
  return t;
}

const QStringList& AllTables() {
  static const QStringList t = [] {
    QStringList all{"tb_User",    "tb_Setting",     "tb_PrintSetting", "tb_Product",
                    "tb_Student", "tb_ReceiptMain", "tb_ReceiptDetail"};
    all << NameTables();
    return all;
  }();
  return t;
}

bool IsKnownTable(const QString& table) {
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

bool isServer(const Dialect& d) {
  return d.driver == QLatin1String("QPSQL");
}

// ---------------------------------------------------------------------------
// Sale keys.

const char kMainIdColumn[] = "MainID INTEGER NOT NULL DEFAULT 0";
const char kSaleKeyColumn[] = "SaleKey INTEGER NOT NULL DEFAULT 0";
// One covering index in header order: the statistics walk it alongside the
// headers they pick and never read the lines themselves.
const char kMainIndex[] =
    "CREATE INDEX IF NOT EXISTS ix_ReceiptDetail_Main ON tb_ReceiptDetail (MainID, SaleKey, Num, "
    "SubTotal)";

// The texts compare as the lines' own columns do (the statistics group and
// sort them so), while the key tells spellings apart: "Excel" and "excel" are
// two entries, so whatever entry a statistics run shows is spelt as lines
// counted in it are.
QStringList saleItemStatements(const Dialect& d) {
  return {
      QString("CREATE TABLE IF NOT EXISTS tb_SaleItem (ID %1, Product %2, ProUnit %2, Price %3)")
          .arg(d.autoKey, d.text, d.typedNumber),
      QString("CREATE UNIQUE INDEX IF NOT EXISTS ux_SaleItem_Key ON tb_SaleItem (%1, %2, Price)")
          .arg(d.exactKey.arg("Product"), d.exactKey.arg("ProUnit"))};
}

// A line's entry, found by the exact spelling; `line` names the line's row.
QString saleKeyOf(const Dialect& d, const QString& line) {
  auto same = [&](const char* column) {
    return d.exactText.arg(QStringLiteral("k.") + column) + " = " +
           d.exactText.arg(line + '.' + column);
  };
  return QString("(SELECT k.ID FROM tb_SaleItem k WHERE %1 AND %2 AND k.Price = %3.Price)")
      .arg(same("Product"), same("ProUnit"), line);
}

// A line's header, by its receipt number (compared as the store compares it).
QString mainIdOf(const QString& line) {
  return QString(
             "COALESCE((SELECT m.ID FROM tb_ReceiptMain m WHERE m.ReceiptNO = %1.ReceiptNO), 0)")
      .arg(line);
}

// The triggers: a line stored or changed finds its header and its entry (a
// new spelling gets its entry first); a header stored claims the lines of its
// number, a header removed lets go of them, a header renumbered does both.
// Whoever writes (the receipt store, an edit, a copy to the server, a bulk
// load) the keys stay right.
QStringList saleKeyTriggers(const Dialect& d) {
  if (isServer(d)) {
    // Lines get their keys before they are written. A new spelling another
    // desk is storing at the same moment: the insert waits for that desk and
    // then finds its entry.
    const QString lineFunction =
        QString(
            "CREATE OR REPLACE FUNCTION vesmor_receiptdetail_keys() RETURNS trigger "
            "LANGUAGE plpgsql AS $$\n"
            "BEGIN\n"
            "  NEW.MainID := %1;\n"
            "  NEW.SaleKey := %2;\n"
            "  IF NEW.SaleKey IS NULL THEN\n"
            "    INSERT INTO tb_SaleItem (Product, ProUnit, Price) "
            "VALUES (NEW.Product, NEW.ProUnit, NEW.Price) "
            "ON CONFLICT DO NOTHING RETURNING ID INTO NEW.SaleKey;\n"
            "    IF NEW.SaleKey IS NULL THEN\n"
            "      NEW.SaleKey := %2;\n"
            "    END IF;\n"
            "  END IF;\n"
            "  RETURN NEW;\n"
            "END\n"
            "$$")
            .arg(mainIdOf("NEW"), saleKeyOf(d, "NEW"));
    return {
        lineFunction,
        "CREATE OR REPLACE FUNCTION vesmor_receiptmain_keys() RETURNS trigger "
        "LANGUAGE plpgsql AS $$\n"
        "BEGIN\n"
        "  IF TG_OP <> 'INSERT' THEN\n"
        "    UPDATE tb_ReceiptDetail SET MainID = 0 WHERE MainID = OLD.ID;\n"
        "  END IF;\n"
        "  IF TG_OP <> 'DELETE' THEN\n"
        "    UPDATE tb_ReceiptDetail SET MainID = NEW.ID WHERE ReceiptNO = NEW.ReceiptNO;\n"
        "  END IF;\n"
        "  RETURN NULL;\n"
        "END\n"
        "$$",
        "CREATE TRIGGER tr_ReceiptDetail_Keys BEFORE INSERT OR UPDATE OF ReceiptNO, Product, "
        "ProUnit, Price ON tb_ReceiptDetail FOR EACH ROW EXECUTE FUNCTION "
        "vesmor_receiptdetail_keys()",
        "CREATE TRIGGER tr_ReceiptMain_Keys AFTER INSERT OR DELETE OR UPDATE OF ID, ReceiptNO ON "
        "tb_ReceiptMain FOR EACH ROW EXECUTE FUNCTION vesmor_receiptmain_keys()"};
  }
  // A trigger cannot change the row it fires for before it is written: the
  // line is written and then given its keys.
  const QString lineKeys =
      "INSERT OR IGNORE INTO tb_SaleItem (Product, ProUnit, Price) "
      "VALUES (new.Product, new.ProUnit, new.Price); "
      "UPDATE tb_ReceiptDetail SET MainID = " +
      mainIdOf("new") + ", SaleKey = " + saleKeyOf(d, "new") + " WHERE ID = new.ID; ";
  return {
      "CREATE TRIGGER tr_ReceiptDetail_KeysInsert AFTER INSERT ON tb_ReceiptDetail BEGIN " +
          lineKeys + "END",
      "CREATE TRIGGER tr_ReceiptDetail_KeysUpdate AFTER UPDATE OF ReceiptNO, Product, ProUnit, "
      "Price ON tb_ReceiptDetail BEGIN " +
          lineKeys + "END",
      "CREATE TRIGGER tr_ReceiptMain_KeysInsert AFTER INSERT ON tb_ReceiptMain BEGIN "
      "UPDATE tb_ReceiptDetail SET MainID = new.ID WHERE ReceiptNO = new.ReceiptNO; END",
      "CREATE TRIGGER tr_ReceiptMain_KeysUpdate AFTER UPDATE OF ID, ReceiptNO ON tb_ReceiptMain "
      "BEGIN UPDATE tb_ReceiptDetail SET MainID = 0 WHERE MainID = old.ID; "
      "UPDATE tb_ReceiptDetail SET MainID = new.ID WHERE ReceiptNO = new.ReceiptNO; END",
      "CREATE TRIGGER tr_ReceiptMain_KeysDelete AFTER DELETE ON tb_ReceiptMain BEGIN "
      "UPDATE tb_ReceiptDetail SET MainID = 0 WHERE MainID = old.ID; END"};
}

// Those of an earlier attempt, before they are made again.
QStringList dropSaleKeyTriggers(const Dialect& d) {
  if (isServer(d))
    return {"DROP TRIGGER IF EXISTS tr_ReceiptDetail_Keys ON tb_ReceiptDetail",
            "DROP TRIGGER IF EXISTS tr_ReceiptMain_Keys ON tb_ReceiptMain"};
  return {"DROP TRIGGER IF EXISTS tr_ReceiptDetail_KeysInsert",
          "DROP TRIGGER IF EXISTS tr_ReceiptDetail_KeysUpdate",
          "DROP TRIGGER IF EXISTS tr_ReceiptMain_KeysInsert",
          "DROP TRIGGER IF EXISTS tr_ReceiptMain_KeysUpdate",
          "DROP TRIGGER IF EXISTS tr_ReceiptMain_KeysDelete"};
}

// What HasSaleKeys counts: the two columns, the table, its key, the index and
// the triggers.
const char kSqliteSaleKeyCheck[] =
    "SELECT (SELECT count(*) FROM pragma_table_info('tb_ReceiptDetail') "
    "WHERE lower(name) IN ('mainid', 'salekey')) + "
    "(SELECT count(*) FROM sqlite_master WHERE lower(name) IN ('tb_saleitem', 'ux_saleitem_key', "
    "'ix_receiptdetail_main', 'tr_receiptdetail_keysinsert', 'tr_receiptdetail_keysupdate', "
    "'tr_receiptmain_keysinsert', 'tr_receiptmain_keysupdate', 'tr_receiptmain_keysdelete'))";
const int kSqliteSaleKeyCount = 10;
const char kServerSaleKeyCheck[] =
    "SELECT (SELECT count(*) FROM pg_catalog.pg_attribute a WHERE a.attrelid = "
    "to_regclass('tb_receiptdetail') AND a.attname IN ('mainid', 'salekey') AND NOT "
    "a.attisdropped) + "
    "(SELECT count(*) FROM pg_catalog.pg_trigger t WHERE (t.tgrelid = "
    "to_regclass('tb_receiptdetail') AND t.tgname = 'tr_receiptdetail_keys') OR (t.tgrelid = "
    "to_regclass('tb_receiptmain') AND t.tgname = 'tr_receiptmain_keys')) + "
    "(CASE WHEN to_regclass('tb_saleitem') IS NULL THEN 0 ELSE 1 END) + "
    "(CASE WHEN to_regclass('ux_saleitem_key') IS NULL THEN 0 ELSE 1 END) + "
    "(CASE WHEN to_regclass('ix_receiptdetail_main') IS NULL THEN 0 ELSE 1 END)";
const int kServerSaleKeyCount = 7;

// ---------------------------------------------------------------------------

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
           .arg(d.autoKey, T, d.typedNumber);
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
  for (int i = 9; i >= 1; --i) money += QString(", Money%1 %2").arg(i).arg(T);
  s << QString(
           "CREATE TABLE tb_ReceiptDetail (ID %1, \"index\" INTEGER NOT NULL DEFAULT 0, "
           "ReceiptNO %2, Product %2, ProUnit %2, Price %7, Num %7, SubTotal %3, Remark %2%4, "
           "%5, %6)")
           .arg(d.autoKey, T, d.number, money, kMainIdColumn, kSaleKeyColumn, d.typedNumber);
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
  s << saleItemStatements(d) << kMainIndex << saleKeyTriggers(d);
  s << ReceiptCountSchema::CreateStatements(d);
  return s;
}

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
  q.prepare(
      "SELECT 1 FROM pg_catalog.pg_tables WHERE schemaname = current_schema() AND "
      "tablename = ?");
  q.addBindValue(lowerName);
  return q.exec() && q.next();
}

const qlonglong kServerSchemaLock = 0x5665736d6f72LL;  // "Vesmor"

}  // namespace

bool CreateTables(QSqlDatabase& db, QString* error) {
  const Dialect& d = DialectFor(db.driverName());
  // The extension is trusted: the owner of the database may create it.
  if (d.driver == QLatin1String("QPSQL") &&
      !exec(db, "CREATE EXTENSION IF NOT EXISTS citext", {}, error))
    return false;
  for (const QString& sql : tableStatements(d))
    if (!exec(db, sql, {}, error)) return false;
  return true;
}

bool InsertFixedRows(QSqlDatabase& db, QString* error) {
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
  return exec(db, "SELECT pg_advisory_xact_lock(?)", {kServerSchemaLock}, error);
}

bool PrepareServer(QSqlDatabase& db, QString* error) {
  // A database of an earlier version gets the sale keys now. Should that fail
  // (a role that may not alter the tables), the desk still works: the sales
  // statistics then group the texts of the lines.
  if (LooksLikeOurs(db)) {
    Upgrade(db);
    return true;
  }
  if (!db.transaction()) {
    if (error) *error = db.lastError().text();
    return false;
  }
  // Desks starting together on an empty database: the first creates the
  // tables, the others wait for it here and then find them.
  bool ok = LockServerSchema(db, error);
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
  if (LooksLikeOurs(db)) return true;
  if (error) *error = QStringLiteral("数据库中只有本系统的部分数据表");
  return false;
}

bool LooksLikeOurs(const QSqlDatabase& db) {
  const QStringList tables = db.tables(QSql::Tables);
  for (const QString& t : {QStringLiteral("tb_User"), QStringLiteral("tb_ReceiptMain"),
                           QStringLiteral("tb_ReceiptDetail"), QStringLiteral("tb_Student")}) {
    if (!tables.contains(t, Qt::CaseInsensitive)) return false;
  }
  return true;
}

namespace {
bool upgradeSaleKeys(QSqlDatabase& db, QString* error);
}

bool HasSaleKeys(const QSqlDatabase& db) {
  const bool server = isServer(DialectFor(db.driverName()));
  QSqlQuery q(db);
  if (!q.exec(server ? kServerSaleKeyCheck : kSqliteSaleKeyCheck) || !q.next()) return false;
  return q.value(0).toInt() == (server ? kServerSaleKeyCount : kSqliteSaleKeyCount);
}

namespace {

bool addSaleKeys(QSqlDatabase& db, const Dialect& d, QString* error) {
  QStringList s;
  // The server would tell of every trigger it finds missing.
  if (isServer(d)) s << QStringLiteral("SET LOCAL client_min_messages = warning");
  s << dropSaleKeyTriggers(d);
  const QSqlRecord lines = db.record(QStringLiteral("tb_ReceiptDetail"));
  if (!lines.contains(QStringLiteral("MainID")))
    s << QStringLiteral("ALTER TABLE tb_ReceiptDetail ADD COLUMN ") + kMainIdColumn;
  if (!lines.contains(QStringLiteral("SaleKey")))
    s << QStringLiteral("ALTER TABLE tb_ReceiptDetail ADD COLUMN ") + kSaleKeyColumn;
  s << saleItemStatements(d);
  // Every spelling the lines hold, then every line's keys.
  s << (isServer(d)
            ? QStringLiteral("INSERT INTO tb_SaleItem (Product, ProUnit, Price) SELECT DISTINCT "
                             "Product::text, ProUnit::text, Price FROM tb_ReceiptDetail "
                             "ON CONFLICT DO NOTHING")
            : QStringLiteral("INSERT OR IGNORE INTO tb_SaleItem (Product, ProUnit, Price) "
                             "SELECT Product, ProUnit, Price FROM tb_ReceiptDetail ORDER BY ID"));
  s << QStringLiteral("UPDATE tb_ReceiptDetail SET MainID = %1, SaleKey = COALESCE(%2, 0)")
           .arg(mainIdOf("tb_ReceiptDetail"), saleKeyOf(d, "tb_ReceiptDetail"));
  s << kMainIndex << saleKeyTriggers(d);
  for (const QString& sql : s)
    if (!exec(db, sql, {}, error)) return false;
  return true;
}

// Quantities and unit prices (of lines and course items) of a server made
// when they held two decimals.
const char kServerTwoDecimalCheck[] =
    "SELECT count(*) FROM information_schema.columns WHERE table_schema = current_schema() AND "
    "((table_name = 'tb_receiptdetail' AND column_name IN ('price', 'num')) OR (table_name IN "
    "('tb_saleitem', 'tb_product') AND column_name = 'price')) AND numeric_scale IS NOT NULL";

bool hasTypedDecimals(const QSqlDatabase& db) {
  if (!isServer(DialectFor(db.driverName()))) return true;  // REAL holds them
  QSqlQuery q(db);
  return q.exec(kServerTwoDecimalCheck) && q.next() && q.value(0).toInt() == 0;
}

// The triggers name the price: they go while its type changes.
bool widenDecimals(QSqlDatabase& db, const Dialect& d, QString* error) {
  QStringList s{QStringLiteral("SET LOCAL client_min_messages = warning")};
  s << dropSaleKeyTriggers(d);
  s << QString(
      "ALTER TABLE tb_ReceiptDetail ALTER COLUMN Price TYPE NUMERIC, ALTER COLUMN Num "
      "TYPE NUMERIC");
  s << QString("ALTER TABLE tb_SaleItem ALTER COLUMN Price TYPE NUMERIC");
  s << QString("ALTER TABLE tb_Product ALTER COLUMN Price TYPE NUMERIC");
  s << saleKeyTriggers(d);
  for (const QString& sql : s)
    if (!exec(db, sql, {}, error)) return false;
  return true;
}

}  // namespace

namespace {
// Whether each open connection's database has the sale keys, as the upgrade
// at opening left it.
QHash<QString, bool>& saleKeysByConnection() {
  static QHash<QString, bool> known;
  return known;
}
}  // namespace

void ForgetSaleKeys(const QSqlDatabase& db) {
  saleKeysByConnection().remove(db.connectionName());
}

bool SaleKeysReady(const QSqlDatabase& db) {
  auto it = saleKeysByConnection().constFind(db.connectionName());
  if (it != saleKeysByConnection().constEnd()) return *it;
  const bool has = HasSaleKeys(db);
  saleKeysByConnection().insert(db.connectionName(), has);
  return has;
}

QString ServerCurrentExpression() {
  QStringList parts;
  for (const char* t : {"tb_user", "tb_receiptmain", "tb_receiptdetail", "tb_student"})
    parts << QStringLiteral("to_regclass('%1') IS NOT NULL").arg(QLatin1String(t));
  parts << QStringLiteral("(%1) = %2")
               .arg(QLatin1String(kServerSaleKeyCheck))
               .arg(kServerSaleKeyCount);
  parts << QStringLiteral("(%1) = 0").arg(QLatin1String(kServerTwoDecimalCheck));
  parts << ReceiptCountSchema::ServerCompleteExpression();
  return QLatin1Char('(') + parts.join(QStringLiteral(" AND ")) + QLatin1Char(')');
}

void NoteServerCurrent(const QSqlDatabase& db) {
  saleKeysByConnection().insert(db.connectionName(), true);
}

bool Upgrade(QSqlDatabase& db, QString* error) {
  const bool ok = upgradeSaleKeys(db, error);
  saleKeysByConnection().insert(db.connectionName(), ok);
  return ok;
}

namespace {
bool upgradeSaleKeys(QSqlDatabase& db, QString* error) {
  if (HasSaleKeys(db) && hasTypedDecimals(db) && ReceiptCountSchema::IsComplete(db)) return true;
  if (!LooksLikeOurs(db)) {
    if (error) *error = QStringLiteral("数据库中没有本系统的数据表");
    return false;
  }
  const Dialect& d = DialectFor(db.driverName());
  // The file: the write lock first, so a second program on it waits here and
  // then finds the keys. The server: the schema lock does that.
  const bool begun = isServer(d) ? db.transaction() : exec(db, "BEGIN IMMEDIATE", {}, error);
  if (!begun) {
    if (error && isServer(d)) *error = db.lastError().text();
    return false;
  }
  bool ok = !isServer(d) || LockServerSchema(db, error);
  if (ok && !HasSaleKeys(db)) ok = addSaleKeys(db, d, error);
  if (ok && !hasTypedDecimals(db)) ok = widenDecimals(db, d, error);
  if (ok && !ReceiptCountSchema::IsComplete(db)) ok = ReceiptCountSchema::Add(db, error);
  if (ok) ok = isServer(d) ? db.commit() : exec(db, "COMMIT", {}, error);
  if (!ok) {
    if (error && isServer(d) && error->isEmpty()) *error = db.lastError().text();
    if (isServer(d))
      db.rollback();
    else
      exec(db, "ROLLBACK", {}, nullptr);
  }
  return ok;
}
}  // namespace

}  // namespace Schema
