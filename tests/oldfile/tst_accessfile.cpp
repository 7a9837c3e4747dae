/*
 * Checks the reader for the old Jet files: JetValue's exact conversions of currency, dates and
 * compressed text, AccessFile and AccessTable reading fixtures written by the Python writer and a
 * file Access wrote, and the reason given for each refused file. Fixtures are written into tmp_,
 * and readAll turns every row into text that can be compared with the writer's JSON. Each reading
 * test hashes the file before opening and again after dropping the AccessFile, which closes it
 * first. sys/stat.h supplies chmod for the permission case.
 */
#include <sys/stat.h>

#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "AccessFile.h"
#include "Isolated.h"
#include "JetFixture.h"
#include "JetValue.h"
#include "TestSupport.h"

// The old version's Access file read through libmdb: every table, column and
// value as the fixture writer wrote it (and as Access wrote its own file),
// the file's bytes unchanged, and every file that is not one refused with
// its reason.
class TestAccessFile : public QObject {
  Q_OBJECT
 private slots:
  void currencyIsExact_data();
  void currencyIsExact();
  void datesKeepTheirDay_data();
  void datesKeepTheirDay();
  void compressedTextIsRead();
  void oldTablesReadAsWritten_data();
  void oldTablesReadAsWritten();
  void everyKindOfValue();
  void accessWrittenDates();
  void refusals_data();
  void refusals();
  void unreadableFileNamesThePermission();

 private:
  // Lives as long as the test object, so every slot writes into one folder and gives its files
  // distinct names, such as per style or "refused-" plus the case.
  QTemporaryDir tmp_;
  static QString source(const QString& path) {
    return QStringLiteral(VESMOR_SOURCE_DIR "/") + path;
  }
  QString writeFixture(const QString& name, const QStringList& options) {
    return WriteJetFixture(tmp_.filePath(name), options);
  }
  // Gives an empty array when the file cannot be opened, so a missing file hashes the same before
  // and after.
  static QByteArray hashOf(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
  }
  // Every row of a table as text per column, the way the fixture's JSON
  // gives them (NULL and empty texts alike as empty, dates as text).
  static QList<QStringList> readAll(AccessTable& table, const QStringList& columns, bool* ok);
};

// value counts ten-thousandths, the way Currency is stored; for example 123450 gives "12.3450",
// and 1234.5 cents rounds half away from zero to 1235.
void TestAccessFile::currencyIsExact_data() {
  QTest::addColumn<qint64>("value");
  QTest::addColumn<QString>("text");
  QTest::addColumn<qint64>("cents");
  QTest::newRow("zero") << qint64(0) << "0.0000" << qint64(0);
  QTest::newRow("half a cent rounds up") << qint64(123450) << "12.3450" << qint64(1235);
  QTest::newRow("below half rounds down") << qint64(123449) << "12.3449" << qint64(1234);
  QTest::newRow("negative half away from zero") << qint64(-123450) << "-12.3450" << qint64(-1235);
  // -1 is -0.01 of a cent, which rounds to 0 rather than to -1.
  QTest::newRow("one ten-thousandth") << qint64(-1) << "-0.0001" << qint64(0);
  // At both 64-bit ends the text must be exact; dropping the last two digits, .07 rounds down to
  // …758 cents and .08 away from zero stays …758 on the negative side.
  QTest::newRow("largest") << std::numeric_limits<qint64>::max() << "922337203685477.5807"
                           << qint64(92233720368547758);
  QTest::newRow("smallest") << std::numeric_limits<qint64>::min() << "-922337203685477.5808"
                            << qint64(-92233720368547758);
}

void TestAccessFile::currencyIsExact() {
  QFETCH(qint64, value);
  QFETCH(QString, text);
  QFETCH(qint64, cents);
  QCOMPARE(JetValue::TenThousandthsText(value), text);
  QCOMPARE(JetValue::CentsOfTenThousandths(value), cents);
}

