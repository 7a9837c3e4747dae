/*
 * Builds the SQL that creates, fills and maintains the per-day and per-card receipt count tables,
 * spelt for the server or for SQLite according to the driver name. moveBy gives the statements for
 * one receipt entering (+1) or leaving (-1) the counts. triggers wraps those statements in one
 * plpgsql function and trigger on the server, or in three SQLite triggers. IsComplete checks the
 * catalog against a fixed number of objects. Add drops the old triggers, creates everything, then
 * refills the tables from a full count, and stops at the first statement that fails.
 */
#include "ReceiptCountSchema.h"

#include <QSqlError>
#include <QSqlQuery>

#include "Dialect.h"

namespace ReceiptCountSchema {

namespace {

bool isServer(const Dialect& d) {
  // Only the driver name "QPSQL" counts as the server; every other driver gets the SQLite
  // spelling.
  return d.driver == QLatin1String("QPSQL");
}

// A receipt without a date keeps its count under a day no range reaches.
const char kSqliteNoDay[] = "'0000-00-00'";
const char kServerNoDay[] = "DATE '-infinity'";

// Statements that move one receipt's counts by `delta` (+1 or -1); `row` is
// the trigger's NEW or OLD.
QStringList moveBy(const Dialect& d, const QString& row, int delta) {
  const QString day = DayOf(d, row + QStringLiteral(".ReceiptDate"));
  const QString card = row + QStringLiteral(".CardNo");
  // Adding a receipt is an upsert on each table's primary key. The first receipt of a day and card
  // inserts 1, and each later one adds 1 to that row.
  if (delta > 0)
    return {QStringLiteral("INSERT INTO tb_ReceiptCount (ReceiptDay, CardNo, Receipts) VALUES "
                           "(%1, %2, 1) ON CONFLICT (ReceiptDay, CardNo) DO UPDATE SET Receipts "
                           "= tb_ReceiptCount.Receipts + 1")
                .arg(day, card),
            QStringLiteral("INSERT INTO tb_ReceiptCardCount (CardNo, Receipts) VALUES (%1, 1) "
                           "ON CONFLICT (CardNo) DO UPDATE SET Receipts = "
                           "tb_ReceiptCardCount.Receipts + 1")
                .arg(card)};
  // Removing a receipt first subtracts 1 and then deletes rows at or below zero. A count of 1
  // becomes 0 and its row is removed rather than left at 0.
  return {QStringLiteral("UPDATE tb_ReceiptCount SET Receipts = Receipts - 1 WHERE ReceiptDay = %1 "
                         "AND CardNo = %2")
              .arg(day, card),
          QStringLiteral("DELETE FROM tb_ReceiptCount WHERE ReceiptDay = %1 AND CardNo = %2 AND "
                         "Receipts <= 0")
              .arg(day, card),
          QStringLiteral("UPDATE tb_ReceiptCardCount SET Receipts = Receipts - 1 WHERE CardNo = %1")
              .arg(card),
          QStringLiteral("DELETE FROM tb_ReceiptCardCount WHERE CardNo = %1 AND Receipts <= 0")
              .arg(card)};
}

QString body(const QStringList& statements, const QString& indent) {
  QString out;
  // Every statement, including the last, ends with ";\n", because each statement inside a trigger
  // body must be terminated.
  for (const QString& s : statements) out += indent + s + QStringLiteral(";\n");
  return out;
}

QStringList triggers(const Dialect& d) {
  if (isServer(d)) {
    // One function serves all three operations. TG_OP runs the OLD decrement unless the operation
    // is an insert, and the NEW increment unless it is a delete, so an update does both.
    const QString function =
        QStringLiteral(
            "CREATE OR REPLACE FUNCTION vesmor_receiptmain_counts() RETURNS trigger "
            "LANGUAGE plpgsql AS $$\nBEGIN\n"
            "  IF TG_OP <> 'INSERT' THEN\n%1  END IF;\n"
            "  IF TG_OP <> 'DELETE' THEN\n%2  END IF;\n"
            "  RETURN NULL;\nEND\n$$")
            .arg(body(moveBy(d, QStringLiteral("OLD"), -1), QStringLiteral("    ")),
                 body(moveBy(d, QStringLiteral("NEW"), +1), QStringLiteral("    ")));
    // The trigger fires on updates only when ReceiptDate or CardNo is named, so editing other
    // columns leaves the counts alone.
    return {function,
            QStringLiteral("CREATE TRIGGER tr_ReceiptMain_Counts AFTER INSERT OR DELETE OR UPDATE "
                           "OF ReceiptDate, CardNo ON tb_ReceiptMain FOR EACH ROW EXECUTE "
                           "FUNCTION vesmor_receiptmain_counts()")};
  }
  const QStringList less = moveBy(d, QStringLiteral("old"), -1);
  const QStringList more = moveBy(d, QStringLiteral("new"), +1);
  // The update trigger runs the decrement before the increment. An update that keeps the same day
  // and card therefore takes 1 away and gives it back, for a net change of zero.
  return {QStringLiteral("CREATE TRIGGER tr_ReceiptMain_CountsInsert AFTER INSERT ON "
                         "tb_ReceiptMain BEGIN\n%1END")
              .arg(body(more, QStringLiteral("  "))),
          QStringLiteral("CREATE TRIGGER tr_ReceiptMain_CountsDelete AFTER DELETE ON "
                         "tb_ReceiptMain BEGIN\n%1END")
              .arg(body(less, QStringLiteral("  "))),
          QStringLiteral("CREATE TRIGGER tr_ReceiptMain_CountsUpdate AFTER UPDATE OF ReceiptDate, "
                         "CardNo ON tb_ReceiptMain BEGIN\n%1END")
              .arg(body(less + more, QStringLiteral("  ")))};
}

const char kSqliteCheck[] =
    "SELECT count(*) FROM sqlite_master WHERE lower(name) IN ('tb_receiptcount', "
    "'tb_receiptcardcount', 'tr_receiptmain_countsinsert', 'tr_receiptmain_countsdelete', "
    "'tr_receiptmain_countsupdate')";
// The 5 objects are the two tables and the three SQLite triggers, matched by lower-cased name.
const int kSqliteCheckCount = 5;
const char kServerCheck[] =
    "(CASE WHEN to_regclass('tb_receiptcount') IS NULL THEN 0 ELSE 1 END) + "
    "(CASE WHEN to_regclass('tb_receiptcardcount') IS NULL THEN 0 ELSE 1 END) + "
    "(SELECT count(*) FROM pg_catalog.pg_trigger t WHERE t.tgrelid = "
    "to_regclass('tb_receiptmain') AND t.tgname = 'tr_receiptmain_counts')";
// The 3 objects are the two tables and the single trigger on tb_receiptmain.
const int kServerCheckCount = 3;

}  // namespace

QString DayOf(const Dialect& d, const QString& column) {
  // On SQLite the day is the first ten characters of the stored text, which is the date part of a
  // value like "YYYY-MM-DD hh:mm:ss". A NULL date falls back to the no-day value.
  return isServer(d) ? QStringLiteral("COALESCE(CAST(%1 AS DATE), %2)").arg(column, kServerNoDay)
                     : QStringLiteral("COALESCE(substr(%1, 1, 10), %2)").arg(column, kSqliteNoDay);
}

QStringList CreateStatements(const Dialect& d) {
  // The card compares as the receipts' and the students' cards do (letter
  // case ignored), so a count row stands for the receipts the list joins.
  const QString day =
      isServer(d) ? QStringLiteral("DATE NOT NULL") : QStringLiteral("TEXT NOT NULL");
  return QStringList{QStringLiteral("CREATE TABLE IF NOT EXISTS tb_ReceiptCount (ReceiptDay %1, "
                                    "CardNo %2, Receipts INTEGER NOT NULL DEFAULT 0, PRIMARY KEY "
                                    "(ReceiptDay, CardNo))")
                         .arg(day, d.text),
                     QStringLiteral("CREATE TABLE IF NOT EXISTS tb_ReceiptCardCount (CardNo %1 "
                                    "PRIMARY KEY, Receipts INTEGER NOT NULL DEFAULT 0)")
                         .arg(d.text)} +
         triggers(d);
}

// The fill uses the same DayOf expression as the triggers, so rows from the fill and rows from
// later trigger runs land under the same keys. Both tables are emptied first, so running the fill
// again never doubles the counts.
QStringList FillStatements(const Dialect& d) {
  const QString day = DayOf(d, QStringLiteral("ReceiptDate"));
  // The card's spelling of the first receipt stands for all its spellings.
  return {QStringLiteral("DELETE FROM tb_ReceiptCount"),
          QStringLiteral("DELETE FROM tb_ReceiptCardCount"),
          QStringLiteral("INSERT INTO tb_ReceiptCount (ReceiptDay, CardNo, Receipts) SELECT %1, "
                         "min(CardNo), count(*) FROM tb_ReceiptMain GROUP BY %1, CardNo")
              .arg(day),
          QStringLiteral("INSERT INTO tb_ReceiptCardCount (CardNo, Receipts) SELECT min(CardNo), "
                         "count(*) FROM tb_ReceiptMain GROUP BY CardNo")};
}

bool IsComplete(const QSqlDatabase& db) {
  const bool server = isServer(DialectFor(db.driverName()));
  // A query that fails or returns no row counts as incomplete.
  QSqlQuery q(db);
  if (!q.exec(server ? QStringLiteral("SELECT ") + kServerCheck : QString(kSqliteCheck)) ||
      !q.next())
    return false;
  return q.value(0).toInt() == (server ? kServerCheckCount : kSqliteCheckCount);
}

QString ServerCompleteExpression() {
  // Wraps the server check as "((…) = 3)" so it can stand as one boolean item of a select list.
  return QStringLiteral("((%1) = %2)").arg(QLatin1String(kServerCheck)).arg(kServerCheckCount);
}

bool Add(QSqlDatabase& db, QString* error) {
  const Dialect& d = DialectFor(db.driverName());
  QStringList s;
  // CREATE TRIGGER here has no IF NOT EXISTS, so the old triggers are dropped first. That lets a
  // rerun after an earlier attempt succeed, while the tables already use IF NOT EXISTS.
  if (isServer(d))
    s << QStringLiteral("DROP TRIGGER IF EXISTS tr_ReceiptMain_Counts ON tb_ReceiptMain");
  else
    s << QStringLiteral("DROP TRIGGER IF EXISTS tr_ReceiptMain_CountsInsert")
      << QStringLiteral("DROP TRIGGER IF EXISTS tr_ReceiptMain_CountsDelete")
      << QStringLiteral("DROP TRIGGER IF EXISTS tr_ReceiptMain_CountsUpdate");
  // The order is drop, then create, then fill, so the fill happens only once the tables exist.
  s << CreateStatements(d) << FillStatements(d);
  for (const QString& sql : s) {
    QSqlQuery q(db);
    // Statements that already ran are not undone here.
    if (!q.exec(sql)) {
      if (error) *error = q.lastError().text();
      return false;
    }
  }
  return true;
}

}  // namespace ReceiptCountSchema
