/*
 * Test helpers that insert receipts and their detail lines through Database::InsertSql, plus the
 * staff names that the condition panel lists. Receipt carries default pay type and staff names, so
 * a test sets only the fields it checks. Every receipt is stored with card number S001 and an
 * empty TotalMoneyBig. Text values pass through Text so that null strings are stored as empty
 * ones.
 */
#pragma once
// Receipts written straight into the store for the statistics tests.
#include <QString>
#include <QVariantList>
#include <QtTest>

#include "Database.h"

struct Line {
  Line(const QString& p, const QString& u, double pr, double n, double sub, const QString& rem = {})
      : product(p), unit(u), price(pr), num(n), subTotal(sub), remark(rem) {}
  QString product;
  QString unit;
  double price = 0;
  double num = 1;
  double subTotal = 0;
  QString remark;
};

// date must already be in the stored text form noted on the field, since it is inserted as given.
struct Receipt {
  Receipt(const QString& n, const QString& d, double t) : no(n), date(d), total(t) {}
  QString no;
  QString date;  // yyyy-MM-dd hh:mm:ss
  double total = 0;
  QString payType = QStringLiteral("现金");
  QString accountant = QStringLiteral("会计甲");
  QString recheck = QStringLiteral("复核甲");
  QString cashier = QStringLiteral("出纳甲");
  QString remark;
  QList<Line> lines;
};

// Text columns hold no NULLs: an absent text is stored empty.
inline QString Text(const QString& s) {
  return s.isNull() ? QStringLiteral("") : s;
}

// The main row goes in first, then the lines in order. The function stops with false at the first
// insert that fails, and rows written before that stay in place.
inline bool AddReceipt(const Receipt& r) {
  if (!Database::InsertSql(
          "insert into tb_ReceiptMain (ReceiptNO, ReceiptDate, CardNo, PayType, Accountant, "
          "Recheck, Cashier, TotalMoney, TotalMoneyBig, Remark) values (?, ?, ?, ?, ?, ?, ?, ?, ?, "
          "?)",
          {Text(r.no), r.date, QStringLiteral("S001"), Text(r.payType), Text(r.accountant),
           Text(r.recheck), Text(r.cashier), r.total, QStringLiteral(""), Text(r.remark)}))
    return false;
  // Lines are numbered from 0 within each receipt. index is quoted in the SQL because it is an SQL
  // keyword.
  int index = 0;
  for (const Line& l : r.lines) {
    if (!Database::InsertSql(
            "insert into tb_ReceiptDetail (\"index\", ReceiptNO, Product, ProUnit, Price, Num, "
            "SubTotal, Remark) values (?, ?, ?, ?, ?, ?, ?, ?)",
            {index++, Text(r.no), Text(l.product), Text(l.unit), l.price, l.num, l.subTotal,
             Text(l.remark)}))
      return false;
  }
  return true;
}

// The four name lists the condition panel offers.
inline void AddStaffNames() {
  // Each of the three tables gets two names built from its role and a suffix. For example,
  // tb_Recheck gets 复核甲 and 复核乙. A failed insert returns from this helper through QVERIFY.
  for (const char* t : {"tb_Accountant", "tb_Recheck", "tb_Cashier"}) {
    const QString table = QString::fromLatin1(t);
    const QString who = table == "tb_Accountant" ? "会计" : table == "tb_Recheck" ? "复核" : "出纳";
    for (const char* suffix : {"甲", "乙"})
      QVERIFY(Database::InsertSql(QStringLiteral("insert into %1 (Name) values (?)").arg(table),
                                  {who + QString::fromUtf8(suffix)}));
  }
}