// days counts from the epoch, and its fraction is the time of day.
void TestAccessFile::datesKeepTheirDay_data() {
  QTest::addColumn<double>("days");
  QTest::addColumn<QString>("text");
  QTest::newRow("epoch") << 0.0 << "1899-12-30 00:00:00";
  // -1.25 reads as one day back and then a quarter day forward, giving 06:00, not 18:00 two days
  // back as plain subtraction would.
  QTest::newRow("a quarter day before the epoch") << -1.25 << "1899-12-29 06:00:00";
  QTest::newRow("noon of 2100-03-01") << 73110.5 << "2100-03-01 12:00:00";
  // Just under one second past midnight; rounding to the nearest second gives :01.
  QTest::newRow("a second rounded") << 45292.0 + 1.0 / 86400 - 1e-9 << "2024-01-01 00:00:01";
  QTest::newRow("the last second of a day") << 45292.0 + 86399.4 / 86400 << "2024-01-01 23:59:59";
  // 86399.7 seconds rounds to a whole day, so the rounding must happen before the day and the time
  // are split.
  QTest::newRow("rounds up into the next day")
      << 45292.0 + 86399.7 / 86400 << "2024-01-02 00:00:00";
  QTest::newRow("year 632") << -463126.0 << "0632-01-01 00:00:00";
  // Out of range and NaN both give empty text.
  QTest::newRow("beyond 9999") << 3.0e6 << "";
  QTest::newRow("not a number") << std::nan("") << "";
}

void TestAccessFile::datesKeepTheirDay() {
  QFETCH(double, days);
  QFETCH(QString, text);
  QCOMPARE(JetValue::DateTimeText(days), text);
}

void TestAccessFile::compressedTextIsRead() {
  // "Ab" in one byte each, then 中 in two, then "c" again in one.
  const QByteArray packed(
      "\xff\xfe"
      "Ab\x00\x2d\x4e\x00"
      "c",
      9);
  QCOMPARE(JetValue::Text(packed), QString("Ab中c"));
  // Text without the marker is plain UTF-16LE, here with a surrogate pair; size() counts UTF-16
  // units, so times two gives the byte length.
  const QString wide = QString::fromUtf8("𠀀é");
  QCOMPARE(JetValue::Text(QByteArray(reinterpret_cast<const char*>(wide.utf16()), wide.size() * 2)),
           wide);
}

QList<QStringList> TestAccessFile::readAll(AccessTable& table, const QStringList& columns,
                                           bool* ok) {
  QList<int> index;
  // A column that is not found gives -1, which makes ok false before any row is read.
  for (const QString& c : columns) index << table.ColumnIndex(c);
  QList<QStringList> rows;
  *ok = !index.contains(-1);
  while (*ok && table.Next()) {
    QStringList row;
    for (int i : index) {
      const QVariant v = table.Value(i);
      // Currency, Double and DateTime are written the way the expected JSON is compared; an
      // invalid QVariant, which is how NULL reads, becomes empty text.
      switch (table.columns()[i].type) {
        case JetValue::Type::Currency:
          row << (v.isValid() ? JetValue::TenThousandthsText(v.toLongLong()) : QString());
          break;
        case JetValue::Type::Double:
          row << (v.isValid() ? QString::number(v.toDouble(), 'f', 4) : QString());
          break;
        case JetValue::Type::DateTime:
          row << (v.isValid() ? JetValue::DateTimeText(v.toDouble()) : QString());
          break;
        default:
          row << v.toString();
      }
    }
    rows << row;
  }
  // Next returning false can mean the end or a read error; only error() tells them apart, and rows
  // read before an error are still returned.
  if (!table.error().isEmpty()) *ok = false;
  return rows;
}

void TestAccessFile::oldTablesReadAsWritten_data() {
  QTest::addColumn<QString>("style");
  QTest::newRow("Currency, AutoNumber, Memo, compressed texts") << "currency";
  QTest::newRow("Double, Long keys, Text(255), names in other case") << "double";
}

