/*
 * Brings an old version's Access file into the store all at once or not at all. Import opens and
 * surveys the file, then refuses before writing anything when receipt numbers twin in letter case,
 * clash with stored ones, or the disk is too small. Inside one transaction, Importer copies the
 * tables in a fixed order, with OldRows reading each table by column name, and the audit entries
 * are written before the commit. After the commit, Import totals the imported receipts, carries
 * Config.ini over, names the old templates and moves the receipt-number start, recording all of it
 * in the Report.
 */
#include "OldImport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStorageInfo>
#include <functional>
#include <optional>

#include "AccessFile.h"
#include "AppPaths.h"
#include "AuditLog.h"
#include "Config.h"
#include "DataSet.h"
#include "Database.h"
#include "LoginUsers.h"
#include "Money.h"
#include "NameListStore.h"
#include "OldConfig.h"
#include "OldFileSurvey.h"
#include "OldTables.h"
#include "PrintSettingStore.h"
#include "ProductStore.h"
#include "ReceiptNumber.h"
#include "ReceiptStore.h"
#include "StudentStore.h"

namespace OldImport {
namespace {

// Progress is told at the first row of each step and every this many after.
constexpr qint64 kProgressStep = 500;
// Caps the numbers any refusal names; Clashes is asked for only this many, so the list it gives
// back never exceeds what Named shows.
constexpr int kNamedAtMost = 20;

QString Sha256Of(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  QCryptographicHash hash(QCryptographicHash::Sha256);
  // The hash is fed from the open file, so a large file is never held in memory whole; an
  // unreadable file gives empty text.
  hash.addData(&f);
  return QString::fromLatin1(hash.result().toHex());
}

// At most kNamedAtMost of a list, then how many in all (`all`, when the
// list is only the first of them).
QString Named(const QStringList& items, qint64 all = -1) {
  // Example: 25 items and no `all` give the first 20 joined by 、 and then " 等 25 个"; 20 clashes
  // with all = 137 give the same 20 and then " 等 137 个"; 20 or fewer in all get no count.
  if (all < 0) all = items.size();
  QString text = items.mid(0, kNamedAtMost).join("、");
  if (all > kNamedAtMost) text += QString(" 等 %1 个").arg(all);
  return text;
}

// One old table read row by row, its columns found by name; a column the
// file lacks reads as empty.
class OldRows {
 public:
  // Columns are addressed afterwards by their place in `columns`, not in the file; a failed table
  // leaves table_ null, `why` set by Table, and index_ empty.
  OldRows(const AccessFile& file, const QString& table, const QStringList& columns, QString* why)
      : table_(file.Table(table, why)) {
    if (!table_) return;
    for (const QString& c : columns) index_ << table_->ColumnIndex(c);
  }
  // Next, error and the readers below need ok() to be true first.
  bool ok() const { return table_ != nullptr; }
  bool Next() { return table_->Next(); }
  QString error() const { return table_->error(); }
  // A negative index means the file lacks the column: the readers then give empty text, nullopt, 0
  // cents or an empty date.
  QString Text(int i) const {
    return index_[i] < 0 ? QString() : OldTables::Text(*table_, index_[i]);
  }
  std::optional<qint64> Key(int i) const {
    return index_[i] < 0 ? std::nullopt : OldTables::Key(*table_, index_[i]);
  }
  std::optional<qint64> Cents(int i, QString* why) const {
    // A missing amount column is 0 cents, not a failure, so `why` stays untouched.
    return index_[i] < 0 ? std::optional<qint64>(0) : OldTables::Cents(*table_, index_[i], why);
  }
  QString Date(int i) const {
    return index_[i] < 0 ? QString() : OldTables::DateTime(*table_, index_[i]);
  }
  // A quantity as stored: Currency exactly, other numbers as they are.
  double Number(int i) const {
    if (index_[i] < 0) return 0;
    const QVariant v = table_->Value(index_[i]);
    // Currency is held in ten-thousandths: 25000 reads as 2.5.
    if (table_->columns()[index_[i]].type == JetValue::Type::Currency)
      return double(v.toLongLong()) / 10000.0;
    return v.toDouble();
  }

