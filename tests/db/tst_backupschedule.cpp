#include <QtTest>

#include "BackupSchedule.h"

using BackupSchedule::Kept;
using BackupSchedule::Policy;

namespace {

// The copies that stay after each new one is made and the schedule applied,
// as the automatic backup does it.
QVector<QDateTime> keepApplying(const QVector<QDateTime>& made, const Policy& p) {
  QVector<QDateTime> folder;
  for (const QDateTime& t : made) {
    folder << t;
    const QVector<bool> kept = Kept(folder, p);
    QVector<QDateTime> next;
    for (int i = 0; i < folder.size(); ++i)
      if (kept[i]) next << folder[i];
    folder = next;
  }
  std::sort(folder.begin(), folder.end(), std::greater<>());
  return folder;
}

QVector<QDateTime> daily(const QDate& from, int days, QVector<QTime> times) {
  QVector<QDateTime> out;
  for (int d = 0; d < days; ++d)
    for (const QTime& t : times) out << QDateTime(from.addDays(d), t);
  return out;
}

}  // namespace

// The automatic backups kept by age: days, then weeks, then months.
class TestBackupSchedule : public QObject {
  Q_OBJECT
 private slots:
  void aYearOfDailyCopies();
  void severalCopiesADayKeepTheNewest();
  void aScheduleOfZerosKeepsTheNewest();
  void orderOfTheCopiesDoesNotMatter();
};

void TestBackupSchedule::aYearOfDailyCopies() {
  // Opened every day for 500 days, a start copy and an exit copy each day.
  const QDate first(2025, 1, 1);
  const QVector<QDateTime> kept =
      keepApplying(daily(first, 500, {QTime(8, 0), QTime(17, 30)}), Policy{});
  const QDate last = first.addDays(499);
  QCOMPARE(kept.size(), 7 + 5 + 12);
  // The last seven days, one each: the day's last copy.
  for (int i = 0; i < 7; ++i) QCOMPARE(kept[i], QDateTime(last.addDays(-i), QTime(17, 30)));
  // Then five copies a week apart or more, each in a week of its own.
  QSet<int> weeks;
  for (int i = 7; i < 12; ++i) {
    QVERIFY2(kept[i - 1].date().addDays(-1) >= kept[i].date(), qPrintable(kept[i].toString()));
    weeks << kept[i].date().weekNumber();
  }
  QCOMPARE(weeks.size(), 5);
  // Then twelve months, one copy each.
  QSet<int> months;
  for (int i = 12; i < 24; ++i) months << kept[i].date().year() * 100 + kept[i].date().month();
  QCOMPARE(months.size(), 12);
  // A year and more back, and no further than the schedule reaches.
  QVERIFY(kept.last().date() <= last.addYears(-1));
  QVERIFY(kept.last().date() >= last.addMonths(-15));
}

void TestBackupSchedule::severalCopiesADayKeepTheNewest() {
  const QVector<QDateTime> kept = keepApplying(
      daily(QDate(2025, 3, 3), 5, {QTime(8, 0), QTime(12, 0), QTime(18, 0)}), Policy{7, 0, 0});
  QCOMPARE(kept.size(), 5);
  for (const QDateTime& t : kept) QCOMPARE(t.time(), QTime(18, 0));
}

void TestBackupSchedule::aScheduleOfZerosKeepsTheNewest() {
  const QVector<QDateTime> kept =
      keepApplying(daily(QDate(2025, 3, 3), 10, {QTime(9, 0)}), Policy{0, 0, 0});
  QCOMPARE(kept, QVector<QDateTime>({QDateTime(QDate(2025, 3, 12), QTime(9, 0))}));
  QCOMPARE(Kept({}, Policy{}), QVector<bool>());
}

void TestBackupSchedule::orderOfTheCopiesDoesNotMatter() {
  // Three days apart, shuffled: the two newest days stay, whatever the order.
  const QDateTime a(QDate(2025, 5, 1), QTime(9, 0)), b(QDate(2025, 5, 4), QTime(9, 0)),
      c(QDate(2025, 5, 7), QTime(9, 0));
  QCOMPARE(Kept({b, c, a}, Policy{2, 0, 0}), QVector<bool>({true, true, false}));
  QCOMPARE(Kept({c, a, b}, Policy{2, 0, 0}), QVector<bool>({true, false, true}));
}

QTEST_MAIN(TestBackupSchedule)
#include "tst_backupschedule.moc"
