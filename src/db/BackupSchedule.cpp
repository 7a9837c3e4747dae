#include "BackupSchedule.h"

#include <QSet>
#include <algorithm>
#include <numeric>

#include "Config.h"

namespace BackupSchedule {

Policy ReadPolicy() {
  Policy p;
  p.days = std::max(0, Config::Integer(Config::Key::AutoBackupDays));
  p.weeks = std::max(0, Config::Integer(Config::Key::AutoBackupWeeks));
  p.months = std::max(0, Config::Integer(Config::Key::AutoBackupMonths));
  return p;
}

QVector<bool> Kept(const QVector<QDateTime>& copies, const Policy& policy) {
  QVector<int> order(copies.size());
  std::iota(order.begin(), order.end(), 0);
  // Newest first: the newest copy of a period is the one it keeps.
  std::stable_sort(order.begin(), order.end(),
                   [&copies](int a, int b) { return copies[a] > copies[b]; });
  QVector<bool> kept(copies.size(), false);
  using Period = qint64 (*)(const QDate&);
  const std::pair<int, Period> rules[] = {
      {policy.days, [](const QDate& d) { return d.toJulianDay(); }},
      {policy.weeks,
       [](const QDate& d) {
         int year = 0;
         const int week = d.weekNumber(&year);
         return qint64(year) * 100 + week;
       }},
      {policy.months, [](const QDate& d) { return qint64(d.year()) * 100 + d.month(); }},
  };
  // Each rule takes over where the one before left off: only copies older
  // than the oldest the last rule kept, one per period not yet covered.
  QDateTime before;
  for (const auto& [count, period] : rules) {
    QSet<qint64> covered;
    for (int i : order)
      if (kept[i]) covered.insert(period(copies[i].date()));
    int left = count;
    QDateTime oldest;
    for (int i : order) {
      if (left <= 0) break;
      if (before.isValid() && copies[i] >= before) continue;
      const qint64 p = period(copies[i].date());
      if (covered.contains(p)) continue;
      covered.insert(p);
      kept[i] = true;
      oldest = copies[i];
      --left;
    }
    if (oldest.isValid()) before = oldest;
  }
  // Nothing left at all would leave the data without a copy.
  if (!order.isEmpty() && !kept.contains(true)) kept[order.first()] = true;
  return kept;
}

}  // namespace BackupSchedule
