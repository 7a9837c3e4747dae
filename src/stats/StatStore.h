#pragma once
#include <QDate>
#include <QString>
#include <QVariantList>

#include "DataSet.h"
#include "StatConditions.h"

// The statements of the statistics, the day's closing and a student's
// payments, and the rows they open. Every value is bound; every statement is
// written once for both engines. Only receipts that count (CountedReceipts)
// are summed.
namespace StatStore {

// The clause: empty, or one " and (...)" / " and column = ?" per switched-on
// condition, every value bound. Names and the receipt number are compared
// trimmed. `prefix` qualifies the columns of the receipt header ("m." in a
// join, empty otherwise). The date range covers both whole days.
struct Clause {
  QString text;
  QVariantList params;
};
Clause BuildClause(const StatConditions::Values& values, const QString& prefix = QString());

// One statement per statistics window.
Clause ReceiptStatQuery(const StatConditions::Values& values);
// The sales statement groups on the sale keys of the lines (see Schema.h); a
// database made before them is brought up to date first (on the connection in
// use, opened when it is not).
Clause SaleStatQuery(const StatConditions::Values& values);
// The lines of one receipt, in the order they were entered.
Clause ReceiptDetailQuery(const QString& receiptNO);

// Each opens `ds` on its statement; false when it could not be read (the
// failure is reported by the database unit).
bool OpenReceiptStat(DataSet& ds, const StatConditions::Values& values);
bool OpenSaleStat(DataSet& ds, const StatConditions::Values& values);
bool OpenReceiptDetail(DataSet& ds, const QString& receiptNO);

// Every receipt stored between the two days (both whole), in the order
// stored, counted or not: ReceiptNO, PayType, Cashier, TotalMoney, Voided,
// VoidReason.
bool OpenDayReceipts(DataSet& ds, const QDate& begin, const QDate& end);
// The lines of the counted receipts of those days (of one cashier when
// `cashier` is not empty): Product, ProUnit, Num, SubTotal.
bool OpenDayLines(DataSet& ds, const QDate& begin, const QDate& end, const QString& cashier);

// The name of the student with the card number; empty when there is none.
// `ok` is false when it could not be read.
QString StudentName(const QString& cardNo, bool* ok);
// The counted receipts of a student, oldest first, each with its lines in the
// order entered (a receipt without lines on one row with empty line columns):
// MainID, ReceiptNO, ReceiptDate, PayType, Cashier, TotalMoney, Product,
// ProUnit, Num, Price, SubTotal, LineRemark, LineID.
bool OpenStudentPayments(DataSet& ds, const QString& cardNo);

}  // namespace StatStore
