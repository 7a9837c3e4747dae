/*
 * Opens an old Access file read-only and lets a caller walk its user tables row by row. Open
 * checks the file with plain reads first: existence, read permission, header bytes and whole-page
 * size. Only then does it hand the file to libmdb and count the catalog's rows to catch a
 * truncated file. Each AccessTable shares the file's MdbHandle but not its ownership, so every
 * table must be destroyed before its AccessFile. Values are read out of the handle's page buffer
 * at the current row's offsets, so read them after Next() and before the next fetch.
 */
#include "AccessFile.h"

#include <QFile>
#include <QFileInfo>

#include <mdbtools.h>

#include <cstring>

namespace {

// Page size used for three things: the header read, the whole-page length check, and the bounds of
// a value inside the page buffer.
constexpr int kPage = 4096;

// Gives an ls-like six-letter mode for owner, group and others, read then write. A file its owner
// may only read gives "r-----". The result is used in the refusal text.
QString PermissionText(const QFileInfo& info) {
  const auto p = info.permissions();
  QString mode;
  mode += p & QFile::ReadOwner ? 'r' : '-';
  mode += p & QFile::WriteOwner ? 'w' : '-';
  mode += p & QFile::ReadGroup ? 'r' : '-';
  mode += p & QFile::WriteGroup ? 'w' : '-';
  mode += p & QFile::ReadOther ? 'r' : '-';
  mode += p & QFile::WriteOther ? 'w' : '-';
  return QString("权限 %1，属主 %2，属组 %3").arg(mode, info.owner(), info.group());
}

// What the first page says the file is; empty when it is a Jet 4 file.
QString HeaderProblem(const QByteArray& page) {
  if (page.size() < kPage) return "文件太短，不是完整的 Access 数据文件";
  // The 15 bytes from offset 4 hold the engine name that is compared below.
  const QByteArray engine = page.mid(4, 15);
  // Any nonzero first byte is refused, and so is the ACE name. The ACE case gets the .accdb
  // message, and everything else gets "not an Access file".
  if (page.at(0) != 0 || engine == "Standard ACE DB")
    return engine == "Standard ACE DB"
               ? "这是 Access 2007 及以后的 .accdb 文件；旧版的数据文件是 Access 2000 的 .mdb 文件"
               : "不是 Access 数据文件";
  if (engine != "Standard Jet DB") return "不是 Access 数据文件";
  // Only version byte 1 is accepted. 0 gets the Access 97 message, and any other value gets the
  // .accdb message.
  const int version = quint8(page.at(0x14));
  if (version == 0) return "这是 Access 97 的文件；旧版的数据文件是 Access 2000 的 .mdb 文件";
  if (version != 1)
    return "这是 Access 2007 及以后的 .accdb 文件；旧版的数据文件是 Access 2000 的 .mdb 文件";
  return {};
}

// Keeps catalog entries of table type whose flags have neither bit of 0x80000002 set and whose
// name does not start with "MSys" in any case.
bool IsUserTable(const MdbCatalogEntry* entry) {
  return entry->object_type == MDB_TABLE && !(entry->flags & 0x80000002) &&
         !QString::fromUtf8(entry->object_name).startsWith("MSys", Qt::CaseInsensitive);
}

}  // namespace

// Sole owner of the MdbHandle, which it closes once, on destruction.
struct AccessFile::Handle {
  MdbHandle* mdb = nullptr;
  ~Handle() {
    if (mdb) mdb_close(mdb);
  }
};

