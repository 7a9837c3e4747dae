/*
 * Imports old-version Data.mdb files written by the Jet fixture writer through OldImport::Import
 * into a fresh temporary store. It then compares the store with the JSON rows the writer saved:
 * name lists, students, products, users, settings, print settings, receipts, their lines, the
 * totals and the next receipt number. Refusals are checked to leave every listed table's rows and
 * the source file's bytes as they were. These cover letter-case twins, numbers already stored, a
 * foreign file, an .accdb, a cancel and a full disk. Each test sets up TempData and TestUi and
 * opens the connection before it imports.
 */
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "../oldfile/JetFixture.h"
#include "Database.h"
#include "Isolated.h"
#include "LoginState.h"
#include "LoginUsers.h"
#include "Money.h"
#include "NameListStore.h"
#include "OldImport.h"
#include "PrintSettingStore.h"
#include "ReceiptCheck.h"
#include "ReceiptStore.h"
#include "SettingsFile.h"
#include "TestSupport.h"

// An old version's Data.mdb written by the fixture writer, imported into a
// fresh store and compared table by table and total by total with the rows it
// was written from; and every refusal leaves the store as it was.
class TestOldImport : public QObject {
  Q_OBJECT
 private slots:
  // Runs before every test function, so each import happens with an administrator logged in.
  void init() { LoginState::Set("admin", "管理员", "管理员"); }
  void importsEveryTableAsWritten_data();
  void importsEveryTableAsWritten();
  void refusalsWriteNothing_data();
  void refusalsWriteNothing();
  void oldSettingsComeOver();
  void smallDiskIsRefused();
  void manyReceiptsBesideStoredOnes();

 private:
  QTemporaryDir tmp_;
  QString writeFixture(const QString& name, const QStringList& options) {
    return WriteJetFixture(tmp_.filePath(name), options);
  }
  // A SHA-256 of the whole file, taken before and after an import to show the source was only
  // read; it is empty if the file cannot be opened.
  static QByteArray hashOf(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
  }
  // A JSON null, which is a field the writer left empty, compares as an empty string; numbers and
  // other values become their QVariant text.
  static QString text(const QJsonValue& v) {
    return v.isNull() ? QString("") : v.toVariant().toString();
  }
  // Every table's rows, as one text, to see that a refusal changed nothing.
  static QString storeContents() {
    // Each listed table is read ordered by its first column, and every row becomes a "table:
    // a|b|c" line, so two snapshots are equal only if no row was added, removed or changed.
    QStringList out;
    for (const char* t : {"tb_User", "tb_Setting", "tb_PrintSetting", "tb_School", "tb_Major",
                          "tb_Teacher", "tb_StudyTime", "tb_ProductUnit", "tb_PayType",
                          "tb_Accountant", "tb_ReCheck", "tb_Cashier", "tb_Remark", "tb_Product",
                          "tb_Student", "tb_ReceiptMain", "tb_ReceiptDetail"}) {
      DataSet ds;
      Database::GetQuery(ds, QString("select * from %1 order by 1").arg(t));
      for (; !ds.Eof(); ds.Next()) {
        QStringList row;
        for (int c = 0; c < ds.FieldNames().size(); ++c) row << ds.AsString(c);
        out << QString(t) + ": " + row.join('|');
      }
    }
    return out.join('\n');
  }
};

void TestOldImport::importsEveryTableAsWritten_data() {
  QTest::addColumn<QString>("style");
  QTest::newRow("Currency, AutoNumber, Memo") << "currency";
  QTest::newRow("Double, Long keys, names in other case") << "double";
}

