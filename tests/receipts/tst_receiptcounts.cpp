// The receipt list's counts that the database keeps (per card and day, and per
// card in all): after every kind of write the caption's number is the number
// of rows the list shows for each range, and the data check finds them equal
// to a full count; a count put wrong is named by the check.
#include <QtTest>

#include "../db/OldSchema.h"
#include "Clock.h"
#include "Database.h"
#include "LoginState.h"
#include "Money.h"
#include "PgTestServer.h"
#include "ReceiptCheck.h"
#include "ReceiptCheckStore.h"
#include "ReceiptFixtures.h"
#include "ReceiptMarks.h"
#include "ReceiptStore.h"
#include "RecycleBin.h"
#include "Schema.h"
#include "TestSupport.h"

using namespace Fixtures;

namespace {

const QDateTime kNow(QDate(2016, 2, 15), QTime(9, 0));

// Stores (or, with `replaceNo`, edits) a receipt of one line through the store.
bool store(const QString& no, const QString& date, const QString& card,
           const QString& replaceNo = {}) {
  QVector<ReceiptStore::ReceiptDetail> lines;
  if (ReceiptStore::CollectLines({{"语文", "课时", "1", "150", "150.00", ""}}, &lines))
    return false;
  ReceiptStore::ReceiptMain m;
  m.receiptNo = no;
  m.receiptDate = date;
  m.cardNo = card;
  m.payType = QStringLiteral("现金");
  m.totalMoney = QStringLiteral("150.00");
  if (!replaceNo.isEmpty()) return ReceiptStore::StoreReceipt(m, lines, replaceNo);
  return ReceiptStore::AddReceipt(&m, lines);
}

qlonglong newestBinId() {
  const QVector<QStringList> rows = RecycleBin::Rows();
  return rows.isEmpty() ? -1 : rows.first().at(0).toLongLong();
}

// Empty when the caption's count is the list's length for every range and
// the kept counts agree with a full count; else what differs.
QString countsProblem() {
  QStringList out;
  for (const QString& filter : ReceiptStore::ListFilters()) {
    const int listed = int(ReceiptStore::ReceiptList(filter, kNow).size());
    const int counted = ReceiptStore::ReceiptListCount(filter, kNow);
    if (listed != counted)
      out << QStringLiteral("%1: list %2, count %3").arg(filter).arg(listed).arg(counted);
  }
  const auto apart = ReceiptCheckStore::CountsApartFromReceipts();
  if (!apart) return QStringLiteral("the counts could not be read");
  for (const auto& c : *apart)
    out << QStringLiteral("%1/%2 kept %3 counted %4").arg(c.day, c.card).arg(c.kept).arg(c.counted);
  return out.join(QStringLiteral("; "));
}

using Step = std::function<bool()>;
using Counts = QMap<QString, int>;  // range -> rows

}  // namespace

class TestReceiptCounts : public QObject {
  Q_OBJECT
 private slots:
  void init() { Clock::setNow(kNow); }
  void cleanup() {
    Clock::setNow(QDateTime());
    LoginState::Clear();
  }
  void followEveryWrite_data();
  void followEveryWrite();
  void checkNamesAWrongCount();
  void upgradeFillsThem();
};

void TestReceiptCounts::followEveryWrite_data() {
  QTest::addColumn<QList<Step>>("steps");
  QTest::addColumn<Counts>("expected");
  // A desk writes the counts through the triggers; what only the owner does
  // (a receipt out of the recycle bin) runs as the owner.
  QTest::addColumn<bool>("asOwner");

  const Step twoStudents = [] {
    addStudent("S1", "张三");
    addStudent("S2", "李四");
    return true;
  };
  const Step three = [] {
    return store("A1", "2016-02-15 08:00:00", "S1") && store("A2", "2016-02-14 23:59:59", "s1") &&
           store("A3", "2016-01-20 12:00:00", "S2");
  };
  const Counts asStored{{"全部单据", 3}, {"当天单据", 1}, {"当月单据", 2}, {"最近一个月单据", 2}};
  QTest::newRow("stored, card spelt in either case")
      << QList<Step>{twoStudents, three} << asStored << false;
  QTest::newRow("edited to another day and student")
      << QList<Step>{twoStudents, three,
                     [] { return store("A1", "2016-01-02 10:00:00", "S2", "A1"); }}
      << Counts{{"全部单据", 3}, {"当天单据", 0}, {"当月单据", 1}, {"最近一个月单据", 1}} << false;
  QTest::newRow("edited under a new number")
      << QList<Step>{twoStudents, three,
                     [] { return store("A9", "2016-02-15 11:00:00", "S1", "A2"); }}
      << Counts{{"全部单据", 3}, {"当天单据", 2}, {"当月单据", 2}, {"最近一个月单据", 2}} << false;
  QTest::newRow("deleted one and many")
      << QList<Step>{twoStudents, three, [] { return ReceiptStore::DeleteReceipt("a1"); },
                     [] {
                       return ReceiptStore::DeleteReceipts({"A2", "A3"});
                     }}
      << Counts{{"全部单据", 0}, {"当天单据", 0}, {"当月单据", 0}, {"最近一个月单据", 0}} << false;
  QTest::newRow("deleted and restored from the bin (owner)")
      << QList<Step>{twoStudents, three, [] { return ReceiptStore::DeleteReceipt("A1"); },
                     [] { return RecycleBin::Restore(newestBinId()).isEmpty(); }}
      << asStored << true;
  QTest::newRow("voided: still listed")
      << QList<Step>{twoStudents, three,
                     [] { return ReceiptMarks::Void("A1", QStringLiteral("写错")).isEmpty(); }}
      << asStored << false;
  QTest::newRow("student gone, then back in the other letter case")
      << QList<Step>{twoStudents, three,
                     [] {
                       return Database::ExecSql("delete from tb_Student where StudentCardNo = ?",
                                                {"S1"}) &&
                              ReceiptStore::ReceiptListCount("全部单据", kNow) == 1;
                     },
                     [] {
                       addStudent("s1", "张三");
                       return true;
                     }}
      << asStored << false;
  QTest::newRow("written straight into the table")
      << QList<Step>{twoStudents,
                     [] {
                       addReceipt("B1", "2016-02-01 00:00:00", "S1");
                       addReceipt("B2", "2016-02-29 23:59:59", "S2");
                       addReceipt("B3", "2016-02-10 08:00:00", "nobody");
                       return Database::ExecSql(
                                  "update tb_ReceiptMain set CardNo = ? where ReceiptNO = ?",
                                  {"s2", "B1"}) &&
                              Database::ExecSql(
                                  "update tb_ReceiptMain set ReceiptDate = ? where ReceiptNO = ?",
                                  {"2016-02-15 07:00:00", "B3"}) &&
                              Database::ExecSql(
                                  "update tb_ReceiptMain set CardNo = ? where ReceiptNO = ?",
                                  {"S1", "B3"});
                     }}
      << Counts{{"全部单据", 3}, {"当天单据", 1}, {"当月单据", 3}, {"最近一个月单据", 3}} << false;
}