// Borrows the file's MdbHandle and owns only the table definition it read.
struct AccessTable::Reader {
  MdbHandle* mdb = nullptr;
  MdbTableDef* table = nullptr;
  QList<QByteArray> boolText;  // libmdb writes a Yes/No column's value here
  ~Reader() {
    if (table) mdb_free_tabledef(table);
  }
  // Zero-based here, whereas mdb_bind_column in the constructor takes one-based numbers.
  MdbColumn* column(int i) const {
    return static_cast<MdbColumn*>(g_ptr_array_index(table->columns, guint(i)));
  }
  // A view into the shared page buffer, not a copy. It is empty when libmdb gave no length or the
  // value would reach past the page, and IsNull counts that as NULL.
  QByteArrayView raw(int i) const {
    const MdbColumn* c = column(i);
    if (c->cur_value_len <= 0 || c->cur_value_start < 0 ||
        c->cur_value_start + c->cur_value_len > kPage)
      return {};
    return QByteArrayView(reinterpret_cast<const char*>(mdb->pg_buf) + c->cur_value_start,
                          c->cur_value_len);
  }
  // A memo's bytes: in the row, in one LVAL row, or along a chain of them.
  bool memo(QByteArrayView head, QByteArray* out) const {
    if (head.size() < MDB_MEMO_OVERHEAD) return false;
    // The first 4 bytes hold the length in their low 30 bits plus two flag bits. The next 4 bytes
    // name the page and row of the first LVAL row.
    const quint32 word = quint32(JetValue::Integer(head.first(4)));
    const qsizetype length = word & 0x3FFFFFFF;
    int pageRow = int(JetValue::Integer(head.sliced(4, 4)));
    // With the top bit set, the text sits in the row itself. It is clipped to what the row holds:
    // a length of 10 with only 6 bytes after the overhead gives those 6 bytes.
    if (word & 0x80000000) {
      *out = head.sliced(MDB_MEMO_OVERHEAD)
                 .first(qMin(length, head.size() - MDB_MEMO_OVERHEAD))
                 .toByteArray();
      return true;
    }
    const bool single = word & 0x40000000;
    out->clear();
    for (int hops = 0; pageRow != 0 && out->size() < length; ++hops) {
      void* buf = nullptr;
      int offset = 0;
      size_t size = 0;
      // The hop cap stops a chain that loops back on itself. For a length of 100 it is 1 + 100/16
      // = 7, so at most 8 rows are read. The row must also fit inside its page.
      if (hops > 1 + length / 16 || mdb_find_pg_row(mdb, pageRow, &buf, &offset, &size) != 0 ||
          offset < 0 || size > size_t(kPage - offset))
        return false;
      // The row must be one of an LVAL page's rows, not whatever the bytes say.
      const auto* page = static_cast<const unsigned char*>(buf);
      // The low byte of pageRow is the row index. It must be below the 2-byte count at offset 12
      // of a page whose type byte is 0x01 and that carries "LVAL" at offset 4.
      if (page[0] != 0x01 || std::memcmp(page + 4, "LVAL", 4) != 0 ||
          (pageRow & 0xFF) >= int(JetValue::Integer(QByteArrayView(page + 12, 2))))
        return false;
      const char* row = static_cast<const char*>(buf) + offset;
      // In a single-row memo the whole LVAL row is data, and no further link is followed.
      if (single) {
        out->append(row, qsizetype(size));
        break;
      }
      if (size < 4) return false;
      // Each chained row begins with 4 bytes naming the next page and row, and 0 ends the chain;
      // the rest of the row is data.
      pageRow = int(JetValue::Integer(QByteArrayView(row, 4)));
      out->append(row + 4, qsizetype(size) - 4);
    }
    // A chain that ends short of the length is damage. A longer result is trimmed, because the
    // last row may carry bytes past the text.
    if (out->size() < length) return false;
    out->truncate(length);
    return true;
  }
};

AccessFile::AccessFile(const QString& path, std::unique_ptr<Handle> handle)
    : m_path(path), m_handle(std::move(handle)) {}

AccessFile::~AccessFile() = default;

