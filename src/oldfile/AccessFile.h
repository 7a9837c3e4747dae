#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

#include "JetValue.h"

class AccessTable;

// An old Access (Jet 4, .mdb) file, opened read-only through libmdb: its
// bytes are never written. Refuses, with the reason in Chinese, a file that
// cannot be read, is not an Access file, is an Access 97 or an .accdb file,
// or whose pages or catalog are damaged.
class AccessFile {
 public:
  ~AccessFile();
  AccessFile(const AccessFile&) = delete;
  AccessFile& operator=(const AccessFile&) = delete;

  static std::unique_ptr<AccessFile> Open(const QString& path, QString* why);

  const QString& path() const { return m_path; }
  // The user tables, as the file names them.
  QStringList Tables() const;
  // The table of that name in any letter case; nullptr with the reason.
  std::unique_ptr<AccessTable> Table(const QString& name, QString* why) const;

 private:
  struct Handle;
  AccessFile(const QString& path, std::unique_ptr<Handle> handle);
  QString m_path;
  std::unique_ptr<Handle> m_handle;
};

// One table of an AccessFile, its rows read one at a time (a page in memory).
class AccessTable {
 public:
  struct Column {
    QString name;
    JetValue::Type type;
  };
  ~AccessTable();
  AccessTable(const AccessTable&) = delete;
  AccessTable& operator=(const AccessTable&) = delete;

  const QString& name() const { return m_name; }
  const QList<Column>& columns() const { return m_columns; }
  // The column of that name in any letter case, -1 when there is none.
  int ColumnIndex(const QString& name) const;
  // The rows the table's definition counts.
  qint64 RowCount() const;
  qint64 RowsRead() const { return m_rowsRead; }

  // Moves to the next row; false at the end or when a row cannot be read
  // (error() then says why; a file cut short ends before RowCount()).
  bool Next();
  const QString& error() const { return m_error; }

  bool IsNull(int column) const;
  // The value by the column's type: bool for Yes/No; qlonglong for Byte,
  // Integer, Long and Currency (in ten-thousandths); double for Single,
  // Double and Date/Time (days as Access keeps them, see JetValue); QString
  // for Text and Memo. An invalid QVariant for NULL.
  QVariant Value(int column) const;

 private:
  friend class AccessFile;
  struct Reader;
  AccessTable(const QString& name, std::unique_ptr<Reader> reader);
  QString m_name;
  QList<Column> m_columns;
  std::unique_ptr<Reader> m_reader;
  qint64 m_rowsRead = 0;
  mutable QString m_error;  // a value that cannot be read also stops the reading
};