void TestReceiptCounts::followEveryWrite() {
  QFETCH(QList<Step>, steps);
  QFETCH(Counts, expected);
  QFETCH(bool, asOwner);
  TempData data;
  TestUi ui;
  if (asOwner) UseServerAsOwner(data);
  LoginState::Set("admin", "管理员", "管理员");
  for (int i = 0; i < steps.size(); ++i) {
    QVERIFY2(steps[i](), qPrintable(QStringLiteral("step %1").arg(i + 1)));
    const QString problem = countsProblem();
    QVERIFY2(problem.isEmpty(), qPrintable(QStringLiteral("after step %1: ").arg(i + 1) + problem));
  }
  for (auto it = expected.cbegin(); it != expected.cend(); ++it)
    QCOMPARE(ReceiptStore::ReceiptListCount(it.key(), kNow), it.value());
  VERIFY_NO_REPORTS(ui);
}

// A kept count that no longer matches (written around the triggers) is named
// by the data check, for the day and for the card's total.
void TestReceiptCounts::checkNamesAWrongCount() {
  TempData data;
  TestUi ui;
  addStudent("S1", "张三");
  addReceipt("A1", "2016-02-15 08:00:00", "S1");
  addReceipt("A2", "2016-02-15 09:00:00", "S1");
  // The fixture's lines carry no digit columns: the check names those too.
  auto countFindings = [] {
    bool ok = false;
    const QStringList all = ReceiptCheck::FindProblems(&ok);
    return ok ? all.filter(QStringLiteral("收据列表的计数")) : QStringList{"unreadable"};
  };
  QCOMPARE(countFindings(), QStringList());
  QVERIFY(Database::ExecSql("update tb_ReceiptCount set Receipts = 5", {}));
  QVERIFY(Database::ExecSql("delete from tb_ReceiptCardCount", {}));
  QCOMPARE(
      countFindings(),
      QStringList({"收据列表的计数与收据不符：学号 S1 全部收据记为 0 张，实有 2 张",
                   "收据列表的计数与收据不符：学号 S1 2016-02-15 的收据记为 5 张，实有 2 张"}));
  VERIFY_NO_REPORTS(ui);
}

// A database made before the kept counts gets them, filled from its
// receipts, when the program opens it.
void TestReceiptCounts::upgradeFillsThem() {
  TempData data;
  TestUi ui;
  addStudent("S1", "张三");
  addReceipt("A1", "2016-02-15 08:00:00", "S1");
  addReceipt("A2", "2016-02-15 09:00:00", "s1");
  addReceipt("A3", "2015-02-15 09:00:00", "S1");
  // An earlier version's tables, and their upgrade, are the owner's on a server.
  UseServerAsOwner(data);
  QVERIFY(makeOldSchema(data.onServer()));
  QVERIFY(count("select count(*) from tb_ReceiptMain") == 3);
  Database::CloseAll();
  QVERIFY(Database::OpenConnection(3, QString()));
  QCOMPARE(ReceiptStore::ReceiptListCount("全部单据", kNow), 3);
  QCOMPARE(ReceiptStore::ReceiptListCount("当天单据", kNow), 2);
  const QString problem = countsProblem();
  QVERIFY2(problem.isEmpty(), qPrintable(problem));
  VERIFY_NO_REPORTS(ui);
}

QTEST_MAIN(TestReceiptCounts)
#include "tst_receiptcounts.moc"