// Checks run cheapest first, so the reason names the first thing wrong before libmdb ever sees the
// file.
std::unique_ptr<AccessFile> AccessFile::Open(const QString& path, QString* why) {
  // Sets the reason only when a `why` pointer was given and always yields nullptr.
  auto refuse = [&](const QString& reason) {
    if (why) *why = reason;
    return nullptr;
  };
  const QFileInfo info(path);
  if (!info.exists()) return refuse(QString("找不到文件 %1").arg(path));
  if (!info.isFile()) return refuse(QString("%1 不是文件").arg(path));
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    return refuse(
        QString("无法读取文件 %1：当前用户没有读取权限（%2）").arg(path, PermissionText(info)));
  const QByteArray first = file.read(kPage);
  const qint64 size = file.size();
  file.close();
  if (const QString problem = HeaderProblem(first); !problem.isEmpty()) return refuse(problem);
  // The length must be a whole number of pages and at least 3 pages. 8192 bytes is refused as too
  // short, and 12289 bytes is refused as not whole pages.
  if (size % kPage != 0 || size < 3 * kPage)
    return refuse(QString("文件长度 %1 字节不是整页数，文件不完整或已损坏").arg(size));

  auto handle = std::make_unique<Handle>();
  // encodeName turns the path into the local 8-bit file-name form that the C library expects.
  handle->mdb = mdb_open(QFile::encodeName(path).constData(), MDB_NOFLAGS);
  if (!handle->mdb) return refuse("mdbtools 打不开该文件，文件已损坏");
  if (!mdb_read_catalog(handle->mdb, MDB_TABLE))
    return refuse("读不出文件的目录（MSysObjects），文件已损坏");
  // libmdb stops quietly at a page it cannot read: count the catalog's rows.
  MdbCatalogEntry catalog{};
  // A catalog entry built by hand for MSysObjects with table_pg 2, so the catalog can be read as
  // an ordinary table and its rows counted.
  catalog.mdb = handle->mdb;
  catalog.object_type = MDB_TABLE;
  catalog.table_pg = 2;
  std::strcpy(catalog.object_name, "MSysObjects");
  if (MdbTableDef* table = mdb_read_table(&catalog); table && mdb_read_columns(table)) {
    mdb_rewind_table(table);
    unsigned rows = 0;
    while (mdb_fetch_row(table)) ++rows;
    const unsigned want = table->num_rows;
    mdb_free_tabledef(table);
    // A fetch loop that stopped early reads fewer rows than the definition's count, e.g. 412 of
    // 430.
    if (rows != want)
      return refuse(QString("目录（MSysObjects）应有 %1 行，只读出 %2 行，文件不完整或已损坏")
                        .arg(want)
                        .arg(rows));
  } else {
    // A definition read without its columns is freed before refusing.
    if (table) mdb_free_tabledef(table);
    return refuse("读不出文件的目录（MSysObjects），文件已损坏");
  }
  return std::unique_ptr<AccessFile>(new AccessFile(path, std::move(handle)));
}

// The names come in catalog order.
QStringList AccessFile::Tables() const {
  QStringList out;
  MdbHandle* mdb = m_handle->mdb;
  for (guint i = 0; i < mdb->num_catalog; ++i) {
    const auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
    if (IsUserTable(entry)) out << QString::fromUtf8(entry->object_name);
  }
  return out;
}

// The first user table whose name matches in any case is used. The returned table takes the
// catalog's spelling, not `name`.
std::unique_ptr<AccessTable> AccessFile::Table(const QString& name, QString* why) const {
  MdbHandle* mdb = m_handle->mdb;
  for (guint i = 0; i < mdb->num_catalog; ++i) {
    auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
    if (!IsUserTable(entry) ||
        QString::fromUtf8(entry->object_name).compare(name, Qt::CaseInsensitive) != 0)
      continue;
    auto reader = std::make_unique<AccessTable::Reader>();
    reader->mdb = mdb;
    reader->table = mdb_read_table(entry);
    if (!reader->table || !mdb_read_columns(reader->table)) {
      if (why) *why = QString("表 %1 的定义读不出，文件已损坏").arg(name);
      return nullptr;
    }
    // Rewinding makes the first Next() fetch the first row.
    mdb_rewind_table(reader->table);
    return std::unique_ptr<AccessTable>(
        new AccessTable(QString::fromUtf8(entry->object_name), std::move(reader)));
  }
  if (why) *why = QString("文件中没有表 %1").arg(name);
  return nullptr;
}