 private:
  std::unique_ptr<AccessTable> table_;
  QList<int> index_;
};

// Copies the old tables into the store row by row and counts each table in the report; the first
// step that fails sets failure and stops the run.
class Importer {
 public:
  Importer(const AccessFile& file, Report& report, const Progress& progress)
      : file_(file), report_(report), progress_(progress) {}

  QString failure;

  bool Run() {
    // Name lists come first because students map their old list keys through keys_; headers come
    // before lines because the line loader looks up their headers.
    return nameLists() && students() && products() && users() && settings() && printSetting() &&
           receipts() && lines();
  }

 private:
  const AccessFile& file_;
  Report& report_;
  const Progress& progress_;
  QHash<int, QHash<qint64, qint64>> keys_;  // old key to new key per list

  // Finds or appends a table's report row; an append may move the list's items, so a step calls
  // this only for its own table while it still holds the reference.
  TableCount& count(const QString& table) {
    for (TableCount& c : report_.tables)
      if (c.table == table) return c;
    report_.tables.append({table, 0, 0});
    return report_.tables.last();
  }
  bool tick(const QString& step, qint64 done) {
    // With no progress callback the run never stops here; otherwise the callback is asked at rows
    // 1, 500, 1000 and so on, and a false answer cancels the run as 已取消.
    if (progress_ && (done == 1 || done % kProgressStep == 0) && !progress_(step, done)) {
      failure = "已取消";
      return false;
    }
    return true;
  }
  bool fail(const QString& why) {
    failure = why;
    return false;
  }
  // Next answering false means either the end or a read error; an empty error() marks the end, and
  // fail makes the whole expression false.
  bool finished(const OldRows& rows) { return rows.error().isEmpty() || fail(rows.error()); }

  bool nameLists() {
    for (NameList list : NameListStore::All()) {
      const QString table = NameListStore::TableName(list);
      QString why;
      OldRows rows(file_, table, {"ID", "Name"}, &why);
      if (!rows.ok()) return fail(why);
      TableCount& c = count(table);
      while (rows.Next()) {
        ++c.read;
        // Each name goes in even without a usable old key; such a row simply cannot be reached
        // from a student.
        if (!NameListStore::InsertName(list, rows.Text(1)))
          return fail(QString("%1 的“%2”存不进数据库").arg(table, rows.Text(1)));
        // The table's highest ID after the insert is taken as the new row's ID; a repeated old key
        // keeps its last mapping, since QHash::insert replaces.
        const QStringList last =
            Database::GetStringList(QString("select max(ID) from %1").arg(table));
        if (const auto old = rows.Key(0); old && !last.isEmpty())
          keys_[int(list)].insert(*old, last.first().toLongLong());
        ++c.stored;
        // The progress count starts again with each list's table.
        if (!tick("名称列表", c.read)) return false;
      }
      if (!finished(rows)) return false;
    }
    return true;
  }

  QString mapped(NameList list, const std::optional<qint64>& old, const QString& student,
                 const QString& what) {
    // A null or 0 old key means none and gives "0"; a known key gives its new ID as text (old
    // SchoolID 7 stored as ID 3 gives "3"); an unknown key is noted and also gives "0".
    if (!old || *old == 0) return "0";
    const QHash<qint64, qint64>& keys = keys_[int(list)];
    if (const auto it = keys.constFind(*old); it != keys.constEnd()) return QString::number(*it);
    report_.notTaken << QString("学生 %1 的%2（旧编号 %3）在旧文件中已不存在，导入后为空")
                            .arg(student, what)
                            .arg(*old);
    return "0";
  }

