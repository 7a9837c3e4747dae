/*
 * Wraps a forward-only QSqlQuery as a cursor with a current row. attach reads the field names and
 * moves to the first row. RecordCount reads all remaining rows into a buffer, and Next takes rows
 * from that buffer before reading the query again. Names match fields ignoring case.
 */
#include "DataSet.h"

#include <QDateTime>

QString VariantText(const QVariant& v) {
  if (v.isNull()) return QString();
  switch (v.typeId()) {
    case QMetaType::QDateTime:
      return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    case QMetaType::QDate:
      return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::Double: {
      // Plain notation without a trailing ".0": 12 and 12.5, as the store holds them.
      return QString::number(v.toDouble(), 'g', 15);
    }
    default:
      return v.toString();
  }
}

void DataSet::attach(QSqlQuery&& query) {
  // Clears any earlier query first; otherwise field names would be appended to the old list.
  Close();
  query_ = std::make_unique<QSqlQuery>(std::move(query));
  const QSqlRecord rec = query_->record();
  for (int i = 0; i < rec.count(); ++i) fieldNames_ << rec.fieldName(i);
  active_ = true;
  eof_ = false;
  exhausted_ = false;
  Next();
}

void DataSet::fetchCurrent() {
  current_.resize(fieldNames_.size());
  for (int i = 0; i < fieldNames_.size(); ++i) current_[i] = query_->value(i);
}

void DataSet::Next() {
  if (!active_ || eof_) return;
  if (aheadPos_ < ahead_.size()) {
    // Rows buffered by RecordCount come first, in query order, because the query is already past
    // them.
    current_ = std::move(ahead_[aheadPos_++]);
    ++seen_;
    return;
  }
  if (!exhausted_ && query_->next()) {
    fetchCurrent();
    ++seen_;
    return;
  }
  exhausted_ = true;
  eof_ = true;
  current_.clear();
}

// Example: five rows, attach and one Next leave seen_ at 2; the three rows left are buffered and 2
// + 3 = 5 is returned. With no query attached the result is -1.
int DataSet::RecordCount() {
  if (!active_) return -1;
  if (!exhausted_) {
    while (query_->next()) {
      QVector<QVariant> row(fieldNames_.size());
      for (int i = 0; i < fieldNames_.size(); ++i) row[i] = query_->value(i);
      ahead_.push_back(std::move(row));
    }
    exhausted_ = true;
  }
  // rows handed out so far (the current one included) plus the rows still ahead
  return seen_ + int(ahead_.size() - aheadPos_);
}

int DataSet::FieldIndex(const QString& name) const {
  for (int i = 0; i < fieldNames_.size(); ++i)
    if (fieldNames_[i].compare(name, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

QVariant DataSet::Value(int column) const {
  // End of data, an unknown name (index -1) or a column out of range gives an invalid QVariant.
  if (Eof() || column < 0 || column >= current_.size()) return QVariant();
  return current_[column];
}

QVariant DataSet::Value(const QString& name) const {
  return Value(FieldIndex(name));
}
QString DataSet::AsString(const QString& name) const {
  return VariantText(Value(name));
}
QString DataSet::AsString(int column) const {
  return VariantText(Value(column));
}
double DataSet::AsFloat(const QString& name) const {
  return Value(name).toDouble();
}
int DataSet::AsInteger(const QString& name) const {
  return Value(name).toInt();
}

void DataSet::Close() {
  query_.reset();
  fieldNames_.clear();
  current_.clear();
  ahead_.clear();
  aheadPos_ = 0;
  seen_ = 0;
  active_ = false;
  eof_ = true;
  exhausted_ = false;
}