void TestOldImport::importsEveryTableAsWritten() {
  QFETCH(QString, style);
  TempData data;
  TestUi ui;
  QVERIFY(Database::OpenConnection(3, QString()));
  const QString json = tmp_.filePath(style + ".json");
  // --without-twins leaves out the two receipt numbers that differ only in letter case, which
  // would otherwise make the import refuse (see the "twins" row below).
  const QString path =
      writeFixture(style + ".mdb", {"--style", style, "--without-twins", "--expected", json});
  QVERIFY(!path.isEmpty());
  QFile f(json);
  QVERIFY(f.open(QIODevice::ReadOnly));
  const QJsonObject old = QJsonDocument::fromJson(f.readAll()).object();
  // The hash is taken before the import, so comparing it afterwards shows the import never wrote
  // to the old file.
  const QByteArray before = hashOf(path);
  // Numbering of the "NO" series without a date part, behind the old numbers.
  SettingsFile::WriteIniString("Main", "ReceiptNOPreCustom", "NO", kConfigIni);
  SettingsFile::WriteIniString("Main", "ReceiptNOPreDate", "0", kConfigIni);
  SettingsFile::WriteIniString("Main", "ReceiptNOBeginNum", "0000001", kConfigIni);

  const OldImport::Result result = OldImport::Import(path);
  // On failure, the refusal text is printed as the reason.
  QVERIFY2(result.ok, qPrintable(result.refusal));
  QCOMPARE(hashOf(path), before);

  // Every table: read as many rows as the file has, stored as many.
  const OldImport::Report& report = result.report;
  // There is one TableCount per table the writer filled, and each table must store as many rows as
  // it read, so nothing is dropped silently.
  QCOMPARE(report.tables.size(), old.size());
  for (const OldImport::TableCount& c : report.tables) {
    QCOMPARE(c.read, old[c.table].toArray().size());
    QCOMPARE(c.stored, c.read);
  }

  // The name lists: the old entries after the store's own, in the old order;
  // students name the same school, course, teacher and study time as before.
  QHash<QString, QHash<qint64, QString>> names;  // by list, old ID to name
  // names maps each list's old IDs to names, so the student check below can resolve the old
  // SchoolID, MajorID and other IDs without relying on the IDs the store gave the entries.
  for (NameList list : NameListStore::All()) {
    const QString table = NameListStore::TableName(list);
    QStringList want;
    for (const QJsonValue& r : old[table].toArray()) {
      want << text(r["Name"]);
      names[table].insert(r["ID"].toInteger(), text(r["Name"]));
    }
    const QStringList got =
        Database::GetStringList(QString("select Name from %1 order by ID").arg(table));
    // Only the tail is compared, because the store's own entries come first: with 5 names stored
    // and 3 wanted, mid(2) takes exactly the last three.
    QCOMPARE(got.mid(got.size() - want.size()), want);
  }
  // Each student is found by card number in vb_Student; its four names must be the ones its old
  // IDs pointed to, which shows the links were rebuilt and not copied as numbers.
  for (const QJsonValue& r : old["tb_Student"].toArray()) {
    DataSet ds;
    Database::GetQuery(
        ds,
        "select SchoolName, MajorName, TeacherName, StudyTimeName, StudentName, Sex, Phone, "
        "QQ, IDcard, Addr from vb_Student where StudentCardNo = ?",
        {text(r["StudentCardNo"])});
    QVERIFY(!ds.Eof());
    const QStringList want{names["tb_School"].value(r["SchoolID"].toInteger()),
                           names["tb_Major"].value(r["MajorID"].toInteger()),
                           names["tb_Teacher"].value(r["TeacherID"].toInteger()),
                           names["tb_StudyTime"].value(r["StudyTimeID"].toInteger()),
                           text(r["StudentName"]),
                           text(r["Sex"]),
                           text(r["Phone"]),
                           text(r["QQ"]),
                           text(r["IDcard"]),
                           text(r["Addr"])};
    QStringList got;
    for (int c = 0; c < want.size(); ++c) got << ds.AsString(c);
    QCOMPARE(got, want);
  }
  // The row carrying old ID 99 must show up in the report's notTaken list rather than vanish.
  QVERIFY(report.notTaken.join('\n').contains("旧编号 99"));

  for (const QJsonValue& r : old["tb_Product"].toArray()) {
    DataSet ds;
    Database::GetQuery(ds, "select Code, Unit, Price, Remark from tb_Product where Name = ?",
                       {text(r["Name"])});
    QVERIFY(!ds.Eof());
    // Prices are compared in cents, so a Currency value and a Double value that round to the same
    // cent count as equal.
    QCOMPARE(ds.AsString(0), text(r["Code"]));
    QCOMPARE(ds.AsString(1), text(r["Unit"]));
    QCOMPARE(Money::MoneyCents(ds.Value(2).toDouble()),
             Money::MoneyCents(text(r["Price"]).toDouble()));
    QCOMPARE(ds.AsString(3), text(r["Remark"]));
  }

  // Users log in with their old passwords, which are nowhere in the clear.
  for (const QJsonValue& r : old["tb_User"].toArray()) {
    // Only users whose old Status is 有效 may log in, with their old password, and they keep their
    // real name and power.
    const auto login = LoginUsers::CheckLogin(text(r["UserName"]), text(r["PWD"]));
    QCOMPARE(login.has_value(), text(r["Status"]) == "有效");
    if (login) {
      QCOMPARE(login->realName, text(r["RealName"]));
      QCOMPARE(login->power, text(r["Power"]));
    }
  }
  // Every stored PWD is checked against every old password, so no stored value contains anyone's
  // cleartext; empty old passwords are skipped, because every string contains the empty string.
  for (const QString& pwd : Database::GetStringList("select PWD from tb_User"))
    for (const QJsonValue& r : old["tb_User"].toArray())
      if (!text(r["PWD"]).isEmpty()) QVERIFY(!pwd.contains(text(r["PWD"])));
  // The report text must not echo a fixture password either.
  QVERIFY(!report.Text().contains("pass'word"));

  QCOMPARE(
      Database::GetStringList("select Content from tb_Setting where Item = ?", {"SchoolMotto"}),
      QStringList{"学而时习之"});
  // After the import, direct login is not turned on.
  QVERIFY(!LoginUsers::GetDirectLogin());
  const auto print = PrintSettingStore::Load();
  QVERIFY(print);
  const QJsonObject ps = old["tb_PrintSetting"].toArray().first().toObject();
  QCOMPARE(print->logo, text(ps["Logo"]));
  QCOMPARE(print->receiptTitle, text(ps["ReceiptTitle"]));
  QCOMPARE(print->rightRemark, text(ps["RightRemark"]));
  QCOMPARE(print->bottomRemark, text(ps["BottomRemark"]));
  // The logo is stored in the print settings and is also named among what did not come over.
  QVERIFY(report.notTaken.join('\n').contains(text(ps["Logo"])));

  // Receipts and every line as stored, the rule breakers among them.
  qint64 total = 0;
  // Each header is read back by its number; TotalMoney is compared as formatted money text and
  // summed in cents for the total checks below.
  for (const QJsonValue& r : old["tb_ReceiptMain"].toArray()) {
    const QString no = text(r["ReceiptNO"]);
    const auto header = ReceiptStore::ReadHeader(no);
    QVERIFY2(header, qPrintable(no));
    QCOMPARE(header->receiptDate, text(r["ReceiptDate"]));
    QCOMPARE(header->cardNo, text(r["CardNo"]));
    QCOMPARE(header->payType, text(r["PayType"]));
    QCOMPARE(header->accountant, text(r["Accountant"]));
    QCOMPARE(header->recheck, text(r["Recheck"]));
    QCOMPARE(header->cashier, text(r["Cashier"]));
    QCOMPARE(header->totalMoney, Money::FormatMoney(text(r["TotalMoney"]).toDouble()));
    QCOMPARE(header->totalMoneyBig, text(r["TotalMoneyBig"]));
    QCOMPARE(header->remark, text(r["Remark"]));
    total += Money::MoneyCents(text(r["TotalMoney"]).toDouble());
  }
  for (const QJsonValue& r : old["tb_ReceiptDetail"].toArray()) {
    DataSet ds;
    QString sql = "select Product, ProUnit, Price, Num, SubTotal, Remark";
    // The columns are selected from Money9 down to Money1, so Money i sits at column 6+9-i: Money9
    // at 6, Money1 at 14.
    for (int i = 9; i >= 1; --i) sql += QString(", Money%1").arg(i);
    // index is quoted because it is an SQL keyword; a line is identified by its receipt number
    // together with its index.
    Database::GetQuery(ds, sql + " from tb_ReceiptDetail where ReceiptNO = ? and \"index\" = ?",
                       {text(r["ReceiptNO"]), r["index"].toInteger()});
    QVERIFY2(!ds.Eof(), qPrintable(text(r["ReceiptNO"])));
    QCOMPARE(ds.AsString(0), text(r["Product"]));
    QCOMPARE(ds.AsString(1), text(r["ProUnit"]));
    QCOMPARE(Money::MoneyCents(ds.Value(2).toDouble()),
             Money::MoneyCents(text(r["Price"]).toDouble()));
    // Num is a quantity, not money, so it is compared as a plain double.
    QCOMPARE(ds.Value(3).toDouble(), text(r["Num"]).toDouble());
    QCOMPARE(Money::MoneyCents(ds.Value(4).toDouble()),
             Money::MoneyCents(text(r["SubTotal"]).toDouble()));
    QCOMPARE(ds.AsString(5), text(r["Remark"]));
    for (int i = 9; i >= 1; --i)
      QCOMPARE(ds.AsString(6 + 9 - i), text(r[QString("Money%1").arg(i)]));
  }
  // Both totals must equal the JSON's cent sum: what the old file held and what the store now
  // holds for these receipts.
  QCOMPARE(report.oldTotalCents, total);
  QCOMPARE(report.newTotalCents, total);
  // The two receipts the survey flags (one with no lines, one whose total differs from its lines)
  // must be named as taken over as they were.
  const QString said = report.asTheyWere.join('\n');
  QVERIFY(said.contains("NO20240102001") && said.contains("NO20240103001"));
  QVERIFY(report.Text().contains(Money::CentsText(total)));
  // The report and the store must agree on the next free number, and it must follow the old
  // numbers under the NO series set above.
  QCOMPARE(report.nextNumber, QString("NO21010203002"));
  QCOMPARE(ReceiptStore::NextFreeReceiptNO(), QString("NO21010203002"));
  // The import must write exactly one audit entry, not one per table.
  QCOMPARE(Database::GetStringList("select count(*) from tb_AuditLog where Action = ?",
                                   {"导入旧版数据"}),
           QStringList{"1"});

  // The data check names the receipts that came over as they were as such,
  // apart from its findings; a receipt broken after the move is a finding.
  QString intact;
  // This picks a receipt that was not taken over as it was; deleting its lines then creates a
  // fresh fault for the check to find.
  for (const QJsonValue& r : old["tb_ReceiptMain"].toArray())
    if (!said.contains(text(r["ReceiptNO"]))) intact = text(r["ReceiptNO"]);
  QVERIFY(!intact.isEmpty());
  QVERIFY(Database::UpdateSql("delete from tb_ReceiptDetail where ReceiptNO = ?", {intact}));
  bool read = false;
  QStringList imported;
  // read reports whether the check could read the store; imported collects the receipts known to
  // have been taken over as they were.
  const QString problems = ReceiptCheck::FindProblems(&read, &imported).join('\n');
  QVERIFY(read);
  for (const char* no : {"NO20240102001", "NO20240103001"}) {
    QVERIFY2(!problems.contains(no), qPrintable(problems));
    QVERIFY2(imported.join('\n').contains(no), qPrintable(imported.join('\n')));
  }
  QVERIFY(imported.join('\n').contains("按原样导入"));
  // The receipt broken after the move is reported like any other finding, in the "no lines"
  // wording.
  QVERIFY2(problems.contains(QString("收据 %1 没有明细").arg(intact)), qPrintable(problems));
}

