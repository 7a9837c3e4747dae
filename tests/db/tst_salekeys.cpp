// The sale keys of the receipt lines (MainID, SaleKey, tb_SaleItem): kept by
// the store's triggers on every kind of write, and added to a database made
// before them. Each check reads the lines, headers and entries back and works
// out on its own what every line's keys must be.
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

#include "DataSet.h"
#include "Database.h"
#include "OldSchema.h"
#include "PgTestServer.h"
#include "Schema.h"
#include "TestSupport.h"

namespace {

struct Op {
  QString sql;
  QVariantList params;
};
using Ops = QList<Op>;

Op header(const QString& no) {
  return {"insert into tb_ReceiptMain (ReceiptNO, ReceiptDate, PayType) values (?, ?, ?)",
          {no, "2025-03-01 10:00:00", "现金"}};
}
Op line(const QString& no, const QString& product, const QString& unit, double price) {
  return {
      "insert into tb_ReceiptDetail (\"index\", ReceiptNO, Product, ProUnit, Price, Num, "
      "SubTotal) values (?, ?, ?, ?, ?, ?, ?)",
      {1, no, product, unit, price, 2.0, price * 2}};
}

bool run(const Ops& ops) {
  for (const Op& op : ops)
    if (Database::ExecSqlCount(op.sql, op.params) < 0) return false;
  return true;
}

QString exactKey(const QString& product, const QString& unit, double price) {
  return product + '\x1f' + unit + '\x1f' + QString::number(price, 'f', 2);
}

// Empty when every line names the header of its number (0 without one) and
// the entry of its exact item, unit and price; else the first line that does not.
QString keysProblem() {
  QHash<QString, int> headers;  // receipt numbers here are ASCII: letter case folds simply
  DataSet ds;
  Database::GetQuery(ds, "select ID, ReceiptNO from tb_ReceiptMain");
  for (; !ds.Eof(); ds.Next())
    headers.insert(ds.AsString("ReceiptNO").toLower(), ds.AsInteger("ID"));
  QHash<int, QString> entries;
  QSet<QString> spellings;
  Database::GetQuery(ds, "select ID, Product, ProUnit, Price from tb_SaleItem");
  for (; !ds.Eof(); ds.Next()) {
    const QString key =
        exactKey(ds.AsString("Product"), ds.AsString("ProUnit"), ds.AsFloat("Price"));
    if (spellings.contains(key)) return "two entries for " + key;
    spellings.insert(key);
    entries.insert(ds.AsInteger("ID"), key);
  }
  Database::GetQuery(ds,
                     "select ID, ReceiptNO, Product, ProUnit, Price, MainID, SaleKey "
                     "from tb_ReceiptDetail order by ID");
  if (!ds.Active()) return "the lines cannot be read";
  for (; !ds.Eof(); ds.Next()) {
    const QString what =
        QString("line %1 (%2 %3)")
            .arg(ds.AsString("ID"), ds.AsString("ReceiptNO"), ds.AsString("Product"));
    const int mainId = headers.value(ds.AsString("ReceiptNO").toLower(), 0);
    if (ds.AsInteger("MainID") != mainId)
      return QString("%1: MainID %2, its header is %3")
          .arg(what)
          .arg(ds.AsInteger("MainID"))
          .arg(mainId);
    const QString key =
        exactKey(ds.AsString("Product"), ds.AsString("ProUnit"), ds.AsFloat("Price"));
    if (entries.value(ds.AsInteger("SaleKey")) != key)
      return QString("%1: SaleKey %2 is %3")
          .arg(what)
          .arg(ds.AsInteger("SaleKey"))
          .arg(entries.value(ds.AsInteger("SaleKey"), "missing"));
  }
  return QString();
}

int scalar(const QString& sql, const QVariantList& params = {}) {
  return Database::GetStringList(sql, params).value(0, "-1").toInt();
}

}  // namespace

Q_DECLARE_METATYPE(Ops)

class TestSaleKeys : public QObject {
  Q_OBJECT
 private slots:
  void newDatabaseHasThem();
  void writesKeepThem_data();
  void writesKeepThem();
  void spellingsAreEntriesOfTheirOwn();
  void bulkInsertsKeepThem();
  void bulkInsertRefusesBrokenText();
  void upgradeFillsAnOldDatabase();
  void upgradeOnOpening();
  void upgradeKeepsTypedDecimals();
};

