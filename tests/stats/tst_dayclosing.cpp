// The day's closing: the figures against the receipts they cover (generated
// data, any engine), the numbers missing in the sequence, the printed report
// and the window with its exports.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "Clock.h"
#include "DayClosing.h"
#include "DayClosingWindow.h"
#include "ExportReader.h"
#include "LoginState.h"
#include "ReceiptMarks.h"
#include "ReportEngine.h"
#include "ReportIO.h"
#include "ReportPreview.h"
#include "StatFixture.h"
#include "StatMoney.h"
#include "StringGrid.h"
#include "TestSupport.h"
#include "WindowHelpers.h"

namespace {
// Every amount is compared in whole cents through StatMoney's conversion, so double values such as
// 300.50 never meet a floating-point equality test.
qint64 Cents(double v) {
  return StatMoney::ToCents(v);
}

// What a closing must say, added up here from the receipts as generated.
struct Expected {
  // The totals over the receipts in range. pay and who map a payment way or a cashier to (count,
  // cents); items maps (product, unit) to (quantity, cents).
  int count = 0, refunds = 0;
  qint64 total = 0, refundCents = 0;
  QString first, last;
  QMap<QString, QPair<int, qint64>> pay, who;
  QMap<QPair<QString, QString>, QPair<double, qint64>> items;
};

// Filters by calendar day on the first ten characters of the date text, inclusive at both ends,
// and by cashier only when one is named. first and last are the numbers of the first and last
// matching receipts in list order, which generate keeps ascending.
Expected Expect(const QList<Receipt>& all, const QDate& b, const QDate& e, const QString& cashier) {
  Expected x;
  for (const Receipt& r : all) {
    const QDate d = QDate::fromString(r.date.left(10), "yyyy-MM-dd");
    if (d < b || d > e || (!cashier.isEmpty() && r.cashier != cashier)) continue;
    ++x.count;
    x.total += Cents(r.total);
    // A negative total is a refund. It is added to total as well as to refundCents, so total is
    // already net of refunds.
    if (r.total < 0) {
      ++x.refunds;
      x.refundCents += Cents(r.total);
    }
    if (x.first.isEmpty()) x.first = r.no;
    x.last = r.no;
    x.pay[r.payType].first++;
    x.pay[r.payType].second += Cents(r.total);
    x.who[r.cashier].first++;
    x.who[r.cashier].second += Cents(r.total);
    for (const Line& l : r.lines) {
      auto& it = x.items[qMakePair(l.product, l.unit)];
      it.first += l.num;
      it.second += Cents(l.subTotal);
    }
  }
  return x;
}

// Runs `check` on the preview window once it is shown, then closes it.
void onPreview(std::function<void(Report::ReportPreview*)> check) {
  // The zero-delay shot runs once the event loop turns while the preview is the active modal
  // widget. If no preview is showing, check is never called, so the caller's flag stays false.
  QTimer::singleShot(0, [check] {
    auto* preview = qobject_cast<Report::ReportPreview*>(QApplication::activeModalWidget());
    if (!preview) return;
    check(preview);
    preview->close();
  });
}
}  // namespace

class TestDayClosing : public QObject {
  Q_OBJECT
 private slots:
  void init();
  void cleanup();
  void missingNumbers_data();
  void missingNumbers();
  void figuresEqualTheReceipts();
  void voidedReceiptsCountNowhere();
  void emptyDay();
  void printedReport();
  void window();
  void windowRefusesABackwardRange();

 private:
  QList<Receipt> generate();
  TempData* data_ = nullptr;
  TestUi* ui_ = nullptr;
};

// Each test function gets a fresh temporary store and UI recorder. The clock is fixed at 18:00 on
// 2015-03-03, the day the window opens on.
void TestDayClosing::init() {
  data_ = new TempData;
  ui_ = new TestUi;
  Clock::setNow(QDateTime(QDate(2015, 3, 3), QTime(18, 0)));
  AddStaffNames();
  // Voids are the administrator's.
  LoginState::Set("admin", "管理员", "管理员");
}

void TestDayClosing::cleanup() {
  // Any error report raised during the test fails it here, before the recorder is deleted.
  VERIFY_NO_REPORTS(*ui_);
  LoginState::Clear();
  delete ui_;
  delete data_;
}