AccessTable::AccessTable(const QString& name, std::unique_ptr<Reader> reader)
    : m_name(name), m_reader(std::move(reader)) {
  MdbTableDef* table = m_reader->table;
  // Sized to every column so the buffer index equals the column index. Only Yes/No columns get a
  // buffer.
  m_reader->boolText.resize(int(table->num_cols));
  for (guint i = 0; i < table->num_cols; ++i) {
    MdbColumn* c = m_reader->column(int(i));
    m_columns.append({QString::fromUtf8(c->name), JetValue::Type(c->col_type)});
    if (c->col_type == MDB_BOOL) {
      m_reader->boolText[int(i)] = QByteArray(MDB_BIND_SIZE, '\0');
      // libmdb writes each fetched row's Yes/No value as text into this zeroed MDB_BIND_SIZE
      // buffer, and Value() reads it there.
      mdb_bind_column(table, int(i) + 1, m_reader->boolText[int(i)].data(), nullptr);
    }
  }
}

AccessTable::~AccessTable() = default;

int AccessTable::ColumnIndex(const QString& name) const {
  for (int i = 0; i < m_columns.size(); ++i)
    if (m_columns[i].name.compare(name, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

qint64 AccessTable::RowCount() const {
  return m_reader->table->num_rows;
}

// Once m_error is set, Next() stays false. At the end of the rows, a count short of the
// definition's becomes the error: 500 counted but 480 read names both numbers.
bool AccessTable::Next() {
  if (!m_error.isEmpty() || !mdb_fetch_row(m_reader->table)) {
    if (m_error.isEmpty() && m_rowsRead != RowCount())
      m_error = QString("表 %1 应有 %2 行，只读出 %3 行，文件不完整或已损坏")
                    .arg(m_name)
                    .arg(RowCount())
                    .arg(m_rowsRead);
    return false;
  }
  ++m_rowsRead;
  return true;
}

bool AccessTable::IsNull(int column) const {
  // A Yes/No column always yields true or false through its bound text, never NULL.
  if (m_columns[column].type == JetValue::Type::Bool) return false;
  return m_reader->raw(column).isEmpty();
}

QVariant AccessTable::Value(int column) const {
  using JetValue::Type;
  const Type type = m_columns[column].type;
  // Bound text starting with '1' is true, and anything else, including an untouched zeroed buffer,
  // is false.
  if (type == Type::Bool) return m_reader->boolText[column].startsWith('1');
  const QByteArrayView raw = m_reader->raw(column);
  if (raw.isEmpty()) return {};
  switch (type) {
    case Type::Byte:
      // A Byte value is unsigned, so byte 0xFF reads as 255, not -1.
      return qlonglong(quint8(raw.at(0)));
    case Type::Int:
    case Type::Long:
    case Type::Currency:
      // Integer takes the width from the stored bytes and sign-extends: 2 for Int, 4 for Long, 8
      // for Currency.
      return qlonglong(JetValue::Integer(raw));
    case Type::Single:
    case Type::Double:
    case Type::DateTime:
      // Real treats 4 bytes as a float and anything else as a double.
      return JetValue::Real(raw);
    case Type::Text:
      return JetValue::Text(raw);
    case Type::Memo: {
      QByteArray bytes;
      // An unreadable memo sets the mutable m_error, so the next Next() returns false. m_rowsRead
      // is already counted from 1 for the current row.
      if (!m_reader->memo(raw, &bytes)) {
        m_error = QString("表 %1 第 %2 行的 %3 读不出，文件已损坏")
                      .arg(m_name)
                      .arg(m_rowsRead)
                      .arg(m_columns[column].name);
        return {};
      }
      return JetValue::Text(bytes);
    }
    default:
      // Binary, Ole, Guid and Numeric columns read as an invalid QVariant, the same as NULL.
      return {};
  }
}