void TestOldImport::refusalsWriteNothing_data() {
  QTest::addColumn<QString>("file");
  QTest::addColumn<QString>("says");
  QTest::newRow("numbers in two letter cases") << "twins"
                                               << "ab001、AB001";
  QTest::newRow("numbers already stored") << "again"
                                          << "NO20240101001";
  QTest::newRow("another program's file") << "types"
                                          << "缺少表";
  QTest::newRow("an .accdb") << "accdb"
                             << ".accdb";
  QTest::newRow("cancelled while storing") << "cancel"
                                           << "已取消";
}

void TestOldImport::refusalsWriteNothing() {
  QFETCH(QString, file);
  QFETCH(QString, says);
  TempData data;
  TestUi ui;
  QVERIFY(Database::OpenConnection(3, QString()));
  QString path;
  // Each row picks its own file; "twins" uses the default fixture, which includes the two numbers
  // that differ only in case.
  if (file == "twins") path = writeFixture("twins.mdb", {});
  if (file == "again" || file == "cancel") path = writeFixture(file + ".mdb", {"--without-twins"});
  if (file == "types") path = writeFixture("types.mdb", {"--types"});
  if (file == "accdb")
    path = QStringLiteral(VESMOR_SOURCE_DIR "/tests/fixtures/jet/ASampleDatabase.accdb");
  QVERIFY(!path.isEmpty());
  // "again" imports the file once first, so the second import clashes with numbers already stored,
  // such as NO20240101001.
  if (file == "again") QVERIFY(OldImport::Import(path).ok);
  // The snapshot and hash are taken after any first import, so only the refused import's effect is
  // measured.
  const QString contents = storeContents();
  const QByteArray before = hashOf(path);
  OldImport::Progress progress;
  // The callback returns false only at the receipts step, so the cancel comes after earlier steps
  // have run, and the store must still be unchanged.
  if (file == "cancel") progress = [](const QString& step, qint64) { return step != "收据"; };
  const OldImport::Result result = OldImport::Import(path, progress);
  QVERIFY(!result.ok);
  QVERIFY2(result.refusal.contains(says), qPrintable(result.refusal));
  // A refusal must leave every listed table and the source file exactly as they were.
  QCOMPARE(storeContents(), contents);
  QCOMPARE(hashOf(path), before);
}

