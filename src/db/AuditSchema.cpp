#include "AuditSchema.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include "Dialect.h"
#include "PgDriver.h"
#include "Schema.h"

namespace AuditSchema {

namespace {

bool isServer(const QSqlDatabase& db) {
  return PgDriver::IsServer(db.driverName());
}

// The columns every receipt header gets.
struct Column {
  const char* name;
  bool integer;
};
constexpr Column kMainColumns[] = {{"PrintCount", true},
                                   {"Voided", true},
                                   {"VoidReason", false},
                                   {"VoidBy", false},
                                   {"VoidTime", false}};

bool hasTable(const QSqlDatabase& db, const QString& table) {
  return db.tables(QSql::Tables).contains(table, Qt::CaseInsensitive);
}

// The header's columns as a query returns them (any engine, any letter case).
QSqlRecord mainColumns(const QSqlDatabase& db) {
  QSqlQuery q(db);
  if (!q.exec(QStringLiteral("SELECT * FROM tb_ReceiptMain WHERE 1 = 0"))) return QSqlRecord();
  return q.record();
}

// The server refuses a row of a desk that does not follow the last one. The
// owner, who could drop the trigger anyway, is let through: its copies and
// restores load rows in whatever order they come. The lock is the one the
// program takes before it reads the last row, so desks that write by other
// means wait their turn as well.
const char kFollowsFunction[] = R"(CREATE OR REPLACE FUNCTION tb_auditlog_follows() RETURNS trigger
LANGUAGE plpgsql AS $$
DECLARE
  last_seq bigint;
  last_hash text;
BEGIN
  IF pg_has_role(current_user, (SELECT relowner FROM pg_catalog.pg_class WHERE oid = TG_RELID),
                 'MEMBER') THEN
    RETURN NEW;
  END IF;
  PERFORM pg_advisory_xact_lock(%1);
  SELECT Seq, Hash INTO last_seq, last_hash FROM tb_AuditLog ORDER BY Seq DESC LIMIT 1;
  IF NEW.Seq IS DISTINCT FROM COALESCE(last_seq, 0) + 1
     OR COALESCE(NEW.PrevHash, '') IS DISTINCT FROM COALESCE(last_hash, '') THEN
    RAISE EXCEPTION 'tb_AuditLog row % does not follow row %', NEW.Seq, COALESCE(last_seq, 0)
      USING ERRCODE = 'integrity_constraint_violation';
  END IF;
  RETURN NEW;
END $$)";

const char kFollowsCheck[] =
    "EXISTS (SELECT 1 FROM pg_catalog.pg_trigger WHERE tgname = 'tb_auditlog_follows' AND "
    "tgrelid = to_regclass('tb_auditlog'))";

bool hasFollowsTrigger(const QSqlDatabase& db) {
  QSqlQuery q(db);
  return q.exec(QStringLiteral("SELECT ") + QLatin1String(kFollowsCheck)) && q.next() &&
         q.value(0).toBool();
}

bool run(QSqlDatabase& db, const QString& sql, QString* error) {
  QSqlQuery q(db);
  if (q.exec(sql)) return true;
  if (error) *error = q.lastError().text();
  return false;
}

}  // namespace

const QStringList& Tables() {
  static const QStringList t{QStringLiteral("tb_AuditLog"), QStringLiteral("tb_RecycleBin")};
  return t;
}

bool IsComplete(const QSqlDatabase& db) {
  // One look at the tables (a round trip to a server), not one per table.
  const QStringList tables = db.tables(QSql::Tables);
  for (const QString& t : Tables())
    if (!tables.contains(t, Qt::CaseInsensitive)) return false;
  const QSqlRecord main = mainColumns(db);
  for (const Column& c : kMainColumns)
    if (!main.contains(QLatin1String(c.name))) return false;
  return !isServer(db) || hasFollowsTrigger(db);
}

