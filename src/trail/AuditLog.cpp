/*
 * Appends hash-chained rows to tb_AuditLog and reads them back for the log window. Record runs
 * append either inside the caller's open transaction or in one of its own. On a server, append
 * first takes the desks' transaction lock and then reads the tail (last Seq, its Hash, the server
 * clock). appendRow builds the next row, whose Hash is RowHash over its eleven fields and the
 * previous Hash. RecordAfter skips that read for callers that fetched the tail in an earlier
 * select through TailColumns, TailSource and TailOf. Verify walks the whole log from Seq 1 and
 * needs the numbers to run without gaps.
 */
#include "AuditLog.h"

#include <optional>

#include <sodium.h>

#include <QSysInfo>

#include "AuditSchema.h"
#include "Clock.h"
#include "Database.h"
#include "LoginState.h"
#include "Money.h"

namespace AuditLog {

namespace {

// Appending desks on a server take turns through this lock, so that two rows
// never follow the same row (the server's trigger takes it as well).
const qlonglong kAuditLock = AuditSchema::kAppendLock;

// Absent values become null strings. appendRow stores these as "", and both hash as the same empty
// bytes.
QString total(const std::optional<double>& v) {
  return v ? Money::FormatMoney(*v) : QString();
}
QString count(const std::optional<int>& v) {
  return v ? QString::number(*v) : QString();
}

// The order matters: Verify reads by position. The first kHashedFields columns are hashed in this
// order, and PrevHash and Hash follow at positions 11 and 12.
const QString kColumns = QStringLiteral(
    "Seq, LogTime, UserName, Desk, Action, ReceiptNO, OldTotal, NewTotal, OldLines, NewLines, "
    "Detail, PrevHash, Hash");
constexpr int kHashedFields = 11;  // Seq .. Detail

// The PostgreSQL pattern for the same text shape as Now()'s local "yyyy-MM-dd hh:mm:ss", so times
// from both clocks sort correctly as text.
const char kClockFormat[] = "YYYY-MM-DD HH24:MI:SS";

// The row after `tail` (its number, the previous row's hash, the clock),
// going out with the commit of the transaction it belongs to.
bool appendRow(const Tail& tail, const Entry& e) {
  // For example, after tail Seq 41 this row is 42, and its PrevHash is row 41's Hash. The first
  // row (tail Seq 0) gets an empty PrevHash even if a hash was read.
  const qlonglong seq = tail.seq + 1;
  const QString prev = tail.seq == 0 ? QString() : tail.hash;
  // Only a server tail carries the clock; otherwise Now() is asked here.
  const QString now = tail.now.isEmpty() ? Now() : tail.now;
  const QString user = e.user.isEmpty() ? LoginState::CurrentLoginName() : e.user;
  const QStringList fields{QString::number(seq),
                           now,
                           user,
                           Desk(),
                           e.action,
                           e.receiptNo,
                           total(e.oldTotal),
                           total(e.newTotal),
                           count(e.oldLines),
                           count(e.newLines),
                           e.detail};
  QVariantList values;
  values << seq;
  // Position 0 is skipped because Seq is already bound as a number. Null strings are bound as ""
  // so the stored text equals what was hashed.
  for (int i = 1; i < fields.size(); ++i) values << (fields[i].isNull() ? QString("") : fields[i]);
  values << (prev.isNull() ? QString("") : prev) << RowHash(fields, prev);
  return Database::ExecDeferred(
      QStringLiteral("insert into tb_AuditLog (%1) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
          .arg(kColumns),
      values);
}

// A transaction-scoped advisory lock is released only at commit or rollback, so another desk's
// append waits until this row is committed.
bool lockDesks() {
  return Database::ExecDeferred(QStringLiteral("select pg_advisory_xact_lock(?)"), {kAuditLock});
}

bool append(const Entry& e) {
  // Desks append one at a time. The lock goes out with the read below.
  const bool server = Database::CurrentKind() == Database::kPgsql;
  // The lock must be held before the tail is read; otherwise two desks could read the same last
  // row and both write the same next Seq.
  if (server && !lockDesks()) return false;
  // The last row, and on the server its clock, in one read (one round trip).
  DataSet last;
  if (server)
    Database::GetQuery(last, QStringLiteral("select %1 from %2").arg(TailColumns(), TailSource()));
  else
    Database::GetQuery(
        last, QStringLiteral("select Seq, Hash from tb_AuditLog order by Seq desc limit 1"));
  if (!last.Active()) return false;
  Tail tail;
  if (server) {
    tail = TailOf(last);
  } else if (!last.Eof() && !last.Value(0).isNull()) {
    tail.seq = last.Value(0).toLongLong();
    tail.hash = last.AsString(1);
  }
  last.Close();
  return appendRow(tail, e);
}

}  // namespace

QStringList Actions() {
  return {kStore,       kEdit,       kDelete,         kVoid,     kPrint,
          kReprint,     kPdf,        kRestoreReceipt, kEmptyBin, kLogin,
          kLoginFailed, kUserChange, kPasswordChange, kBackup,   kAutoBackup,
          kRestore,     kImportOld,  kImportedAsItWas};
}

QString Desk() {
  const QString host = QSysInfo::machineHostName();
  return host.isEmpty() ? QStringLiteral("未知") : host;
}

// sodium_init runs once. If it fails, every hash is empty.
QString RowHash(const QStringList& fields, const QString& prevHash) {
  static const bool ready = sodium_init() >= 0;
  if (!ready) return QString();
  // Fields separated by a byte no text of the log contains.
  QByteArray data;
  // The 0x1F separator keeps field boundaries apart: ["ab","c"] and ["a","bc"] hash differently.
  for (const QString& f : fields) data += f.toUtf8() + '\x1f';
  data += prevHash.toLatin1();
  unsigned char out[crypto_generichash_BYTES];
  crypto_generichash(out, sizeof out, reinterpret_cast<const unsigned char*>(data.constData()),
                     data.size(), nullptr, 0);
  // crypto_generichash_BYTES is 32, so the result is 64 hex characters.
  return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(out), sizeof out).toHex());
}

