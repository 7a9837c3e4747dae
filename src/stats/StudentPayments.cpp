/*
 * Builds the list of one student's payments as text rows. Run trims the card number and reads the
 * name, then walks the joined receipt-and-line rows, counting each receipt once and summing its
 * total in cents. ColumnTitles and ColumnWidths describe the 11 columns that Run writes. Caption
 * names the student, and ReportData wraps the same rows into the "Main" and "Detail" datasets for
 * the report template.
 */
#include "StudentPayments.h"

#include "ReportEngine.h"
#include "SheetOutput.h"
#include "StatMoney.h"
#include "StatRun.h"
#include "StatStore.h"

namespace StudentPayments {

Result Run(const QString& cardNo) {
  Result r;
  r.cardNo = cardNo.trimmed();
  bool read = false;
  r.name = StatStore::StudentName(r.cardNo, &read);
  // A failed name read ends the run with ok false; an empty name that was read without error still
  // goes on to the payments.
  if (!read) return r;
  DataSet ds;
  if (!StatStore::OpenStudentPayments(ds, r.cardNo)) return r;
  const int cId = ds.FieldIndex(QStringLiteral("MainID"));
  const int cNo = ds.FieldIndex(QStringLiteral("ReceiptNO"));
  const int cDate = ds.FieldIndex(QStringLiteral("ReceiptDate"));
  const int cPay = ds.FieldIndex(QStringLiteral("PayType"));
  const int cCashier = ds.FieldIndex(QStringLiteral("Cashier"));
  const int cTotal = ds.FieldIndex(QStringLiteral("TotalMoney"));
  const int cProduct = ds.FieldIndex(QStringLiteral("Product"));
  const int cUnit = ds.FieldIndex(QStringLiteral("ProUnit"));
  const int cNum = ds.FieldIndex(QStringLiteral("Num"));
  const int cPrice = ds.FieldIndex(QStringLiteral("Price"));
  const int cSub = ds.FieldIndex(QStringLiteral("SubTotal"));
  const int cRemark = ds.FieldIndex(QStringLiteral("LineRemark"));
  const int cLine = ds.FieldIndex(QStringLiteral("LineID"));
  // The rows come grouped by MainID, so a receipt and its lines are consecutive; a new MainID
  // starts a receipt. Example: a receipt with two lines gives two rows, adds 1 to count, adds its
  // total once, and leaves the five receipt cells empty on the second row.
  QString lastId;
  for (; !ds.Eof(); ds.Next()) {
    const QString id = ds.AsString(cId);
    QStringList row;
    if (id != lastId) {
      lastId = id;
      ++r.count;
      // Each total is turned into cents before summing, so the sum is built from integers.
      const qint64 cents = StatMoney::ToCents(ds.AsFloat(cTotal));
      r.totalCents += cents;
      row << ds.AsString(cNo) << StatRun::DateText(ds.AsString(cDate)) << ds.AsString(cPay)
          << ds.AsString(cCashier) << StatMoney::CentsText(cents);
    } else {
      row << QString() << QString() << QString() << QString() << QString();
    }
    // An empty LineID marks the single row of a receipt without lines; six empty cells keep every
    // row at 11 columns.
    if (ds.AsString(cLine).isEmpty()) {  // a receipt without lines
      row << QString() << QString() << QString() << QString() << QString() << QString();
    } else {
      row << ds.AsString(cProduct) << ds.AsString(cUnit) << StatMoney::NumberText(ds.AsFloat(cNum))
          << StatMoney::MoneyText(ds.AsFloat(cPrice)) << StatMoney::MoneyText(ds.AsFloat(cSub))
          << ds.AsString(cRemark);
    }
    r.rows << row;
  }
  // Set only after every row is read, and also when the student has no receipts.
  r.ok = true;
  return r;
}

QStringList ColumnTitles() {
  return {QStringLiteral("收据编号"), QStringLiteral("开单日期"), QStringLiteral("付款方式"),
          QStringLiteral("收款人"),   QStringLiteral("收据金额"), QStringLiteral("产品名称"),
          QStringLiteral("单位"),     QStringLiteral("数量"),     QStringLiteral("单价"),
          QStringLiteral("金额"),     QStringLiteral("明细备注")};
}

QVector<int> ColumnWidths() {
  return {140, 140, 90, 80, 90, 180, 60, 60, 80, 90, 150};
}

QString Caption(const Result& r) {
  // With an empty name only the card number appears, so a student missing from the file still gets
  // a caption.
  return QStringLiteral("缴费记录(%1)").arg(r.name.isEmpty() ? r.cardNo : r.name + ' ' + r.cardNo);
}

// "Main" has one row with the student and totals; the "Detail" field names follow the order of the
// 11 row columns, and each cell is passed on as a string.
Report::ReportData ReportData(const Result& r) {
  Report::ReportData data;
  Report::Dataset main;
  main.name = QStringLiteral("Main");
  main.fields = {"StudentName", "StudentCardNo", "ReceiptCount", "TotalMoney"};
  main.rows << QVector<QVariant>{r.name, r.cardNo, r.count, StatMoney::CentsText(r.totalCents)};
  data.add(main);
  Report::Dataset detail;
  detail.name = QStringLiteral("Detail");
  detail.fields = {"ReceiptNO", "ReceiptDate", "PayType", "Cashier",  "TotalMoney", "Product",
                   "ProUnit",   "Num",         "Price",   "SubTotal", "LineRemark"};
  for (const QStringList& row : r.rows) detail.rows << QVector<QVariant>(row.begin(), row.end());
  data.add(detail);
  return data;
}

QString TemplatePath() {
  return SheetOutput::ReportTemplate(QStringLiteral("缴费记录"));
}

}  // namespace StudentPayments
