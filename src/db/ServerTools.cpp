#include "ServerTools.h"

#include <QFileInfo>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

#include "AppPaths.h"
#include "AuditSchema.h"
#include "Database.h"
#include "Schema.h"
#include "ServerConnection.h"

namespace ServerTools {

int EncryptPassword(const QStringList& rest, QTextStream& in, QTextStream& out, QTextStream& err) {
  if (rest.size() > 1) {
    err << "用法: --encrypt-password [密码]（不写密码时从标准输入读一行）\n";
    err.flush();
    return 2;
  }
  const QString plain = rest.isEmpty() ? in.readLine() : rest.first();
  // The settings file keeps one byte per character.
  for (const QChar c : plain) {
    if (c.unicode() > 0xFF) {
      err << "密码中有中文等字符，设置文件无法保存：请在服务器上改用字母、数字和符号组成的密码\n";
      err.flush();
      return 1;
    }
  }
  const int seed = static_cast<int>(QRandomGenerator::global()->bounded(256));
  out << Database::EncryptString(plain, Database::DecryptKey(), seed) << "\n";
  out.flush();
  return 0;
}

namespace {

const QString kSource = QStringLiteral("vesmor_copy_source");
const QString kTarget = QStringLiteral("vesmor_copy_target");

QString errorOf(const QSqlError& e) {
  const QString t = e.databaseText().trimmed();
  return t.isEmpty() ? e.text().trimmed() : t;
}

// Tables whose key the store assigns: their sequences continue after the copy.
bool hasSerialKey(const QString& table) {
  return table.compare(QLatin1String("tb_Setting"), Qt::CaseInsensitive) != 0 &&
         table.compare(QLatin1String("tb_PrintSetting"), Qt::CaseInsensitive) != 0;
}

// Copies one table; returns the number of rows, or -1 with `error` set.
int copyTable(QSqlDatabase& src, QSqlDatabase& dst, const QString& table, QString* error) {
  QSqlQuery read(src);
  read.setForwardOnly(true);
  if (!read.exec(QStringLiteral("SELECT * FROM %1").arg(table))) {
    *error = errorOf(read.lastError());
    return -1;
  }
  const QSqlRecord rec = read.record();
  QStringList columns, marks;
  for (int i = 0; i < rec.count(); ++i) {
    // The server folded the unquoted names of its tables to lower case.
    columns << QLatin1Char('"') + rec.fieldName(i).toLower() + QLatin1Char('"');
    marks << QStringLiteral("?");
  }
  const int dateColumn = rec.indexOf(QStringLiteral("ReceiptDate"));
  QSqlQuery write(dst);
  if (!write.prepare(
          QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
              .arg(table, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))))) {
    *error = errorOf(write.lastError());
    return -1;
  }
  int rows = 0;
  while (read.next()) {
    for (int i = 0; i < rec.count(); ++i) {
      QVariant v = read.value(i);
      // The file keeps dates as text; an empty one has no date.
      if (i == dateColumn && v.toString().trimmed().isEmpty()) v = QVariant();
      // Text columns of the server hold no nulls.
      else if (v.isNull() && rec.field(i).metaType().id() == QMetaType::QString)
        v = QString();
      write.bindValue(i, v);
    }
    if (!write.exec()) {
      *error = QStringLiteral("%1 第 %2 行: %3")
                   .arg(table)
                   .arg(rows + 1)
                   .arg(errorOf(write.lastError()));
      return -1;
    }
    ++rows;
  }
  if (hasSerialKey(table)) {
    QSqlQuery seq(dst);
    if (!seq.exec(QStringLiteral("SELECT setval(pg_get_serial_sequence('%1', 'id'), "
                                 "COALESCE(max(id), 0) + 1, false) FROM %1")
                      .arg(table.toLower()))) {
      *error = errorOf(seq.lastError());
      return -1;
    }
  }
  return rows;
}

