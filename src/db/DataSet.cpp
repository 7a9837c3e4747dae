#include "DataSet.h"

#include "SqliteBind.h"
#include "ValueText.h"

#include <sqlite3.h>

#include <QDateTime>
#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

// Data sets with an open SQLite statement (the program runs its queries on
// the GUI thread only).
std::vector<DataSet*>& openSqliteSets() {
  static std::vector<DataSet*> sets;
  return sets;
}

QString sqliteText(sqlite3_stmt* st, int i) {
  const char* text = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
  return QString::fromUtf8(text, sqlite3_column_bytes(st, i));
}

// A column's value with the type Qt's driver gives it.
QVariant columnValue(sqlite3_stmt* st, int i) {
  switch (sqlite3_column_type(st, i)) {
    case SQLITE_INTEGER:
      return qlonglong(sqlite3_column_int64(st, i));
    case SQLITE_FLOAT:
      return sqlite3_column_double(st, i);
    case SQLITE_NULL:
      return QVariant();
    case SQLITE_BLOB:
      return QByteArray(static_cast<const char*>(sqlite3_column_blob(st, i)),
                        sqlite3_column_bytes(st, i));
    default:
      return sqliteText(st, i);
  }
}

void readRow(sqlite3_stmt* st, QVector<QVariant>* row) {
  const int n = sqlite3_column_count(st);
  row->resize(n);
  for (int i = 0; i < n; ++i) (*row)[i] = columnValue(st, i);
}

}  // namespace

void DataSet::attach(QSqlQuery&& query) {
  Close();
  query_ = std::make_unique<QSqlQuery>(std::move(query));
  const QSqlRecord rec = query_->record();
  for (int i = 0; i < rec.count(); ++i) fieldNames_ << rec.fieldName(i);
  active_ = true;
  eof_ = false;
  exhausted_ = false;
  Next();
  // A server streams the rows of a forward query; the next statement on the
  // same connection would cut them short, so they are all taken now.
  RecordCount();
}

bool DataSet::OrderByInteger(int column) {
  if (!server_ || column < 0 || column >= server_->columnCount()) return false;
  const int rows = server_->rowCount();
  std::vector<std::pair<qint64, int>> keys;
  keys.reserve(rows);
  for (int r = 0; r < rows; ++r) {
    int size = 0;
    const char* text = server_->isNull(r, column) ? nullptr : server_->text(r, column, &size);
    keys.emplace_back(text ? std::strtoll(text, nullptr, 10) : 0, r);
  }
  std::sort(keys.begin(), keys.end());
  order_.resize(rows);
  for (int i = 0; i < rows; ++i) order_[i] = keys[i].second;
  orderPos_ = 0;
  serverRow_ = rows > 0 ? order_[0] : 0;
  eof_ = !onServerRow();
  return true;
}

void DataSet::attachServer(const QStringList& names, std::shared_ptr<const PgLink::Result> result) {
  Close();
  fieldNames_ = names;
  server_ = std::move(result);
  serverRow_ = 0;
  active_ = true;
  exhausted_ = true;
  eof_ = !onServerRow();
}

bool DataSet::attachSqlite(sqlite3* db, const QString& sql, const QVariantList& params,
                           QString* error) {
  Close();
  const QByteArray text = sql.toUtf8();
  sqlite3_stmt* st = nullptr;
  int rc = sqlite3_prepare_v2(db, text.constData(), int(text.size()), &st, nullptr);
  if (rc == SQLITE_OK && !st) {  // only blanks or a comment
    *error = QStringLiteral("empty statement");
    return false;
  }
  if (rc == SQLITE_OK && sqlite3_bind_parameter_count(st) != params.size()) {
    sqlite3_finalize(st);
    *error = QStringLiteral("Parameter count mismatch");
    return false;
  }
  for (int i = 0; rc == SQLITE_OK && i < params.size(); ++i)
    rc = BindSqliteValue(st, i + 1, params[i]);
  if (rc != SQLITE_OK) {
    *error = QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_finalize(st);
    return false;
  }
  stmt_ = st;
  openSqliteSets().push_back(this);
  for (int i = 0, n = sqlite3_column_count(st); i < n; ++i)
    fieldNames_ << QString::fromUtf8(sqlite3_column_name(st, i)).remove(QLatin1Char('"'));
  // The first step runs the statement: its failure is the query's failure.
  rc = sqlite3_step(st);
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
    *error = QString::fromUtf8(sqlite3_errmsg(db));
    Close();
    return false;
  }
  active_ = true;
  eof_ = false;
  exhausted_ = false;
  if (rc == SQLITE_DONE) {
    finishSqlite();
    exhausted_ = true;
    eof_ = true;
    return true;
  }
  live_ = true;
  seen_ = 1;
  return true;
}

// Moves the open statement to its next row, which stays there as the current
// row until the next step; false at the end (or on a failing step), where the
// statement is finished at once so that no read stays open on the connection.
bool DataSet::stepSqlite() {
  if (!stmt_) return false;
  if (sqlite3_step(stmt_) != SQLITE_ROW) {
    live_ = false;
    finishSqlite();
    return false;
  }
  live_ = true;
  return true;
}

