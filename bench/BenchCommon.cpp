/*
 * Shared plumbing for the benchmark figures: process-wide singletons for the environment and a
 * scratch folder, one bare SQLite connection opened on first use from env().dbPath, and a small
 * owning wrapper over prepared statements. BareRead and ProgramRead return the same named columns
 * as text, one through raw SQLite and one through the program's DataSet, so a figure can set the
 * two paths side by side. The statement texts and column lists used by both paths are defined
 * here. MonthRange, YearRange and Bare read env(), so it must be filled before their first call. A
 * failing open, prepare, step or BareExec ends the process through Die with exit code 3.
 */
#include "BenchCommon.h"

#include <QFile>
#include <QRegularExpression>
#include <cstdio>
#include <cstdlib>

#include "DataSet.h"
#include "Database.h"

namespace bench {

// Function-local static, built on first call and shared by every figure; nothing here fills its
// fields.
Env& env() {
  static Env e;
  return e;
}

// Created on first use; as a static it is destroyed at process exit, and QTemporaryDir then
// removes the folder by default.
QTemporaryDir& workDir() {
  static QTemporaryDir d;
  return d;
}

void Die(const char* what, sqlite3* db) {
  // The SQLite error text is appended only when a handle is given; otherwise only `what` is
  // printed.
  std::fprintf(stderr, "bench_all: %s%s%s\n", what, db ? ": " : "", db ? sqlite3_errmsg(db) : "");
  std::exit(3);
}

// ---------------------------------------------------------------------------
// Bare SQLite: one connection kept open, as the program keeps its own.

sqlite3* Bare() {
  // Opened once, on the first call; later calls return the same handle.
  static sqlite3* db = [] {
    sqlite3* d = nullptr;
    // READWRITE without CREATE: a missing file fails here instead of creating an empty database.
    // Die still gets `d`, because SQLite hands back a handle that carries the error message even
    // when the open fails.
    if (sqlite3_open_v2(env().dbPath.constData(), &d, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
      Die("cannot open the database", d);
    // Waits up to 5000 ms for a lock held by another connection before a statement fails with
    // SQLITE_BUSY.
    sqlite3_busy_timeout(d, 5000);
    sqlite3_exec(d, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    return d;
  }();
  return db;
}

Stmt::Stmt(sqlite3* db, const char* sql) {
  // Length -1 reads `sql` up to its terminator; with a null tail pointer only the first statement
  // is compiled.
  if (sqlite3_prepare_v2(db, sql, -1, &st_, nullptr) != SQLITE_OK) Die("prepare", db);
}
Stmt::~Stmt() {
  sqlite3_finalize(st_);
}
Stmt& Stmt::bind(int i, const QString& v) {
  // `u` dies when this function returns; SQLITE_TRANSIENT makes SQLite copy the bytes before bind
  // returns.
  const QByteArray u = v.toUtf8();
  // Parameter indexes are 1-based as in SQLite; each bind returns *this so calls chain.
  sqlite3_bind_text(st_, i, u.constData(), int(u.size()), SQLITE_TRANSIENT);
  return *this;
}
Stmt& Stmt::bind(int i, double v) {
  sqlite3_bind_double(st_, i, v);
  return *this;
}
Stmt& Stmt::bind(int i, int v) {
  sqlite3_bind_int(st_, i, v);
  return *this;
}
bool Stmt::step() {
  // ROW means a row is ready and DONE means the statement finished; anything else, such as BUSY
  // after the timeout or a constraint failure, ends the run.
  const int rc = sqlite3_step(st_);
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) Die("step", sqlite3_db_handle(st_));
  return rc == SQLITE_ROW;
}
void Stmt::reset() {
  // Resetting and then clearing the bindings lets the statement be stepped again from the start,
  // with every parameter NULL until it is bound anew.
  sqlite3_reset(st_);
  sqlite3_clear_bindings(st_);
}
int Stmt::column(const char* name) const {
  // Case-insensitive match on result column names, aliases included, with the first match winning:
  // "receiptno" finds ReceiptNO. A name that is not found ends the run with that name.
  for (int i = 0; i < sqlite3_column_count(st_); ++i)
    if (sqlite3_stricmp(sqlite3_column_name(st_, i), name) == 0) return i;
  Die(name);
}
int Stmt::columns() const {
  return sqlite3_column_count(st_);
}
std::string Stmt::text(int c) const {
  // column_text converts any value to text and gives null for SQL NULL, which becomes an empty
  // string; column_bytes is read after it, so embedded zero bytes are kept.
  const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st_, c));
  return t ? std::string(t, size_t(sqlite3_column_bytes(st_, c))) : std::string();
}

void BareExec(const char* sql) {
  char* err = nullptr;
  // Dies with SQLite's message, or with the statement itself when SQLite gives none.
  if (sqlite3_exec(Bare(), sql, nullptr, nullptr, &err) != SQLITE_OK) Die(err ? err : sql);
}

// Reads every row of a statement, keeping the named columns as text.
using BareRows = std::vector<std::vector<std::string>>;
BareRows BareRead(Stmt& st, const std::vector<const char*>& names) {
  BareRows rows;
  std::vector<int> cols;
  bool first = true;
  while (st.step()) {
    // Names are resolved on the first row only. An empty result returns no rows and never checks
    // the names.
    if (first) {
      for (const char* n : names) cols.push_back(st.column(n));
      first = false;
    }
    auto& row = rows.emplace_back();
    row.reserve(cols.size());
    // Each row holds the columns in the order of `names`, not in the statement's own order.
    for (int c : cols) row.push_back(st.text(c));
  }
  return rows;
}

// The same through the program's data layer: one text a column, as a grid row holds it.
QVector<QStringList> ProgramRead(const QString& sql, const QVariantList& params,
                                 const QStringList& names) {
  // GetQuery fills the DataSet; each name is resolved to an index once, and AsString gives the
  // text a grid cell would show.
  DataSet ds;
  Database::GetQuery(ds, sql, params);
  QVector<int> cols;
  for (const QString& n : names) cols << ds.FieldIndex(n);
  QVector<QStringList> rows;
  // Eof is checked before the first read, so an empty result gives an empty vector.
  for (; !ds.Eof(); ds.Next()) {
    QStringList row;
    row.reserve(cols.size());
    for (int c : cols) row << ds.AsString(c);
    rows << row;
  }
  return rows;
}
// ---------------------------------------------------------------------------
// Statements, as the windows send them.

extern const char kListSql[] =
    " select * "
    " from tb_ReceiptMain a, tb_Student b "
    " where a.CardNo = b.StudentCardNo "
    " order by a.ID desc ";
// The two parameters are the bounds of MonthRange or YearRange; `between` includes both ends.
extern const char kListRangeSql[] =
    " select * "
    " from tb_ReceiptMain a, tb_Student b "
    " where a.CardNo = b.StudentCardNo "
    " and (ReceiptDate between ? and ?)"
    " order by a.ID desc ";
// BareRead takes this list directly and ProgramRead takes it through Names, so both paths read the
// same columns in this order.
extern const std::vector<const char*> kListCols = {
    "ReceiptNO", "ReceiptDate", "TotalMoney", "StudentCardNo", "StudentName",
    "PayType",   "Accountant",  "Recheck",    "Cashier",       "Remark"};
// A row matches when either parameter matches: the card number or the name.
extern const char kLookupSql[] =
    " select  * "
    "   from  vb_Student a   "
    "  where  a.StudentCardNo = ?"
    "     or  a.StudentName   = ?";
// No wildcards are added here; any the pattern needs come with the bound text.
extern const char kPickerSql[] =
    " select Code, Name, Unit, Price, Remark "
    " from tb_Product "
    " where Code like ?"
    " or    Name like ?"
    " order by id desc ";
// The receipt statistics as written for the Access store format the date in
// the statement: format(ReceiptDate,'yyyy-MM-dd hh:mm:ss') is strftime here.
extern const char kStatReceiptSql[] =
    " select ReceiptNO, strftime('%Y-%m-%d %H:%M:%S', ReceiptDate) as ReceiptDate, "
    " Accountant, Recheck, Cashier, PayType, TotalMoney, Remark "
    " from tb_ReceiptMain ";
// Only the output is reformatted through strftime; the range compares the stored ReceiptDate.
extern const char kStatReceiptRangeSql[] =
    " select ReceiptNO, strftime('%Y-%m-%d %H:%M:%S', ReceiptDate) as ReceiptDate, "
    " Accountant, Recheck, Cashier, PayType, TotalMoney, Remark "
    " from tb_ReceiptMain "
    " where  (ReceiptDate between ? and ?)";
extern const std::vector<const char*> kStatReceiptCols = {"ReceiptNO",  "ReceiptDate", "PayType",
                                                          "Accountant", "Recheck",     "Cashier",
                                                          "TotalMoney", "Remark"};
// Grouping on price too means one product sold at two prices gives two rows.
extern const char kStatSaleSql[] =
    " select Product, ProUnit, Price,  "
    " sum(Num) as TotalNum,  sum(SubTotal) as SubTotal "
    " from tb_ReceiptMain as m, tb_ReceiptDetail as d "
    " where m.ReceiptNO = d.ReceiptNO "
    " "
    " group by Product, ProUnit, Price  ";
extern const char kStatSaleRangeSql[] =
    " select Product, ProUnit, Price,  "
    " sum(Num) as TotalNum,  sum(SubTotal) as SubTotal "
    " from tb_ReceiptMain as m, tb_ReceiptDetail as d "
    " where m.ReceiptNO = d.ReceiptNO "
    " and (ReceiptDate between ? and ?)"
    " group by Product, ProUnit, Price  ";
extern const std::vector<const char*> kStatSaleCols = {"Product", "ProUnit", "Price", "TotalNum",
                                                       "SubTotal"};
extern const char kInsertMainSql[] =
    " insert into tb_ReceiptMain "
    "(ReceiptNO, ReceiptDate, CardNo, PayType, Accountant, "
    " Recheck, Cashier, TotalMoney, TotalMoneyBig, Remark ) "
    " values(?,?,?,?,?,?,?,?,?,?)";
// "index" is quoted because INDEX is an SQL keyword. There are 17 placeholders, and the nine Money
// columns take ReceiptLine::digits in order.
extern const char kInsertDetailSql[] =
    " insert into tb_ReceiptDetail "
    "(\"index\",  ReceiptNO, Product, ProUnit, Price, Num, SubTotal, Remark, "
    " Money9, Money8, Money7, "
    " Money6, Money5, Money4, "
    " Money3, Money2, Money1 ) "
    " values(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)";

QStringList Names(const std::vector<const char*>& v) {
  QStringList out;
  // Latin-1 is enough because every column name in the lists above is ASCII.
  for (const char* s : v) out << QString::fromLatin1(s);
  return out;
}

// The current month of the data set, as "当月单据" sees it on its last day.
std::pair<QString, QString> MonthRange() {
  const QDate d = env().lastDay;
  const QDate first(d.year(), d.month(), 1);
  // addMonths(1).addDays(-1) lands on the month's last day whatever its length: a lastDay in a
  // 29-day February gives the 1st at 00:00:00 through the 29th at 23:59:59.
  return {first.toString("yyyy-MM-dd") + " 00:00:00",
          first.addMonths(1).addDays(-1).toString("yyyy-MM-dd") + " 23:59:59"};
}

// The last year of the data set.
std::pair<QString, QString> YearRange() {
  const QDate d = env().lastDay;
  // addYears(-1).addDays(1) makes the range end on lastDay and hold one year of days, both ends
  // included.
  return {d.addYears(-1).addDays(1).toString("yyyy-MM-dd") + " 00:00:00",
          d.toString("yyyy-MM-dd") + " 23:59:59"};
}

void SetRows(benchmark::State& state, size_t rows) {
  // A plain counter: reported as given, not divided by iterations.
  state.counters["rows"] = benchmark::Counter(double(rows));
}

const QVector<ReceiptLine>& FortyLines() {
  static const QVector<ReceiptLine> lines = [] {
    QVector<ReceiptLine> v;
    for (int k = 1; k <= 40; ++k) {
      ReceiptLine l;
      l.product = QStringLiteral("钢琴初级一对一 %1").arg(k);
      l.unit = QStringLiteral("课时");
      // Prices run 151 to 190 and each line has two units, so amounts run 302.00 to 380.00, always
      // with two decimals.
      l.price = 150 + k;
      l.num = 2;
      l.amount = QString::number(l.price * l.num, 'f', 2);
      // Every fifth line (k = 5, 10, …) carries a remark; the others are empty.
      l.remark = k % 5 ? QStringLiteral("") : QStringLiteral("含教材费");
      const QString text = l.amount;
      // Places are counted from the right of the amount text, and place 3, the decimal point, is
      // skipped. For "302.00" (length 6): places 1 and 2 give "0" and "0", places 4–6 give "2",
      // "0", "3", place 7 gets "￥", and places 8–10 stay empty. That gives nine entries, Money9 to
      // Money1.
      for (int idx : {10, 9, 8, 7, 6, 5, 4, 2, 1}) {
        const int len = int(text.size());
        l.digits << (idx <= len       ? text.mid(len - idx, 1)
                     : idx == len + 1 ? QStringLiteral("￥")
                                      : QString(""));
      }
      v << l;
    }
    return v;
  }();
  return lines;
}

QString NextBenchNumber(const char* kind) {
  static int n = 0;
  // The counter is shared by every kind, so numbers stay unique within one run: the first call
  // with "R" gives "BENCH-R-0000001".
  return QStringLiteral("BENCH-%1-%2").arg(QLatin1String(kind)).arg(++n, 7, 10, QLatin1Char('0'));
}

namespace {
qint64 statusKb(const char* key) {
  QFile f(QStringLiteral("/proc/self/status"));
  // Returns -1 when the file cannot be opened or the key is not found. A line such as "VmRSS:
  // 12345 kB" gives 12345 once the key is cut off, the rest is trimmed and the first
  // space-separated field is taken.
  if (!f.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : f.readAll().split('\n'))
    if (line.startsWith(key))
      return line.mid(int(qstrlen(key))).trimmed().split(' ').value(0).toLongLong();
  return -1;
}
}  // namespace

qint64 RssKb() {
  // VmRSS is the current resident size and VmHWM its peak so far, both in kB.
  return statusKb("VmRSS:");
}
qint64 PeakRssKb() {
  return statusKb("VmHWM:");
}

}  // namespace bench
