// The five-year data set in its small size: counts, consistent money columns,
// unique numbers, and the same content on every run.
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

#include "AppPaths.h"
#include "DataGenerator.h"
#include "SettingsFile.h"
#include "TestSupport.h"

namespace {

// A connection of the test's own on a generated database file.
class Db {
 public:
  // Each Db takes a fresh connection name from counter_, so several Db objects, on one file or
  // several, never replace each other's connection. A failed open is not reported here; it shows
  // up later as empty query results.
  explicit Db(const QString& path) : name_("tst_gendata_" + QString::number(++counter_)) {
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", name_);
    db.setDatabaseName(path);
    db.open();
  }
  // Handles from db() live only inside scalar and rows, so none remain when the name is removed.
  ~Db() { QSqlDatabase::removeDatabase(name_); }
  QSqlDatabase db() const { return QSqlDatabase::database(name_); }
  // Returns column 0 of the first row. A failed query or an empty result gives an invalid
  // QVariant, which toInt() reads as 0.
  QVariant scalar(const QString& sql) const {
    QSqlQuery q(db());
    if (!q.exec(sql) || !q.next()) return QVariant();
    return q.value(0);
  }
  // Collects every row as a list of its column values. Forward-only mode keeps no rows for
  // scrolling back, and a failed query gives an empty list.
  QList<QVariantList> rows(const QString& sql) const {
    QList<QVariantList> out;
    QSqlQuery q(db());
    q.setForwardOnly(true);
    if (!q.exec(sql)) return out;
    const int n = q.record().count();
    while (q.next()) {
      QVariantList r;
      for (int i = 0; i < n; ++i) r << q.value(i);
      out << r;
    }
    return out;
  }
  // Every generated table, row by row in key order.
  QByteArray contentHash() const {
    // Feeds each table's name, then each value as text followed by 0x1f. The separator keeps
    // differently split values from hashing alike. The hex SHA-256 lets two folders be compared
    // without keeping their rows.
    QCryptographicHash h(QCryptographicHash::Sha256);
    for (const char* t : {"tb_School", "tb_Major", "tb_Teacher", "tb_StudyTime", "tb_ProductUnit",
                          "tb_PayType", "tb_Accountant", "tb_ReCheck", "tb_Cashier", "tb_Remark",
                          "tb_Product", "tb_Student", "tb_ReceiptMain", "tb_ReceiptDetail"}) {
      h.addData(QByteArray(t));
      for (const QVariantList& r : rows(QString("select * from %1 order by ID").arg(t)))
        for (const QVariant& v : r) h.addData((v.toString() + '\x1f').toUtf8());
    }
    return h.result().toHex();
  }

 private:
  QString name_;
  // Shared by every Db in the process; it is only ever incremented.
  static inline int counter_ = 0;
};

// The number that capital figures spell, in cents: every digit is written
// with its unit, so the digits read left to right are the amount's digits.
qint64 capitalCents(const QString& text, bool* ok) {
  // A digit character's position in kDigits is its value. A unit is only checked for being in
  // kUnits, not for its place.
  static const QString kDigits = QStringLiteral("零壹贰叁肆伍陆柒捌玖");
  static const QString kUnits = QStringLiteral("分角元拾佰千万亿十");
  QString t = text;
  const bool negative = t.startsWith(QStringLiteral("负"));
  if (negative) t.remove(0, 1);
  *ok = t.size() >= 6 && t.size() % 2 == 0 && t.endsWith(QStringLiteral("分"));
  qint64 v = 0;
  // The loop stops at the first pair that fails.
  for (int i = 0; *ok && i < t.size(); i += 2) {
    const int d = int(kDigits.indexOf(t.at(i)));
    *ok = d >= 0 && kUnits.contains(t.at(i + 1));
    v = v * 10 + d;
  }
  return negative ? -v : v;
}

qint64 cents(double v) {
  // Rounds to the nearest cent so that doubles near a cent boundary compare equal. For example,
  // 19.999999 becomes 1999.9999 and rounds to 2000.
  return qRound64(v * 100.0);
}

}  // namespace