void TestOldImport::oldSettingsComeOver() {
  TempData data;
  TestUi ui;
  QVERIFY(Database::OpenConnection(3, QString()));
  // Data.mdb is placed with Config.ini and Template beside it, and the import picks up both from
  // that folder.
  const QString folder = tmp_.filePath("settings");
  QVERIFY(QDir().mkpath(folder + "/Template"));
  QVERIFY(!writeFixture("settings/Data.mdb", {"--without-twins"}).isEmpty());
  QFile ini(folder + "/Config.ini");
  QVERIFY(ini.open(QIODevice::WriteOnly));
  // GB18030, as the old version wrote it: 收 is CA D5, 据 is BE DD.
  ini.write(
      "[Main]\r\nReceiptNOPreCustom=\xCA\xD5\xBE\xDD\r\nReceiptNOPreDate=0\r\n"
      "ReceiptNOBeginNum=0042\r\nReceiptTemplateIndex=2\r\nStatShowStyle=3\r\n"
      "OldOnlyKey=kept\r\nDatabaseKind=pgsql\r\n[mssql]\r\nDataSource=server1\r\n"
      "Password=0A1B2C3D\r\n");
  ini.close();
  QFile(folder + "/Template/收据.fr3").open(QIODevice::WriteOnly);
  // The current DatabaseKind is kept, so the old file's DatabaseKind=pgsql must not replace it.
  const QString kindBefore = SettingsFile::ReadIniString("Main", "DatabaseKind", "", kConfigIni);

  const OldImport::Result result = OldImport::Import(folder + "/Data.mdb");
  QVERIFY2(result.ok, qPrintable(result.refusal));
  // The GB18030 prefix must be decoded into the text 收据.
  QCOMPARE(SettingsFile::ReadIniString("Main", "ReceiptNOPreCustom", "", kConfigIni),
           QString("收据"));
  QCOMPARE(SettingsFile::ReadIniString("Main", "ReceiptTemplateIndex", "", kConfigIni),
           QString("2"));
  QCOMPARE(SettingsFile::ReadIniString("Main", "StatShowStyle", "", kConfigIni), QString("3"));
  // Keys the current settings do not use still come over as they were.
  QCOMPARE(SettingsFile::ReadIniString("Main", "OldOnlyKey", "", kConfigIni), QString("kept"));
  QCOMPARE(SettingsFile::ReadIniString("mssql", "DataSource", "", kConfigIni), QString("server1"));
  // The mssql password is not copied; the report names the key but never its value.
  QCOMPARE(SettingsFile::ReadIniString("mssql", "Password", "", kConfigIni), QString());
  QCOMPARE(SettingsFile::ReadIniString("Main", "DatabaseKind", "", kConfigIni), kindBefore);
  // With ReceiptNOPreDate=0, the next number is the prefix followed by the begin number: 收据 +
  // 0042.
  QCOMPARE(result.report.nextNumber, QString("收据0042"));
  const QString text = result.report.Text();
  QVERIFY(text.contains("Main/ReceiptNOPreCustom = 收据"));
  QVERIFY(text.contains("mssql/Password"));
  QVERIFY(!text.contains("0A1B2C3D"));
  QVERIFY(text.contains("收据.fr3"));
}