  bool students() {
    QString why;
    OldRows rows(file_, "tb_Student",
                 {"SchoolID", "MajorID", "TeacherID", "StudyTimeID", "Sex", "StudentCardNo",
                  "StudentName", "Phone", "QQ", "IDcard", "Addr"},
                 &why);
    if (!rows.ok()) return fail(why);
    TableCount& c = count("tb_Student");
    StudentStore::StudentLoader loader;
    while (rows.Next()) {
      ++c.read;
      StudentStore::Student s;
      // The card number names the student in notes and failures.
      const QString who = rows.Text(5);
      s.schoolId = mapped(NameList::School, rows.Key(0), who, "学校");
      s.majorId = mapped(NameList::Major, rows.Key(1), who, "专业课程");
      s.teacherId = mapped(NameList::Teacher, rows.Key(2), who, "专业教师");
      s.studyTimeId = mapped(NameList::StudyTime, rows.Key(3), who, "学习时间");
      s.sex = rows.Text(4);
      s.cardNo = rows.Text(5);
      s.name = rows.Text(6);
      s.phone = rows.Text(7);
      s.qq = rows.Text(8);
      s.idCard = rows.Text(9);
      s.addr = rows.Text(10);
      if (!loader.Add(s)) return fail(QString("学生 %1 存不进数据库").arg(who));
      ++c.stored;
      if (!tick("学生", c.read)) return false;
    }
    // The loader may hold rows until Finish, so a failure can show up only here, with no student
    // named.
    if (!loader.Finish()) return fail("学生存不进数据库");
    return finished(rows);
  }

  bool products() {
    QString why;
    OldRows rows(file_, "tb_Product", {"Code", "Name", "Unit", "Price", "Remark"}, &why);
    if (!rows.ok()) return fail(why);
    TableCount& c = count("tb_Product");
    while (rows.Next()) {
      ++c.read;
      QString bad;
      const auto cents = rows.Cents(3, &bad);
      // An unreadable price does not stop the import: it is noted and stored as 0; a text "12.5"
      // gives 1250 cents, stored as 12.5.
      if (!cents) {
        report_.notTaken << QString("课程项目 %1 的单价%2，按 0 保存").arg(rows.Text(1), bad);
      }
      ProductStore::Product p{rows.Text(0), rows.Text(1), rows.Text(2),
                              double(cents.value_or(0)) / 100.0, rows.Text(4)};
      if (!ProductStore::InsertProduct(p))
        return fail(QString("课程项目 %1 存不进数据库").arg(p.name));
      ++c.stored;
      if (!tick("课程项目", c.read)) return false;
    }
    return finished(rows);
  }

  bool users() {
    QString why;
    OldRows rows(file_, "tb_User", {"UserName", "RealName", "PWD", "Power", "Status"}, &why);
    if (!rows.ok()) return fail(why);
    TableCount& c = count("tb_User");
    while (rows.Next()) {
      ++c.read;
      const QString name = rows.Text(0);
      // The name is matched in any letter case, so an old ADMIN takes over the stored admin rather
      // than becoming a second one.
      const QStringList same = Database::GetStringList(
          "select ID from tb_User where lower(UserName) = lower(?)", {name});
      bool stored = false;
      if (same.isEmpty()) {
        stored =
            LoginUsers::InsertUser(name, rows.Text(1), rows.Text(2), rows.Text(3), rows.Text(4));
      } else {
        // The old user takes the place of the one of the same name (the
        // delivered admin): it logs in with its old password.
        const int id = same.first().toInt();
        stored = Database::UpdateSql(
                     "update tb_User set RealName = ?, Power = ?, Status = ? where ID = ?",
                     {rows.Text(1), rows.Text(3), rows.Text(4), id}) &&
                 LoginUsers::SetUserPassword(id, rows.Text(2));
      }
      if (!stored) return fail(QString("用户 %1 存不进数据库").arg(name));
      ++c.stored;
    }
    return finished(rows);
  }

