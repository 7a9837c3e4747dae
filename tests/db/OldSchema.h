#pragma once
// A database as the program made it before the sale keys of the receipt
// lines and the list's kept counts (and, on the server, before quantities and
// prices kept every decimal typed), for the tests of bringing one up to date.
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QtDebug>

#include "Database.h"

// DDL runs as it is: the server does not prepare it.
inline bool execAll(const QStringList& statements) {
  QSqlDatabase db = Database::Connection();
  for (const QString& sql : statements) {
    QSqlQuery q(db);
    if (!q.exec(sql)) {
      qWarning() << sql << q.lastError().text();
      return false;
    }
  }
  return true;
}

// Takes the sale keys and the kept counts out again: the database as the
// program made it before them.
inline bool makeOldSchema(bool server) {
  if (!Database::OpenConnection(3, QString())) return false;
  const bool counts =
      server ? execAll({"DROP TRIGGER tr_ReceiptMain_Counts ON tb_ReceiptMain",
                        "DROP FUNCTION vesmor_receiptmain_counts()", "DROP TABLE tb_ReceiptCount",
                        "DROP TABLE tb_ReceiptCardCount"})
             : execAll({"DROP TRIGGER tr_ReceiptMain_CountsInsert",
                        "DROP TRIGGER tr_ReceiptMain_CountsDelete",
                        "DROP TRIGGER tr_ReceiptMain_CountsUpdate", "DROP TABLE tb_ReceiptCount",
                        "DROP TABLE tb_ReceiptCardCount"});
  if (!counts) return false;
  if (server)
    return execAll({"DROP TRIGGER tr_ReceiptDetail_Keys ON tb_ReceiptDetail",
                    "DROP TRIGGER tr_ReceiptMain_Keys ON tb_ReceiptMain",
                    "DROP FUNCTION vesmor_receiptdetail_keys()",
                    "DROP FUNCTION vesmor_receiptmain_keys()", "DROP INDEX ix_ReceiptDetail_Main",
                    "DROP TABLE tb_SaleItem", "ALTER TABLE tb_ReceiptDetail DROP COLUMN MainID",
                    "ALTER TABLE tb_ReceiptDetail DROP COLUMN SaleKey",
                    // Quantities and prices then held two decimals.
                    "ALTER TABLE tb_ReceiptDetail ALTER COLUMN Price TYPE NUMERIC(18,2), "
                    "ALTER COLUMN Num TYPE NUMERIC(18,2)",
                    "ALTER TABLE tb_Product ALTER COLUMN Price TYPE NUMERIC(18,2)"});
  return execAll(
      {"DROP TRIGGER tr_ReceiptDetail_KeysInsert", "DROP TRIGGER tr_ReceiptDetail_KeysUpdate",
       "DROP TRIGGER tr_ReceiptMain_KeysInsert", "DROP TRIGGER tr_ReceiptMain_KeysUpdate",
       "DROP TRIGGER tr_ReceiptMain_KeysDelete", "DROP INDEX ix_ReceiptDetail_Main",
       "DROP TABLE tb_SaleItem", "ALTER TABLE tb_ReceiptDetail DROP COLUMN MainID",
       "ALTER TABLE tb_ReceiptDetail DROP COLUMN SaleKey"});
}
