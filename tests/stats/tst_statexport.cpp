// The three export formats, read back the way a user's program would.
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

#include "ExportReader.h"
#include "GridExport.h"

namespace {
GridExport::Sheet SampleSheet() {
  GridExport::Sheet s;
  s.name = "收据统计";
  s.rows = {{"序号", "收据编号", "总金额", "数量", "收据备注", "开单日期"},
            {"1", "0012", "1200.00", "2.5", "<b>&amp; 'x' \"y\"", "2015-07-24 14:03:05"},
            {"2", "A'02", "-3.50", "3", "第二行\n换行", "2015-07-25"},
            {"3", "", "0.00", "", "", "不是日期"}};
  s.widths = {60, 150, 100, 100, 200, 150};
  s.numericCols = {0, 2, 3};
  s.dateCols = {5};
  return s;
}
}  // namespace

class TestStatExport : public QObject {
  Q_OBJECT
 private slots:
  void cellNumber_data();
  void cellNumber();
  void cellName_data();
  void cellName();
  void xlsx();
  void xlsxSheetName_data();
  void xlsxSheetName();
  void xlsxCutsTooLongTexts();
  void docx();
  void docxColumnsHoldNumbers();
  void html();
  void largeGridReportsProgress();
  void unwritablePlace_data();
  void unwritablePlace();
  void replacesAnOldFile();
};

void TestStatExport::cellNumber_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<bool>("isNumber");
  QTest::addColumn<double>("value");
  QTest::addColumn<int>("decimals");
  QTest::newRow("money") << "1200.00" << true << 1200.0 << 2;
  QTest::newRow("negative") << "-3.50" << true << -3.5 << 2;
  QTest::newRow("whole") << "12" << true << 12.0 << 0;
  QTest::newRow("quantity") << "2.5" << true << 2.5 << 1;
  QTest::newRow("empty") << "" << false << 0.0 << 0;
  QTest::newRow("text") << "12a" << false << 0.0 << 0;
  QTest::newRow("minus only") << "-" << false << 0.0 << 0;
  QTest::newRow("two points") << "1.2.3" << false << 0.0 << 0;
  QTest::newRow("exponent is text") << "1e5" << false << 0.0 << 0;
}

void TestStatExport::cellNumber() {
  QFETCH(QString, text);
  QFETCH(bool, isNumber);
  QFETCH(double, value);
  QFETCH(int, decimals);
  double v = 0;
  int d = 0;
  QCOMPARE(GridExport::CellNumber(text, &v, &d), isNumber);
  if (isNumber) {
    QCOMPARE(v, value);
    QCOMPARE(d, decimals);
  }
}