bool Record(const Entry& entry) {
  // Logins and backups are noted, but they change nothing a backup is for.
  std::optional<Database::UncountedWrites> note;
  // `note` lives until Record returns, so its guard spans the write of these four actions only.
  if (entry.action == kLogin || entry.action == kLoginFailed || entry.action == kBackup ||
      entry.action == kAutoBackup)
    note.emplace();
  // Inside the caller's transaction the row stands or falls with that change. Otherwise the own
  // transaction is committed only when the append succeeded.
  if (Database::InTransaction()) return append(entry);
  Database::Transaction tx;
  if (!tx.ok()) return false;
  return append(entry) && tx.Commit();
}

QString TailColumns() {
  return QStringLiteral("l.Seq as LogSeq, l.Hash as LogHash, t.LogNow");
}

QString NowExpression() {
  return QStringLiteral("to_char(localtimestamp, '%1')").arg(QLatin1String(kClockFormat));
}

// The one-row clock source left-joined `on true` yields one row even on an empty log, with LogSeq
// and LogHash null.
QString TailSource() {
  return QStringLiteral(
             "(select %1 as LogNow) t left join (select Seq, Hash from "
             "tb_AuditLog order by Seq desc limit 1) l on true")
      .arg(NowExpression());
}

Tail TailOf(const DataSet& ds) {
  Tail t;
  // Missing columns leave `read` false, which makes RecordAfter refuse.
  if (!ds.Active() || ds.Eof()) return t;
  const int seq = ds.FieldIndex(QStringLiteral("LogSeq"));
  const int hash = ds.FieldIndex(QStringLiteral("LogHash"));
  const int now = ds.FieldIndex(QStringLiteral("LogNow"));
  if (seq < 0 || hash < 0 || now < 0) return t;
  t.read = true;
  t.seq = ds.Value(seq).isNull() ? 0 : ds.Value(seq).toLongLong();
  t.hash = ds.AsString(hash);
  t.now = ds.AsString(now);
  return t;
}

bool RecordAfter(const Tail& tail, const Entry& entry) {
  // Returns false without writing on a local file, outside a transaction or without a read tail;
  // the caller then uses Record.
  if (!tail.read || !Database::InTransaction() || Database::CurrentKind() != Database::kPgsql)
    return false;
  // The lock keeps a desk that appends the usual way from reading the last
  // row before this one is committed; the unique Seq refuses this row should
  // another have come after `tail` meanwhile.
  return lockDesks() && appendRow(tail, entry);
}

