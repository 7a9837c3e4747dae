/*
 * Maps each name list to its own table and runs that list's reads and writes through the Database
 * helpers. Each statement gets the table name put into its text, while names and IDs are bound as
 * values. TableName is the one place where a list becomes a table, and every other function goes
 * through it.
 */
#include "NameListStore.h"

#include "Database.h"

namespace NameListStore {

const QVector<NameList>& All() {
  // This is the navigation order. A new list needs an entry here and a case in TableName.
  static const QVector<NameList> all{NameList::School,     NameList::Major,       NameList::Teacher,
                                     NameList::StudyTime,  NameList::ProductUnit, NameList::PayType,
                                     NameList::Accountant, NameList::ReCheck,     NameList::Cashier,
                                     NameList::Remark};
  return all;
}

QString TableName(NameList list) {
  switch (list) {
    case NameList::School:
      return QStringLiteral("tb_School");
    case NameList::Major:
      return QStringLiteral("tb_Major");
    case NameList::Teacher:
      return QStringLiteral("tb_Teacher");
    case NameList::StudyTime:
      return QStringLiteral("tb_StudyTime");
    case NameList::ProductUnit:
      return QStringLiteral("tb_ProductUnit");
    case NameList::PayType:
      return QStringLiteral("tb_PayType");
    case NameList::Accountant:
      return QStringLiteral("tb_Accountant");
    case NameList::ReCheck:
      return QStringLiteral("tb_ReCheck");
    case NameList::Cashier:
      return QStringLiteral("tb_Cashier");
    case NameList::Remark:
      return QStringLiteral("tb_Remark");
  }
  // Returned only for a value that no case above matches.
  return QString();
}

// The table goes into the statements as an identifier: it comes from the
// list above, never from input.

QVector<QStringList> NameRows(NameList list) {
  DataSet ds;
  Database::GetQuery(
      ds, QStringLiteral("select ID, Name from %1 order by ID desc").arg(TableName(list)));
  QVector<QStringList> rows;
  // n counts from 1 in the order the rows are read, so IDs read as 7, 5, 2 give the rows
  // ["1","7",…], ["2","5",…] and ["3","2",…].
  for (int n = 1; !ds.Eof(); ds.Next(), ++n)
    rows.push_back({QString::number(n), ds.AsString(0), ds.AsString(1)});
  return rows;
}

bool NameExists(NameList list, const QString& name) {
  return Database::Exists(TableName(list), QStringLiteral("Name"), name, true);
}

bool InsertName(NameList list, const QString& name) {
  return Database::InsertSql(QStringLiteral("insert into %1(Name) values(?)").arg(TableName(list)),
                             {name});
}

bool UpdateName(NameList list, const QString& id, const QString& name) {
  // toLongLong gives 0 for text that is not a number, so such an id matches only a row whose ID is
  // 0.
  return Database::UpdateSql(QStringLiteral("update %1 set Name=? where ID=?").arg(TableName(list)),
                             {name, id.trimmed().toLongLong()});
}

bool DeleteName(NameList list, const QString& id) {
  return Database::DeleteSql(QStringLiteral("delete from %1 where ID=?").arg(TableName(list)),
                             {id.trimmed().toLongLong()});
}

std::optional<QStringList> NameColumn(NameList list, const QString& field) {
  // This reads in ascending ID order, unlike NameRows, so the ID and Name columns from two calls
  // pair up by position.
  return Database::ColumnValues(
      QStringLiteral("select ID, Name from %1 order by ID").arg(TableName(list)), field);
}

}  // namespace NameListStore