void TestStatExport::xlsx() {
  QTemporaryDir dir;
  const QString path = dir.filePath("收据统计.xlsx");
  QString error;
  QVERIFY2(GridExport::WriteXlsx(path, SampleSheet(), &error), qPrintable(error));
  const XlsxSheet s = ReadXlsx(path);
  // Titles bold, as text.
  QCOMPARE(s.at("A1").text, QString("序号"));
  QVERIFY(s.at("A1").bold && s.at("E1").bold);
  QVERIFY(!s.at("A1").number);
  // Numbers where the grid shows numbers, with the grid's decimals.
  QVERIFY(s.at("A2").number);
  QCOMPARE(s.at("A2").text.toDouble(), 1.0);
  QVERIFY(s.at("C2").number);
  QCOMPARE(s.at("C2").text.toDouble(), 1200.0);
  QCOMPARE(s.at("C2").format, QString("0.00"));
  QCOMPARE(s.at("C3").text.toDouble(), -3.5);
  QVERIFY(s.at("D2").number);
  QVERIFY(!s.at("B2").bold);
  // A receipt number keeps its leading zeros: text, not a number.
  QVERIFY(!s.at("B2").number);
  QCOMPARE(s.at("B2").text, QString("0012"));
  QCOMPARE(s.at("B3").text, QString("A'02"));
  QCOMPARE(s.at("E2").text, QString("<b>&amp; 'x' \"y\""));
  QCOMPARE(s.at("E3").text, QString("第二行\n换行"));
  QVERIFY(!s.cells.contains("B4"));  // empty cell
  // A line break stays a break: the cell wraps.
  QVERIFY(s.at("E3").wrap);
  QVERIFY(!s.at("E2").wrap);
  // Dates are date cells with a date format; a text that is no date stays text.
  QVERIFY(s.at("F2").number);
  QCOMPARE(s.at("F2").format, QString("yyyy-mm-dd hh:mm:ss"));
  QCOMPARE(s.at("F2").text.toDouble(), ExcelSerial(QDateTime(QDate(2015, 7, 24), QTime(14, 3, 5))));
  QVERIFY(s.at("F3").number);
  QCOMPARE(s.at("F3").format, QString("yyyy-mm-dd"));
  QCOMPARE(s.at("F3").text.toDouble(), ExcelSerial(QDateTime(QDate(2015, 7, 25), QTime(0, 0))));
  QVERIFY(!s.at("F4").number);
  QCOMPARE(s.at("F4").text, QString("不是日期"));
  QCOMPARE(s.at("F1").text, QString("开单日期"));
  QCOMPARE(s.name, QString("收据统计"));
  // Column widths follow the grid's.
  QVERIFY(s.widths.value(1) > 0);
  QVERIFY(s.widths.value(2) > s.widths.value(1));
  QVERIFY(s.widths.value(5) > s.widths.value(2));
  QVERIFY(!QFileInfo::exists(dir.filePath(".收据统计.xlsx.part")));
  // Printed on A4 landscape, every column on the page's width, the titles on every page.
  const QByteArray ws = ZipEntry(path, "xl/worksheets/sheet1.xml");
  QVERIFY(ws.contains("paperSize=\"9\""));
  QVERIFY(ws.contains("orientation=\"landscape\""));
  QVERIFY(ws.contains("fitToHeight=\"0\""));
  QVERIFY(ws.contains("<pageSetUpPr fitToPage=\"1\"/>"));
  QVERIFY(ZipEntry(path, "xl/workbook.xml").contains("_xlnm.Print_Titles"));
}

void TestStatExport::cellName_data() {
  QTest::addColumn<int>("row");
  QTest::addColumn<int>("col");
  QTest::addColumn<QString>("name");
  QTest::newRow("first") << 0 << 0 << "A1";
  QTest::newRow("Z") << 9 << 25 << "Z10";
  QTest::newRow("AA") << 0 << 26 << "AA1";
  QTest::newRow("ZZ") << 1 << 701 << "ZZ2";
  QTest::newRow("AAA") << 0 << 702 << "AAA1";
}

void TestStatExport::cellName() {
  QFETCH(int, row);
  QFETCH(int, col);
  QFETCH(QString, name);
  QCOMPARE(GridExport::CellName(row, col), name);
}

void TestStatExport::xlsxSheetName_data() {
  QTest::addColumn<QString>("given");
  QTest::addColumn<QString>("written");
  QTest::newRow("caption") << "销量统计"
                           << "销量统计";
  QTest::newRow("forbidden characters dropped") << "日结[2015/07/24]"
                                                << "日结20150724";
  QTest::newRow("too long") << QString(40, QChar(0x6536)) << QString(31, QChar(0x6536));
  QTest::newRow("none") << ""
                        << "Sheet1";
}

void TestStatExport::xlsxSheetName() {
  QFETCH(QString, given);
  QFETCH(QString, written);
  GridExport::Sheet s = SampleSheet();
  s.name = given;
  QTemporaryDir dir;
  QString error;
  QVERIFY2(GridExport::WriteXlsx(dir.filePath("n.xlsx"), s, &error), qPrintable(error));
  QCOMPARE(ReadXlsx(dir.filePath("n.xlsx")).name, written);
}

