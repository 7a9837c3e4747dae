/*
 * Builds receipt numbers as a prefix, an optional yyMMdd date and a running digit part, and
 * advances the running part kept in Config. The running part is a decimal number of any length:
 * NextBeginNum adds one by carrying through the text, and lessByValue compares two such texts
 * while ignoring leading zeros. HighestRunningPart scans existing numbers that share the prefix
 * and date form. Its Above answers a running part past the highest one seen, so that a proposed
 * number clears the numbers already stored.
 */
#include "ReceiptNumber.h"

#include "Clock.h"
#include "Config.h"
#include "Database.h"
#include "SettingsFile.h"
#include "TextRules.h"

namespace ReceiptNumber {

namespace {
// An empty text is not digits, so a blank setting falls back to kDefaultBeginNum.
bool allDigits(const QString& s) {
  if (s.isEmpty()) return false;
  for (const QChar c : s)
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
  return true;
}
}  // namespace

QString UsableBeginNum(const QString& stored) {
  const QString t = stored.trimmed();
  return allDigits(t) ? t : kDefaultBeginNum;
}

// Leading zeros keep the width: "0099" becomes "0100" and "41" becomes "42".
QString NextBeginNum(const QString& digits) {
  QString s = UsableBeginNum(digits);
  int i = int(s.size()) - 1;
  for (; i >= 0; --i) {
    if (s[i] == QLatin1Char('9')) {
      s[i] = QLatin1Char('0');
    } else {
      s[i] = QChar(s[i].unicode() + 1);
      break;
    }
  }
  // Every digit was 9 and carried, so one more digit is needed: "999" becomes "1000".
  if (i < 0) s.prepend(QLatin1Char('1'));
  return s;
}

QString ComposeReceiptNO(const QString& prefix, const QString& preDate, const QString& beginNum,
                         const QDate& date) {
  QString no = prefix;
  // A preDate that is not a readable boolean counts as false, so no date is added.
  if (TextRules::TextToBool(preDate).value_or(false)) no += date.toString(QStringLiteral("yyMMdd"));
  return no + UsableBeginNum(beginNum);
}

namespace {
// Compares two digit texts by their value.
bool lessByValue(QString a, QString b) {
  // The strip keeps one digit, so "000" becomes "0". Equal lengths then compare as text, which
  // matches numeric order: "0099" against "100" is 2 digits against 3, so it is less.
  auto strip = [](QString& s) {
    while (s.size() > 1 && s.front() == QLatin1Char('0')) s.remove(0, 1);
  };
  strip(a);
  strip(b);
  return a.size() != b.size() ? a.size() < b.size() : a < b;
}
}  // namespace

HighestRunningPart::HighestRunningPart(const QString& prefix, const QString& preDate)
    : prefix_(prefix), dated_(TextRules::TextToBool(preDate).value_or(false)) {}

void HighestRunningPart::See(const QString& no) {
  // The prefix matches without regard to case.
  if (!no.startsWith(prefix_, Qt::CaseInsensitive)) return;
  QString rest = no.mid(prefix_.size());
  if (dated_) {
    // A dated number needs six date digits and at least one running digit. The date is dropped
    // without being checked, so numbers from any day count toward the highest.
    if (rest.size() < 7 || !allDigits(rest.left(6))) return;
    rest = rest.mid(6);
  }
  if (allDigits(rest) && (highest_.isEmpty() || lessByValue(highest_, rest))) highest_ = rest;
}

QString HighestRunningPart::Above(const QString& current) const {
  // When no number matched, current comes back unchanged.
  if (highest_.isEmpty()) return current;
  const QString usable = UsableBeginNum(current);
  QString next = NextBeginNum(highest_);
  // For example, highest "41" with current "0005": next is "0042", 5 is below 42, so "0042" is
  // answered. With current "0100", current is kept.
  if (next.size() < usable.size()) next = next.rightJustified(usable.size(), QLatin1Char('0'));
  return lessByValue(usable, next) ? next : current;
}

QString RunningPartAbove(const QStringList& numbers, const QString& prefix, const QString& preDate,
                         const QString& current) {
  HighestRunningPart highest(prefix, preDate);
  for (const QString& no : numbers) highest.See(no);
  return highest.Above(current);
}

QString GetReceiptNO() {
  return ComposeReceiptNO(Config::String(Config::Key::ReceiptNOPreCustom),
                          Config::String(Config::Key::ReceiptNOPreDate),
                          Config::String(Config::Key::ReceiptNOBeginNum), Clock::today());
}

QString GetReceiptNOBeginNum() {
  return Config::String(Config::Key::ReceiptNOBeginNum);
}

void IncReceiptNOBeginNum() {
  Config::Set(Config::Key::ReceiptNOBeginNum, NextBeginNum(GetReceiptNOBeginNum()));
}

bool ReceiptNOExists(const QString& number) {
  // ReceiptNO compares without regard to letter case in the store, so the
  // plain comparison ignores case and uses the column's unique index.
  DataSet ds;
  Database::GetQuery(ds, QStringLiteral("select ReceiptNO from tb_ReceiptMain where ReceiptNO = ?"),
                     {number});
  return ds.Active() && !ds.Eof();
}

}  // namespace ReceiptNumber