void TestOldImport::smallDiskIsRefused() {
  // LocalFile keeps the store in a folder on disk, so it sits on the small disk that OnSmallDisk
  // provides.
  TempData data(TempData::Where::LocalFile);
  TestUi ui;
  const QString path = writeFixture("small-disk.mdb", {"--without-twins"});
  QVERIFY(!path.isEmpty());
  // The lambda runs isolated on a 1 MB disk holding data.dir(); an empty returned string means
  // success, and any other text is the failure reason.
  VERIFY_ISOLATED(Isolated::OnSmallDisk(data.dir(), 1024 * 1024, [&]() -> QString {
    if (!Database::OpenConnection(3, QString())) return "the database did not open";
    // The disk filled up to 16 KB: far less than the import needs.
    QFile filler(data.dir() + "/filler");
    if (!filler.open(QIODevice::WriteOnly)) return "cannot write the filler";
    const QByteArray block(1024, 'x');
    // Writes 1 KB blocks until a write or flush falls short, that is, until the disk is full.
    while (filler.write(block) == block.size() && filler.flush()) {
    }
    // Shrinking the filler by 16 KB frees exactly that much space for the import.
    filler.resize(filler.size() - 16 * 1024);
    filler.close();
    const QString before = storeContents();
    // The import must refuse with the disk-space message and leave the store's rows unchanged.
    const OldImport::Result result = OldImport::Import(path);
    if (result.ok) return "imported on a full disk";
    if (!result.refusal.contains("磁盘空间不足")) return "the refusal says: " + result.refusal;
    if (storeContents() != before) return "the store changed";
    // Closes the connections before leaving the isolated run.
    Database::CloseAll();
    return QString();
  }));
}