// Three busy days with two cashiers, four ways to pay, refunds, and a few
// numbers never stored.
QList<Receipt> TestDayClosing::generate() {
  // The fixed seed 17 makes the generated receipts, and so every expected figure, identical on
  // each run.
  QRandomGenerator rng(17);
  const QStringList pays{"现金", "微信", "支付宝", "转账"};
  const QStringList cashiers{"出纳甲", "出纳乙"};
  const QList<QPair<QString, QString>> items{
      {"钢琴", "课时"}, {"书法", "月"}, {"舞蹈", "次"}, {"美术", "学期"}, {"钢琴", "学期"}};
  QList<Receipt> all;
  // Running numbers go from 1 to 120 over three days of 40 each. Multiples of 23 (23, 46, 69, 92,
  // 115) are skipped, so 115 receipts are stored.
  int running = 0;
  for (int day = 1; day <= 3; ++day) {
    for (int i = 0; i < 40; ++i) {
      ++running;
      if (running % 23 == 0) continue;  // a number spoilt and never stored
      // The numbering's default: a running part of seven digits.
      const QString no = QString("SK150301%1").arg(running, 7, 10, QChar('0'));
      // Slot i of a day is at hour 8 + i/4, minute (i%4)*15; for example, i=9 gives 10:15. Both
      // dates and numbers therefore rise together.
      Receipt r{no,
                QString("2015-03-%1 %2:%3:00")
                    .arg(day, 2, 10, QChar('0'))
                    .arg(8 + i / 4, 2, 10, QChar('0'))
                    .arg(i % 4 * 15, 2, 10, QChar('0')),
                0};
      r.payType = pays[rng.bounded(pays.size())];
      r.cashier = cashiers[rng.bounded(cashiers.size())];
      // About one receipt in ten is a refund. Every line of a refund has quantity -1, which makes
      // its subtotals and total negative.
      const bool refund = rng.bounded(10) == 0;
      const int lines = 1 + rng.bounded(4);
      double total = 0;
      for (int k = 0; k < lines; ++k) {
        const auto& item = items[rng.bounded(items.size())];
        const double price = rng.bounded(1, 50000) / 100.0;
        const double num = refund ? -1 : 1 + rng.bounded(3) + (rng.bounded(2) ? 0.5 : 0);
        // Each subtotal is rounded to cents before it is summed, so the lines of a receipt add up
        // in cents exactly to the rounded total.
        const double sub = Cents(price * num) / 100.0;
        r.lines << Line(item.first, item.second, price, num, sub);
        total += sub;
      }
      r.total = Cents(total) / 100.0;
      all << r;
    }
  }
  // All receipts are stored in one transaction. Any failure returns an empty list, which the
  // callers' isEmpty checks catch.
  Database::Transaction t;
  for (const Receipt& r : all) {
    if (!AddReceipt(r)) return {};
  }
  if (!t.Commit()) return {};
  return all;
}

void TestDayClosing::missingNumbers_data() {
  QTest::addColumn<QStringList>("numbers");
  QTest::addColumn<int>("width");
  QTest::addColumn<QStringList>("missing");
  QTest::addColumn<qint64>("count");
  // The input order does not matter: A001 to A003 are complete, so nothing is missing.
  QTest::newRow("none") << QStringList{"A001", "A003", "A002"} << 3 << QStringList{} << qint64(0);
  // The four-digit padding of the neighbouring numbers is kept for the gaps between A0099 and
  // A0102.
  QTest::newRow("gaps, width kept")
      << QStringList{"A0098", "A0102", "A0099"} << 4 << QStringList{"A0100", "A0101"} << qint64(2);
  // The date part belongs to the prefix: each day is a run of its own.
  QTest::newRow("date part") << QStringList{"SK1503010001", "SK1503010003", "SK1503020001",
                                            "SK1503020002"}
                             << 4 << QStringList{"SK1503010002"} << qint64(1);
  // A number without trailing digits, such as 作废, is ignored. Even with width 7, the gap 8 is
  // written unpadded, like 7 and 9.
  QTest::newRow("without digits left out")
      << QStringList{"作废", "7", "9"} << 7 << QStringList{"8"} << qint64(1);
  // From N1 to N10, the numbers N2, N3 and N5 to N9 are missing: seven in all.
  QTest::newRow("unpadded") << QStringList{"N1", "N4", "N10"} << 7
                            << QStringList{"N2", "N3", "N5", "N6", "N7", "N8", "N9"} << qint64(7);
  // N0001 and N0300 leave 298 numbers missing. Above the limit of 200 the list is cut but the
  // count stays full, so the empty expected list is not used.
  QTest::newRow("listed up to the limit, counted in full")
      << QStringList{"N0001", "N0300"} << 4 << QStringList{} << qint64(298);
}

