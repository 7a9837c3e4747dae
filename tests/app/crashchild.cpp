// The worker the crash test kills at random points: it stores, edits and
// deletes receipts, backs up, or restores, in a loop, on the data folder it is
// given, until it is killed.
#include <QCoreApplication>
#include <QRandomGenerator>
#include <cstdio>

#include "AppPaths.h"
#include "Clock.h"
#include "Database.h"
#include "DbMaintenance.h"
#include "LoginState.h"
#include "Money.h"
#include "ReceiptNumber.h"
#include "ReceiptStore.h"
#include "UiHandler.h"

namespace {

// Writes every message to stderr and answers yes, and returns empty file names, so no dialog is
// needed.
class QuietUi : public UiHandler {
 public:
  bool message(Kind, const QString&, const QString& text) override {
    std::fprintf(stderr, "%s\n", qPrintable(text));
    return true;
  }
  QString openFileName(QWidget*, const QString&, const QString&, const QString&) override {
    return {};
  }
  QString saveFileName(QWidget*, const QString&, const QString&, const QString&) override {
    return {};
  }
};

bool storeOne(QRandomGenerator& rnd, const QString& replaceNo) {
  QVector<ReceiptStore::GridLine> rows;
  // Between 1 and 40 lines per receipt.
  const int n = 1 + int(rnd.bounded(40));
  double total = 0;
  for (int i = 0; i < n; ++i) {
    // bounded(1, 100000) gives 1 to 99999 cents, so prices run from 0.01 to 999.99.
    const double price = double(rnd.bounded(1, 100000)) / 100.0;
    const int qty = 1 + int(rnd.bounded(5));
    const QString amount = Money::FormatMoney(price * qty);
    // The total sums the formatted and re-parsed amounts, so it matches what the stored lines
    // carry.
    total += *Money::ParseMoney(amount);
    rows.append({QStringLiteral("课程%1").arg(i), QStringLiteral("期"), QString::number(qty),
                 Money::FormatMoney(price), amount, QStringLiteral("备注")});
  }
  QVector<ReceiptStore::ReceiptDetail> lines;
  if (ReceiptStore::CollectLines(rows, &lines)) return false;
  ReceiptStore::ReceiptMain m;
  // An empty replaceNo stores a new receipt under the next free number; otherwise the named
  // receipt is stored over.
  m.receiptNo = replaceNo.isEmpty() ? ReceiptStore::NextFreeReceiptNO() : replaceNo;
  m.receiptDate = QStringLiteral("2024-03-01 10:00:00");
  m.cardNo = QStringLiteral("S1");
  m.totalMoney = Money::FormatMoney(total);
  m.totalMoneyBig = Money::GetMoneyBig(total);
  if (!replaceNo.isEmpty()) return ReceiptStore::StoreReceipt(m, lines, replaceNo);
  const bool ok = ReceiptStore::AddReceipt(&m, lines);
  // The number counter advances only after a successful add.
  if (ok) ReceiptNumber::IncReceiptNOBeginNum();
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  // A mode and a data folder are required; exit code 2 means bad arguments, 3 means the database
  // did not open.
  if (args.size() < 3) return 2;
  QuietUi ui;
  UiHandler::install(&ui);
  AppPaths::setDataDir(args[2]);
  if (!Database::OpenConnection(3, QString())) return 3;
  // Deletes are the administrator's.
  LoginState::Set(QStringLiteral("admin"), QStringLiteral("管理员"), QStringLiteral("管理员"));
  const QString mode = args[1];
  // Seeded from the process id, so each run takes a different path.
  QRandomGenerator rnd(quint32(QCoreApplication::applicationPid()));
  // Flushed at once, so a reader of stdout sees the ready line before the loop starts.
  std::fprintf(stdout, "ready\n");
  std::fflush(stdout);
  if (mode == QLatin1String("receipts")) {
    for (;;) {
      // A what of 0 deletes, 1 rewrites an existing receipt, and 2 or 3 (or an empty table) adds a
      // new one.
      const int what = int(rnd.bounded(4));
      const QStringList nos = Database::GetStringList(
          QStringLiteral("select ReceiptNO from tb_ReceiptMain order by ReceiptNO"));
      if (what == 0 && !nos.isEmpty())
        ReceiptStore::DeleteReceipt(nos.at(int(rnd.bounded(int(nos.size())))));
      else if (what == 1 && !nos.isEmpty())
        storeOne(rnd, nos.at(int(rnd.bounded(int(nos.size())))));
      else
        storeOne(rnd, QString());
    }
  }
  if (mode == QLatin1String("backup")) {
    QDateTime when(QDate(2024, 1, 1), QTime(0, 0, 0));
    // A random starting second, then one second more per backup, so each backup runs at a distinct
    // time.
    when = when.addSecs(qint64(rnd.bounded(1 << 30)));
    for (;;) {
      Clock::setNow(when);
      DbMaintenance::BackupDatabase();
      when = when.addSecs(1);
    }
  }
  if (mode == QLatin1String("restore") && args.size() > 3) {
    Clock::setNow(
        QDateTime(QDate(2024, 1, 1), QTime(0, 0, 0)).addSecs(qint64(rnd.bounded(1 << 30))));
    // Exits with 0 when the file named by the third argument is restored, 1 when the restore
    // fails.
    return DbMaintenance::RestoreDatabase(args[3]) ? 0 : 1;
  }
  return 2;
}
