/*
 * Supplies the template designer with a field list and one filled-in receipt. Fields names each
 * Main, Detail and Setting field as a dataset name joined to a quoted field name. Data builds the
 * three datasets with fixed values, and ForDesigner pairs the two.
 */
#include "ReceiptSample.h"

namespace ReceiptSample {

QStringList Fields() {
  QStringList out;
  // Main's fields without ID; Data's Main dataset also carries ID.
  for (const char* f :
       {"ReceiptNO",  "ReceiptDate",   "StudentName",   "StudentCardNo", "Sex",     "SchoolName",
        "MajorName",  "TeacherName",   "StudyTimeName", "Phone",         "QQ",      "IDcard",
        "Addr",       "CardNo",        "PayType",       "Accountant",    "Recheck", "Cashier",
        "TotalMoney", "TotalMoneyBig", "Remark"})
    out << QStringLiteral("Main.\"%1\"").arg(QLatin1String(f));
  for (const char* f :
       {"index", "Product", "ProUnit", "Num", "Price", "SubTotal", "Remark", "Money9", "Money8",
        "Money7", "Money6", "Money5", "Money4", "Money3", "Money2", "Money1"})
    out << QStringLiteral("Detail.\"%1\"").arg(QLatin1String(f));
  for (const char* f : {"ReceiptTitle", "RightRemark", "BottomRemark", "Logo", "QRCode"})
    out << QStringLiteral("Setting.\"%1\"").arg(QLatin1String(f));
  return out;
}

Report::ReportData Data() {
  Report::ReportData d;
  // The single header row's TotalMoney of 1680 equals the sum of the three lines below, 1200 + 400
  // + 80, each with quantity 1.
  d.add(
      {QStringLiteral("Main"),
       {"ID",          "ReceiptNO", "ReceiptDate", "CardNo",        "PayType",     "Accountant",
        "Recheck",     "Cashier",   "TotalMoney",  "TotalMoneyBig", "Remark",      "StudentCardNo",
        "StudentName", "Sex",       "SchoolName",  "MajorName",     "TeacherName", "StudyTimeName",
        "Phone",       "QQ",        "IDcard",      "Addr"},
       {{1,
         QStringLiteral("NO20240506001"),
         QStringLiteral("2024-05-06 10:00:00"),
         QStringLiteral("S2024001"),
         QStringLiteral("微信"),
         QStringLiteral("李会计"),
         QStringLiteral("赵复核"),
         QStringLiteral("孙出纳"),
         1680.0,
         QStringLiteral("壹仟陆佰捌拾元整"),
         QStringLiteral("春季学期"),
         QStringLiteral("S2024001"),
         QStringLiteral("张小明"),
         QStringLiteral("男"),
         QStringLiteral("实验小学"),
         QStringLiteral("少儿钢琴"),
         QStringLiteral("王老师"),
         QStringLiteral("周末班"),
         QStringLiteral("13800138000"),
         QStringLiteral("12345678"),
         QStringLiteral("110101201001011234"),
         QStringLiteral("人民路1号")}}});
  Report::Dataset detail{
      QStringLiteral("Detail"),
      {"ID", "index", "ReceiptNO", "Product", "ProUnit", "Price", "Num", "SubTotal", "Remark",
       "Money9", "Money8", "Money7", "Money6", "Money5", "Money4", "Money3", "Money2", "Money1"},
      {}};
  const struct {
    const char* name;
    double price;
    const char* digits;  // Money9 .. Money1
  } lines[] = {
      {"钢琴课", 1200, "  ￥120000"}, {"乐理课", 400, "   ￥40000"}, {"教材费", 80, "    ￥8000"}};
  int i = 0;
  for (const auto& l : lines) {
    ++i;
    // The first nine values follow the dataset's first nine columns. ID and index both take the
    // line number, and Price and SubTotal both take the price, since Num is 1.
    QVector<QVariant> row{i,
                          i,
                          QStringLiteral("NO20240506001"),
                          QString::fromUtf8(l.name),
                          QStringLiteral("学期"),
                          l.price,
                          1,
                          l.price,
                          QString()};
    // Each digits text is nine characters, one per money column. For example, "  ￥120000" gives
    // empty Money9 and Money8, "￥" in Money7, and 1, 2, 0, 0, 0, 0 in Money6 to Money1.
    const QString digits = QString::fromUtf8(l.digits);
    // A space becomes an empty cell, so each row reaches all eighteen columns.
    for (const QChar c : digits) row << (c == QLatin1Char(' ') ? QString() : QString(c));
    detail.rows << row;
  }
  d.add(detail);
  // Logo and QRCode are empty, and Data adds no pictures.
  d.add({QStringLiteral("Setting"),
         {"id", "Logo", "QRCode", "ReceiptTitle", "RightRemark", "BottomRemark"},
         {{1, QString(), QString(), QStringLiteral("收 款 收 据"),
           QStringLiteral("①存根(白)  ②客户(红)  ③财务(黄)"),
           QStringLiteral("地址：人民路1号  电话：010-12345678")}}});
  return d;
}

Report::DesignSample ForDesigner() {
  return {Data(), Fields()};
}

}  // namespace ReceiptSample