QString ServerCompleteExpression() {
  QStringList parts;
  for (const QString& t : Tables())
    parts << QStringLiteral("to_regclass('%1') IS NOT NULL").arg(t.toLower());
  QStringList names;
  for (const Column& c : kMainColumns)
    names << QLatin1Char('\'') + QString::fromLatin1(c.name).toLower() + QLatin1Char('\'');
  parts << QStringLiteral(
               "(SELECT count(*) FROM pg_catalog.pg_attribute a WHERE a.attrelid = "
               "to_regclass('tb_receiptmain') AND a.attname IN (%1) AND NOT a.attisdropped) = %2")
               .arg(names.join(QStringLiteral(", ")))
               .arg(names.size());
  parts << QLatin1String(kFollowsCheck);
  return QLatin1Char('(') + parts.join(QStringLiteral(" AND ")) + QLatin1Char(')');
}

bool AddMissing(QSqlDatabase& db, QString* error) {
  const Dialect& d = DialectFor(db.driverName());
  const QString T = d.text;
  QStringList s;
  const QSqlRecord main = mainColumns(db);
  for (const Column& c : kMainColumns)
    if (!main.contains(QLatin1String(c.name)))
      s << QStringLiteral("ALTER TABLE tb_ReceiptMain ADD COLUMN %1 %2")
               .arg(QLatin1String(c.name),
                    c.integer ? QStringLiteral("INTEGER NOT NULL DEFAULT 0") : T);
  // Rows are only ever added; Seq runs 1, 2, 3 ... without gaps, so a row
  // taken out shows as a gap even where the database's keys have gaps.
  if (!hasTable(db, QStringLiteral("tb_AuditLog")))
    s << QStringLiteral(
             "CREATE TABLE tb_AuditLog (ID %1, Seq INTEGER NOT NULL UNIQUE, LogTime %2, "
             "UserName %2, Desk %2, Action %2, ReceiptNO %2, OldTotal %2, NewTotal %2, "
             "OldLines %2, NewLines %2, Detail %3, PrevHash %2, Hash %2)")
             .arg(d.autoKey, T, d.longText)
      << QStringLiteral("CREATE INDEX ix_AuditLog_Time ON tb_AuditLog (LogTime)")
      << QStringLiteral("CREATE INDEX ix_AuditLog_ReceiptNO ON tb_AuditLog (ReceiptNO)");
  // A deleted receipt: its header and lines as they were (JSON of the rows),
  // who deleted it and when.
  if (!hasTable(db, QStringLiteral("tb_RecycleBin")))
    s << QStringLiteral(
             "CREATE TABLE tb_RecycleBin (ID %1, ReceiptNO %2, ReceiptDate %2, CardNo %2, "
             "TotalMoney %3, LineCount INTEGER NOT NULL DEFAULT 0, DeletedTime %2, "
             "DeletedBy %2, Desk %2, MainData %4, DetailData %4)")
             .arg(d.autoKey, T, d.number, d.longText);
  if (isServer(db) && !hasFollowsTrigger(db))
    s << QString::fromLatin1(kFollowsFunction).arg(kAppendLock)
      << QStringLiteral(
             "CREATE TRIGGER tb_auditlog_follows BEFORE INSERT ON tb_AuditLog FOR EACH ROW "
             "EXECUTE FUNCTION tb_auditlog_follows()");
  for (const QString& sql : s)
    if (!run(db, sql, error)) return false;
  return true;
}

bool Ensure(QSqlDatabase& db, QString* error) {
  if (IsComplete(db)) return true;
  if (!Schema::LooksLikeOurs(db)) {
    if (error) *error = QStringLiteral("数据库中没有本系统的数据表");
    return false;
  }
  const bool server = isServer(db);
  // The file: the write lock first, so a second program waits and then finds
  // everything there; the server: the schema lock does that.
  const bool begun = server ? db.transaction() : run(db, QStringLiteral("BEGIN IMMEDIATE"), error);
  if (!begun) {
    if (error && server) *error = db.lastError().text();
    return false;
  }
  bool ok = !server || Schema::LockServerSchema(db, error);
  if (ok && !IsComplete(db)) ok = AddMissing(db, error);
  if (ok) ok = server ? db.commit() : run(db, QStringLiteral("COMMIT"), error);
  if (!ok) {
    if (server)
      db.rollback();
    else
      run(db, QStringLiteral("ROLLBACK"), nullptr);
  }
  return ok;
}

}  // namespace AuditSchema