void TestStatExport::xlsxCutsTooLongTexts() {
  const int max = GridExport::kXlsxCellMax;
  const QString mark = GridExport::kCutMark;
  const QString pair = QString::fromUtf8("\xF0\x9F\x98\x80");  // one character, two UTF-16 units
  GridExport::Sheet s;
  s.rows = {{"序号", "备注", "说明"},
            {"1", QString(max + 1, 'a'), QString(max, 'b')},
            {"2", "短", QString(max - mark.size() - 1, 'c') + pair + QString(10, 'd')}};
  s.numericCols = {0};
  QTemporaryDir dir;
  QString error;
  QStringList cut;
  QVERIFY2(GridExport::WriteXlsx(dir.filePath("long.xlsx"), s, &error, {}, &cut),
           qPrintable(error));
  QCOMPARE(cut, (QStringList{"B2", "C3"}));
  const XlsxSheet x = ReadXlsx(dir.filePath("long.xlsx"));
  QCOMPARE(x.at("B2").text.size(), max);
  QVERIFY(x.at("B2").text.endsWith(mark));
  QVERIFY(x.at("B2").text.startsWith(QString(max - mark.size(), 'a')));
  QCOMPARE(x.at("C2").text, QString(max, 'b'));  // at the limit: whole
  // The cut never splits a character in two.
  QVERIFY(x.at("C3").text.endsWith(mark));
  QVERIFY(!x.at("C3").text.contains(pair));
  QVERIFY(x.at("C3").text.size() < max);
  QCOMPARE(x.at("B3").text, QString("短"));
  // The message names the cells.
  const QString msg = GridExport::CutCellsMessage(cut);
  QVERIFY(msg.contains("B2、C3"));
  QVERIFY(msg.contains("32767"));
  QStringList many;
  for (int i = 1; i <= 25; ++i) many << GridExport::CellName(i, 1);
  QVERIFY(GridExport::CutCellsMessage(many).contains("等共25个单元格"));
}

void TestStatExport::docx() {
  QTemporaryDir dir;
  const QString path = dir.filePath("out.docx");
  QString error;
  QVERIFY2(GridExport::WriteDocx(path, SampleSheet(), &error), qPrintable(error));
  QVERIFY(ZipEntry(path, "[Content_Types].xml").contains("wordprocessingml.document.main+xml"));
  QVERIFY(ZipEntry(path, "_rels/.rels").contains("word/document.xml"));
  QCOMPARE(ZipEntries(path),
           (QStringList{"[Content_Types].xml", "_rels/.rels", "word/document.xml"}));
  const DocxTable t = ReadDocx(path);
  QCOMPARE(t.rows, SampleSheet().rows);
  // A line break in a cell is a real break, never a raw newline in the text.
  const QByteArray xml = ZipEntry(path, "word/document.xml");
  QVERIFY(xml.contains(
      "<w:t xml:space=\"preserve\">第二行</w:t><w:br/><w:t xml:space=\"preserve\">换行</w:t>"));
  QVERIFY(!xml.contains("第二行\n"));
  QCOMPARE(t.bold[0], QVector<bool>(6, true));
  QCOMPARE(t.bold[1], QVector<bool>(6, false));
}

// A receipt number or an amount never breaks over two lines in a document:
// a column is at least as wide as its longest number, also when the grid
// gave it less room than that; amounts stand to the right.
void TestStatExport::docxColumnsHoldNumbers() {
  GridExport::Sheet s;
  s.rows = {{"收据编号", "金额", "备注"},
            {"SJ2201160000143", "14400.00", QString(300, QChar(0x4E2D))},
            {"SJ2201160000144", "-3.50", "短"}};
  s.widths = {60, 30, 2000};  // far too narrow for the numbers; the remark takes the page
  s.numericCols = {1};
  QTemporaryDir dir;
  const QString path = dir.filePath("out.docx");
  QString error;
  QVERIFY2(GridExport::WriteDocx(path, s, &error), qPrintable(error));
  const QByteArray xml = ZipEntry(path, "word/document.xml");
  QVector<int> cols;
  QXmlStreamReader x(xml);
  while (!x.atEnd())
    if (x.readNext() == QXmlStreamReader::StartElement && x.name() == QLatin1String("gridCol"))
      cols << x.attributes().value("w:w").toInt();
  QCOMPARE(cols.size(), 3);
  // 9-point text: 15 characters of a receipt number need well over 1500
  // twips; the page (15398 twips wide) still holds the table.
  QVERIFY2(cols[0] >= 15 * 120 && cols[1] >= 8 * 120, qPrintable(QString::number(cols[0])));
  QVERIFY(cols[0] + cols[1] + cols[2] <= 16838 - 2 * 720);
  QVERIFY(cols[2] > cols[0]);
  QCOMPARE(xml.count("<w:jc w:val=\"right\"/>"), 2);
  QCOMPARE(ReadDocx(path).rows, s.rows);
}