void TestDayClosing::missingNumbers() {
  QFETCH(QStringList, numbers);
  QFETCH(int, width);
  QFETCH(QStringList, missing);
  QFETCH(qint64, count);
  qint64 n = -1;
  const QStringList listed = DayClosing::MissingNumbers(numbers, width, 200, &n);
  QCOMPARE(n, count);
  // In the over-limit case, only the list's length (200) and its first entry, the lowest gap
  // N0002, are checked.
  if (count <= 200) {
    QCOMPARE(listed, missing);
  } else {
    QCOMPARE(listed.size(), 200);
    QCOMPARE(listed.first(), QString("N0002"));
  }
}

void TestDayClosing::figuresEqualTheReceipts() {
  const QList<Receipt> all = generate();
  QVERIFY(!all.isEmpty());
  const QList<std::pair<QDate, QDate>> ranges{{QDate(2015, 3, 1), QDate(2015, 3, 1)},
                                              {QDate(2015, 3, 2), QDate(2015, 3, 2)},
                                              {QDate(2015, 3, 1), QDate(2015, 3, 3)}};
  // Three date ranges are crossed with all cashiers and with each cashier, giving nine closings,
  // each checked against totals summed directly from the receipts.
  for (const auto& [b, e] : ranges) {
    for (const QString& cashier : {QString(), QString("出纳甲"), QString("出纳乙")}) {
      const QString what = b.toString() + " " + cashier;
      const Expected x = Expect(all, b, e, cashier);
      const DayClosing::Result r = DayClosing::Run({b, e, cashier});
      QVERIFY2(r.ok, qPrintable(what));
      QCOMPARE(r.count, x.count);
      QCOMPARE(r.totalCents, x.total);
      QCOMPARE(r.refundCount, x.refunds);
      QCOMPARE(r.refundCents, x.refundCents);
      // Every receipt is either income or a refund, so the two parts add up to the whole, in count
      // and in cents.
      QCOMPARE(r.incomeCount + r.refundCount, r.count);
      QCOMPARE(r.incomeCents + r.refundCents, r.totalCents);
      QCOMPARE(r.firstNO, x.first);
      QCOMPARE(r.lastNO, x.last);
      QCOMPARE(r.byPayType.size(), x.pay.size());
      qint64 sum = 0;
      for (const DayClosing::Group& g : r.byPayType) {
        QCOMPARE(g.count, x.pay[g.name].first);
        QCOMPARE(g.cents, x.pay[g.name].second);
        sum += g.cents;
      }
      QCOMPARE(sum, r.totalCents);
      sum = 0;
      for (const DayClosing::Group& g : r.byCashier) {
        QCOMPARE(g.cents, x.who[g.name].second);
        sum += g.cents;
      }
      QCOMPARE(sum, r.totalCents);
      QCOMPARE(r.items.size(), x.items.size());
      sum = 0;
      for (const DayClosing::Group& g : r.items) {
        const auto want = x.items.value(qMakePair(g.name, g.unit));
        QCOMPARE(g.quantity, want.first);
        QCOMPARE(g.cents, want.second);
        sum += g.cents;
      }
      QCOMPARE(sum, r.totalCents);  // the lines make up the receipts
    }
  }
  // Numbers 23, 46, 69, 92 and 115 were never stored; days 1 to 3 hold 1 to 120.
  QCOMPARE(DayClosing::RunningWidth(), 7);
  const DayClosing::Result r = DayClosing::Run({QDate(2015, 3, 1), QDate(2015, 3, 3), {}});
  QCOMPARE(r.missingCount, qint64(5));
  QCOMPARE(r.missing, (QStringList{"SK1503010000023", "SK1503010000046", "SK1503010000069",
                                   "SK1503010000092", "SK1503010000115"}));
  // Day 2 holds running numbers 41 to 80, so only the gaps 46 and 69 fall inside it.
  const DayClosing::Result day2 = DayClosing::Run({QDate(2015, 3, 2), QDate(2015, 3, 2), {}});
  QCOMPARE(day2.missing, (QStringList{"SK1503010000046", "SK1503010000069"}));
  // A cashier's closing still names the numbers missing from the whole run.
  QCOMPARE(DayClosing::Run({QDate(2015, 3, 1), QDate(2015, 3, 3), "出纳甲"}).missingCount,
           qint64(5));
}

