// Changes proposed where a figure misses its target, measured on the same
// data: each runs through QtSql and DataSet as the program would run it.
//
// - list_all/proposal: the receipt list selecting the ten columns it shows
//   instead of every column of both tables (the same rows and texts).
// - stat_sale_*/proposal: the sales statistics grouping on integer keys. Two
//   columns of tb_ReceiptDetail, kept by triggers, name the receipt header
//   (MainID) and the item, unit and price (SaleKey, an entry of tb_SaleItem);
//   the join and the grouping then compare integers instead of text. The
//   results are the same rows.
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include "ADOHelper.h"
#include "BenchCommon.h"
#include "DataSet.h"

namespace bench {

namespace {

const char kListColumnsSql[] =
    " select a.ReceiptNO, a.ReceiptDate, a.TotalMoney, b.StudentCardNo, b.StudentName, "
    " a.PayType, a.Accountant, a.Recheck, a.Cashier, a.Remark "
    " from tb_ReceiptMain a, tb_Student b "
    " where a.CardNo = b.StudentCardNo "
    " order by a.ID desc ";

void BM_ListAll_Proposal(benchmark::State& state) {
  size_t n = 0;
  for (auto _ : state) {
    auto rows = ProgramRead(kListColumnsSql, {}, Names(kListCols));
    n = size_t(rows.size());
    benchmark::DoNotOptimize(rows.data());
  }
  SetRows(state, n);
}

// The same ten columns read on the program's own connection through the
// SQLite C API (QSqlDriver::handle()), each text turned into a QString once:
// what a DataSet could do on SQLite instead of QSqlQuery's values.
void BM_ListAll_ProposalCApi(benchmark::State& state) {
  const QVariant handle = ADOHelper::Database().driver()->handle();
  sqlite3* db = handle.isValid() ? *static_cast<sqlite3* const*>(handle.data()) : nullptr;
  if (!db) Die("no sqlite handle");
  size_t n = 0;
  for (auto _ : state) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, kListColumnsSql, -1, &st, nullptr) != SQLITE_OK) Die("prepare", db);
    QVector<QStringList> rows;
    const int cols = sqlite3_column_count(st);
    for (int k = 1; sqlite3_step(st) == SQLITE_ROW; ++k) {
      QStringList row;
      row.reserve(cols + 1);
      row << QString::number(k);
      for (int c = 0; c < cols; ++c)
        row << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c)),
                                 sqlite3_column_bytes(st, c));
      rows << row;
    }
    sqlite3_finalize(st);
    n = size_t(rows.size());
    benchmark::DoNotOptimize(rows.data());
  }
  SetRows(state, n);
}

// The schema additions, applied to a copy of the working database.
const char* const kSaleKeySchema[] = {
    "ALTER TABLE tb_ReceiptDetail ADD COLUMN MainID INTEGER NOT NULL DEFAULT 0",
    "ALTER TABLE tb_ReceiptDetail ADD COLUMN SaleKey INTEGER NOT NULL DEFAULT 0",
    "CREATE TABLE tb_SaleItem (ID INTEGER PRIMARY KEY AUTOINCREMENT, "
    "Product TEXT COLLATE NOCASE NOT NULL DEFAULT '', ProUnit TEXT COLLATE NOCASE NOT NULL "
    "DEFAULT '', Price REAL NOT NULL DEFAULT 0, UNIQUE (Product, ProUnit, Price))",
    "INSERT OR IGNORE INTO tb_SaleItem (Product, ProUnit, Price) "
    "SELECT Product, ProUnit, Price FROM tb_ReceiptDetail ORDER BY ID",
    "UPDATE tb_ReceiptDetail SET "
    "MainID = COALESCE((SELECT m.ID FROM tb_ReceiptMain m WHERE m.ReceiptNO = "
    "tb_ReceiptDetail.ReceiptNO), 0), "
    "SaleKey = (SELECT k.ID FROM tb_SaleItem k WHERE k.Product = tb_ReceiptDetail.Product "
    "AND k.ProUnit = tb_ReceiptDetail.ProUnit AND k.Price = tb_ReceiptDetail.Price)",
    // One covering index in header order: the join walks it alongside the
    // headers (an index in key order would make the header look-ups random).
    "CREATE INDEX ix_ReceiptDetail_Main ON tb_ReceiptDetail (MainID, SaleKey, Num, SubTotal)",
    // Kept on every store: a line finds its header and its sale key; a header
    // stored after its lines claims them.
    "CREATE TRIGGER tr_ReceiptDetail_Keys AFTER INSERT ON tb_ReceiptDetail BEGIN "
    "INSERT OR IGNORE INTO tb_SaleItem (Product, ProUnit, Price) "
    "VALUES (new.Product, new.ProUnit, new.Price); "
    "UPDATE tb_ReceiptDetail SET "
    "MainID = COALESCE((SELECT m.ID FROM tb_ReceiptMain m WHERE m.ReceiptNO = new.ReceiptNO), 0), "
    "SaleKey = (SELECT k.ID FROM tb_SaleItem k WHERE k.Product = new.Product "
    "AND k.ProUnit = new.ProUnit AND k.Price = new.Price) WHERE ID = new.ID; END",
    "CREATE TRIGGER tr_ReceiptMain_Keys AFTER INSERT ON tb_ReceiptMain BEGIN "
    "UPDATE tb_ReceiptDetail SET MainID = new.ID WHERE ReceiptNO = new.ReceiptNO; END",
};