void TestAccessFile::oldTablesReadAsWritten() {
  QFETCH(QString, style);
  const QString json = tmp_.filePath(style + ".json");
  // The writer also writes a JSON object of the expected rows, keyed by table name, each row an
  // object of column to value.
  const QString path = writeFixture(style + ".mdb", {"--style", style, "--expected", json});
  QVERIFY(!path.isEmpty());
  QFile f(json);
  QVERIFY(f.open(QIODevice::ReadOnly));
  const QJsonObject expected = QJsonDocument::fromJson(f.readAll()).object();
  const QByteArray before = hashOf(path);

  QString why;
  auto file = AccessFile::Open(path, &why);
  QVERIFY2(file, qPrintable(why));
  QCOMPARE(file->Tables().size(), expected.size());
  for (auto t = expected.begin(); t != expected.end(); ++t) {
    auto table = file->Table(t.key(), &why);  // the file may spell it otherwise
    QVERIFY2(table, qPrintable(why));
    const QJsonArray rows = t.value().toArray();
    // The row count is checked even for empty tables, which are then skipped.
    QCOMPARE(table->RowCount(), rows.size());
    if (rows.isEmpty()) continue;
    // QJsonObject keys come back sorted, so the columns are read in that order, not in the file's.
    const QStringList columns = rows.first().toObject().keys();
    bool ok = false;
    const QList<QStringList> got = readAll(*table, columns, &ok);
    QVERIFY2(ok, qPrintable(t.key() + ": " + table->error()));
    QCOMPARE(got.size(), rows.size());
    for (int r = 0; r < rows.size(); ++r) {
      const QJsonObject row = rows[r].toObject();
      for (int c = 0; c < columns.size(); ++c) {
        QString want = row[columns[c]].toVariant().toString();
        const auto type = table->columns()[table->ColumnIndex(columns[c])].type;
        if (type == JetValue::Type::Currency)
          want = JetValue::TenThousandthsText(qint64(std::llround(want.toDouble() * 10000)));
        // Both sides are cut to four decimals, so floating noise beyond that does not count.
        if (type == JetValue::Type::Double) want = QString::number(want.toDouble(), 'f', 4);
        QVERIFY2(got[r][c] == want, qPrintable(QString("%1.%2 row %3: %4 != %5")
                                                   .arg(t.key(), columns[c])
                                                   .arg(r)
                                                   .arg(got[r][c], want)));
      }
    }
  }
  // Dropping the AccessFile closes it before the bytes are hashed again.
  file.reset();
  QCOMPARE(hashOf(path), before);
}

void TestAccessFile::everyKindOfValue() {
  const QString path = writeFixture("types.mdb", {"--types"});
  QVERIFY(!path.isEmpty());
  QString why;
  auto file = AccessFile::Open(path, &why);
  QVERIFY2(file, qPrintable(why));
  auto table = file->Table("TB_TYPES", &why);
  QVERIFY2(table, qPrintable(why));
  using T = JetValue::Type;
  QList<T> types;
  for (const auto& c : table->columns()) types << c.type;
  QCOMPARE(types, (QList<T>{T::Long, T::Int, T::Currency, T::Double, T::DateTime, T::Bool, T::Text,
                            T::Memo}));
  struct Row {
    QVariant small, amount, ratio;
    QString at;
    bool flag;
    QString text, memo;
  };
  // The fourth row has NULL in the numeric and date columns, which read as invalid QVariants,
  // while its flag still reads true.
  const QList<Row> want{
      {0LL, 0LL, 0.0, "1899-12-30 00:00:00", false, "", ""},
      {-32768LL, std::numeric_limits<qlonglong>::max(), 1e300, "1753-01-01 00:00:01", true, "中文",
       "短"},
      {32767LL, std::numeric_limits<qlonglong>::min(), -2.5, "9999-12-31 23:59:59", false,
       QString::fromUtf8("𠀀𪚥"), "\r\n"},
      {QVariant(), QVariant(), QVariant(), "", true, "", ""},
      {7LL, 1LL, 0.1, "1899-12-29 06:00:00", false, "a\"b'c", QString(5000, 'x')},
      {1LL, -1LL, 123.456, "2100-03-01 12:00:00", true, QString::fromUtf8("Abé一Ā"),
       QString(1024, QChar(0x957F))},
  };
  for (const Row& w : want) {
    QVERIFY(table->Next());
    // The row number only labels the text comparisons that fail.
    const int n = int(table->RowsRead());
    QCOMPARE(table->Value(1), w.small);
    QCOMPARE(table->Value(2), w.amount);
    QCOMPARE(table->Value(3), w.ratio);
    QCOMPARE(table->IsNull(1), !w.small.isValid());
    QCOMPARE(
        table->Value(4).isValid() ? JetValue::DateTimeText(table->Value(4).toDouble()) : QString(),
        w.at);
    QCOMPARE(table->Value(5).toBool(), w.flag);
    QVERIFY2(table->Value(6).toString() == w.text, qPrintable(QString::number(n)));
    QVERIFY2(table->Value(7).toString() == w.memo, qPrintable(QString::number(n)));
  }
  // Running past the last row is not an error.
  QVERIFY(!table->Next());
  QVERIFY2(table->error().isEmpty(), qPrintable(table->error()));
}

