#pragma once
#include <QDate>
#include <QDateTime>
#include <QString>

#include "Config.h"

// The conditions both statistics windows share: which ones are switched on,
// their values and the settings keys that remember the switches (the
// statements they make are StatStore's). Plain code, no widgets.
namespace StatConditions {

// The six switches, in the order the clause writes them.
enum class Flag { ReceiptDate, ReceiptNO, PayType, Accountant, Recheck, Cashier };
inline constexpr int kFlagCount = 6;

// A missing key counts as on for the date range and off for the others, so a
// first run shows this month.
Config::Key FlagKey(Flag flag);
bool ReadFlag(Flag flag);
void WriteFlag(Flag flag, bool on);

// The remembered display style (index into the style list), default 0.
int ReadShowStyle();
void WriteShowStyle(int index);

// The six display styles in list order: the numbers first, then the charts.
QStringList ShowStyles();
inline const QString kNumbersStyle = QStringLiteral("数值显示");

struct Values {
  bool useDate = false;
  QDate begin;
  QDate end;
  bool useReceiptNO = false;
  QString receiptNO;
  bool usePayType = false;
  QString payType;
  bool useAccountant = false;
  QString accountant;
  bool useRecheck = false;
  QString recheck;
  bool useCashier = false;
  QString cashier;
};

// The range a window starts with: this month, from its first day up to today.
QDate DefaultBegin(const QDate& today);

// The name an export proposes: the caption + "(统计时间yyyy年MM月dd日)".
QString ExportFileName(const QString& caption, const QDate& day);

}  // namespace StatConditions