int copy(QSqlDatabase& src, QSqlDatabase& dst, QTextStream& out, QTextStream& err) {
  const ServerConnection::Settings settings = ServerConnection::ReadSettings();
  auto fail = [&](const QString& what) {
    err << "复制失败，服务器数据库未作任何改动: " << ServerConnection::Sanitized(what, settings)
        << "\n";
    err.flush();
    dst.rollback();
    return 1;
  };
  if (!dst.transaction()) return fail(errorOf(dst.lastError()));
  QString error;
  // A desk starting now on this database waits until the copy is done.
  if (!Schema::LockServerSchema(dst, &error)) return fail(error);
  for (const QString& t : Schema::AllTables()) {
    QSqlQuery probe(dst);
    probe.prepare(
        QStringLiteral("SELECT 1 FROM pg_catalog.pg_tables WHERE schemaname = "
                       "current_schema() AND tablename = ?"));
    probe.addBindValue(t.toLower());
    if (!probe.exec()) return fail(errorOf(probe.lastError()));
    if (probe.next()) {
      err << "服务器数据库 " << settings.display() << " 已有本系统的数据表 " << t
          << "，不能复制。\n请让服务器管理员新建一个空数据库，在任何一台电脑用它启动程序之前"
             "执行复制。\n";
      err.flush();
      dst.rollback();
      return 1;
    }
  }
  {
    // The copy creates the tables: the owner's work, not a desk's.
    QSqlQuery may(dst);
    if (may.exec(QStringLiteral("SELECT has_schema_privilege(current_schema(), 'CREATE')")) &&
        may.next() && !may.value(0).toBool()) {
      err << "复制到服务器需要数据库的所有者角色：设置文件中的角色 " << settings.user
          << " 是收据台的角色，无权建立数据表，服务器数据库未作任何改动。\n请在管理员自己的数据"
             "文件夹（--data）中把 [pgsql] 节的 UserID 设为所有者角色后复制，再运行 "
             "--setup-server 为收据台的角色授权。\n";
      err.flush();
      dst.rollback();
      return 1;
    }
  }
  if (!Schema::CreateTables(dst, &error) || !AuditSchema::AddMissing(dst, &error))
    return fail(error);
  // The operation log and the recycle bin travel along when the file has them.
  QStringList tables = Schema::AllTables();
  for (const QString& t : AuditSchema::Tables())
    if (src.tables().contains(t, Qt::CaseInsensitive)) tables << t;
  for (const QString& t : tables) {
    const int n = copyTable(src, dst, t, &error);
    if (n < 0) return fail(error);
    out << t << ": " << n << " 行\n";
  }
  if (!dst.commit()) return fail(errorOf(dst.lastError()));
  // Fresh tables have no statistics until the server's own analysis comes
  // round: until then a student's payments read every receipt line (half a
  // second on five years of data instead of a few milliseconds). The copy is
  // complete either way, so a refusal here is no failure.
  for (const QString& t : tables) QSqlQuery(dst).exec(QStringLiteral("ANALYZE ") + t);
  out << "已复制到服务器数据库 " << settings.display() << "\n";
  out.flush();
  return 0;
}

}  // namespace

int CopyToServer(QTextStream& out, QTextStream& err) {
  const QString path = AppPaths::databasePath();
  if (!QFileInfo::exists(path) || QFileInfo(path).size() == 0) {
    err << "没有本地数据库文件: " << path << "\n";
    err.flush();
    return 1;
  }
  if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL"))) {
    err << "缺少 PostgreSQL 数据库驱动（Debian 软件包 libqt6sql6-psql）\n";
    err.flush();
    return 1;
  }
  const ServerConnection::Settings settings = ServerConnection::ReadSettings();
  if (settings.database.isEmpty()) {
    err << "设置文件 Data\\Config.ini 的 [pgsql] 节未填写数据库名 Database\n";
    err.flush();
    return 1;
  }
  int rc = 1;
  {
    QSqlDatabase src = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kSource);
    src.setDatabaseName(path);
    src.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=5000"));
    QSqlDatabase dst = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), kTarget);
    ServerConnection::Configure(dst, settings, 5);
    if (!src.open() || !Schema::LooksLikeOurs(src)) {
      err << "无法读取本地数据库文件: " << path << "\n";
    } else if (!dst.open()) {
      err << "无法连接数据库服务器 " << settings.display() << ": "
          << ServerConnection::ConnectError(errorOf(dst.lastError()), settings) << "\n";
    } else {
      rc = copy(src, dst, out, err);
    }
    err.flush();
    src.close();
    dst.close();
  }
  QSqlDatabase::removeDatabase(kSource);
  QSqlDatabase::removeDatabase(kTarget);
  return rc;
}

}  // namespace ServerTools