bool Record(const QString& action, const QString& receiptNo, const QString& detail) {
  Entry e;
  e.action = action;
  e.receiptNo = receiptNo;
  e.detail = detail;
  return Record(e);
}

Check Verify() {
  Check c;
  DataSet ds;
  Database::GetQuery(ds, QStringLiteral("select %1 from tb_AuditLog order by Seq").arg(kColumns));
  if (!ds.Active()) {
    c.ok = false;
    c.message = QStringLiteral("无法读取操作日志");
    return c;
  }
  QString prev;
  qlonglong expected = 1;
  for (; !ds.Eof(); ds.Next(), ++expected) {
    ++c.rows;
    const qlonglong seq = ds.Value(0).toLongLong();
    QStringList fields{QString::number(seq)};
    for (int i = 1; i < kHashedFields; ++i) fields << ds.AsString(i);
    const QString storedPrev = ds.AsString(kHashedFields);
    const QString hash = ds.AsString(kHashedFields + 1);
    // For example, Seqs 1, 2, 4 fail at the third row, where 3 was expected, and row 3 is reported
    // deleted. A log starting at 2 reports row 1.
    if (seq != expected) {
      c.ok = false;
      c.seq = expected;
      c.message = QStringLiteral("操作日志第 %1 条记录已被删除").arg(expected);
      return c;
    }
    // PrevHash must equal the previous row's Hash (empty for row 1), and recomputing must give the
    // stored Hash. The message names the row's time (field 1) and action (field 4).
    if (storedPrev != prev || RowHash(fields, storedPrev) != hash) {
      c.ok = false;
      c.seq = seq;
      c.message = QStringLiteral("操作日志第 %1 条记录（%2 %3）已被改动")
                      .arg(seq)
                      .arg(fields.value(1), fields.value(4));
      return c;
    }
    prev = hash;
  }
  c.message = QStringLiteral("操作日志完好，共 %1 条记录").arg(c.rows);
  return c;
}

QVector<QStringList> Rows(const Filter& f) {
  QString sql = QStringLiteral(
      "select LogTime, UserName, Desk, Action, ReceiptNO, OldTotal, NewTotal, OldLines, "
      "NewLines, Detail from tb_AuditLog where 1 = 1");
  QVariantList params;
  // Dates widen to whole days: a `to` date compares against that date's 23:59:59, which works
  // because LogTime is fixed-width text.
  if (!f.from.isEmpty()) {
    sql += QStringLiteral(" and LogTime >= ?");
    params << f.from + QStringLiteral(" 00:00:00");
  }
  if (!f.to.isEmpty()) {
    sql += QStringLiteral(" and LogTime <= ?");
    params << f.to + QStringLiteral(" 23:59:59");
  }
  for (const auto& [column, value] : {std::pair{"UserName", f.user}, std::pair{"Action", f.action},
                                      std::pair{"ReceiptNO", f.receiptNo}}) {
    // Blank filters are skipped. The rest match exactly, ignoring letter case on both sides.
    if (value.trimmed().isEmpty()) continue;
    sql += QStringLiteral(" and lower(%1) = lower(?)").arg(QLatin1String(column));
    params << value.trimmed();
  }
  sql += QStringLiteral(" order by Seq desc");
  QVector<QStringList> rows;
  DataSet ds;
  Database::GetQuery(ds, sql, params);
  for (; !ds.Eof(); ds.Next()) {
    QStringList r;
    for (int i = 0; i < 10; ++i) r << ds.AsString(i);
    rows << r;
  }
  return rows;
}

QStringList Users() {
  return Database::GetStringList(
      QStringLiteral("select distinct UserName from tb_AuditLog order by UserName"));
}

QString Now() {
  // Falls back to this desk's clock when the server query returns no row.
  if (Database::CurrentKind() == Database::kPgsql) {
    DataSet ds;
    Database::GetQuery(ds, QStringLiteral("select to_char(localtimestamp, ?)"),
                       {QLatin1String(kClockFormat)});
    if (!ds.Eof()) return ds.AsString(0);
  }
  return Clock::now().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

}  // namespace AuditLog
