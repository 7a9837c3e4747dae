/*
 * Runs the store checks in a fixed order and turns them into readable findings, either as a list
 * for the command line or in one message box for administrators. FindProblems reads the numbers
 * imported as they were before anything else, so each receipt finding can be filed under the
 * import history instead of the problems. CheckDataClick shortens both lists before showing them.
 */
#include "ReceiptCheck.h"

#include "Database.h"
#include "LoginState.h"
#include "Money.h"
#include "ReceiptCheckStore.h"
#include "ReceiptStore.h"
#include "ServerConnection.h"
#include "UiHandler.h"

namespace ReceiptCheck {

QString AsImportedHeading() {
  return QStringLiteral("以下收据是从旧版数据按原样导入的，不算问题：");
}

// Each check runs only while every earlier read succeeded; the first failed read stops the rest
// and adds a single line describing the connection problem, so a partial list never passes for a
// clean one.
QStringList FindProblems(bool* ok, QStringList* asImported) {
  using namespace ReceiptCheckStore;
  QStringList out;
  bool read = true;
  const auto imported = ImportedAsTheyWere();
  if (!imported) read = false;
  // A finding of an imported receipt is named as such, apart from the rest.
  auto finding = [&](const QString& receiptNo, const QString& text) {
    // Numbers are compared lowercased, as ImportedAsTheyWere stores them; findings of imported
    // receipts are dropped when the caller passes no asImported list.
    if (imported && imported->contains(receiptNo.toLower())) {
      if (asImported) *asImported << text + QStringLiteral("（旧版数据，按原样导入）");
    } else {
      out << text;
    }
  };
  if (read) {
    if (const auto said = FileIntegrity()) {
      // An integrity answer of just "ok", or no lines at all, means the file is sound; any other
      // lines are joined into one finding.
      if (!said->isEmpty() && *said != QStringList{QStringLiteral("ok")})
        out << QStringLiteral("数据库文件完整性检查：") + said->join(QStringLiteral("；"));
    } else {
      read = false;
    }
  }
  if (read) {
    const auto bare = ReceiptsWithoutLines();
    read = bare.has_value();
    for (const QString& no : bare.value_or(QStringList()))
      finding(no, QStringLiteral("收据 %1 没有明细").arg(no));
  }
  if (read) {
    const auto apart = TotalsApartFromLines();
    read = apart.has_value();
    for (const TotalApart& t : apart.value_or(QVector<TotalApart>()))
      finding(t.receiptNo,
              QStringLiteral("收据 %1 的合计金额 %2 与明细金额之和 %3 不符")
                  .arg(t.receiptNo, Money::FormatMoney(t.total), Money::FormatMoney(t.lineSum)));
  }
  if (read) {
    read = ForEachLineDigits([&](const LineDigits& line) {
      const QString amount = Money::FormatMoney(line.amount);
      // The nine stored digit columns must equal the digits ReceiptStore derives from the amount
      // as Money::FormatMoney formats it.
      if (line.digits != ReceiptStore::MoneyDigits(amount))
        finding(line.receiptNo,
                QStringLiteral("收据 %1 第%2行的金额栏 %3 与金额 %4 不符")
                    .arg(line.receiptNo, line.index, line.digits.join(QString()), amount));
    });
  }
  if (read) {
    const auto twice = NumbersStoredTwice();
    read = twice.has_value();
    // Duplicate numbers and count mismatches always go to the problems, even for imported
    // receipts.
    for (const auto& [no, count] : twice.value_or(QVector<std::pair<QString, int>>()))
      out << QStringLiteral("收据编号 %1 出现了 %2 次").arg(no).arg(count);
  }
  if (read) {
    const auto counts = CountsApartFromReceipts();
    read = counts.has_value();
    for (const CountApart& c : counts.value_or(QVector<CountApart>()))
      out << QStringLiteral("收据列表的计数与收据不符：学号 %1 %2记为 %3 张，实有 %4 张")
                 .arg(c.card, c.day.isEmpty() ? QStringLiteral("全部收据")
                                              : c.day + QStringLiteral(" 的收据"))
                 .arg(c.kept)
                 .arg(c.counted);
  }
  if (!read) {
    QString why = Database::DescribeConnectionProblem();
    out << (why.isEmpty() ? QStringLiteral("无法读取数据库") : why);
  }
  if (ok) *ok = read;
  return out;
}

void CheckDataClick() {
  if (!LoginState::IsAdmin()) {
    ShowHintMsg(LoginState::TipsText());
    return;
  }
  QStringList imported;
  const QStringList problems = FindProblems(nullptr, &imported);
  // The imported history is named after the findings, shortened the same way.
  QString history;
  if (!imported.isEmpty()) {
    // Imported findings are cut to ten plus a count line; e.g. 14 findings give ten lines and
    // "……（共 14 处）".
    QStringList shown = imported.mid(0, 10);
    if (imported.size() > shown.size())
      shown << QStringLiteral("……（共 %1 处）").arg(imported.size());
    history = QStringLiteral("\r\r") + AsImportedHeading() + QStringLiteral("\r") +
              shown.join(QStringLiteral("\r"));
  }
  if (problems.isEmpty()) {
    ShowDoneMsg(QStringLiteral("数据检查完毕，没有发现问题。") + history);
    return;
  }
  // A long list shows its beginning; --check-data lists everything.
  QStringList shown = problems.mid(0, 30);
  if (problems.size() > shown.size())
    shown << QStringLiteral("……（共 %1 处，完整清单请用命令行 --check-data）").arg(problems.size());
  ShowErrorMsg(QStringLiteral("数据检查发现 %1 处问题：\r\r").arg(problems.size()) +
               shown.join(QStringLiteral("\r")) + history);
}

}  // namespace ReceiptCheck