void TestSaleKeys::newDatabaseHasThem() {
  TempData data;
  TestUi ui;
  QVERIFY(Database::OpenConnection(3, QString()));
  QVERIFY(Schema::HasSaleKeys(Database::Connection()));
  // Nothing to do on a database that has them.
  QSqlDatabase db = Database::Connection();
  QString error;
  QVERIFY2(Schema::Upgrade(db, &error), qPrintable(error));
  QCOMPARE(scalar("select count(*) from tb_SaleItem"), 0);
  VERIFY_NO_REPORTS(ui);
}

void TestSaleKeys::writesKeepThem_data() {
  QTest::addColumn<Ops>("ops");
  const Ops stored = {header("A1"), line("A1", "钢琴", "课时", 100),
                      line("A1", "Excel", "课时", 80), header("B2"),
                      line("B2", "钢琴", "课时", 100)};
  QTest::newRow("header, then its lines") << stored;
  QTest::newRow("lines, then their header")
      << Ops{line("A1", "钢琴", "课时", 100), line("A1", "钢琴", "课时", 120), header("A1")};
  QTest::newRow("lines without a header") << Ops{line("Z9", "钢琴", "课时", 100)};
  QTest::newRow("number in another letter case")
      << Ops{header("SJ01"), line("sj01", "钢琴", "课时", 100), line("Sj01", "书法", "月", 50)};
  QTest::newRow("header deleted, lines stay")
      << stored + Ops{{"delete from tb_ReceiptMain where ReceiptNO = ?", {"A1"}}};
  QTest::newRow("receipt edited: deleted and stored again")
      << stored + Ops{{"delete from tb_ReceiptMain where ReceiptNO = ?", {"A1"}},
                      {"delete from tb_ReceiptDetail where ReceiptNO = ?", {"A1"}},
                      header("A1"),
                      line("A1", "excel", "课时", 90)};
  QTest::newRow("header stored again before its lines go")
      << stored + Ops{{"delete from tb_ReceiptMain where ReceiptNO = ?", {"A1"}}, header("A1")};
  QTest::newRow("header renumbered")
      << stored +
             Ops{line("C3", "书法", "月", 50),
                 {"update tb_ReceiptMain set ReceiptNO = ? where ReceiptNO = ?", {"C3", "A1"}}};
  QTest::newRow("line moved to another receipt")
      << stored +
             Ops{{"update tb_ReceiptDetail set ReceiptNO = ? where Product = ?", {"B2", "Excel"}}};
  QTest::newRow("line's item, unit and price changed")
      << stored + Ops{{"update tb_ReceiptDetail set Product = ?, ProUnit = ?, Price = ? where "
                       "Product = ?",
                       {"EXCEL", "学期", 75.5, "Excel"}}};
  QTest::newRow("lines deleted") << stored + Ops{{"delete from tb_ReceiptDetail where Price = ?",
                                                  {100}}};
}

void TestSaleKeys::writesKeepThem() {
  QFETCH(Ops, ops);
  TempData data;
  TestUi ui;
  {
    // As the store writes: one transaction.
    Database::Transaction tx;
    QVERIFY(run(ops));
    QVERIFY(tx.Commit());
  }
  const QString problem = keysProblem();
  QVERIFY2(problem.isEmpty(), qPrintable(problem));
  VERIFY_NO_REPORTS(ui);
}

void TestSaleKeys::spellingsAreEntriesOfTheirOwn() {
  TempData data;
  TestUi ui;
  QVERIFY(run({header("A1"), line("A1", "Excel", "课时", 80), line("A1", "excel", "课时", 80),
               line("A1", "Excel", "课时", 80), line("A1", "Excel", "课时", 80.5),
               line("A1", "Excel", "课时 ", 80)}));
  // Letter case, a trailing space and the price each make an entry; the same
  // spelling is one entry however often it is stored.
  QCOMPARE(scalar("select count(*) from tb_SaleItem"), 4);
  QCOMPARE(scalar("select count(distinct SaleKey) from tb_ReceiptDetail"), 4);
  const QString problem = keysProblem();
  QVERIFY2(problem.isEmpty(), qPrintable(problem));
  VERIFY_NO_REPORTS(ui);
}