// More receipts than the store is read at a time, into a store that already
// holds receipts: the report's new total is the imported receipts' alone, and
// the same file again is refused with every clash counted, only a few named.
void TestOldImport::manyReceiptsBesideStoredOnes() {
  TempData data;
  TestUi ui;
  QVERIFY(Database::OpenConnection(3, QString()));
  const QString first = writeFixture("first.mdb", {"--without-twins"});
  QVERIFY(!first.isEmpty());
  QVERIFY(OldImport::Import(first).ok);
  // Writes 12000 receipts and 300 students with fullset.py into a store that already holds the
  // first file's receipts.
  constexpr int kReceipts = 12000;
  const QString many = WriteJetFixture(
      tmp_.filePath("many.mdb"), {"--receipts", QString::number(kReceipts), "--students", "300"},
      "fullset.py");
  QVERIFY(!many.isEmpty());

  const OldImport::Result result = OldImport::Import(many);
  QVERIFY2(result.ok, qPrintable(result.refusal));
  qint64 imported = 0, everything = 0;
  int count = 0;
  DataSet ds;
  Database::GetQuery(ds, "select ReceiptNO, TotalMoney from tb_ReceiptMain");
  for (; !ds.Eof(); ds.Next()) {
    const qint64 cents = Money::MoneyCents(ds.Value(1).toDouble());
    everything += cents;
    // The imported receipts are told apart by the "NO0" prefix of the generated numbers; the first
    // file's numbers do not start that way.
    if (ds.AsString(0).startsWith("NO0")) {
      imported += cents;
      ++count;
    }
  }
  QCOMPARE(count, kReceipts);
  QCOMPARE(result.report.newTotalCents, imported);
  QCOMPARE(result.report.oldTotalCents, imported);
  // The store also holds the first file's receipts, so the report's new total must leave them out.
  QVERIFY(everything > imported);

  const QString contents = storeContents();
  const OldImport::Result again = OldImport::Import(many);
  QVERIFY(!again.ok);
  // The refusal lists only the first clashes, joined by 、, then gives the full count as "等 12000
  // 个"; a later number such as NO00000021 is not named.
  QVERIFY2(again.refusal.contains(QString("NO00000001、NO00000002")), qPrintable(again.refusal));
  QVERIFY2(again.refusal.contains(QString("等 %1 个").arg(kReceipts)), qPrintable(again.refusal));
  QVERIFY2(!again.refusal.contains("NO00000021"), qPrintable(again.refusal));
  QCOMPARE(storeContents(), contents);
}

QTEST_GUILESS_MAIN(TestOldImport)
#include "tst_oldimport.moc"
