#pragma once
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <memory>
#include <vector>

#include "PgLink.h"

struct sqlite3;
struct sqlite3_stmt;

// The result of a query: read forward from the first row. Rows stream from the
// driver; RecordCount() reads the rest ahead when somebody asks for it.
class DataSet {
 public:
  DataSet() = default;
  ~DataSet() { Close(); }
  DataSet(const DataSet&) = delete;
  DataSet& operator=(const DataSet&) = delete;

  bool Active() const { return active_; }
  bool Eof() const { return !active_ || eof_; }
  void Next();
  int RecordCount();  // -1 when not open
  int FieldCount() const { return fieldNames_.size(); }
  const QStringList& FieldNames() const { return fieldNames_; }
  int FieldIndex(const QString& name) const;  // letter case ignored; -1 when unknown

  QVariant Value(int column) const;
  QVariant Value(const QString& name) const;
  QString AsString(const QString& name) const;
  QString AsString(int column) const;
  // The current row's text in `column` as the engine holds it (UTF-8), valid
  // until the next move; false when there is none to lend (not a text the
  // engine holds as such), and then AsString gives the value.
  bool Utf8Text(int column, const char** text, int* size) const;
  double AsFloat(const QString& name) const;
  double AsFloat(int column) const;
  int AsInteger(const QString& name) const;

  void Close();

  // A server's result walked in the order of the whole numbers in `column`
  // (ascending; ties in the server's order), from its first row: sorting a
  // long result on the desk costs less than on the server, which spills it to
  // disk. False, the order unchanged, on other results.
  bool OrderByInteger(int column);

  // Used by Database::GetQuery: takes an executed forward-only query.
  void attach(QSqlQuery&& query);
  // Takes a server's result, read whole in one round trip: its texts are
  // lent and its values made as they are asked for, not beforehand.
  void attachServer(const QStringList& names, std::shared_ptr<const PgLink::Result> result);
  // On SQLite the rows are stepped straight from the connection's handle:
  // Qt's driver turns every text into UTF-16 inside SQLite and wraps every
  // value twice, which costs more than the query itself on long lists.
  // False with `error` set when the statement cannot run.
  bool attachSqlite(sqlite3* db, const QString& sql, const QVariantList& params, QString* error);
  // Ends every open SQLite result: a connection closes only without them.
  static void CloseSqliteResults();

 private:
  void fetchCurrent();
  bool stepSqlite();
  void finishSqlite();
  std::unique_ptr<QSqlQuery> query_;
  sqlite3_stmt* stmt_ = nullptr;
  QStringList fieldNames_;
  QVector<QVariant> current_;
  QVector<QVector<QVariant>> ahead_;  // rows read ahead by RecordCount()
  int aheadPos_ = 0;
  int seen_ = 0;
  bool active_ = false;
  bool eof_ = true;
  bool exhausted_ = false;
  bool live_ = false;  // the current row is the SQLite statement's row
  std::shared_ptr<const PgLink::Result> server_;
  int serverRow_ = -1;      // the current row of server_
  std::vector<int> order_;  // server_'s rows in the order they are walked, when set
  int orderPos_ = 0;
  bool onServerRow() const {
    return server_ && serverRow_ >= 0 && serverRow_ < server_->rowCount();
  }
};