// initTestCase generates folders a and b with the same default options. Most tests examine folder
// a's database. Folder b and a third, seeded folder serve the run-to-run comparison.
class TestGenData : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void counts();
  void totalsEqualTheirLines();
  void moneyColumnsMatchTheAmounts();
  void numbersAreUniqueAndListed();
  void datesSpanFiveYearsInEntryOrder();
  void settingsContinueTheNumbering();
  void sameDataEveryRun();
  void refusesAFolderWithADatabase();

 private:
  TempData temp_;
  TestUi ui_;
  QString dirA_, dirB_;
  // Filled only by the first Generate call; the count and total checks compare against it.
  BenchData::Result result_;
};

void TestGenData::initTestCase() {
  dirA_ = temp_.root() + "/a/Data";
  dirB_ = temp_.root() + "/b/Data";
  QString error;
  BenchData::Options small;
  QVERIFY2(BenchData::Generate(dirA_, small, &result_, &error), qPrintable(error));
  // Same default options as folder a, so sameDataEveryRun can expect identical content. Passing
  // nullptr means no result is wanted.
  QVERIFY2(BenchData::Generate(dirB_, small, nullptr, &error), qPrintable(error));
  VERIFY_NO_REPORTS(ui_);
}

void TestGenData::counts() {
  // The test expects default Options to produce the Small plan's counts.
  const BenchData::Plan plan = BenchData::PlanFor(BenchData::Size::Small);
  Db d(dirA_ + "/Data.mdb");
  QCOMPARE(d.scalar("select count(*) from tb_Student").toInt(), plan.students);
  QCOMPARE(d.scalar("select count(*) from tb_Product").toInt(), plan.products);
  QCOMPARE(d.scalar("select count(*) from tb_ReceiptMain").toInt(), plan.receipts);
  const int lines = d.scalar("select count(*) from tb_ReceiptDetail").toInt();
  QCOMPARE(lines, result_.lines);
  QCOMPARE(result_.receipts, plan.receipts);
  // One to five lines a receipt, numbered 1, 2, 3 … without gaps.
  const auto perReceipt = d.rows(
      "select count(*), min(\"index\"), max(\"index\") from tb_ReceiptDetail group by ReceiptNO");
  QCOMPARE(perReceipt.size(), plan.receipts);
  for (const QVariantList& r : perReceipt) {
    QVERIFY(r[0].toInt() >= 1 && r[0].toInt() <= 5);
    QCOMPARE(r[1].toInt(), 1);
    QCOMPARE(r[2].toInt(), r[0].toInt());
  }
  // The average number of lines per receipt lies strictly between 2 and 4.
  QVERIFY(lines > plan.receipts * 2 && lines < plan.receipts * 4);
  // Every name list the windows offer has entries.
  for (const char* t : {"tb_School", "tb_Major", "tb_Teacher", "tb_StudyTime", "tb_ProductUnit",
                        "tb_PayType", "tb_Accountant", "tb_ReCheck", "tb_Cashier", "tb_Remark"})
    QVERIFY2(d.scalar(QString("select count(*) from %1").arg(t)).toInt() > 0, t);
}

void TestGenData::totalsEqualTheirLines() {
  Db d(dirA_ + "/Data.mdb");
  // The left join keeps receipts that have no lines. For those, count(l.ID) is 0 and the sum is
  // null, and the loop rejects both. Grouping by m.ID gives one row per receipt.
  const auto rows = d.rows(
      "select m.ReceiptNO, m.TotalMoney, sum(l.SubTotal), count(l.ID) from tb_ReceiptMain m "
      "left join tb_ReceiptDetail l on l.ReceiptNO = m.ReceiptNO group by m.ID");
  QCOMPARE(rows.size(), BenchData::PlanFor(BenchData::Size::Small).receipts);
  double all = 0;
  for (const QVariantList& r : rows) {
    QVERIFY2(r[3].toInt() > 0, qPrintable(r[0].toString()));
    QVERIFY2(cents(r[1].toDouble()) == cents(r[2].toDouble()), qPrintable(r[0].toString()));
    QVERIFY(r[1].toDouble() > 0);
    all += r[1].toDouble();
  }
  // Summing doubles can drift by fractions of a cent; comparing rounded cents absorbs the drift.
  QCOMPARE(cents(all), cents(result_.totalMoney));
  // Line amounts are quantity times price, to the cent.
  for (const QVariantList& r : d.rows("select Num, Price, SubTotal from tb_ReceiptDetail"))
    QCOMPARE(cents(r[2].toDouble()), qRound64(r[0].toDouble() * r[1].toDouble() * 100.0));
}

