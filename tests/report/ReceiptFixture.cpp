/*
 * Writes receipt data straight into the tables for the printing tests. AddStudent creates one
 * student whose school, course and teacher IDs come from name rows it inserts. AddReceipt then
 * writes every detail line and the main row of one receipt inside a single transaction. PdfText
 * reads a PDF's text back with the external pdftotext program. The receipt's CardNo is S2024001,
 * the card number AddStudent stores.
 */
#include "ReceiptFixture.h"

#include <QProcess>
#include <QTest>

#include "Database.h"
#include "TestSupport.h"

namespace ReceiptFixture {

namespace {
// The insert result is ignored; the select finds the row's ID either way, and the first of several
// if the name is repeated, or 0 when none exists.
int nameId(const QString& table, const QString& name) {
  Database::InsertSql(QStringLiteral("insert into %1 (Name) values (?)").arg(table), {name});
  const QStringList ids = Database::GetStringList(
      QStringLiteral("select ID from %1 where Name = ?").arg(table), {name});
  return ids.isEmpty() ? 0 : ids.first().toInt();
}

// Digits of an amount for the nine boxes, Money9 (hundreds of thousands) .. Money1 (fen).
QStringList digits(double amount) {
  const QString cents = QString::number(qRound64(amount * 100));
  QStringList out(9);
  for (int i = 0; i < cents.size() && i < 9; ++i) out[i] = cents.at(cents.size() - 1 - i);
  if (cents.size() < 9) out[cents.size()] = QStringLiteral("￥");
  return out;  // out[0] = Money1
}
}  // namespace

void AddStudent() {
  const int school = nameId(QStringLiteral("tb_School"), QStringLiteral("实验小学"));
  const int major = nameId(QStringLiteral("tb_Major"), QStringLiteral("少儿钢琴"));
  const int teacher = nameId(QStringLiteral("tb_Teacher"), QStringLiteral("王老师"));
  QVERIFY(Database::InsertSql(
      QStringLiteral("insert into tb_Student (SchoolID, MajorID, TeacherID, StudyTimeID, Sex, "
                     "StudentCardNo, StudentName, Phone, QQ, IDcard, Addr) "
                     "values (?, ?, ?, 0, ?, ?, ?, ?, ?, ?, ?)"),
      {school, major, teacher, QStringLiteral("男"), QStringLiteral("S2024001"),
       QStringLiteral("张小明"), QStringLiteral("13800138000"), QStringLiteral("12345678"),
       QStringLiteral("110101201001011234"), QStringLiteral("北京市")}));
}

void AddReceipt(const QString& no, int lines) {
  double total = 0;
  Database::Transaction tx;
  for (int i = 1; i <= lines; ++i) {
    // With three lines the prices are 1234.5, 102 and 103, a total of 1439.5; TotalMoneyBig below
    // is fixed text whatever the total.
    const double price = i == 1 ? 1234.5 : 100 + i;
    total += price;
    const QString product = i == 1 ? QStringLiteral("钢琴课") : QStringLiteral("课程%1").arg(i);
    const QStringList d = digits(price);
    QVariantList values{i,     no, product, QStringLiteral("学期"),
                        price, 1,  price,   QStringLiteral("备注%1").arg(i)};
    // Appends Money9 first, that is d[8] down to d[0], to match the column order; null boxes
    // become empty strings.
    for (int m = 9; m >= 1; --m) values << (d[m - 1].isNull() ? QString("") : d[m - 1]);
    const bool ok = (Database::InsertSql(
        QStringLiteral("insert into tb_ReceiptDetail (\"index\", ReceiptNO, Product, ProUnit, "
                       "Price, Num, SubTotal, Remark, Money9, Money8, Money7, Money6, Money5, "
                       "Money4, Money3, Money2, Money1) "
                       "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        values));
    // On failure, prints the test UI's last message before QVERIFY ends the function.
    if (!ok)
      if (auto* ui = dynamic_cast<TestUi*>(UiHandler::current())) qWarning() << ui->lastText();
    QVERIFY(ok);
  }
  QVERIFY(Database::InsertSql(
      QStringLiteral("insert into tb_ReceiptMain (ReceiptNO, ReceiptDate, CardNo, PayType, "
                     "Accountant, Recheck, Cashier, TotalMoney, TotalMoneyBig, Remark) "
                     "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
      {no, QStringLiteral("2024-05-06 10:11:12"), QStringLiteral("S2024001"),
       QStringLiteral("微信"), QStringLiteral("李会计"), QStringLiteral("赵复核"),
       QStringLiteral("孙出纳"), total, QStringLiteral("壹仟贰佰叁拾肆元伍角整"),
       QStringLiteral("春季学期")}));
  QVERIFY(tx.Commit());
}

QString PdfText(const QString& pdfFile) {
  QProcess p;
  p.start(QStringLiteral("pdftotext"),
          {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdfFile, QStringLiteral("-")});
  // Waits up to 60 s; a timeout, a failed start or a non-zero exit all give an empty string.
  if (!p.waitForFinished(60000) || p.exitCode() != 0) return QString();
  return QString::fromUtf8(p.readAllStandardOutput());
}

}  // namespace ReceiptFixture