void TestStatExport::html() {
  QTemporaryDir dir;
  const QString path = dir.filePath("out.html");
  QString error;
  QVERIFY2(GridExport::WriteHtml(path, SampleSheet(), "收据统计 <&>", &error), qPrintable(error));
  QFile f(path);
  QVERIFY(f.open(QIODevice::ReadOnly));
  const QByteArray raw = f.readAll();
  QVERIFY(raw.contains("<meta charset=\"utf-8\">"));
  QVERIFY(raw.contains("收据统计"));   // UTF-8 bytes, not entities
  QVERIFY(!raw.contains("<b>&amp;"));  // the cell's markup is escaped
  // Cells wrap within the page width, a break is <br>, the titles repeat on
  // every printed page, and the page is A4 landscape.
  QVERIFY(raw.contains("第二行<br>换行"));
  QVERIFY(!raw.contains("nowrap"));
  QVERIFY(raw.contains("table-layout:fixed;width:100%"));
  QVERIFY(raw.contains("white-space:normal"));
  QVERIFY(raw.contains("@page{size:A4 landscape"));
  QVERIFY(raw.contains("<thead><tr><th"));
  QVERIFY(raw.contains("thead{display:table-header-group}"));
  // Amounts stand to the right, and neither amounts nor dates break inside.
  QVERIFY(raw.contains("<td class=\"n\">1200.00</td>"));
  QVERIFY(raw.contains("<td class=\"d\">2015-07-24 14:03:05</td>"));
  QVERIFY(raw.contains("td.n{text-align:right;overflow-wrap:normal;word-break:normal}"));
  QString title;
  QVector<QStringList> rows = ReadHtmlTable(path, &title);
  QCOMPARE(title, QString("收据统计 <&>"));
  QCOMPARE(rows, SampleSheet().rows);
}

void TestStatExport::largeGridReportsProgress() {
  GridExport::Sheet s;
  s.rows << QStringList{"序号", "名称"};
  for (int i = 1; i <= 4500; ++i)
    s.rows << QStringList{QString::number(i), QString("项目%1").arg(i)};
  s.widths = {60, 100};
  s.numericCols = {0};
  QTemporaryDir dir;
  QList<int> seen;
  QString error;
  QVERIFY(GridExport::WriteXlsx(dir.filePath("big.xlsx"), s, &error, [&](int done, int total) {
    QCOMPARE(total, 4501);
    seen << done;
  }));
  QCOMPARE(seen.last(), 4501);
  QVERIFY(seen.size() >= 3);
  const XlsxSheet x = ReadXlsx(dir.filePath("big.xlsx"));
  QCOMPARE(x.at("B4501").text, QString("项目4500"));
  QCOMPARE(x.at("A4501").text.toDouble(), 4500.0);
}

void TestStatExport::unwritablePlace_data() {
  QTest::addColumn<QString>("format");
  QTest::newRow("xlsx") << "xlsx";
  QTest::newRow("docx") << "docx";
  QTest::newRow("html") << "html";
}

void TestStatExport::unwritablePlace() {
  QFETCH(QString, format);
  QTemporaryDir dir;
  QDir(dir.path()).mkdir("folder." + format);
  const QStringList targets{dir.filePath("missing/out." + format),  // no such folder
                            dir.filePath("folder." + format)};      // a folder of that name
  for (const QString& path : targets) {
    QString error;
    bool ok = true;
    if (format == "xlsx") ok = GridExport::WriteXlsx(path, SampleSheet(), &error);
    if (format == "docx") ok = GridExport::WriteDocx(path, SampleSheet(), &error);
    if (format == "html") ok = GridExport::WriteHtml(path, SampleSheet(), "t", &error);
    QVERIFY(!ok);
    QVERIFY2(error.contains("无法写入文件"), qPrintable(error));
    QVERIFY(error.contains(QFileInfo(path).fileName()));
  }
  QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
  QVERIFY(QFileInfo(dir.filePath("folder." + format)).isDir());
}

void TestStatExport::replacesAnOldFile() {
  QTemporaryDir dir;
  const QString path = dir.filePath("old.docx");
  QFile old(path);
  QVERIFY(old.open(QIODevice::WriteOnly));
  old.write("not a zip");
  old.close();
  QString error;
  QVERIFY(GridExport::WriteDocx(path, SampleSheet(), &error));
  QCOMPARE(ReadDocx(path).rows.size(), 4);
}

QTEST_MAIN(TestStatExport)
#include "tst_statexport.moc"