void TestDayClosing::voidedReceiptsCountNowhere() {
  QList<Receipt> all = generate();
  QVERIFY(!all.isEmpty());
  const QDate day(2015, 3, 2);
  QStringList voided;
  // The loop walks backward so that removeAt(i) does not shift indices still to be visited. It
  // voids the last two day-2 receipts, and prepend keeps the voided list in ascending number
  // order.
  for (int i = all.size() - 1; i >= 0; --i) {
    if (!all[i].date.startsWith("2015-03-02") || voided.size() == 2) continue;
    QCOMPARE(ReceiptMarks::Void(all[i].no, QStringLiteral("写错金额")), QString());
    // Each voided entry is the number followed by the reason in full-width brackets, the form
    // r.voided is compared against.
    voided.prepend(all[i].no + QStringLiteral("（写错金额）"));
    all.removeAt(i);
  }
  QCOMPARE(voided.size(), 2);
  // The expected figures come from the list with the two voided receipts already removed.
  const Expected x = Expect(all, day, day, QString());
  const DayClosing::Result r = DayClosing::Run({day, day, {}});
  QVERIFY(r.ok);
  QCOMPARE(r.count, x.count);
  QCOMPARE(r.totalCents, x.total);
  qint64 lines = 0;
  for (const DayClosing::Group& g : r.items) lines += g.cents;
  QCOMPARE(lines, x.total);
  QCOMPARE(r.voided, voided);
  // A voided number is not missing.
  QCOMPARE(r.missing, (QStringList{"SK1503010000046", "SK1503010000069"}));
  // A row must carry 作废 in column 1, the count 2 in column 2, and the voided entries joined by 、
  // in column 4.
  const QVector<QStringList> rows = DayClosing::Rows(r);
  QVERIFY(std::any_of(rows.begin(), rows.end(), [&](const QStringList& row) {
    return row.value(1) == QStringLiteral("作废") && row.value(2) == "2" &&
           row.value(4) == voided.join(QStringLiteral("、"));
  }));
}

// Nothing is stored in this test, so 2015-03-09 is empty. The run must still succeed and produce a
// zero summary row.
void TestDayClosing::emptyDay() {
  const DayClosing::Result r = DayClosing::Run({QDate(2015, 3, 9), QDate(2015, 3, 9), {}});
  QVERIFY(r.ok);
  QCOMPARE(r.count, 0);
  QCOMPARE(r.totalCents, 0);
  QVERIFY(r.firstNO.isEmpty());
  const QVector<QStringList> rows = DayClosing::Rows(r);
  QCOMPARE(rows[0], (QStringList{"汇总", "收据合计", "0", "0.00", "收款减退款"}));
}

void TestDayClosing::printedReport() {
  const QList<Receipt> all = generate();
  const DayClosing::Result r = DayClosing::Run({QDate(2015, 3, 2), QDate(2015, 3, 2), "出纳乙"});
  Report::ReportTemplate tpl;
  QString error;
  // The template is read from the path DayClosing gives and is filled with the closing's data; an
  // A4 page measures 210 × 297 mm.
  QVERIFY2(Report::ReadTemplate(DayClosing::TemplatePath(), &tpl, &error), qPrintable(error));
  const Report::PreparedReport rep = Report::Prepare(tpl, DayClosing::ReportData(r));
  QVERIFY(!rep.pages.isEmpty());
  QCOMPARE(rep.pages[0].size, QSizeF(210, 297));
  QStringList texts;
  for (const Report::PreparedPage& p : rep.pages)
    for (const Report::PreparedItem& it : p.items) texts << it.text;
  QVERIFY(texts.contains("日期：2015-03-02"));
  QVERIFY(texts.contains("收款人：出纳乙"));
  QVERIFY(texts.contains("￥" + StatMoney::CentsText(r.totalCents)));
  QVERIFY(texts.contains(r.firstNO));
  QVERIFY(texts.contains("第 1 页 共 1 页"));
  // One printed row per payment way, cashier and course item.
  const int groups = r.byPayType.size() + r.byCashier.size() + r.items.size();
  QCOMPARE(texts.count("付款方式") + texts.count("收款人") + texts.count("课程项目"), groups);
}

