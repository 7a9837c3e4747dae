// What counts in a figure: a voided receipt keeps its number but counts in no
// statistic, day's closing or student's payments, on either kind of store.
#include <QtTest>
#include <functional>

#include "Clock.h"
#include "DayClosing.h"
#include "LoginState.h"
#include "ReceiptMarks.h"
#include "StatFixture.h"
#include "StatRun.h"
#include "StudentPayments.h"
#include "TestSupport.h"

namespace {
// A figure: how many receipts (or result rows) it takes in, and their sum.
struct Figure {
  // A count of -1 marks a failed run, because each data row turns r.ok false into -1, and -1
  // matches neither 2 nor 1 in the test body.
  int count = -1;
  qint64 cents = -1;
};
using Figures = std::function<Figure()>;

// Only the date condition is on, and it spans the single day 2015-03-03 on which both receipts are
// dated, so both statistics rows take in exactly those two receipts.
StatConditions::Values thatDay() {
  StatConditions::Values v;
  v.useDate = true;
  v.begin = v.end = QDate(2015, 3, 3);
  return v;
}
}  // namespace
Q_DECLARE_METATYPE(Figures)

class TestCountedReceipts : public QObject {
  Q_OBJECT
 private slots:
  void voidedReceiptCountsNowhere_data();
  void voidedReceiptCountsNowhere();
};

void TestCountedReceipts::voidedReceiptCountsNowhere_data() {
  QTest::addColumn<Figures>("figures");
  // Each row wraps one consumer of receipts in a closure. The test body calls it twice against the
  // same stored data, once before the void and once after.
  QTest::newRow("收据统计") << Figures([] {
    const StatRun::Result r = StatRun::RunReceiptStat(thatDay(), StatRun::Want::Rows);
    return Figure{r.ok ? r.count : -1, r.totalCents};
  });
  QTest::newRow("销量统计") << Figures([] {
    const StatRun::Result r = StatRun::RunSaleStat(thatDay(), StatRun::Want::Rows);
    return Figure{r.ok ? r.count : -1, r.totalCents};
  });
  QTest::newRow("日结") << Figures([] {
    const DayClosing::Result r = DayClosing::Run({QDate(2015, 3, 3), QDate(2015, 3, 3), {}});
    return Figure{r.ok ? r.count : -1, r.totalCents};
  });
  QTest::newRow("缴费记录") << Figures([] {
    // The expected counts of 2 and then 1 require both stored receipts to be recorded as payments
    // of S001.
    const StudentPayments::Result r = StudentPayments::Run(QStringLiteral("S001"));
    return Figure{r.ok ? r.count : -1, r.totalCents};
  });
}

void TestCountedReceipts::voidedReceiptCountsNowhere() {
  QFETCH(Figures, figures);
  TempData data;
  TestUi ui;
  Clock::setNow(QDateTime(QDate(2015, 3, 3), QTime(18, 0)));
  Receipt kept("R1", "2015-03-03 09:00:00", 120.00);
  kept.lines << Line("英语", "课时", 40, 3, 120);
  Receipt voided("R2", "2015-03-03 10:00:00", 300.50);
  voided.lines << Line("数学", "期", 300.50, 1, 300.50);
  QVERIFY(AddReceipt(kept));
  QVERIFY(AddReceipt(voided));

  const Figure before = figures();
  QCOMPARE(before.count, 2);
  // 120.00 + 300.50 = 420.50, which is 42050 cents with both receipts counted.
  QCOMPARE(before.cents, qint64(42050));

  // The void is made as the administrator, and the session is cleared before the second reading.
  // The test takes an empty returned message as success.
  LoginState::Set("admin", "管理员", "管理员");
  QCOMPARE(ReceiptMarks::Void("R2", QStringLiteral("写错金额")), QString());
  LoginState::Clear();
  // After R2 is voided, only R1's 120.00 (12000 cents) remains; R2 keeps its number but adds
  // nothing to any figure.
  const Figure after = figures();
  QCOMPARE(after.count, 1);
  QCOMPARE(after.cents, qint64(12000));
  VERIFY_NO_REPORTS(ui);
}

QTEST_MAIN(TestCountedReceipts)
#include "tst_countedreceipts.moc"
