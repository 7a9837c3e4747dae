// The sales statistics grouped on the sale keys give the rows the grouped
// join of the lines' texts gives: the same groups (letter case aside, as the
// store compares texts), sums, order, and names spelt as counted lines spell
// them; on a store written through edits and deletions, and on a database
// made before the keys, which the first run brings up to date.
#include <QtTest>

#include "../db/OldSchema.h"
#include "DataSet.h"
#include "Database.h"
#include "PgTestServer.h"
#include "Schema.h"
#include "StatConditions.h"
#include "StatFixture.h"
#include "StatMoney.h"
#include "StatRun.h"
#include "StatStore.h"
#include "TestSupport.h"

using StatConditions::Values;
Q_DECLARE_METATYPE(Values)

namespace {

// The statement the keys replace: the lines joined to their headers by
// receipt number and grouped by their texts.
const QString kTextGrouping = QStringLiteral(
    "select d.Product as Product, d.ProUnit as ProUnit, d.Price as Price, "
    "sum(d.Num) as TotalNum, sum(d.SubTotal) as SubTotal "
    "from tb_ReceiptMain m, tb_ReceiptDetail d where m.ReceiptNO = d.ReceiptNO%1 "
    "group by d.Product, d.ProUnit, d.Price order by d.Product, d.ProUnit, d.Price");

// A row as the window shows it: name, unit, quantity, price, amount.
QStringList shown(const QString& product, const QString& unit, double num, double price,
                  double amount) {
  return {product, unit, StatMoney::NumberText(num), StatMoney::MoneyText(price),
          StatMoney::CentsText(StatMoney::ToCents(amount))};
}

QVector<QStringList> textGroupingRows(const Values& v) {
  const StatStore::Clause where = StatStore::BuildClause(v, "m.");
  DataSet ds;
  Database::GetQuery(ds, kTextGrouping.arg(where.text), where.params);
  QVector<QStringList> rows;
  for (; !ds.Eof(); ds.Next())
    rows << shown(ds.AsString("Product"), ds.AsString("ProUnit"), ds.AsFloat("TotalNum"),
                  ds.AsFloat("Price"), ds.AsFloat("SubTotal"));
  return rows;
}

// Every spelling of item and unit among the lines the conditions count.
QSet<QString> countedSpellings(const Values& v) {
  const StatStore::Clause where = StatStore::BuildClause(v, "m.");
  DataSet ds;
  Database::GetQuery(ds,
                     "select d.Product, d.ProUnit from tb_ReceiptMain m, tb_ReceiptDetail d "
                     "where m.ReceiptNO = d.ReceiptNO" +
                         where.text,
                     where.params);
  QSet<QString> out;
  for (; !ds.Eof(); ds.Next()) out << ds.AsString("Product") + '|' + ds.AsString("ProUnit");
  return out;
}

Receipt receipt(const QString& no, const QString& date, const QString& payType,
                const QList<Line>& lines) {
  Receipt r{no, date, 0};
  r.payType = payType;
  r.lines = lines;
  return r;
}

// As the store deletes, inside the caller's transaction.
bool deleteRows(const QString& no, bool withLines) {
  return Database::ExecSqlCount("delete from tb_ReceiptMain where ReceiptNO = ?", {no}) >= 0 &&
         (!withLines ||
          Database::ExecSqlCount("delete from tb_ReceiptDetail where ReceiptNO = ?", {no}) >= 0);
}

// A receipt edited: deleted and stored again in one transaction.
bool replaceReceipt(const Receipt& r) {
  Database::Transaction tx;
  return deleteRows(r.no, true) && AddReceipt(r) && tx.Commit();
}

// Item names in three letter cases, the same item at two prices, a receipt
// edited (deleted and stored again in one transaction, its lines respelt), a
// receipt deleted, a header deleted without its lines and lines never given a
// header.
bool writeFixture() {
  Receipt r3 = receipt(
      "sj003", "2025-03-15 16:00:00", "现金",
      {{"书法", "月", 50, 1, 50}, {"Excel", "课时", 80, 3, 240}, {"钢琴", "课时", 100, 1, 100}});
  r3.accountant = "会计乙";
  const QList<Receipt> receipts = {
      receipt("SJ001", "2025-01-05 09:00:00", "现金",
              {{"Excel", "课时", 80, 2, 160}, {"钢琴", "课时", 100, 1, 100}}),
      receipt("SJ002", "2025-02-10 10:30:00", "微信",
              {{"excel", "课时", 80, 1, 80},
               {"EXCEL", "课时", 90, 1.5, 135},
               {"钢琴", "课时", 120, 1, 120}}),
      r3,
      receipt("SJ004", "2025-03-20 11:00:00", "支付宝",
              {{"书法", "月", 50.5, 1, 50.5}, {"书法", "学期", 50, 2, 100}}),
      receipt("SJ005", "2025-03-21 11:00:00", "现金", {{"钢琴", "课时", 100, 5, 500}}),
      receipt("SJ006", "2025-02-20 15:00:00", "现金", {{"excel", "课时", 80, 4, 320}}),
      receipt("SJ007", "2025-03-22 11:00:00", "现金", {{"钢琴", "课时", 100, 6, 600}}),
  };
  for (const Receipt& r : receipts)
    if (!AddReceipt(r)) return false;
  if (!deleteRows("SJ005", true) || !deleteRows("SJ007", false)) return false;
  if (!replaceReceipt(receipt("SJ006", "2025-02-20 15:00:00", "现金",
                              {{"Excel", "课时", 85, 4, 340}, {"钢琴", "课时", 100, 1, 100}})))
    return false;
  return Database::InsertSql(
      "insert into tb_ReceiptDetail (\"index\", ReceiptNO, Product, ProUnit, Price, Num, "
      "SubTotal) values (?, ?, ?, ?, ?, ?, ?)",
      {1, "SJ999", "钢琴", "课时", 100.0, 7.0, 700.0});
}

}  // namespace

