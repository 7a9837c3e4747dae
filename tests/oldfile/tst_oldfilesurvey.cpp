/*
 * Checks SurveyOldFile against old-version files written by the Jet fixture writer. For each
 * amount style, it compares row counts per table and the receipt total in cents with the JSON rows
 * the writer saved beside the file, and checks which receipts are named as breaking today's rules.
 * Files lacking the old tables must make the survey fail, with a reason that names what is
 * missing. A progress callback that returns false must stop the survey with the cancel text. Each
 * test opens the file with AccessFile::Open first and then hands it to SurveyOldFile.
 */
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "JetFixture.h"

#include "AccessFile.h"
#include "Money.h"
#include "OldFileSurvey.h"
#include "OldTables.h"

// The first reading of an old version's file: its rows counted per table,
// its receipt totals summed to the cent, the receipts today's rules would
// refuse named, and the files that are not the old version's refused with
// the tables they lack.
class TestOldFileSurvey : public QObject {
  Q_OBJECT
 private slots:
  void countsAndTotalsAsWritten_data();
  void countsAndTotalsAsWritten();
  void otherFilesAreRefused_data();
  void otherFilesAreRefused();
  void cancelStopsTheSurvey();

 private:
  QTemporaryDir tmp_;
  // Fixtures are written into this test's temporary folder, so each run reads freshly written
  // files; callers treat an empty path as a failed write.
  QString writeFixture(const QString& name, const QStringList& options) {
    return WriteJetFixture(tmp_.filePath(name), options);
  }
};

void TestOldFileSurvey::countsAndTotalsAsWritten_data() {
  QTest::addColumn<QString>("style");
  QTest::newRow("Currency amounts") << "currency";
  QTest::newRow("Double amounts, names in other case") << "double";
}

void TestOldFileSurvey::countsAndTotalsAsWritten() {
  QFETCH(QString, style);
  const QString json = tmp_.filePath(style + ".json");
  // --expected makes the writer also save the rows it wrote as JSON, keyed by table name, and the
  // counts and totals below are compared with that JSON.
  const QString path = writeFixture(style + ".mdb", {"--style", style, "--expected", json});
  QVERIFY(!path.isEmpty());
  QFile f(json);
  QVERIFY(f.open(QIODevice::ReadOnly));
  const QJsonObject expected = QJsonDocument::fromJson(f.readAll()).object();

  QString why;
  auto file = AccessFile::Open(path, &why);
  QVERIFY2(file, qPrintable(why));
  const auto survey = SurveyOldFile(*file, &why);
  QVERIFY2(survey, qPrintable(why));
  // There is exactly one count per name in OldTables::Names, with no extra tables and none
  // missing.
  QCOMPARE(survey->counts.size(), OldTables::Names().size());
  for (const QString& table : OldTables::Names())
    QCOMPARE(survey->Rows(table), expected[table].toArray().size());

  // Each receipt's amount is turned into cents before summing, so the comparison with totalCents
  // is exact integer equality, not a floating-point one.
  qint64 total = 0;
  QStringList numbers;
  for (const QJsonValue& r : expected["tb_ReceiptMain"].toArray()) {
    total += Money::MoneyCents(r["TotalMoney"].toString().toDouble());
    numbers << r["ReceiptNO"].toString();
  }
  QCOMPARE(survey->totalCents, total);
  // The fixed text pins the fixture's total on its own, so a change that moved the JSON and the
  // survey together would still be caught.
  QCOMPARE(Money::CentsText(survey->totalCents), QString("12346944.65"));
  QStringList walked;
  // Returning true keeps ForEachNumber going; the walk must yield the numbers in the same order as
  // the file's receipt rows in the JSON.
  QVERIFY(survey->receiptNumbers->ForEachNumber([&](const QString& no) {
    walked << no;
    return true;
  }));
  QCOMPARE(walked, numbers);
  QCOMPARE(survey->receiptNumbers->headers(), qint64(numbers.size()));
  // These lists are the receipts the fixture plants: one with no lines, one whose total differs
  // from its lines, and two numbers that differ only in letter case.
  QCOMPARE(survey->withoutLines, QStringList{"NO20240102001"});
  QCOMPARE(survey->totalUnlikeLines, QStringList{"NO20240103001"});
  QCOMPARE(survey->numberTwins, (QStringList{"ab001", "AB001"}));
  QVERIFY(survey->linesWithoutReceipt.isEmpty());
  QVERIFY(survey->notAmounts.isEmpty());
}

void TestOldFileSurvey::otherFilesAreRefused_data() {
  QTest::addColumn<QString>("file");
  QTest::addColumn<QStringList>("says");
  QTest::newRow("a file of another program")
      << "types" << QStringList{"不是旧版收据系统的数据文件", "tb_User", "tb_ReceiptDetail"};
  QTest::newRow("a file Access wrote")
      << "fixture:DateTestDatabase.mdb" << QStringList{"缺少表", "tb_Student", "tb_ReCheck"};
}

void TestOldFileSurvey::otherFilesAreRefused() {
  QFETCH(QString, file);
  QFETCH(QStringList, says);
  // A "fixture:" prefix names a checked-in file under the source tree (mid(8) drops the prefix);
  // any other name is written fresh with --types.
  const QString path = file.startsWith("fixture:")
                           ? QStringLiteral(VESMOR_SOURCE_DIR "/tests/fixtures/jet/") + file.mid(8)
                           : writeFixture(file + ".mdb", {"--types"});
  QString why;
  auto opened = AccessFile::Open(path, &why);
  QVERIFY2(opened, qPrintable(why));
  // Opening has to succeed, so the refusal being checked comes from the survey and not from
  // AccessFile.
  QVERIFY(!SurveyOldFile(*opened, &why));
  // The reason must contain every expected fragment: the refusal wording and each missing table's
  // name.
  for (const QString& s : says) QVERIFY2(why.contains(s), qPrintable(why));
}

void TestOldFileSurvey::cancelStopsTheSurvey() {
  const QString path = writeFixture("cancel.mdb", {});
  QString why;
  auto file = AccessFile::Open(path, &why);
  QVERIFY2(file, qPrintable(why));
  QStringList told;
  // The callback records each table it is told about and returns false once three are recorded, so
  // the survey stops after the third table in its reading order.
  const auto survey = SurveyOldFile(*file, &why, [&](const QString& table, qint64) {
    told << table;
    return told.size() < 3;
  });
  QVERIFY(!survey);
  QCOMPARE(why, QString("已取消"));
  QCOMPARE(told, (QStringList{"tb_User", "tb_Setting", "tb_PrintSetting"}));
}

QTEST_GUILESS_MAIN(TestOldFileSurvey)
#include "tst_oldfilesurvey.moc"