void TestAccessFile::accessWrittenDates() {
  // A file Access wrote, its days checked against mdb-export where mdbtools
  // converts them (1899-12-30 on) and against their known dates elsewhere.
  const QString path = source("tests/fixtures/jet/DateTestDatabase.mdb");
  const QByteArray before = hashOf(path);
  QString why;
  auto file = AccessFile::Open(path, &why);
  QVERIFY2(file, qPrintable(why));
  // Tables gives the name as stored, yet the lower-case lookup below still finds it.
  QCOMPARE(file->Tables(), QStringList{"DateTest"});
  auto table = file->Table("datetest", &why);
  QVERIFY2(table, qPrintable(why));
  const QStringList dates{"DateTimeCol", "DateCol", "TimeCol"};
  bool ok = false;
  const QList<QStringList> got = readAll(
      *table, QStringList{"IDCol"} + dates + QStringList{"LongTextCol", "ShortTextCol"}, &ok);
  QVERIFY(ok);
  const QList<QStringList> want{
      {"1", "2021-12-02 00:00:00", "2021-12-02 00:00:00", "2021-12-02 00:00:00", "Hello", "Hello"},
      {"2", "9999-01-01 00:00:00", "9999-01-01 00:00:00", "9999-01-01 00:00:00", "Year 9999",
       "Year 1999"},
      {"3", "1898-01-01 00:00:00", "1899-01-01 00:00:00", "1900-01-01 00:00:00", "Pre-1900 years",
       "Pre-1900 years"},
      {"4", "0632-01-01 00:00:00", "0633-01-01 00:00:00", "0634-01-01 00:00:00", "Pre-1000 years",
       "Pre-1000 years"},
      {"5", "2021-12-02 00:00:00", "2021-12-02 00:00:00", "2021-12-02 00:00:00",
       "Escaped new line \\r\\n in field", "Escaped new line \\r\\n in field"},
      {"6", "2021-12-02 00:00:00", "2021-12-02 00:00:00", "2021-12-02 00:00:00",
       "New line\r\nin field", "No new line"},
  };
  QCOMPARE(got, want);

  QProcess p;
  // Only the rows whose dates fall in the range mdbtools converts are compared; each must appear
  // in the CSV output as its ID followed by the quoted date.
  p.start("mdb-export", {"-T", "%Y-%m-%d %H:%M:%S", path, "DateTest"});
  QVERIFY(p.waitForFinished(30000));
  const QStringList exported = QString::fromUtf8(p.readAllStandardOutput()).split('\n');
  for (const QStringList& row : want) {
    if (row[1].startsWith("2021"))
      QVERIFY2(exported.join('\n').contains(QString("%1,\"%2\"").arg(row[0], row[1])),
               qPrintable(row[0]));
  }
  file.reset();
  QCOMPARE(hashOf(path), before);
}