  bool settings() {
    QString why;
    OldRows rows(file_, "tb_Setting", {"Item", "Content"}, &why);
    if (!rows.ok()) return fail(why);
    TableCount& c = count("tb_Setting");
    while (rows.Next()) {
      ++c.read;
      const QString item = rows.Text(0);
      const QString content = rows.Text(1);
      bool stored = false;
      if (item.compare("DirectLogin", Qt::CaseInsensitive) == 0) {
        // Only -1, the old file's true, turns direct login on; anything else turns it off.
        stored = LoginUsers::DeferDirectLogin(content.trimmed() == "-1");
      } else {
        // An existing item is updated and a new one inserted; a negative count fails the step
        // without an insert.
        const int changed = Database::ExecSqlCount(
            "update tb_Setting set Content = ? where Item = ?", {content, item});
        stored = changed > 0 ||
                 (changed == 0 &&
                  Database::InsertSql("insert into tb_Setting(Item, Content) values(?, ?)",
                                      {item, content}));
      }
      if (!stored) return fail(QString("设置 %1 存不进数据库").arg(item));
      ++c.stored;
    }
    return finished(rows);
  }

  bool printSetting() {
    QString why;
    OldRows rows(file_, "tb_PrintSetting",
                 {"Logo", "QRCode", "ReceiptTitle", "RightRemark", "BottomRemark"}, &why);
    if (!rows.ok()) return fail(why);
    TableCount& c = count("tb_PrintSetting");
    while (rows.Next()) {
      ++c.read;
      // The store keeps one print setting: rows after the first are counted as read and noted, but
      // not stored.
      if (c.read > 1) {
        report_.notTaken << "打印设置只有一行：旧文件的第 " + QString::number(c.read) + " 行未导入";
        continue;
      }
      PrintSettingStore::PrintSetting s{rows.Text(0), rows.Text(1), rows.Text(2), rows.Text(3),
                                        rows.Text(4)};
      for (const auto& [path, what] :
           {std::pair{s.logo, "标志图片"}, std::pair{s.qrCode, "二维码图片"}})
        if (!path.isEmpty() && !QFileInfo::exists(path))
          report_.notTaken << QString("打印设置的%1 %2 不在本机（路径照原样保存）").arg(what, path);
      if (!PrintSettingStore::Save(s)) return fail("打印设置存不进数据库");
      ++c.stored;
    }
    return finished(rows);
  }

  bool receipts() {
    QString why;
    OldRows rows(file_, "tb_ReceiptMain",
                 {"ReceiptNO", "ReceiptDate", "CardNo", "PayType", "Accountant", "Recheck",
                  "Cashier", "TotalMoney", "TotalMoneyBig", "Remark"},
                 &why);
    if (!rows.ok()) return fail(why);
    TableCount& c = count("tb_ReceiptMain");
    ReceiptStore::HeaderLoader loader;
    while (rows.Next()) {
      ++c.read;
      ReceiptStore::ReceiptMain m;
      m.receiptNo = rows.Text(0);
      m.receiptDate = rows.Date(1);
      // A header without a date fails the whole import rather than being stored without one.
      if (m.receiptDate.isEmpty()) return fail(QString("收据 %1 没有日期").arg(m.receiptNo));
      m.cardNo = rows.Text(2);
      m.payType = rows.Text(3);
      m.accountant = rows.Text(4);
      m.recheck = rows.Text(5);
      m.cashier = rows.Text(6);
      QString bad;
      // An unreadable total becomes 0 here; this step does not report `bad`.
      m.totalMoney = Money::CentsText(rows.Cents(7, &bad).value_or(0));
      m.totalMoneyBig = rows.Text(8);
      m.remark = rows.Text(9);
      if (!loader.Add(m)) return fail(QString("收据 %1 存不进数据库").arg(m.receiptNo));
      ++c.stored;
      if (!tick("收据", c.read)) return false;
    }
    // The lines look for their headers as they are stored.
    if (!loader.Finish()) return fail("收据存不进数据库");
    return finished(rows);
  }

