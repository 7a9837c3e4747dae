#pragma once
#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

// The course items of tb_Product.
namespace ProductStore {
struct Product {
  QString code;
  QString name;
  QString unit;
  double price = 0;
  QString remark;
};
// The seven grid columns of every course item, newest first: running number,
// ID, code, name, unit, price, remark.
QVector<QStringList> ProductRows();
// The columns a search looks in: code and name.
inline const QVector<int> kSearchColumns{2, 3};
bool InsertProduct(const Product& p);
bool UpdateProduct(const QString& id, const Product& p);
bool DeleteProduct(const QString& id);
// True when a course item of that name is stored (letter case ignored).
bool NameExists(const QString& name);

// The price box's text (already trimmed) as a two-decimal number, by the
// same rule as the item grid; nullopt (with `why`) when it is not one (a lone
// "-" or ".", "1-2", pasted words, "1e20") or is too large for a receipt.
std::optional<double> ParsePrice(const QString& text, QString* why = nullptr);
// Whether a typed character may enter the price box holding `current`:
// digits, "-" and "." (only one "."); Backspace too.
bool PriceKeyAccepted(QChar typed, const QString& current);
}  // namespace ProductStore
