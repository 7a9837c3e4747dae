#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include "OldReceiptNumbers.h"

// The old file's receipt numbers kept on disk: the findings the import
// reports come out as they would from the numbers held in memory, and the
// scratch file leaves nothing in the temporary folder.
class TestOldReceiptNumbers : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void findingsInTheOrderOfTheFile();
  void clashesAreCountedAndFewNamed();
  void nothingIsLeftInTheTemporaryFolder();

 private:
  QTemporaryDir tmp_;
};

void TestOldReceiptNumbers::initTestCase() {
  QVERIFY(tmp_.isValid());
  // SQLite puts its scratch files where these say.
  qputenv("SQLITE_TMPDIR", tmp_.path().toLocal8Bit());
  qputenv("TMPDIR", tmp_.path().toLocal8Bit());
}

void TestOldReceiptNumbers::findingsInTheOrderOfTheFile() {
  QString why;
  auto numbers = OldReceiptNumbers::Create(&why);
  QVERIFY2(numbers, qPrintable(why));
  // Headers: (number, total in cents).
  const QList<std::pair<QString, qint64>> heads{
      {"N3", 300}, {"N1", 100}, {"N2", 999}, {"Ärger7", 5}, {"N4", 0}, {"ärger7", 5}, {"N5", 700}};
  // Lines in the file's order; N1's lines are split by another receipt's.
  const QList<std::pair<QString, qint64>> lines{
      {"N1", 60},  {"N3", 300}, {"N1", 40},    {"N2", 500},   {"Z9", 1},
      {"N2", 500}, {"A0", 2},   {"Ärger7", 5}, {"ärger7", 5}, {"N5", 700}};
  for (const auto& [no, cents] : heads) QVERIFY(numbers->AddHeader(no, cents));
  for (const auto& [no, cents] : lines) QVERIFY(numbers->AddLine(no, cents));
  QVERIFY2(numbers->Finish(), qPrintable(numbers->error()));

  QCOMPARE(numbers->headers(), qint64(heads.size()));
  QCOMPARE(numbers->WithoutLines(), QStringList{"N4"});
  QCOMPARE(numbers->TotalUnlikeLines(), QStringList{"N2"});
  // Letter case beyond ASCII counts too.
  QCOMPARE(numbers->Twins(), (QStringList{"Ärger7", "ärger7"}));
  QCOMPARE(numbers->LinesWithoutReceipt(), (QStringList{"A0", "Z9"}));
  QVERIFY(numbers->Holds("N5"));
  QVERIFY(!numbers->Holds("n5"));
  QVERIFY(!numbers->Holds("Z9"));

  QStringList walked;
  QVERIFY(numbers->ForEachNumber([&](const QString& no) {
    walked << no;
    return true;
  }));
  QCOMPARE(walked.size(), heads.size());
  QCOMPARE(walked.first(), QString("N3"));
  walked.clear();
  QVERIFY(!numbers->ForEachNumber([&](const QString& no) {
    walked << no;
    return walked.size() < 2;
  }));
  QCOMPARE(walked, (QStringList{"N3", "N1"}));
  QVERIFY(numbers->error().isEmpty());
}

void TestOldReceiptNumbers::clashesAreCountedAndFewNamed() {
  QString why;
  auto numbers = OldReceiptNumbers::Create(&why);
  QVERIFY2(numbers, qPrintable(why));
  for (int i = 1; i <= 50; ++i) QVERIFY(numbers->AddHeader(QString("No%1").arg(i), 0));
  QVERIFY(numbers->Finish());
  qint64 all = -1;
  QVERIFY(numbers->Clashes(5, &all).isEmpty());
  QCOMPARE(all, 0);
  // The store hands its numbers over in two rounds, in its own letter case.
  for (int i = 40; i <= 60; ++i) QVERIFY(numbers->AddStored(QString("NO%1").arg(i)));
  QCOMPARE(numbers->Clashes(2, &all), (QStringList{"No40", "No41"}));
  QCOMPARE(all, 11);
  QVERIFY(numbers->AddStored("no3"));
  QCOMPARE(numbers->Clashes(5, &all), (QStringList{"No3", "No40", "No41", "No42", "No43"}));
  QCOMPARE(all, 12);
}

void TestOldReceiptNumbers::nothingIsLeftInTheTemporaryFolder() {
  QString why;
  auto numbers = OldReceiptNumbers::Create(&why);
  QVERIFY2(numbers, qPrintable(why));
  // Enough to outgrow the cache, so that SQLite writes its scratch file.
  for (int i = 0; i < 300000; ++i) {
    QVERIFY(numbers->AddHeader(QString("NO%1").arg(i, 10, 10, QChar('0')), i));
    QVERIFY(numbers->AddLine(QString("NO%1").arg(i, 10, 10, QChar('0')), i));
  }
  QVERIFY2(numbers->Finish(), qPrintable(numbers->error()));
  QVERIFY(numbers->TotalUnlikeLines().isEmpty());
  QCOMPARE(QDir(tmp_.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
  // It is on disk all the same: open, its name already gone.
  bool openDeleted = false;
  for (const QFileInfo& fd : QDir("/proc/self/fd").entryInfoList(QDir::System | QDir::Files))
    openDeleted |= fd.symLinkTarget().startsWith(tmp_.path() + "/") &&
                   fd.symLinkTarget().endsWith(" (deleted)");
  QVERIFY(openDeleted);
  numbers.reset();
  QCOMPARE(QDir(tmp_.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

QTEST_GUILESS_MAIN(TestOldReceiptNumbers)
#include "tst_oldreceiptnumbers.moc"