void TestGenData::moneyColumnsMatchTheAmounts() {
  Db d(dirA_ + "/Data.mdb");
  for (const QVariantList& r : d.rows("select TotalMoney, TotalMoneyBig from tb_ReceiptMain")) {
    bool ok = false;
    QCOMPARE(capitalCents(r[1].toString(), &ok), cents(r[0].toDouble()));
    QVERIFY2(ok, qPrintable(r[1].toString()));
  }
  int negatives = 0;
  const auto lines = d.rows(
      "select SubTotal, Money9, Money8, Money7, Money6, Money5, Money4, Money3, Money2, Money1 "
      "from tb_ReceiptDetail");
  for (const QVariantList& r : lines) {
    // Two fixed decimals keep trailing zeros: 123.4 becomes 123.40, whose digits are 12340.
    const QString amount = QString::number(r[0].toDouble(), 'f', 2);
    // Read the boxes left to right: empty boxes, then "￥", then the characters
    // of the amount without its decimal point.
    QString boxes;
    // Money9 is the leftmost box and Money1 the rightmost. An empty box reads as _, so positions
    // stay aligned.
    for (int i = 1; i <= 9; ++i) boxes += r[i].toString().isEmpty() ? "_" : r[i].toString();
    QString digits = amount;
    digits.remove('.');
    QString expected = QStringLiteral("￥") + digits;
    // 123.40 gives ￥12340, six characters, padded to ___￥12340. -5.00 gives ____￥-500. Above nine
    // characters, right(9) drops the sign character and leading digits.
    expected = expected.right(9).rightJustified(9, '_');
    QCOMPARE(boxes, expected);
    if (amount.startsWith('-')) ++negatives;
  }
  QVERIFY(!lines.isEmpty());
  QVERIFY2(negatives > 0, "the data set holds discount lines with negative amounts");
}

void TestGenData::numbersAreUniqueAndListed() {
  Db d(dirA_ + "/Data.mdb");
  // Lower-casing before distinct makes numbers that differ only in letter case count as
  // duplicates.
  QCOMPARE(d.scalar("select count(distinct lower(StudentCardNo)) from tb_Student").toInt(),
           d.scalar("select count(*) from tb_Student").toInt());
  QCOMPARE(d.scalar("select count(distinct lower(ReceiptNO)) from tb_ReceiptMain").toInt(),
           d.scalar("select count(*) from tb_ReceiptMain").toInt());
  // Every receipt belongs to a student, so the receipt list shows them all.
  QCOMPARE(d.scalar("select count(*) from tb_ReceiptMain a, tb_Student b "
                    "where a.CardNo = b.StudentCardNo")
               .toInt(),
           d.scalar("select count(*) from tb_ReceiptMain").toInt());
  // Every line belongs to a stored receipt.
  QCOMPARE(d.scalar("select count(*) from tb_ReceiptDetail where ReceiptNO not in "
                    "(select ReceiptNO from tb_ReceiptMain)")
               .toInt(),
           0);
  // Students refer to existing name-list entries (the student list shows no empty names).
  QCOMPARE(d.scalar("select count(*) from vb_Student where SchoolName = '' or MajorName = '' "
                    "or TeacherName = '' or StudyTimeName = ''")
               .toInt(),
           0);
}

