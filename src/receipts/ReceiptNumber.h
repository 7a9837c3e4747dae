#pragma once
#include <QDate>
#include <QString>
#include <QStringList>

// Receipt numbers: custom prefix + optional "yyMMdd" date part + running part.
// The three values live in section Main of the settings file; the running
// part is advanced there after each new receipt.
namespace ReceiptNumber {

// Running part used when the stored one is empty or holds anything but
// digits (a fresh installation, a hand-edited settings file).
inline const QString kDefaultBeginNum = QStringLiteral("0000001");

// The number the next receipt gets, composed now (date part from Clock).
// Never empty.
QString GetReceiptNO();
// The stored running part, as stored.
QString GetReceiptNOBeginNum();
// Advances the stored running part by one, keeping its width (0099 -> 0100,
// 9 -> 10). An unusable stored value counts as kDefaultBeginNum.
void IncReceiptNOBeginNum();
// True when a stored receipt has this number (letter case ignored).
bool ReceiptNOExists(const QString& number);

// Building blocks, without the settings file.
// The running part composing and advancing work with.
QString UsableBeginNum(const QString& stored);
// The decimal text plus one, at least as wide as the text.
QString NextBeginNum(const QString& digits);
// prefix + (date part when `preDate` reads as on) + running part. An empty or
// unreadable `preDate` counts as off.
QString ComposeReceiptNO(const QString& prefix, const QString& preDate, const QString& beginNum,
                         const QDate& date);
// The running part that numbers on after `numbers` (receipts brought in from
// elsewhere) in the series of `prefix` (letter case ignored), followed by a
// six-digit date part of any day when `preDate` reads as on: one above the
// highest running part among them, as wide as that one or `current`,
// whichever is wider. `current` when none is of the series or it is higher.
QString RunningPartAbove(const QStringList& numbers, const QString& prefix, const QString& preDate,
                         const QString& current);

// The same, for numbers seen one at a time (a file too large to list).
class HighestRunningPart {
 public:
  HighestRunningPart(const QString& prefix, const QString& preDate);
  void See(const QString& number);
  QString Above(const QString& current) const;

 private:
  QString prefix_;
  bool dated_;
  QString highest_;
};

}  // namespace ReceiptNumber
