/*
 * Moves deleted receipts into tb_RecycleBin as JSON copies and puts them back. Keep reads the
 * header and its detail lines, drops the columns the store assigns, writes both as compact JSON
 * plus summary columns, and records kDelete in the audit log. Restore, inside one transaction,
 * parses the copies, refuses a receipt number already in use, and reinserts rows through
 * insertRow. insertRow matches the kept keys case-insensitively against the table's current
 * columns. Restore then deletes the bin row and logs, committing only after every step succeeded.
 * On a server, Restore and Empty first require the DELETE privilege on the bin that OwnerNeeded
 * checks.
 */
#include "RecycleBin.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include "AuditLog.h"
#include "Clock.h"
#include "Database.h"
#include "LoginState.h"
#include "Money.h"

namespace RecycleBin {

namespace {

// Columns the store assigns itself; a receipt put back gets new ones.
bool assigned(const QString& column) {
  // Compared ignoring case because engines report column names in different letter case.
  for (const char* c : {"ID", "MainID", "SaleKey"})
    if (column.compare(QLatin1String(c), Qt::CaseInsensitive) == 0) return true;
  return false;
}

// The row's first `columns` columns (all when negative).
QJsonObject rowObject(const DataSet& ds, int columns = -1) {
  QJsonObject o;
  const QStringList& names = ds.FieldNames();
  // Keep passes the count without the trailing clock column so the clock is not stored as part of
  // the receipt.
  const int n = columns < 0 ? int(names.size()) : qMin(columns, int(names.size()));
  for (int i = 0; i < n; ++i) {
    if (assigned(names[i])) continue;
    QVariant v = ds.Value(i);
    // Date-times become text so the JSON copy holds a readable value. Database nulls become JSON
    // null.
    if (v.typeId() == QMetaType::QDateTime)
      v = v.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    o.insert(names[i], v.isNull() ? QJsonValue() : QJsonValue::fromVariant(v));
  }
  return o;
}

// A column of a kept row, whatever letter case the engine gave its name.
QJsonValue field(const QJsonObject& row, const QString& name) {
  // A name that is missing gives an undefined value, which converts to an empty string in Keep.
  for (auto it = row.begin(); it != row.end(); ++it)
    if (it.key().compare(name, Qt::CaseInsensitive) == 0) return it.value();
  return QJsonValue();
}

// Writes one row of `table` from its kept copy: the columns the table has
// now (names as the database spells them), in any letter case of the copy.
bool insertRow(const QString& table, const QJsonObject& row) {
  // The table's columns as the database names them now.
  DataSet shape;
  // `where 1 = 0` returns no rows, only the column names.
  Database::GetQuery(shape, QStringLiteral("select * from %1 where 1 = 0").arg(table));
  const QStringList names = shape.FieldNames();
  shape.Close();
  QStringList columns, marks;
  QVariantList values;
  for (auto it = row.begin(); it != row.end(); ++it) {
    // The key is escaped, and QStringList::indexOf with a regular expression needs an exact match,
    // so "Card" does not match "CardNo".
    const int i = names.indexOf(QRegularExpression(QRegularExpression::escape(it.key()),
                                                   QRegularExpression::CaseInsensitiveOption));
    // Keys the table no longer has are dropped, and assigned columns are left for the store to
    // fill anew.
    if (i < 0 || assigned(it.key())) continue;
    // Quoted in the database's own spelling so case-sensitive or reserved names still resolve.
    columns << QLatin1Char('"') + names[i] + QLatin1Char('"');
    marks << QStringLiteral("?");
    QVariant v = it.value().toVariant();
    if (v.isNull()) v = QString(QLatin1String(""));
    values << v;
  }
  // With no matching column nothing is written, and Restore reports failure.
  if (columns.isEmpty()) return false;
  return Database::ExecSql(
      QStringLiteral("insert into %1 (%2) values (%3)")
          .arg(table, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
      values);
}

}  // namespace

bool Keep(const QString& receiptNo) {
  // On a server the clock comes with the header, after its columns: one
  // round trip fewer than asking for it on its own.
  const bool server = Database::CurrentKind() == Database::kPgsql;
  const QString clock = server ? QStringLiteral(", ") + AuditLog::NowExpression() : QString();
  DataSet main;
  Database::GetQuery(
      main, QStringLiteral("select m.*%1 from tb_ReceiptMain m where m.ReceiptNO = ?").arg(clock),
      {receiptNo});
  if (!main.Active()) return false;
  // An unknown receipt number has nothing to keep and is not an error.
  if (main.Eof()) return true;
  // For example, 20 receipt columns plus the clock make 21 fields, so the header keeps 20 and the
  // clock is read at index 20.
  const int columns = int(main.FieldNames().size()) - (server ? 1 : 0);
  const QJsonObject header = rowObject(main, columns);
  const QString when = server ? main.AsString(columns) : AuditLog::Now();
  const QString no = main.AsString(QStringLiteral("ReceiptNO"));
  const double total = main.AsFloat(QStringLiteral("TotalMoney"));
  main.Close();
  DataSet detail;
  // Ordered by ID so Restore reinserts the lines in their old order.
  Database::GetQuery(
      detail, QStringLiteral("select * from tb_ReceiptDetail where ReceiptNO = ? order by ID"),
      {no});
  if (!detail.Active()) return false;
  QJsonArray lines;
  for (; !detail.Eof(); detail.Next()) lines.append(rowObject(detail));
  detail.Close();
  // The bin row is written before the log row. With a caller's open transaction, AuditLog::Record
  // joins it.
  if (!Database::ExecDeferred(
          QStringLiteral("insert into tb_RecycleBin (ReceiptNO, ReceiptDate, CardNo, TotalMoney, "
                         "LineCount, DeletedTime, DeletedBy, Desk, MainData, DetailData) "
                         "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
          {no, field(header, QStringLiteral("ReceiptDate")).toVariant().toString(),
           field(header, QStringLiteral("CardNo")).toVariant().toString(), total, int(lines.size()),
           when, LoginState::CurrentLoginName(), AuditLog::Desk(),
           QString::fromUtf8(QJsonDocument(header).toJson(QJsonDocument::Compact)),
           QString::fromUtf8(QJsonDocument(lines).toJson(QJsonDocument::Compact))}))
    return false;
  AuditLog::Entry e;
  e.action = AuditLog::kDelete;
  e.receiptNo = no;
  e.oldTotal = total;
  e.oldLines = int(lines.size());
  return AuditLog::Record(e);
}

QVector<QStringList> Rows() {
  QVector<QStringList> rows;
  DataSet ds;
  Database::GetQuery(ds, QStringLiteral("select ID, ReceiptNO, ReceiptDate, CardNo, TotalMoney, "
                                        "LineCount, DeletedTime, DeletedBy, Desk "
                                        "from tb_RecycleBin order by ID desc"));
  for (; !ds.Eof(); ds.Next())
    rows << QStringList{ds.AsString(0),
                        ds.AsString(1),
                        ds.AsString(2),
                        ds.AsString(3),
                        Money::FormatMoney(ds.AsFloat(4)),
                        ds.AsString(5),
                        ds.AsString(6),
                        ds.AsString(7),
                        ds.AsString(8)};
  return rows;
}

int Count() {
  DataSet ds;
  Database::GetQuery(ds, QStringLiteral("select count(*) from tb_RecycleBin"));
  return ds.Eof() ? 0 : ds.Value(0).toInt();
}

QString OwnerNeeded() {
  if (Database::CurrentKind() != Database::kPgsql) return QString();
  DataSet ds;
  Database::GetQuery(
      ds, QStringLiteral("select has_table_privilege('tb_recyclebin', 'DELETE'), current_user, "
                         "(select pg_get_userbyid(datdba) from pg_database where datname = "
                         "current_database())"));
  // Empty means allowed: the role may delete, or no row came back.
  if (ds.Eof() || ds.Value(0).toBool()) return QString();
  return QStringLiteral(
             "恢复和清空已删除收据需要数据库的所有者角色 %1；本机以收据台的角色 %2 连接服务器，"
             "没有这个权限，未作任何改动。\r请由管理员在设置为所有者角色的电脑上操作。")
      .arg(ds.AsString(2), ds.AsString(1));
}

QString Restore(qlonglong binId) {
  // The refusal comes before any transaction is opened.
  if (const QString refused = OwnerNeeded(); !refused.isEmpty()) return refused;
  const QString failed = QStringLiteral("恢复收据失败，未作任何改动！");
  Database::Transaction tx;
  if (!tx.ok()) return failed;
  DataSet ds;
  Database::GetQuery(
      ds, QStringLiteral("select ReceiptNO, MainData, DetailData from tb_RecycleBin where ID = ?"),
      {binId});
  if (!ds.Active()) return failed;
  if (ds.Eof()) return QStringLiteral("该收据已不在已删除收据中！");
  const QString no = ds.AsString(0);
  const QJsonObject header = QJsonDocument::fromJson(ds.AsString(1).toUtf8()).object();
  const QJsonArray lines = QJsonDocument::fromJson(ds.AsString(2).toUtf8()).array();
  ds.Close();
  // Text that does not parse as JSON gives an empty object.
  if (header.isEmpty()) return QStringLiteral("收据 %1 的副本已损坏，无法恢复！").arg(no);
  // The number may have been given to a new receipt since the deletion.
  if (Database::Exists(QStringLiteral("tb_ReceiptMain"), QStringLiteral("ReceiptNO"), no, true))
    return QStringLiteral("收据编号 %1 已被其他收据使用，无法恢复！").arg(no);
  // Every early return below happens before tx.Commit(), so the restore is reported failed as a
  // whole.
  if (!insertRow(QStringLiteral("tb_ReceiptMain"), header)) return failed;
  for (const QJsonValue& line : lines)
    if (!insertRow(QStringLiteral("tb_ReceiptDetail"), line.toObject())) return failed;
  if (!Database::ExecSql(QStringLiteral("delete from tb_RecycleBin where ID = ?"), {binId}))
    return failed;
  AuditLog::Entry e;
  e.action = AuditLog::kRestoreReceipt;
  e.receiptNo = no;
  // The restored total is taken from the kept header, not from the summary column.
  e.newTotal = field(header, QStringLiteral("TotalMoney")).toVariant().toDouble();
  e.newLines = int(lines.size());
  if (!AuditLog::Record(e)) return failed;
  return tx.Commit() ? QString() : failed;
}

bool Empty(int* removed) {
  if (!OwnerNeeded().isEmpty()) return false;
  Database::Transaction tx;
  if (!tx.ok()) return false;
  // The deleted row count is reported in the log detail, and a negative count means failure.
  const int n = Database::ExecSqlCount(QStringLiteral("delete from tb_RecycleBin"));
  if (n < 0) return false;
  if (!AuditLog::Record(AuditLog::kEmptyBin, QString(),
                        QStringLiteral("清除 %1 张已删除收据").arg(n)))
    return false;
  if (!tx.Commit()) return false;
  // `removed` may be null, and it is written only after a successful commit.
  if (removed) *removed = n;
  return true;
}

}  // namespace RecycleBin