void TestGenData::datesSpanFiveYearsInEntryOrder() {
  Db d(dirA_ + "/Data.mdb");
  const auto rows = d.rows("select ReceiptDate from tb_ReceiptMain order by ID");
  const QDate end = BenchData::DefaultEndDate();
  QString previous;
  for (const QVariantList& r : rows) {
    const QString t = r[0].toString();
    // Dates are stored as text in exactly this form, so string order is time order. That makes the
    // t >= previous check valid, and the empty first value is less than any date.
    const QDateTime when = QDateTime::fromString(t, "yyyy-MM-dd hh:mm:ss");
    QVERIFY2(when.isValid(), qPrintable(t));
    // Each date lies in the five years up to and including the end date; the day five years back
    // is excluded.
    QVERIFY(when.date() > end.addYears(-5) && when.date() <= end);
    QVERIFY2(t >= previous, qPrintable(t));  // entered in date order: newest ID is newest date
    previous = t;
  }
  // The first receipt lies more than four years back and the last within the final year, so the
  // data covers most of the five years.
  QVERIFY(result_.firstReceipt.date() < end.addYears(-4));
  QVERIFY(result_.lastReceipt.date() > end.addYears(-1));
}

void TestGenData::settingsContinueTheNumbering() {
  // A complete data folder: the templates the receipts print with are there.
  QVERIFY(!QDir(dirA_ + "/Template").entryList({"*.fr3"}, QDir::Files).isEmpty());
  const QString ini = dirA_ + "/Config.ini";
  // The numbering settings continue after the generated receipts. The newest receipt ends in
  // 0000500, none uses 0000501, and the begin number is 0000501.
  QCOMPARE(SettingsFile::ReadIniString("Main", "ReceiptNOPreCustom", "?", ini), QString("SJ"));
  QCOMPARE(SettingsFile::ReadIniString("Main", "ReceiptNOPreDate", "?", ini), QString("-1"));
  QCOMPARE(SettingsFile::ReadIniString("Main", "ReceiptNOBeginNum", "?", ini), QString("0000501"));
  Db d(dirA_ + "/Data.mdb");
  QCOMPARE(d.scalar("select count(*) from tb_ReceiptMain where ReceiptNO like '%0000501'").toInt(),
           0);
  QVERIFY(d.scalar("select ReceiptNO from tb_ReceiptMain order by ID desc limit 1")
              .toString()
              .endsWith("0000500"));
}

void TestGenData::sameDataEveryRun() {
  Db a(dirA_ + "/Data.mdb");
  Db b(dirB_ + "/Data.mdb");
  // Folders a and b come from identical options, so their hashes must match exactly.
  const QByteArray ha = a.contentHash();
  QCOMPARE(ha, b.contentHash());
  // Another seed gives other data.
  QString error;
  BenchData::Options other;
  // Only the seed changes here, so a different hash shows that the seed drives the content.
  other.seed = 7;
  const QString dirC = temp_.root() + "/c/Data";
  QVERIFY2(BenchData::Generate(dirC, other, nullptr, &error), qPrintable(error));
  Db c(dirC + "/Data.mdb");
  QVERIFY(ha != c.contentHash());
}

void TestGenData::refusesAFolderWithADatabase() {
  const QByteArray before = Db(dirA_ + "/Data.mdb").contentHash();
  QString error;
  // Folder a already holds Data.mdb, so Generate must refuse. The hash comparison then shows the
  // file untouched.
  QVERIFY(!BenchData::Generate(dirA_, BenchData::Options{}, nullptr, &error));
  QVERIFY(error.contains("already holds a database"));
  QCOMPARE(Db(dirA_ + "/Data.mdb").contentHash(), before);
  // The program's data folder setting is left as it was.
  QCOMPARE(AppPaths::dataDir(), temp_.dir());
}

// No QApplication with windows is needed; the tests only read files and databases.
QTEST_GUILESS_MAIN(TestGenData)
#include "tst_gendata.moc"