// Each row names how the bad file is made and a piece of text that the reason must contain.
void TestAccessFile::refusals_data() {
  QTest::addColumn<QString>("make");
  QTest::addColumn<QString>("says");
  QTest::newRow("missing") << "missing"
                           << "找不到文件";
  QTest::newRow("a folder") << "folder"
                            << "不是文件";
  QTest::newRow("a text file") << "text"
                               << "不是 Access 数据文件";
  QTest::newRow("an .accdb written by Access") << "accdb"
                                               << ".accdb";
  QTest::newRow("an Access 97 file") << "jet3"
                                     << "Access 97";
  QTest::newRow("cut inside a page") << "cut-inside"
                                     << "不是整页数";
  QTest::newRow("cut after the catalog") << "cut-pages"
                                         << "只读出";
  QTest::newRow("a memo page overwritten") << "memo-gone"
                                           << "读不出";
}

void TestAccessFile::refusals() {
  QFETCH(QString, make);
  QFETCH(QString, says);
  QString path = tmp_.filePath("refused-" + make);
  if (make == "folder") {
    QVERIFY(QDir().mkpath(path));
  } else if (make == "text") {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(8192, 'x'));
  } else if (make == "accdb") {
    path = source("tests/fixtures/jet/ASampleDatabase.accdb");
  } else if (make != "missing") {
    const QString whole = writeFixture("whole-" + make + ".mdb", {});
    QFile in(whole);
    QVERIFY(in.open(QIODevice::ReadOnly));
    QByteArray bytes = in.readAll();
    // A single header byte is cleared.
    if (make == "jet3") bytes[0x14] = 0;
    // Removing 100 bytes leaves a size that is not a whole number of 4096-byte pages; the next
    // case removes four whole pages and stays page-aligned.
    if (make == "cut-inside") bytes.chop(100);
    if (make == "cut-pages") bytes.truncate(bytes.size() - 4 * 4096);
    if (make == "memo-gone") {
      // Every LVAL page is zeroed: the memos point at nothing.
      for (qsizetype p = 0; p < bytes.size(); p += 4096)
        if (bytes.mid(p + 4, 4) == "LVAL") bytes.replace(p, 4096, QByteArray(4096, '\0'));
    }
    QFile out(path);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(bytes);
  }
  const QByteArray before = hashOf(path);
  QString why;
  auto file = AccessFile::Open(path, &why);
  // Some damage shows only while rows are read, so when Open succeeds every value of every table
  // is read until the first error.
  if (file) {
    // The file opens; reading its tables must then stop with the reason.
    for (const QString& name : file->Tables()) {
      auto table = file->Table(name, &why);
      if (!table) break;
      while (table->Next())
        for (int c = 0; c < table->columns().size(); ++c) table->Value(c);
      // A table that reads without error clears why and moves on to the next one; if none fails,
      // why stays empty and the check below fails.
      why = table->error();
      if (!why.isEmpty()) break;
    }
  }
  QVERIFY2(why.contains(says), qPrintable(why));
  file.reset();
  // A refused file keeps its bytes too; for the missing file both hashes are empty.
  QCOMPARE(hashOf(path), before);
}

void TestAccessFile::unreadableFileNamesThePermission() {
  const QString path = writeFixture("private.mdb", {});
  QVERIFY(!path.isEmpty());
  // The check runs as a plain user, because a superuser can read a file whatever its mode; the
  // lambda returns empty on success, else what went wrong.
  VERIFY_ISOLATED(Isolated::AsPlainUser(tmp_.path(), [&]() -> QString {
    if (::chmod(path.toLocal8Bit().constData(), 0) != 0) return "chmod of the file failed";
    QString why;
    if (AccessFile::Open(path, &why)) return "an unreadable file opened";
    // The reason must name the missing read permission and show the mode as dashes.
    return why.contains("没有读取权限") && why.contains("------") ? QString() : why;
  }));
}

// Builds the test's main with a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(TestAccessFile)
#include "tst_accessfile.moc"
