/*
 * Reads and writes course items in tb_Product with parameterised statements, and holds the price
 * rules of the product window. ParsePrice defers to Money, and PriceKeyAccepted judges each key
 * typed into the price box.
 */
#include "ProductStore.h"

#include "Money.h"

#include <QLocale>
#include <cmath>

#include "Database.h"

namespace ProductStore {

QVector<QStringList> ProductRows() {
  DataSet ds;
  Database::GetQuery(ds, QStringLiteral("select ID, Code, Name, Unit, Price, Remark "
                                        "from tb_Product order by ID desc"));
  QVector<QStringList> rows;
  // The running number counts from 1 in query order: with IDs 9 and 4 stored, ID 9 gets 1 and ID 4
  // gets 2.
  for (int n = 1; !ds.Eof(); ds.Next(), ++n) {
    QStringList row{QString::number(n)};
    for (int c = 0; c < 6; ++c) row << ds.AsString(c);
    rows.push_back(row);
  }
  return rows;
}

bool InsertProduct(const Product& p) {
  return Database::InsertSql(
      QStringLiteral("insert into tb_Product(Code, Name, Unit, Price, Remark) values(?,?,?,?,?)"),
      {p.code, p.name, p.unit, p.price, p.remark});
}

bool UpdateProduct(const QString& id, const Product& p) {
  // The ID is bound as a number after trimming; a text that is not a number becomes 0.
  return Database::UpdateSql(
      QStringLiteral("update tb_Product set Code=?, Name=?, Unit=?, Price=?, Remark=? where ID=?"),
      {p.code, p.name, p.unit, p.price, p.remark, id.trimmed().toLongLong()});
}

bool DeleteProduct(const QString& id) {
  return Database::DeleteSql(QStringLiteral("delete from tb_Product where ID=?"),
                             {id.trimmed().toLongLong()});
}

bool NameExists(const QString& name) {
  return Database::Exists(QStringLiteral("tb_Product"), QStringLiteral("Name"), name, true);
}

std::optional<double> ParsePrice(const QString& text, QString* why) {
  // The same rule as the item grid, which the price goes into.
  return Money::ParseNumberInput(text, why);
}

bool PriceKeyAccepted(QChar key, const QString& current) {
  // A full-width digit or point counts as what it stands for.
  const QChar typed = Money::NormalizeDigits(QString(key)).at(0);
  // Backspace arrives as character 8. A "-" is let through anywhere and any number of times,
  // leaving a misplaced one for ParsePrice to refuse.
  if (typed == QChar(8) || typed == QLatin1Char('-')) return true;
  // A second point is refused: with "12.5" in the box, typing "." is rejected.
  if (typed == QLatin1Char('.')) return !Money::NormalizeDigits(current).contains(QLatin1Char('.'));
  return typed >= QLatin1Char('0') && typed <= QLatin1Char('9');
}

}  // namespace ProductStore