void DataSet::finishSqlite() {
  if (!stmt_) return;
  // A current row still on the statement is kept.
  if (live_) readRow(stmt_, &current_);
  live_ = false;
  sqlite3_finalize(stmt_);
  stmt_ = nullptr;
  auto& sets = openSqliteSets();
  sets.erase(std::remove(sets.begin(), sets.end(), this), sets.end());
}

void DataSet::CloseSqliteResults() {
  // Copy: finishing a set takes it off the list.
  const std::vector<DataSet*> sets = openSqliteSets();
  for (DataSet* ds : sets) ds->finishSqlite();
}

void DataSet::fetchCurrent() {
  current_.resize(fieldNames_.size());
  for (int i = 0; i < fieldNames_.size(); ++i) current_[i] = query_->value(i);
}

void DataSet::Next() {
  if (!active_ || eof_) return;
  if (server_) {
    if (order_.empty()) {
      ++serverRow_;
    } else {
      ++orderPos_;
      serverRow_ = orderPos_ < int(order_.size()) ? order_[orderPos_] : server_->rowCount();
    }
    eof_ = !onServerRow();
    return;
  }
  if (aheadPos_ < ahead_.size()) {
    current_ = std::move(ahead_[aheadPos_++]);
    ++seen_;
    return;
  }
  if (!exhausted_ && stmt_) {
    if (stepSqlite()) {
      ++seen_;
      return;
    }
  } else if (!exhausted_ && query_ && query_->next()) {
    fetchCurrent();
    ++seen_;
    return;
  }
  exhausted_ = true;
  eof_ = true;
  current_.clear();
}

int DataSet::RecordCount() {
  if (!active_) return -1;
  if (server_) return server_->rowCount();
  if (!exhausted_ && stmt_) {
    if (live_) readRow(stmt_, &current_);
    live_ = false;
    QVector<QVariant> row;
    while (sqlite3_step(stmt_) == SQLITE_ROW) {
      readRow(stmt_, &row);
      ahead_.push_back(std::move(row));
    }
    finishSqlite();
    exhausted_ = true;
  } else if (!exhausted_ && query_) {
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
  if (Eof()) return QVariant();
  if (live_) {
    if (column < 0 || column >= fieldNames_.size()) return QVariant();
    return columnValue(stmt_, column);
  }
  if (server_) return server_->value(serverRow_, column);
  if (column < 0 || column >= current_.size()) return QVariant();
  return current_[column];
}

QVariant DataSet::Value(const QString& name) const {
  return Value(FieldIndex(name));
}
QString DataSet::AsString(const QString& name) const {
  return ValueText(Value(name));
}
QString DataSet::AsString(int column) const {
  // Texts straight from the statement, without a value in between.
  if (live_ && !Eof() && column >= 0 && column < fieldNames_.size() &&
      sqlite3_column_type(stmt_, column) == SQLITE_TEXT)
    return sqliteText(stmt_, column);
  const char* text = nullptr;
  int size = 0;
  if (Utf8Text(column, &text, &size)) return QString::fromUtf8(text, size);
  // A server's timestamp(0) is already written as the lists write dates.
  if (onServerRow() && !eof_ && column >= 0 && column < server_->columnCount() &&
      server_->kind(column) == PgLink::Result::Kind::DateTime &&
      !server_->isNull(serverRow_, column)) {
    text = server_->text(serverRow_, column, &size);
    if (size == 19 && text[10] == ' ') return QString::fromLatin1(text, size);
  }
  return ValueText(Value(column));
}
bool DataSet::Utf8Text(int column, const char** text, int* size) const {
  if (live_ && !Eof() && column >= 0 && column < fieldNames_.size() &&
      sqlite3_column_type(stmt_, column) == SQLITE_TEXT) {
    *text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    *size = sqlite3_column_bytes(stmt_, column);
    return true;
  }
  if (onServerRow() && !eof_ && column >= 0 && column < server_->columnCount() &&
      server_->kind(column) == PgLink::Result::Kind::Text && !server_->isNull(serverRow_, column)) {
    *text = server_->text(serverRow_, column, size);
    return true;
  }
  return false;
}

double DataSet::AsFloat(int column) const {
  if (live_ && !Eof() && column >= 0 && column < fieldNames_.size()) {
    const int type = sqlite3_column_type(stmt_, column);
    if (type == SQLITE_FLOAT || type == SQLITE_INTEGER) return sqlite3_column_double(stmt_, column);
  }
  // A server's number read from its text, without a value in between.
  if (onServerRow() && !eof_ && column >= 0 && column < server_->columnCount()) {
    const auto kind = server_->kind(column);
    if (kind == PgLink::Result::Kind::Real || kind == PgLink::Result::Kind::Integer) {
      if (server_->isNull(serverRow_, column)) return 0;
      int size = 0;
      const char* text = server_->text(serverRow_, column, &size);
      return QByteArray::fromRawData(text, size).toDouble();
    }
  }
  return Value(column).toDouble();
}
double DataSet::AsFloat(const QString& name) const {
  return AsFloat(FieldIndex(name));
}
int DataSet::AsInteger(const QString& name) const {
  return Value(name).toInt();
}

void DataSet::Close() {
  finishSqlite();
  query_.reset();
  fieldNames_.clear();
  current_.clear();
  ahead_.clear();
  aheadPos_ = 0;
  seen_ = 0;
  server_.reset();
  serverRow_ = -1;
  order_.clear();
  orderPos_ = 0;
  active_ = false;
  eof_ = true;
  exhausted_ = false;
}