void TestDayClosing::window() {
  const QList<Receipt> all = generate();
  DayClosingWindow w;
  ShowWindow(&w);
  // It opens on today, for everyone.
  QCOMPARE(Find<QDateEdit>(&w, "deBegin")->date(), QDate(2015, 3, 3));
  QCOMPARE(Find<QDateEdit>(&w, "deEnd")->date(), QDate(2015, 3, 3));
  QVERIFY(!Find<QCheckBox>(&w, "chkCashier")->isChecked());
  // The cashier combo is enabled only while its check box is ticked.
  QVERIFY(!Find<QComboBox>(&w, "cbCashier")->isEnabled());
  // Exports and printing want a closing first.
  QTest::mouseClick(Find<QPushButton>(&w, "btnExportExcel"), Qt::LeftButton);
  // Before any 统计 run, the export button only shows a hint.
  QCOMPARE(ui_->texts(TestUi::Kind::Hint), QStringList{"请先点击“统计”做出日结！"});

  Find<QDateEdit>(&w, "deBegin")->setDate(QDate(2015, 3, 1));
  QCheckBox* chk = Find<QCheckBox>(&w, "chkCashier");
  // The click lands near the left edge, on the box itself, so it toggles the check.
  QTest::mouseClick(chk, Qt::LeftButton, {}, QPoint(6, chk->height() / 2));
  QComboBox* cb = Find<QComboBox>(&w, "cbCashier");
  QVERIFY(cb->isEnabled());
  cb->setCurrentIndex(cb->findText("出纳甲"));
  Stat(&w);
  const Expected x = Expect(all, QDate(2015, 3, 1), QDate(2015, 3, 3), "出纳甲");
  auto* grid = Find<StringGrid>(&w, "sgClosing");
  QCOMPARE(grid->RowTexts(0), DayClosing::ColumnTitles());
  QCOMPARE(grid->RowTexts(1), (QStringList{"汇总", "收据合计", QString::number(x.count),
                                           StatMoney::CentsText(x.total), "收款减退款"}));
  QCOMPARE(Find<QGroupBox>(&w, "gbResult")->title(),
           QString("日结结果 - 2015-03-01 至 2015-03-03 - 收据: %1张    合计: %2")
               .arg(x.count)
               .arg(StatMoney::CentsText(x.total)));

  // Exported as the grid shows it, amounts as numbers, the sheet named after the closing.
  QTemporaryDir dir;
  // The test UI answers the next save dialog with this name; the export adds the .xlsx extension,
  // as rj.xlsx below shows.
  ui_->fileNames << dir.filePath("rj");
  QTest::mouseClick(Find<QPushButton>(&w, "btnExportExcel"), Qt::LeftButton);
  QCOMPARE(ui_->texts(TestUi::Kind::Done), QStringList{"导出成功！"});
  const XlsxSheet s = ReadXlsx(dir.filePath("rj.xlsx"));
  QCOMPARE(s.name, QString("日结(2015-03-01~2015-03-03 出纳甲)"));
  QCOMPARE(s.at("B2").text, QString("收据合计"));
  QVERIFY(s.at("D2").number);
  QCOMPARE(s.at("D2").format, QString("0.00"));
  // D2 is the summary row's amount, read back as a number and compared in cents.
  QCOMPARE(Cents(s.at("D2").text.toDouble()), x.total);
  ui_->fileNames << dir.filePath("rj.html");
  QTest::mouseClick(Find<QPushButton>(&w, "btnExportHtml"), Qt::LeftButton);
  // Messages accumulate over the test, so there are now two successes.
  QCOMPARE(ui_->texts(TestUi::Kind::Done), QStringList(2, "导出成功！"));
  QVector<QStringList> shown;
  for (int r = 0; r < grid->RowCount(); ++r) shown << grid->RowTexts(r);
  QCOMPARE(ReadHtmlTable(dir.filePath("rj.html")), shown);

  // The preview shows the A4 report.
  bool seen = false;
  // The check must be queued before the click, because it has to run while the preview is open.
  onPreview([&](Report::ReportPreview* p) {
    seen = true;
    QCOMPARE(p->report().pages[0].size, QSizeF(210, 297));
  });
  QTest::mouseClick(Find<QPushButton>(&w, "btnPreview"), Qt::LeftButton);
  QVERIFY(seen);
}

// A begin date of 5 March is after the default end of 3 March, so the run gives a hint and the
// grid keeps only its title row.
void TestDayClosing::windowRefusesABackwardRange() {
  DayClosingWindow w;
  ShowWindow(&w);
  Find<QDateEdit>(&w, "deBegin")->setDate(QDate(2015, 3, 5));
  Stat(&w);
  QCOMPARE(ui_->texts(TestUi::Kind::Hint), QStringList{"开始日期不能晚于结束日期！"});
  QCOMPARE(Find<StringGrid>(&w, "sgClosing")->RowCount(), 1);
}

QTEST_MAIN(TestDayClosing)
#include "tst_dayclosing.moc"