const char kSaleKeyAllSql[] =
    " select k.Product as Product, k.ProUnit as ProUnit, k.Price as Price, "
    " s.TotalNum as TotalNum, s.SubTotal as SubTotal "
    " from (select d.SaleKey as SaleKey, sum(d.Num) as TotalNum, sum(d.SubTotal) as SubTotal "
    "       from tb_ReceiptMain m, tb_ReceiptDetail d "
    "       where m.ID = d.MainID "
    "       group by d.SaleKey) s, tb_SaleItem k "
    " where k.ID = s.SaleKey ";
const char kSaleKeyRangeSql[] =
    " select k.Product as Product, k.ProUnit as ProUnit, k.Price as Price, "
    " s.TotalNum as TotalNum, s.SubTotal as SubTotal "
    " from (select d.SaleKey as SaleKey, sum(d.Num) as TotalNum, sum(d.SubTotal) as SubTotal "
    "       from tb_ReceiptMain m, tb_ReceiptDetail d "
    "       where m.ID = d.MainID and (m.ReceiptDate between ? and ?) "
    "       group by d.SaleKey) s, tb_SaleItem k "
    " where k.ID = s.SaleKey ";

QSqlDatabase ProposalDb() {
  const QString name = QStringLiteral("bench_proposal");
  if (QSqlDatabase::contains(name)) return QSqlDatabase::database(name);
  const QString path = workDir().filePath("proposal.mdb");
  // A consistent copy of the working database, then the additions.
  {
    sqlite3* out = nullptr;
    if (sqlite3_open(path.toUtf8().constData(), &out) != SQLITE_OK) Die("proposal copy", out);
    sqlite3_backup* b = sqlite3_backup_init(out, "main", Bare(), "main");
    sqlite3_backup_step(b, -1);
    if (sqlite3_backup_finish(b) != SQLITE_OK) Die("proposal copy", out);
    char* err = nullptr;
    if (sqlite3_exec(out, "BEGIN", nullptr, nullptr, &err) != SQLITE_OK) Die(err);
    for (const char* sql : kSaleKeySchema)
      if (sqlite3_exec(out, sql, nullptr, nullptr, &err) != SQLITE_OK) Die(err ? err : sql);
    if (sqlite3_exec(out, "COMMIT; PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL", nullptr,
                     nullptr, &err) != SQLITE_OK)
      Die(err);
    sqlite3_close(out);
  }
  QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
  db.setDatabaseName(path);
  if (!db.open()) Die("proposal open");
  QSqlQuery q(db);
  q.exec(QStringLiteral("PRAGMA synchronous=FULL"));
  return db;
}

QVector<QStringList> ProposalRead(const QString& sql, const QVariantList& params) {
  QSqlQuery q(ProposalDb());
  q.setForwardOnly(true);
  if (!q.prepare(sql)) Die(qPrintable(q.lastError().text()));
  for (const QVariant& v : params) q.addBindValue(v);
  if (!q.exec()) Die(qPrintable(q.lastError().text()));
  DataSet ds;
  ds.attach(std::move(q));
  QVector<int> cols;
  for (const QString& n : Names(kStatSaleCols)) cols << ds.FieldIndex(n);
  QVector<QStringList> rows;
  for (; !ds.Eof(); ds.Next()) {
    QStringList row;
    for (int c : cols) row << ds.AsString(c);
    rows << row;
  }
  return rows;
}

