#include "ReceiptCheck.h"

#include <cmath>

#include "DataSet.h"
#include "Database.h"
#include "LoginState.h"
#include "Money.h"
#include "ReceiptStore.h"
#include "ServerConnection.h"
#include "UiHandler.h"

namespace ReceiptCheck {

namespace {

// Runs `sql`; false when it cannot be read.
bool query(DataSet& ds, const QString& sql) {
  Database::GetQuery(ds, sql);
  return ds.Active();
}

}  // namespace

QStringList FindProblems(bool* ok) {
  QStringList out;
  bool read = Database::OpenConnection(3, QString());
  if (read && Database::CurrentKind() == Database::kAccess) {
    DataSet ds;
    read = query(ds, QStringLiteral("PRAGMA integrity_check(20)"));
    QStringList said;
    for (; !ds.Eof(); ds.Next()) said << ds.AsString(0);
    if (read && said != QStringList{QStringLiteral("ok")})
      out << QStringLiteral("数据库文件完整性检查：") + said.join(QStringLiteral("；"));
  }
  if (read) {
    DataSet ds;
    read = query(
        ds, QStringLiteral(" select m.ReceiptNO from tb_ReceiptMain m where not exists "
                           " (select 1 from tb_ReceiptDetail d where d.ReceiptNO = m.ReceiptNO) "
                           " order by m.ReceiptNO"));
    for (; !ds.Eof(); ds.Next()) out << QStringLiteral("收据 %1 没有明细").arg(ds.AsString(0));
  }
  if (read) {
    DataSet ds;
    read =
        query(ds, QStringLiteral(
                      " select m.ReceiptNO, m.TotalMoney, sum(d.SubTotal) "
                      " from tb_ReceiptMain m join tb_ReceiptDetail d on d.ReceiptNO = m.ReceiptNO "
                      " group by m.ReceiptNO, m.TotalMoney "
                      " having abs(m.TotalMoney - sum(d.SubTotal)) >= 0.005 "
                      " order by m.ReceiptNO"));
    for (; !ds.Eof(); ds.Next())
      out << QStringLiteral("收据 %1 的合计金额 %2 与明细金额之和 %3 不符")
                 .arg(ds.AsString(0), Money::FormatMoney(ds.Value(1).toDouble()),
                      Money::FormatMoney(ds.Value(2).toDouble()));
  }
  if (read) {
    DataSet ds;
    read = query(ds, QStringLiteral(
                         " select ReceiptNO, \"index\", SubTotal, Money9, Money8, Money7, Money6, "
                         " Money5, Money4, Money3, Money2, Money1 from tb_ReceiptDetail "
                         " order by ReceiptNO, \"index\""));
    for (; !ds.Eof(); ds.Next()) {
      const QString amount = Money::FormatMoney(ds.Value(2).toDouble());
      QStringList digits;
      for (int c = 3; c < 12; ++c) digits << ds.AsString(c);
      if (digits != ReceiptStore::MoneyDigits(amount))
        out << QStringLiteral("收据 %1 第%2行的金额栏 %3 与金额 %4 不符")
                   .arg(ds.AsString(0), ds.AsString(1), digits.join(QString()), amount);
    }
  }
  if (read) {
    DataSet ds;
    read = query(ds, QStringLiteral(" select lower(ReceiptNO), count(*) from tb_ReceiptMain "
                                    " group by lower(ReceiptNO) having count(*) > 1 "
                                    " order by lower(ReceiptNO)"));
    for (; !ds.Eof(); ds.Next())
      out << QStringLiteral("收据编号 %1 出现了 %2 次").arg(ds.AsString(0), ds.AsString(1));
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
  const QStringList problems = FindProblems();
  if (problems.isEmpty()) {
    ShowDoneMsg(QStringLiteral("数据检查完毕，没有发现问题。"));
    return;
  }
  // A long list shows its beginning; --check-data lists everything.
  QStringList shown = problems.mid(0, 30);
  if (problems.size() > shown.size())
    shown << QStringLiteral("……（共 %1 处，完整清单请用命令行 --check-data）").arg(problems.size());
  ShowErrorMsg(QStringLiteral("数据检查发现 %1 处问题：\r\r").arg(problems.size()) +
               shown.join(QStringLiteral("\r")));
}

}  // namespace ReceiptCheck
