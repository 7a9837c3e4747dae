/*
 * Converts the cells of the old Access tables into the text, cents and keys the import stores,
 * choosing each conversion by the column's Jet type in the file at hand rather than by the
 * column's name. Names lists the seventeen old tables, and Missing checks a file against them in
 * any letter case. The other functions each read one cell of an AccessTable's current row through
 * Value and columns().
 */
#include "OldTables.h"

#include <cmath>

#include "Money.h"

namespace OldTables {

const QStringList& Names() {
  static const QStringList names{
      "tb_User",        "tb_Setting",      "tb_PrintSetting", "tb_School",  "tb_Major",
      "tb_Teacher",     "tb_StudyTime",    "tb_ProductUnit",  "tb_PayType", "tb_Accountant",
      "tb_ReCheck",     "tb_Cashier",      "tb_Remark",       "tb_Product", "tb_Student",
      "tb_ReceiptMain", "tb_ReceiptDetail"};
  return names;
}

const QStringList& NameLists() {
  // Items 3 to 12 of Names, tb_School through tb_Remark; reordering Names changes this list.
  static const QStringList names = Names().mid(3, 10);
  return names;
}

QStringList Missing(const AccessFile& file) {
  const QStringList present = file.Tables();
  QStringList missing;
  for (const QString& name : Names())
    if (!present.contains(name, Qt::CaseInsensitive)) missing << name;
  return missing;
}

QString Text(const AccessTable& table, int column) {
  const QVariant v = table.Value(column);
  if (!v.isValid()) return {};
  switch (table.columns()[column].type) {
    case JetValue::Type::Currency:
      return JetValue::TenThousandthsText(v.toLongLong());
    case JetValue::Type::DateTime:
      return JetValue::DateTimeText(v.toDouble());
    case JetValue::Type::Bool:
      return v.toBool() ? "-1" : "0";
    case JetValue::Type::Single:
    case JetValue::Type::Double:
      // Fifteen significant digits, so 0.1 reads "0.1" rather than a long binary tail.
      return QString::number(v.toDouble(), 'g', 15);
    default:
      return v.toString();
  }
}

std::optional<qint64> Cents(const AccessTable& table, int column, QString* why) {
  const QVariant v = table.Value(column);
  // An invalid value (NULL) counts as 0, not as a failure, so `why` stays untouched.
  if (!v.isValid()) return 0;
  switch (table.columns()[column].type) {
    case JetValue::Type::Currency:
      return JetValue::CentsOfTenThousandths(v.toLongLong());
    case JetValue::Type::Byte:
    case JetValue::Type::Int:
    case JetValue::Type::Long:
      // Integer columns hold whole units: 12 becomes 1200 cents.
      return v.toLongLong() * 100;
    case JetValue::Type::Single:
    case JetValue::Type::Double:
      // The 1e15 bound keeps the value far inside qint64 after scaling; NaN, infinities and larger
      // values fall through to the failure text.
      if (std::isfinite(v.toDouble()) && std::fabs(v.toDouble()) < 1e15)
        return Money::MoneyCents(v.toDouble());
      break;
    case JetValue::Type::Text:
    case JetValue::Type::Memo:
      if (const auto number = Money::ParseMoney(v.toString())) return Money::MoneyCents(*number);
      break;
    default:
      break;
  }
  // The failure quotes the cell as Text shows it, e.g. “abc”不是金额.
  if (why) *why = QString("“%1”不是金额").arg(Text(table, column));
  return std::nullopt;
}

std::optional<qint64> Key(const AccessTable& table, int column) {
  const QVariant v = table.Value(column);
  if (!v.isValid()) return std::nullopt;
  switch (table.columns()[column].type) {
    case JetValue::Type::Byte:
    case JetValue::Type::Int:
    case JetValue::Type::Long:
      return v.toLongLong();
    case JetValue::Type::Double:
    case JetValue::Type::Single:
      // A Double counts only when whole and below 1e15 in size: 42.0 gives 42, while 42.5 or NaN
      // gives nullopt.
      if (const double d = v.toDouble();
          std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 1e15)
        return qint64(d);
      return std::nullopt;
    case JetValue::Type::Text: {
      bool ok = false;
      // The text is trimmed first, so " 17 " gives 17; any other text gives nullopt.
      const qint64 n = v.toString().trimmed().toLongLong(&ok);
      return ok ? std::optional<qint64>(n) : std::nullopt;
    }
    default:
      return std::nullopt;
  }
}

QString DateTime(const AccessTable& table, int column) {
  const QVariant v = table.Value(column);
  if (!v.isValid()) return {};
  if (table.columns()[column].type == JetValue::Type::DateTime)
    return JetValue::DateTimeText(v.toDouble());
  return v.toString();
}

}  // namespace OldTables