// The groups of a sales run as comparable texts: item, unit, price, quantity, amount.
QStringList GroupTexts(const QVector<QStringList>& rows) {
  QStringList out;
  for (const QStringList& r : rows)
    out << QStringList{r[0].toLower(), r[1].toLower(), QString::number(r[2].toDouble(), 'f', 2),
                       QString::number(r[3].toDouble(), 'f', 2),
                       QString::number(r[4].toDouble(), 'f', 2)}
               .join('|');
  out.sort();
  return out;
}

template <bool kYear>
void BM_StatSale_Proposal(benchmark::State& state) {
  ProposalDb();
  const auto [from, to] = YearRange();
  QVariantList params;
  if (kYear) params << from << to;
  // The proposal must give the rows of the statement it replaces.
  {
    Stmt st(Bare(), kYear ? kStatSaleRangeSql : kStatSaleSql);
    if (kYear) st.bind(1, from).bind(2, to);
    QVector<QStringList> bare;
    for (const auto& r : BareRead(st, kStatSaleCols)) {
      QStringList row;
      for (const std::string& t : r) row << QString::fromStdString(t);
      bare << row;
    }
    if (GroupTexts(bare) !=
        GroupTexts(ProposalRead(kYear ? kSaleKeyRangeSql : kSaleKeyAllSql, params)))
      state.SkipWithError("the proposal gives other rows");
  }
  size_t n = 0;
  for (auto _ : state) {
    auto rows = ProposalRead(kYear ? kSaleKeyRangeSql : kSaleKeyAllSql, params);
    n = size_t(rows.size());
    benchmark::DoNotOptimize(rows.data());
  }
  SetRows(state, n);
}

// What the triggers add to storing a receipt of 40 lines.
void BM_StoreReceipt40_Proposal(benchmark::State& state) {
  QSqlDatabase db = ProposalDb();
  const QString card = env().cardNos.first();
  for (auto _ : state) {
    const QString no = NextBenchNumber("proposal");
    bool ok = db.transaction();
    QSqlQuery m(db);
    ok = ok && m.prepare(kInsertMainSql);
    for (const QVariant& v :
         QVariantList{no, QStringLiteral("2026-11-30 10:00:00"), card, QStringLiteral("微信"),
                      QString(""), QString(""), QString(""), 12820.0,
                      QStringLiteral("壹万贰千捌佰贰拾零元零角零分"), QString("")})
      m.addBindValue(v);
    ok = ok && m.exec();
    int index = 0;
    for (const ReceiptLine& l : FortyLines()) {
      QSqlQuery d(db);
      ok = ok && d.prepare(kInsertDetailSql);
      for (const QVariant& v : QVariantList{++index, no, l.product, l.unit, l.price, l.num,
                                            l.amount.toDouble(), l.remark})
        d.addBindValue(v);
      for (const QString& s : l.digits) d.addBindValue(s);
      ok = ok && d.exec();
    }
    if (!ok || !db.commit()) state.SkipWithError("store failed");
  }
}

}  // namespace

void RegisterProposalFigures() {
  benchmark::RegisterBenchmark("list_all/proposal", BM_ListAll_Proposal)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime()
      ->MinTime(1.0);
  benchmark::RegisterBenchmark("list_all/proposal_capi", BM_ListAll_ProposalCApi)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime()
      ->MinTime(1.0);
  benchmark::RegisterBenchmark("stat_sale_all/proposal", BM_StatSale_Proposal<false>)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime()
      ->MinTime(1.0);
  benchmark::RegisterBenchmark("stat_sale_year/proposal", BM_StatSale_Proposal<true>)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime()
      ->MinTime(1.0);
  benchmark::RegisterBenchmark("store_receipt_40/proposal", BM_StoreReceipt40_Proposal)
      ->Unit(benchmark::kMicrosecond)
      ->UseRealTime();
}

}  // namespace bench