  bool lines() {
    QStringList columns{"index", "ReceiptNO", "Product",  "ProUnit",
                        "Price", "Num",       "SubTotal", "Remark"};
    // Positions 8 to 16 hold Money9 down to Money1, so d.money gets Money9 first.
    for (int i = 9; i >= 1; --i) columns << QString("Money%1").arg(i);
    QString why;
    OldRows rows(file_, "tb_ReceiptDetail", columns, &why);
    if (!rows.ok()) return fail(why);
    TableCount& c = count("tb_ReceiptDetail");
    ReceiptStore::LineLoader loader;
    while (rows.Next()) {
      ++c.read;
      ReceiptStore::ReceiptDetail d;
      d.index = int(rows.Key(0).value_or(0));
      d.product = rows.Text(2);
      d.unit = rows.Text(3);
      QString bad;
      d.price = double(rows.Cents(4, &bad).value_or(0)) / 100.0;
      d.num = rows.Number(5);
      // The subtotal is kept both as a double and as Money::CentsText of the same cents, so the
      // two agree.
      const qint64 sub = rows.Cents(6, &bad).value_or(0);
      d.subTotal = double(sub) / 100.0;
      d.subTotalText = Money::CentsText(sub);
      d.remark = rows.Text(7);
      for (int i = 8; i < 17; ++i) d.money << rows.Text(i);
      const QString no = rows.Text(1);
      // Each line goes to the loader with its receipt number; matching the line to a header is
      // left to the loader.
      if (!loader.Add(no, d)) return fail(QString("收据 %1 的明细存不进数据库").arg(no));
      ++c.stored;
      if (!tick("收据明细", c.read)) return false;
    }
    if (!loader.Finish()) return fail("收据明细存不进数据库");
    return finished(rows);
  }
};

// Stored receipts are read this many at a time, so that a large store costs
// no more memory than a small one.
constexpr int kStoredPage = 5000;

// Walks the stored receipts after the one with ID `after` in the order of
// their IDs, a page at a time; `see` gets each row (ID, ReceiptNO, TotalMoney)
// and `after` ends as the last ID seen. False when a page cannot be read.
bool ForEachStoredReceipt(qint64& after, const std::function<bool(const DataSet&)>& see) {
  // Each page follows the IDs above `after`, so no row is read twice; with 12000 rows the pages
  // hold 5000, 5000 and 2000, and the short page ends the walk.
  for (;;) {
    DataSet ds;
    Database::GetQuery(ds,
                       QString("select ID, ReceiptNO, TotalMoney from tb_ReceiptMain where ID > ? "
                               "order by ID limit %1")
                           .arg(kStoredPage),
                       {after});
    if (!ds.Active()) return false;
    int rows = 0;
    for (; !ds.Eof(); ds.Next(), ++rows) {
      // `after` moves before `see` is asked, so when `see` stops the walk, `after` names the row
      // that stopped it.
      after = ds.Value(0).toLongLong();
      if (!see(ds)) return false;
    }
    // A store of exactly 5000 rows costs one more query, which comes back empty.
    if (rows < kStoredPage) return true;
  }
}

}  // namespace

QString Report::Text() const {
  QStringList out;
  out << "旧版数据导入报告" << QString("旧版数据文件：%1").arg(oldFile);
  // movedFrom is set only when the old file was renamed aside to make room for the new database
  // file.
  if (!movedFrom.isEmpty())
    out << QString("（原来是 %1，为新的数据库文件改名，内容未变）").arg(movedFrom);
  out << QString("文件校验值（SHA-256）：%1").arg(sha256) << QString() << "表\t读出行数\t导入行数";
  for (const TableCount& c : tables)
    out << QString("%1\t%2\t%3").arg(c.table).arg(c.read).arg(c.stored);
  out << QString() << QString("收据金额合计（旧文件）：%1").arg(Money::CentsText(oldTotalCents))
      << QString("收据金额合计（导入后）：%1").arg(Money::CentsText(newTotalCents))
      << QString("下一张新收据的号码：%1").arg(nextNumber);
  if (!settings.isEmpty()) {
    out << QString() << "带入的旧版设置：";
    for (const QString& s : settings) out << "  " + s;
  }
  if (!asTheyWere.isEmpty()) {
    out << QString() << "以下收据不符合现在的规则，按原样导入：";
    for (const QString& s : asTheyWere) out << "  " + s;
  }
  out << QString()
      << (notTaken.isEmpty() ? QString("没有未导入的内容。") : QString("未导入或有变化的内容："));
  for (const QString& s : notTaken) out << "  " + s;
  return out.join('\n') + '\n';
}

Result Import(const QString& path, const Progress& progress) {
  Result result;
  Report& report = result.report;
  report.oldFile = QFileInfo(path).absoluteFilePath();
  // Each refusal returns the report as gathered so far, with ok still false.
  auto refuse = [&](const QString& why) {
    result.refusal = why;
    return result;
  };
  QString why;
  auto file = AccessFile::Open(path, &why);
  if (!file) return refuse(why);
  // This hash of the opened file goes into both the report and the audit entry.
  report.sha256 = Sha256Of(path);
  const auto survey = SurveyOldFile(*file, &why, [&](const QString& table, qint64 rows) {
    return !progress || progress("检查 " + table, rows);
  });
  if (!survey) return refuse(why);
  // Twins refuse first, since the store could hold only one of each.
  if (!survey->numberTwins.isEmpty())
    return refuse(QString("旧文件中有只差字母大小写（或重复）的收据号：%"
                          "1。数据库中的收据号不分大小写，不能都保存")
                      .arg(Named(survey->numberTwins)));
  // The store keeps numbers unique in any letter case: one that clashes
  // with a stored receipt refuses the whole file. The last stored ID read
  // marks where the imported receipts start.
  OldReceiptNumbers& numbers = *survey->receiptNumbers;
  // Starting from 0 reads every stored receipt; afterwards lastStored is the highest stored ID,
  // where the total after the commit begins.
  qint64 lastStored = 0;
  if (!ForEachStoredReceipt(lastStored,
                            [&](const DataSet& ds) { return numbers.AddStored(ds.AsString(1)); }))
    return refuse("读不出数据库中已有的收据号，未导入任何数据");
  qint64 clashCount = 0;
  const QStringList clashes = numbers.Clashes(kNamedAtMost, &clashCount);
  // A failed scratch write refuses here, before clashCount is used.
  if (!numbers.error().isEmpty()) return refuse(numbers.Failure());
  if (clashCount > 0)
    return refuse(
        QString("以下收据号在数据库中已有，未导入任何数据：%1").arg(Named(clashes, clashCount)));

  report.oldTotalCents = survey->totalCents;
  // Each receipt that comes over against today's rules, with why.
  QList<std::pair<QString, QString>> asTheyWere;
  // The report lists these in this order: receipts without lines, totals unlike their lines, then
  // lines without a header.
  for (const QString& no : survey->withoutLines) asTheyWere.append({no, "没有明细"});
  for (const QString& no : survey->totalUnlikeLines)
    asTheyWere.append({no, "合计金额与明细之和不同"});
  for (const QString& no : survey->linesWithoutReceipt)
    asTheyWere.append({no, "只有明细，没有收据表头"});
  for (const auto& [no, why] : asTheyWere) report.asTheyWere << QString("%1：%2").arg(no, why);
  for (const QString& s : survey->notAmounts) report.notTaken << s + "，按 0 保存";

  // The file kind grows by about the old file's size, and its journal holds
  // as much again until the commit.
  if (Database::CurrentKind() == Database::kAccess) {
    const QStorageInfo disk(AppPaths::dataDir());
    // Example: a 300 MB old file needs 600 MB free; a disk whose free space cannot be read is not
    // checked.
    const qint64 need = 2 * QFileInfo(path).size();
    if (disk.isValid() && disk.bytesAvailable() < need)
      return refuse(
          QString("磁盘空间不足：导入约需 %1 MB，数据文件夹所在的磁盘只剩 %2 MB，未导入任何数据")
              .arg(double(need) / 1048576.0, 0, 'f', 1)
              .arg(double(disk.bytesAvailable()) / 1048576.0, 0, 'f', 1));
  }
  const Database::BulkLoad bulk;
  Database::Transaction tx;
  // Every refusal from here on returns before CommitQuietly, so nothing of the import gets
  // committed.
  if (!tx.ok()) return refuse("数据库事务开始失败，未导入任何数据");
  Importer importer(*file, report, progress);
  // failure already names what stopped the run, or says 已取消.
  if (!importer.Run()) return refuse(importer.failure + "，未导入任何数据");
  QStringList counts;
  for (const TableCount& c : report.tables) counts << QString("%1 %2").arg(c.table).arg(c.stored);
  // The log marks them, where no desk can rewrite it, for the data check.
  for (const auto& [no, why] : asTheyWere)
    if (!AuditLog::Record(AuditLog::kImportedAsItWas, no, why))
      return refuse("操作日志写不进数据库，未导入任何数据");
  // The audit entries sit in the same transaction, so they commit only with the data; the summary
  // holds the path, the stored count per table and the hash.
  if (!AuditLog::Record(
          AuditLog::kImportOld, QString(),
          QString("%1；%2；SHA-256 %3").arg(report.oldFile, counts.join("，"), report.sha256)))
    return refuse("操作日志写不进数据库，未导入任何数据");
  QString error;
  if (!tx.CommitQuietly(&error)) return refuse("保存失败，未导入任何数据：" + error);
  // The imported receipts' totals as the store holds them now, by the one
  // money rule; a receipt another desk stored meanwhile is not theirs.
  const bool summed = ForEachStoredReceipt(lastStored, [&](const DataSet& ds) {
    // Only numbers the old file held exactly are counted; the stored amount goes to cents by the
    // same money rule, so 12.5 adds 1250.
    if (numbers.Holds(ds.AsString(1)))
      report.newTotalCents += Money::MoneyCents(ds.Value(2).toDouble());
    return true;
  });
  // A failed walk leaves the import committed and only marks the total as incomplete.
  if (!summed)
    report.notTaken
        << "导入已完成，但导入后的收据金额合计没能读完，上面的合计不全；请用“检查数据”核对";
  // The old Config.ini and templates beside the old file: the settings come
  // over, the templates (another report program's format) are named.
  const QDir folder = QFileInfo(path).absoluteDir();
  // The settings file is looked for beside the old file; a failed carry is noted, and the import
  // stays done.
  const QStringList ini = folder.entryList({"Config.ini"}, QDir::Files);
  if (!ini.isEmpty()) {
    QString failed;
    if (const auto carried = OldConfig::CarryOver(folder.filePath(ini.first()), &failed)) {
      report.settings = carried->taken;
      report.notTaken << carried->left;
    } else {
      report.notTaken << failed;
    }
  }
  // Each .fr3 file in the Template folder is only named in the report.
  for (const QString& t : QDir(folder.filePath("Template")).entryList({"*.fr3"}, QDir::Files))
    report.notTaken
        << QString("旧版报表模板 %1：另一报表程序的格式，无法读取；仍用本程序的模板").arg(t);
  // The next new receipt numbers on above the imported ones of its series.
  ReceiptNumber::HighestRunningPart highest(Config::String(Config::Key::ReceiptNOPreCustom),
                                            Config::String(Config::Key::ReceiptNOPreDate));
  // Every old number is shown to highest, which works from the current prefix settings.
  numbers.ForEachNumber([&](const QString& no) {
    highest.See(no);
    return true;
  });
  const QString running = highest.Above(ReceiptNumber::GetReceiptNOBeginNum());
  // The begin number is written only when it changes.
  if (running != ReceiptNumber::GetReceiptNOBeginNum())
    Config::Set(Config::Key::ReceiptNOBeginNum, running);
  // Read from the store after every change above, so the report shows the number the store gives
  // next.
  report.nextNumber = ReceiptStore::NextFreeReceiptNO();
  result.ok = true;
  return result;
}

}  // namespace OldImport