// A bulk load (the old file's import): headers, then more lines than go into
// one statement on either kind, in one transaction.
void TestSaleKeys::bulkInsertsKeepThem() {
  TempData data;
  TestUi ui;
  const QStringList products{"钢琴", "Excel", "excel", "书法"};
  const int lines = 500;
  // On the file the load holds its undo pages in memory and a larger cache,
  // and gives both settings back afterwards.
  const bool file = !data.onServer();
  auto pragmas = [] {
    return Database::GetStringList("PRAGMA cache_size") +
           Database::GetStringList("PRAGMA temp_store");
  };
  QVERIFY(Database::OpenConnection(3, QString()));
  const QStringList before = file ? pragmas() : QStringList();
  {
    const Database::BulkLoad bulk;
    if (file) QCOMPARE(pragmas(), QStringList({"-65536", "2"}));
    Database::Transaction tx;
    QVERIFY(tx.ok());
    {
      Database::BulkInsert headers("tb_ReceiptMain", {"ReceiptNO", "ReceiptDate", "CardNo"});
      for (int r = 0; r < 7; ++r)
        QVERIFY(headers.Add({QString("BK%1").arg(r), "2025-03-01 10:00:00", QString()}));
      QVERIFY(headers.Finish());
      Database::BulkInsert detail(
          "tb_ReceiptDetail",
          {"\"index\"", "ReceiptNO", "Product", "ProUnit", "Price", "Num", "SubTotal", "Remark"});
      for (int i = 0; i < lines; ++i)
        QVERIFY(detail.Add({i + 1, QString("BK%1").arg(i % 8), products.at(i % products.size()),
                            "课时", 10.0 + i % 3, 2.0, 2 * (10.0 + i % 3), QString()}));
      QVERIFY(detail.Finish());
    }
    QVERIFY(tx.Commit());
  }
  if (file) {
    QCOMPARE(before.size(), 2);
    QVERIFY(before != QStringList({"-65536", "2"}));
    QCOMPARE(pragmas(), before);
  }
  QCOMPARE(scalar("select count(*) from tb_ReceiptDetail"), lines);
  // In the order they were added, null texts stored empty.
  QStringList order;
  for (int i = 1; i <= lines; ++i) order << QString::number(i);
  QCOMPARE(Database::GetStringList("select \"index\" from tb_ReceiptDetail order by ID"), order);
  QCOMPARE(scalar("select count(*) from tb_ReceiptDetail where Remark = ''"), lines);
  QCOMPARE(scalar("select count(*) from tb_ReceiptMain where CardNo = ''"), 7);
  // The headers' triggers counted them; lines of the number without a header
  // ("BK7") have none.
  QCOMPARE(scalar("select sum(Receipts) from tb_ReceiptCount"), 7);
  QCOMPARE(scalar("select count(*) from tb_ReceiptDetail where MainID = 0"), lines / 8);
  QCOMPARE(scalar("select count(*) from tb_SaleItem"), 3 * products.size());
  const QString problem = keysProblem();
  QVERIFY2(problem.isEmpty(), qPrintable(problem));
  VERIFY_NO_REPORTS(ui);
}

void TestSaleKeys::bulkInsertRefusesBrokenText() {
  TempData data;
  TestUi ui;
  {
    Database::Transaction tx;
    QVERIFY(tx.ok());
    Database::BulkInsert headers("tb_ReceiptMain", {"ReceiptNO", "ReceiptDate"});
    QVERIFY(headers.Add({"OK1", "2025-03-01 10:00:00"}));
    QVERIFY(!headers.Add({QString("X") + QChar(0xD800), "2025-03-01 10:00:00"}));
    QCOMPARE(ui.count(UiHandler::Kind::Error), 1);
    // Nothing more after a failure.
    QVERIFY(!headers.Add({"OK2", "2025-03-01 10:00:00"}));
    QVERIFY(!headers.Finish());
  }
  QCOMPARE(scalar("select count(*) from tb_ReceiptMain"), 0);
}