class TestSaleStatKeys : public QObject {
  Q_OBJECT
 private slots:
  void sameRowsAsTheTextGrouping_data();
  void sameRowsAsTheTextGrouping();
  void editedReceiptShowsItsNewSpelling();
};

void TestSaleStatKeys::sameRowsAsTheTextGrouping_data() {
  QTest::addColumn<bool>("madeBeforeTheKeys");
  QTest::addColumn<Values>("values");
  QTest::addColumn<int>("groups");
  Values all;
  Values range;
  range.useDate = true;
  range.begin = QDate(2025, 2, 10);
  range.end = QDate(2025, 3, 15);
  Values cash;
  cash.usePayType = true;
  cash.payType = "现金";
  Values rangeCash = range;
  rangeCash.usePayType = true;
  rangeCash.payType = "现金";
  Values accountant;
  accountant.useAccountant = true;
  accountant.accountant = "会计乙";
  Values number;
  number.useReceiptNO = true;
  number.receiptNO = " sj002 ";
  Values deleted;
  deleted.useReceiptNO = true;
  deleted.receiptNO = "SJ005";
  Values none;
  none.usePayType = true;
  none.payType = "银行卡";
  for (bool old : {false, true}) {
    const char* db = old ? "made before the keys" : "new";
    auto row = [&](const char* what) -> QTestData& { return QTest::addRow("%s: %s", db, what); };
    // Excel at 80 (two spellings), 85 and 90, 钢琴 at 100 and 120, 书法 by the
    // month at 50 and 50.5, by the term at 50.
    row("all data") << old << all << 8;
    row("date range") << old << range << 6;
    row("pay type") << old << cash << 4;
    row("date range and pay type") << old << rangeCash << 4;
    row("accountant") << old << accountant << 3;
    row("receipt number, other case, spaces") << old << number << 3;
    row("deleted receipt") << old << deleted << 0;
    row("nothing matches") << old << none << 0;
  }
}

void TestSaleStatKeys::sameRowsAsTheTextGrouping() {
  QFETCH(bool, madeBeforeTheKeys);
  QFETCH(Values, values);
  QFETCH(int, groups);
  TempData data;
  TestUi ui;
  // An earlier version's tables, and their upgrade, are the owner's on a server.
  if (madeBeforeTheKeys) {
    UseServerAsOwner(data);
    QVERIFY(makeOldSchema(data.onServer()));
  }
  QVERIFY(writeFixture());
  // The keys come when the database opens, never from a statistics run.
  if (madeBeforeTheKeys) Database::CloseAll();

  const StatRun::Result run = StatRun::RunSaleStat(values, StatRun::Want::Rows);
  QVERIFY(run.ok);
  QVERIFY(Schema::HasSaleKeys(Database::Connection()));
  const QVector<QStringList> expected = textGroupingRows(values);
  QCOMPARE(expected.size(), groups);
  QCOMPARE(run.rows.size(), expected.size());
  const QSet<QString> spellings = countedSpellings(values);
  for (int i = 0; i < expected.size(); ++i) {
    QStringList got = run.rows[i].toList().mid(1);  // without the row number
    const QString spelling = got[0] + '|' + got[1];
    // A group of several spellings shows one of them, as the text grouping does.
    QVERIFY2(spellings.contains(spelling), qPrintable(spelling));
    got[0] = got[0].toLower();
    got[1] = got[1].toLower();
    QStringList want = expected[i];
    want[0] = want[0].toLower();
    want[1] = want[1].toLower();
    QCOMPARE(got, want);
  }
  VERIFY_NO_REPORTS(ui);
}

// The key table still holds the spelling the receipt had before its edit; the
// statistics of the receipt show the spelling it has now.
void TestSaleStatKeys::editedReceiptShowsItsNewSpelling() {
  TempData data;
  TestUi ui;
  QVERIFY(AddReceipt(
      receipt("SJ010", "2025-05-01 10:00:00", "现金", {{"photoshop", "课时", 60, 2, 120}})));
  QVERIFY(replaceReceipt(
      receipt("SJ010", "2025-05-01 10:00:00", "现金", {{"Photoshop", "课时", 60, 3, 180}})));
  const StatRun::Result run = StatRun::RunSaleStat(Values{}, StatRun::Want::Rows);
  QCOMPARE(run.rowTexts(),
           (QVector<QStringList>{{"1", "Photoshop", "课时", "3", "60.00", "180.00"}}));
  QCOMPARE(textGroupingRows(Values{}),
           (QVector<QStringList>{shown("Photoshop", "课时", 3, 60, 180)}));
  VERIFY_NO_REPORTS(ui);
}

QTEST_MAIN(TestSaleStatKeys)
#include "tst_salestatkeys.moc"