void TestSaleKeys::upgradeFillsAnOldDatabase() {
  TempData data;
  TestUi ui;
  // An earlier version's tables, and their upgrade, are the owner's on a server.
  UseServerAsOwner(data);
  QVERIFY(makeOldSchema(data.onServer()));
  QVERIFY(!Schema::HasSaleKeys(Database::Connection()));
  // What the program stored before the keys: a header after its lines, lines
  // without a header, letter cases, a deleted header.
  QVERIFY(run({line("A1", "Excel", "课时", 80),
               line("A1", "excel", "课时", 80),
               header("a1"),
               header("B2"),
               line("B2", "钢琴", "课时", 100),
               line("B2", "钢琴", "课时", 120),
               line("Z9", "书法", "月", 50),
               header("C3"),
               line("C3", "书法", "月", 50),
               {"delete from tb_ReceiptMain where ReceiptNO = ?", {"C3"}}}));
  QSqlDatabase db = Database::Connection();
  QString error;
  QVERIFY2(Schema::Upgrade(db, &error), qPrintable(error));
  QVERIFY(Schema::HasSaleKeys(db));
  QString problem = keysProblem();
  QVERIFY2(problem.isEmpty(), qPrintable(problem));
  QCOMPARE(scalar("select count(*) from tb_SaleItem"), 5);

  // Once is enough: a second run changes nothing.
  QVERIFY2(Schema::Upgrade(db, &error), qPrintable(error));
  QCOMPARE(scalar("select count(*) from tb_SaleItem"), 5);

  // From now on the triggers keep them.
  QVERIFY(run({header("Z9"),
               line("C3", "书法", "月", 55),
               {"delete from tb_ReceiptMain where ReceiptNO = ?", {"B2"}}}));
  problem = keysProblem();
  QVERIFY2(problem.isEmpty(), qPrintable(problem));
  VERIFY_NO_REPORTS(ui);
}

// The file or server database of an earlier version gets its keys when the
// program opens it.
void TestSaleKeys::upgradeOnOpening() {
  TempData data;
  TestUi ui;
  // An earlier version's tables, and their upgrade, are the owner's on a server.
  UseServerAsOwner(data);
  QVERIFY(makeOldSchema(data.onServer()));
  QVERIFY(!Schema::HasSaleKeys(Database::Connection()));
  QVERIFY(run({header("A1"), line("A1", "Excel", "课时", 80), line("A1", "excel", "课时", 80)}));
  Database::CloseAll();
  QVERIFY(Database::OpenConnection(3, QString()));
  QVERIFY(Schema::HasSaleKeys(Database::Connection()));
  const QString problem = keysProblem();
  QVERIFY2(problem.isEmpty(), qPrintable(problem));
  VERIFY_NO_REPORTS(ui);
}

// Quantities and prices keep every decimal typed, also on a server database
// made when they held two; what it held stays as it was.
void TestSaleKeys::upgradeKeepsTypedDecimals() {
  TempData data;
  TestUi ui;
  // An earlier version's tables, and their upgrade, are the owner's on a server.
  UseServerAsOwner(data);
  QVERIFY(makeOldSchema(data.onServer()));
  QVERIFY(run({header("A1"), line("A1", "钢琴", "课时", 80.5)}));
  Database::CloseAll();
  QVERIFY(Database::OpenConnection(3, QString()));
  const Op typed{
      "insert into tb_ReceiptDetail (\"index\", ReceiptNO, Product, ProUnit, Price, Num, "
      "SubTotal) values (?, ?, ?, ?, ?, ?, ?)",
      {2, "A1", "钢琴", "课时", 33.333, 0.125, 4.17}};
  QVERIFY(run({typed}));
  DataSet ds;
  Database::GetQuery(ds, "select Price, Num from tb_ReceiptDetail order by \"index\"");
  QCOMPARE(ds.AsString("Price"), QString("80.5"));
  ds.Next();
  QCOMPARE(ds.AsString("Price"), QString("33.333"));
  QCOMPARE(ds.AsString("Num"), QString("0.125"));
  QVERIFY(
      Database::InsertSql("insert into tb_Product (Code, Name, Unit, Price) values (?, ?, ?, ?)",
                          {"SX", "数学", "学期", 0.125}));
  QCOMPARE(Database::GetStringList("select Price from tb_Product"), QStringList{"0.125"});
  // Each spelling of a price is an entry of its own.
  QCOMPARE(scalar("select count(*) from tb_SaleItem where Price > 33.33 and Price < 33.334"), 1);
  const QString problem = keysProblem();
  QVERIFY2(problem.isEmpty(), qPrintable(problem));
  VERIFY_NO_REPORTS(ui);
}

QTEST_MAIN(TestSaleKeys)
#include "tst_salekeys.moc"
