// The report engine: template files, filling fields, pages, painting.
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

#include "AppPaths.h"
#include "ReportEngine.h"
#include "ReportIO.h"
#include "ReportRender.h"
#include "ShippedTemplates.h"
#include "TemplateFiles.h"
#include "TestSupport.h"

using namespace Report;

namespace {

// Builds a text object framed on its left, right and bottom sides only; tests that need ink from
// the text alone reset `frame` to `Frame{}`.
ReportObject textObject(const QString& name, const QString& text, const QRectF& rect) {
  ReportObject o;
  o.kind = ObjectKind::Text;
  o.name = name;
  o.text = text;
  o.rect = rect;
  o.frame.left = o.frame.right = o.frame.bottom = true;
  return o;
}

// A small page: header 10 mm, master rows 5 mm (8 per page when `perPage`),
// empty rows from the child band, footer 10 mm.
ReportTemplate pagedTemplate(int perPage) {
  ReportTemplate t;
  t.name = QStringLiteral("paged");
  t.page.paper = QSizeF(210, 99);
  // Bands are built positionally; judging by the master band below, the fields run kind, name,
  // height in mm, dataset, rows per page, child band name, visible, objects.
  ReportBand header{BandKind::PageHeader, QStringLiteral("PageHeader1"), 10, {}, 0, {}, true, {}};
  header.objects << textObject(QStringLiteral("h"), QStringLiteral("第[Page#]页/共[TotalPages#]页"),
                               QRectF(0, 0, 100, 8));
  // `perPage` becomes the fixed row count of the master band; 0 means the rows flow freely.
  // "Child1" names the band used to pad a page after its last data line.
  ReportBand master{BandKind::MasterData,
                    QStringLiteral("MasterData1"),
                    5,
                    QStringLiteral("Detail"),
                    perPage,
                    QStringLiteral("Child1"),
                    true,
                    {}};
  // Yields texts such as "1:课程1", built from the line number and the row's Product, which
  // `fixedRowsPaging` checks line by line.
  master.objects << textObject(QStringLiteral("m"), QStringLiteral("[Line#]:[Detail.\"Product\"]"),
                               QRectF(0, 0, 100, 5));
  ReportBand child{BandKind::Child, QStringLiteral("Child1"), 5, {}, 0, {}, true, {}};
  // Although this names the same field as the master band, the padding rows are expected to come
  // out empty, because they stand outside any data row.
  child.objects << textObject(QStringLiteral("c"), QStringLiteral("[Detail.\"Product\"]"),
                              QRectF(0, 0, 100, 5));
  ReportBand footer{BandKind::Footer, QStringLiteral("Footer1"), 10, {}, 0, {}, true, {}};
  footer.objects << textObject(QStringLiteral("f"), QStringLiteral("合计：[Main.\"TotalMoney\"]"),
                               QRectF(0, 0, 100, 8));
  // Band order here is header, master, child, footer; `pageFooterKnowsTheLastPage` relies on the
  // footer being last when it calls `removeLast`.
  t.bands << header << master << child << footer;
  return t;
}

// Produces a "Detail" dataset with `count` rows "课程1" to "课程N", plus a one-row "Main" dataset
// whose TotalMoney 99.5 feeds the footer. With `count` 0 the Detail dataset still exists but has
// no rows.
ReportData lines(int count) {
  ReportData d;
  Dataset detail{QStringLiteral("Detail"), {QStringLiteral("Product")}, {}};
  for (int i = 1; i <= count; ++i)
    detail.rows << QVector<QVariant>{QStringLiteral("课程%1").arg(i)};
  d.add(detail);
  d.add(Dataset{QStringLiteral("Main"), {QStringLiteral("TotalMoney")}, {{QVariant(99.5)}}});
  return d;
}

// Returns the filled texts of every item made from the object named `name`, in the page's item
// order. An empty list means that object was not printed on the page.
QStringList itemTexts(const PreparedPage& page, const QString& name) {
  QStringList out;
  for (const PreparedItem& it : page.items)
    if (it.object.name == name) out << it.text;
  return out;
}

void writeFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  // QVERIFY in a void helper only returns from the helper on failure, and the failure is still
  // recorded against the running test.
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

}  // namespace

// QtTest runs each private slot as a test; a slot ending in `_data` supplies the rows that the
// slot of the same name fetches with QFETCH.
class TestReportEngine : public QObject {
  Q_OBJECT
 private slots:
  void roundTripKeepsEveryProperty();
  void shippedTemplatesReadAndRoundTrip();
  void brokenFiles_data();
  void brokenFiles();
  void fillText_data();
  void fillText();
  void fixedRowsPaging_data();
  void fixedRowsPaging();
  void nothingPrintedWithoutDataWhenAsked();
  void freeRowsBreakPagesWhenFull();
  void pageFooterKnowsTheLastPage_data();
  void pageFooterKnowsTheLastPage();
  void textLongerThanItsBoxEndsWithEllipsis_data();
  void textLongerThanItsBoxEndsWithEllipsis();
  void picturesPresentAndMissing();
  void textAppearsOnTheImage();
  void fontMapping_data();
  void fontMapping();
  void installShippedTemplates();
  void templateListing();
};

// Sets nearly every page, band and object property away from its default, then requires the
// template to come back equal, first through `TemplateText`/`ReadTemplateText` and then through a
// file on disk.
void TestReportEngine::roundTripKeepsEveryProperty() {
  ReportTemplate t = pagedTemplate(8);
  t.page.paper = QSizeF(218, 130);
  t.page.landscape = true;
  t.page.margins = QMarginsF(4, 6, 8, 10);
  t.page.font.family = QStringLiteral("Tahoma");
  t.page.font.size = 9;
  t.page.printIfEmpty = false;
  // A line break, the XML specials `<`, `&`, `>` and double quotes test that text is escaped and
  // restored exactly.
  ReportObject o = textObject(QStringLiteral("full"), QStringLiteral("第一行\n第二行 <&> \"引号\""),
                              QRectF(1.5, 2.25, 30, 12));
  o.format = QStringLiteral("yyyy 年 MM 月 dd 日");
  o.font = FontSpec{QStringLiteral("新宋体"), 16, true, true, true, QColor(200, 0, 0)};
  o.hAlign = HAlign::Justify;
  o.vAlign = VAlign::Bottom;
  o.wordWrap = false;
  o.rotation = 270;
  o.vertical = true;
  o.frame = Frame{true, false, true, false, 0.5, Qt::blue};
  o.fill = QColor(0xf0, 0xf0, 0xf0);
  o.visible = false;
  o.printOn = PrintOn::NotLastPage;
  ReportObject pic;
  pic.kind = ObjectKind::Picture;
  pic.name = QStringLiteral("picLogo");
  pic.rect = QRectF(0, 0, 40, 10);
  pic.keepAspect = false;
  pic.printOn = PrintOn::LastPage;
  ReportObject line;
  line.kind = ObjectKind::Line;
  // A negative width gives a line drawn leftwards, and it must survive the round trip as written.
  line.rect = QRectF(10, 10, -5, 0);
  line.lineWidth = 0.8;
  line.font.color = Qt::red;
  ReportObject rect;
  rect.kind = ObjectKind::Rect;
  rect.rect = QRectF(0, 0, 20, 20);
  rect.fill = Qt::yellow;
  t.bands[0].objects << o << pic << line << rect;
  t.bands[0].visible = false;

  const QByteArray xml = TemplateText(t);
  ReportTemplate back;
  QString error;
  QVERIFY2(ReadTemplateText(xml, QStringLiteral("x.fr3"), &back, &error), qPrintable(error));
  QCOMPARE(back.page, t.page);
  // Objects are compared one by one first so that a failure names the band and object, before the
  // whole template is compared.
  for (int b = 0; b < t.bands.size(); ++b)
    for (int o = 0; o < t.bands[b].objects.size(); ++o)
      QVERIFY2(back.bands[b].objects[o] == t.bands[b].objects[o],
               qPrintable(QStringLiteral("band %1 object %2").arg(b).arg(o)));
  QCOMPARE(back, t);
  // An object that names no font takes the page's.
  const QByteArray bare =
      "<report><page font=\"Arial\" size=\"9\"/><band type=\"footer\">"
      "<text>x</text></band></report>";
  // The bare file gives the text object no font attributes, so it must inherit the page's Arial 9.
  QVERIFY(ReadTemplateText(bare, "bare", &back, &error));
  QCOMPARE(back.bands[0].objects[0].font, back.page.font);
  QCOMPARE(back.page.font.family, QStringLiteral("Arial"));

  // And through a file.
  QTemporaryDir dir;
  // A non-ASCII file name checks that the write and read paths handle Unicode names.
  const QString file = dir.filePath(QStringLiteral("模板.fr3"));
  QVERIFY(WriteTemplate(file, t, &error));
  ReportTemplate fromFile;
  QVERIFY2(ReadTemplate(file, &fromFile, &error), qPrintable(error));
  QCOMPARE(fromFile, t);
}

void TestReportEngine::shippedTemplatesReadAndRoundTrip() {
  // Exactly seven shipped templates are expected, each read from the Qt resource path
  // ":/templates/<name>.fr3".
  const QStringList names = ShippedTemplateNames();
  QCOMPARE(names.size(), 7);
  for (const char* expected :
       {"三等分（固定行数）", "三等分（自适应行数）", "二等分（固定行数）", "二等分（自适应行数）",
        "A4纸张（固定行数）", "A4纸张（自适应行数）", "三等分无明细"})
    QVERIFY2(names.contains(QString::fromUtf8(expected)), expected);
  for (const QString& name : names) {
    ReportTemplate t;
    QString error;
    QVERIFY2(ReadTemplate(":/templates/" + name + ".fr3", &t, &error), qPrintable(error));
    QCOMPARE(t.name, name);
    ReportTemplate back;
    QVERIFY(ReadTemplateText(TemplateText(t), name, &back, &error));
    QCOMPARE(back, t);
    // Names containing 固定 are fixed-row templates: their master band has a positive row count and
    // a child band that resolves by name. Names containing 无明细 must have no master band at all.
    const bool fixed = name.contains(QStringLiteral("固定"));
    const ReportBand* master = t.firstBand(BandKind::MasterData);
    QCOMPARE(master != nullptr, !name.contains(QStringLiteral("无明细")));
    if (master) {
      QCOMPARE(master->dataset, QStringLiteral("Detail"));
      QCOMPARE(master->rowsPerPage > 0, fixed);
      if (fixed) QVERIFY(t.band(master->child));
    }
  }
}

void TestReportEngine::brokenFiles_data() {
  QTest::addColumn<QByteArray>("content");
  QTest::addColumn<int>("line");  // 0: no line in the message
  const QByteArray head =
      "<?xml version=\"1.0\"?>\n<report>\n<page width=\"210\" height=\"99\"/>\n";
  QTest::newRow("not well-formed")
      << head + "<band type=\"footer\">\n<text>x</band>\n</report>" << 5;
  QTest::newRow("unknown element")
      << head + "<band type=\"footer\">\n<memo/>\n</band></report>" << 5;
  QTest::newRow("unknown band type") << head + "<band type=\"summary\"/>\n</report>" << 4;
  QTest::newRow("bad number") << head + "<band type=\"footer\" height=\"abc\"/>\n</report>" << 4;
  QTest::newRow("bad rotation")
      << head + "<band type=\"footer\">\n<text rotation=\"45\">x</text></band></report>" << 5;
  QTest::newRow("element inside text")
      << head + "<band type=\"footer\">\n<text>a<b/>c</text></band></report>" << 5;
  QTest::newRow("wrong root") << QByteArray("<?xml version=\"1.0\"?>\n<html/>") << 2;
  QTest::newRow("no page") << QByteArray("<report>\n<band type=\"footer\"/>\n</report>") << 3;
  QTest::newRow("empty file") << QByteArray() << 1;
  // The explicit length of 14 keeps the leading NUL byte and everything after it in the data.
  QTest::newRow("binary") << QByteArray("\x00\xff\xfe\x01garbage\x89PNG", 14) << 1;
  // The file ends inside the open band, so the error is expected on the band's own line, 4.
  QTest::newRow("truncated") << head + "<band type=\"footer\">" << 4;
}

// Each broken file must fail to load, with a message that names the file in native separators and
// the line as "第 N 行".
void TestReportEngine::brokenFiles() {
  QFETCH(QByteArray, content);
  QFETCH(int, line);
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("坏模板.fr3"));
  writeFile(file, content);
  ReportTemplate t;
  QString error;
  QVERIFY(!ReadTemplate(file, &t, &error));
  QVERIFY2(error.contains(QDir::toNativeSeparators(file)), qPrintable(error));
  QVERIFY2(error.contains(QStringLiteral("第 %1 行").arg(line)), qPrintable(error));
}

void TestReportEngine::fillText_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("format");
  QTest::addColumn<QString>("expected");
  // Fields are written `[Dataset."Field"]` or without quotes. These rows cover case-insensitive
  // names, an unknown field in a known dataset printing nothing, and bracketed text that is not a
  // known field staying as written: unknown dataset, no dot, or no closing bracket.
  QTest::newRow("quoted field") << "NO.[Main.\"ReceiptNO\"]"
                                << ""
                                << "NO.R001";
  QTest::newRow("plain field, any case") << "[main.receiptno]"
                                         << ""
                                         << "R001";
  QTest::newRow("two fields") << "[Main.\"StudentName\"]/[Setting.\"ReceiptTitle\"]"
                              << ""
                              << "张三/收 款 收 据";
  QTest::newRow("unknown field prints nothing") << "a[Main.\"Nope\"]b"
                                                << ""
                                                << "ab";
  QTest::newRow("unknown dataset as written") << "[frxDsMain.\"PayUnit\"]"
                                              << ""
                                              << "[frxDsMain.\"PayUnit\"]";
  QTest::newRow("no field") << "[如地址、电话]"
                            << ""
                            << "[如地址、电话]";
  QTest::newRow("unclosed") << "价格[Main.Total"
                            << ""
                            << "价格[Main.Total";
  QTest::newRow("number plain") << "[Main.TotalMoney]"
                                << ""
                                << "1234.5";
  // `%2.2n` groups thousands and keeps two decimals. For example, 1234.5 becomes "1,234.50" and
  // -1234.567 becomes "-1,234.57".
  QTest::newRow("%2.2n groups") << "￥[Main.TotalMoney]"
                                << "%2.2n"
                                << "￥1,234.50";
  QTest::newRow("%2.2n millions") << "[Main.Big]"
                                  << "%2.2n"
                                  << "1,234,567.00";
  QTest::newRow("%2.2n negative") << "[Main.Negative]"
                                  << "%2.2n"
                                  << "-1,234.57";
  // As a double, 2.675 lies just below 2.675, so rounding the binary value would give 2.67. The
  // expected "2.68" requires half-away-from-zero rounding on the decimal value.
  QTest::newRow("%2.2n half away from zero") << "[Main.Half]"
                                             << "%2.2n"
                                             << "2.68";
  QTest::newRow("%2.2n small") << "[Main.Small]"
                               << "%2.2n"
                               << "0.05";
  // A string that reads as a number is formatted; one that does not ("张三") is printed unchanged;
  // an empty value stays empty.
  QTest::newRow("%2.2n text number") << "[Main.Text]"
                                     << "%2.2n"
                                     << "12.00";
  QTest::newRow("%2.2n not a number") << "[Main.StudentName]"
                                      << "%2.2n"
                                      << "张三";
  QTest::newRow("%2.2n empty") << "[Main.Empty]"
                               << "%2.2n"
                               << "";
  // `%2.2+n` keeps at least two decimals but shows more as typed, so 1000.125 gives "1,000.125"
  // while 1234.5 still gets "1,234.50". The `f` forms do the same without thousands groups.
  QTest::newRow("%2.2+n as typed") << "[Main.Price]"
                                   << "%2.2+n"
                                   << "1,000.125";
  QTest::newRow("%2.2+n at least two") << "[Main.TotalMoney]"
                                       << "%2.2+n"
                                       << "1,234.50";
  QTest::newRow("%2.2+f negative") << "[Main.NegativePrice]"
                                   << "%2.2+f"
                                   << "-0.125";
  QTest::newRow("%2.2f no groups") << "[Main.TotalMoney]"
                                   << "%2.2f"
                                   << "1234.50";
  // `%d` rounds to a whole number, so 1234.5 gives "1235". `%8.1f` pads to a width of eight, so
  // 0.05 gives five spaces and "0.1".
  QTest::newRow("%d") << "[Main.TotalMoney]"
                      << "%d"
                      << "1235";
  QTest::newRow("%8.1f pads") << "[Main.Small]"
                              << "%8.1f"
                              << "     0.1";
  // Date patterns apply to the stored text "2024-05-06 10:11:12" read as a date-time; on text that
  // is not a date the pattern is ignored.
  QTest::newRow("date") << "[Main.ReceiptDate]"
                        << "yyyy 年 MM 月 dd 日"
                        << "2024 年 05 月 06 日";
  QTest::newRow("date and time") << "[Main.ReceiptDate]"
                                 << "yyyy-MM-dd hh:mm"
                                 << "2024-05-06 10:11";
  QTest::newRow("date format on text") << "[Main.StudentName]"
                                       << "yyyy 年"
                                       << "张三";
  // Outside a data row, `[Line#]` fills with nothing, while `[Page#]` takes `ctx.page`, which
  // `fillText` sets to 3.
  QTest::newRow("line number outside lines") << "[Line#]"
                                             << ""
                                             << "";
  QTest::newRow("page") << "第[Page#]页"
                        << ""
                        << "第3页";
}

void TestReportEngine::fillText() {
  QFETCH(QString, text);
  QFETCH(QString, format);
  QFETCH(QString, expected);
  ReportData d;
  // One Main row holds a value for every field the rows above use; the field list and the row
  // values must stay in the same order.
  d.add(Dataset{QStringLiteral("Main"),
                {"ReceiptNO", "StudentName", "TotalMoney", "Big", "Negative", "Half", "Small",
                 "Text", "Empty", "ReceiptDate", "Price", "NegativePrice"},
                {{QStringLiteral("R001"), QStringLiteral("张三"), 1234.5, 1234567.0, -1234.567,
                  2.675, 0.05, QStringLiteral("12"), QString(),
                  QStringLiteral("2024-05-06 10:11:12"), 1000.125, -0.125}}});
  d.add(Dataset{QStringLiteral("Setting"), {"ReceiptTitle"}, {{QStringLiteral("收 款 收 据")}}});
  FillContext ctx;
  ctx.page = 3;
  QCOMPARE(FillText(text, format, d, ctx), expected);
}

void TestReportEngine::fixedRowsPaging_data() {
  // Eight lines fit on each page. Child rows pad the last page up to eight. For example, 9 lines
  // give pages of 8+0 and 1+7. 16 lines fill exactly two pages with no third page for the footer.
  // No line at all still yields one page of 8 empty rows.
  QTest::addColumn<int>("rows");
  QTest::addColumn<QList<int>>("linesPerPage");
  QTest::addColumn<QList<int>>("emptyPerPage");
  QTest::newRow("3 lines") << 3 << QList<int>{3} << QList<int>{5};
  QTest::newRow("8 lines") << 8 << QList<int>{8} << QList<int>{0};
  QTest::newRow("9 lines") << 9 << QList<int>{8, 1} << QList<int>{0, 7};
  QTest::newRow("16 lines") << 16 << QList<int>{8, 8} << QList<int>{0, 0};
  QTest::newRow("no line") << 0 << QList<int>{0} << QList<int>{8};
}

void TestReportEngine::fixedRowsPaging() {
  QFETCH(int, rows);
  QFETCH(QList<int>, linesPerPage);
  QFETCH(QList<int>, emptyPerPage);
  const PreparedReport r = Prepare(pagedTemplate(8), lines(rows));
  QCOMPARE(r.pages.size(), linesPerPage.size());
  int line = 0;
  for (int p = 0; p < r.pages.size(); ++p) {
    const PreparedPage& page = r.pages[p];
    const QStringList masters = itemTexts(page, QStringLiteral("m"));
    QCOMPARE(masters.size(), linesPerPage[p]);
    for (const QString& m : masters) {
      ++line;
      QCOMPARE(m, QStringLiteral("%1:课程%1").arg(line));
    }
    const QStringList empties = itemTexts(page, QStringLiteral("c"));
    QCOMPARE(empties.size(), emptyPerPage[p]);
    for (const QString& e : empties) QVERIFY(e.isEmpty());
    // Header on every page, the footer after the lines of the last page only.
    QCOMPARE(itemTexts(page, QStringLiteral("h")),
             QStringList{QStringLiteral("第%1页/共%2页").arg(p + 1).arg(r.pages.size())});
    // The header shows "page N of total" on every page, and the footer appears on the last page
    // only.
    QCOMPARE(itemTexts(page, QStringLiteral("f")).size(), p == r.pages.size() - 1 ? 1 : 0);
    // Rows follow each other without gaps: lines, then empty rows, then the footer.
    double y = 5 + 10;
    for (const PreparedItem& it : page.items) {
      if (it.object.name == QLatin1String("h")) continue;
      QCOMPARE(it.rect.top(), y);
      y += it.object.name == QLatin1String("f") ? 10 : 5;
    }
  }
  QCOMPARE(line, rows);
  QCOMPARE(itemTexts(r.pages.last(), QStringLiteral("f")), QStringList{"合计：99.5"});
}

void TestReportEngine::nothingPrintedWithoutDataWhenAsked() {
  ReportTemplate t = pagedTemplate(8);
  // With `printIfEmpty` off, no pages come from a Detail dataset with no rows or from no datasets
  // at all, while a single row still prints one page.
  t.page.printIfEmpty = false;
  QCOMPARE(Prepare(t, lines(0)).pages.size(), 0);
  QCOMPARE(Prepare(t, ReportData()).pages.size(), 0);
  QCOMPARE(Prepare(t, lines(1)).pages.size(), 1);
}

void TestReportEngine::freeRowsBreakPagesWhenFull() {
  // 99 mm page, 5 mm margins, 10 mm header: 17 rows of 5 mm fit on a page; the
  // footer needs 10 mm more.
  const PreparedReport r = Prepare(pagedTemplate(0), lines(40));
  QCOMPARE(r.pages.size(), 3);
  QCOMPARE(itemTexts(r.pages[0], "m").size(), 15);
  QCOMPARE(itemTexts(r.pages[1], "m").size(), 15);
  QCOMPARE(itemTexts(r.pages[2], "m").size(), 10);
  QCOMPARE(itemTexts(r.pages[2], "m").last(), QStringLiteral("40:课程40"));
  QCOMPARE(itemTexts(r.pages[2], "c").size(), 0);
  for (const PreparedPage& p : r.pages)
    for (const PreparedItem& it : p.items) QVERIFY(it.rect.bottom() <= 99 - 5 + 1e-9);
}

// The page footer prints at the foot of every page; its objects may keep to
// the last page or to the others, and the page fields work there too.
void TestReportEngine::pageFooterKnowsTheLastPage_data() {
  QTest::addColumn<int>("count");
  QTest::addColumn<int>("pages");
  // At eight rows per page, 9 lines need 2 pages and 40 lines need 5.
  QTest::newRow("one line") << 1 << 1;
  QTest::newRow("a full page") << 8 << 1;
  QTest::newRow("one more") << 9 << 2;
  QTest::newRow("forty") << 40 << 5;
}

void TestReportEngine::pageFooterKnowsTheLastPage() {
  QFETCH(int, count);
  QFETCH(int, pages);
  ReportTemplate t = pagedTemplate(8);
  // Removes the Footer band so the totals live only in the page footer added below.
  t.bands.removeLast();  // the totals go into the page footer
  ReportBand foot{BandKind::PageFooter, QStringLiteral("PageFooter1"), 20, {}, 0, {}, true, {}};
  ReportObject total = textObject(
      QStringLiteral("total"), QStringLiteral("合计：[Main.\"TotalMoney\"]"), QRectF(0, 0, 100, 8));
  // `total` must print only on the last page and `goOn` on every page but the last, while `mark`
  // prints everywhere with page fields filled.
  total.printOn = PrintOn::LastPage;
  ReportObject goOn =
      textObject(QStringLiteral("goOn"), QStringLiteral("（续下页）"), QRectF(0, 0, 100, 8));
  goOn.printOn = PrintOn::NotLastPage;
  const ReportObject mark =
      textObject(QStringLiteral("mark"), QStringLiteral("第 [Page#] 页 共 [TotalPages#] 页"),
                 QRectF(100, 8, 80, 6));
  foot.objects << total << goOn << mark;
  t.bands << foot;
  const PreparedReport r = Prepare(t, lines(count));
  QCOMPARE(r.pages.size(), pages);
  for (int i = 0; i < pages; ++i) {
    const PreparedPage& p = r.pages[i];
    const bool last = i == pages - 1;
    QCOMPARE(itemTexts(p, "mark"),
             QStringList{QStringLiteral("第 %1 页 共 %2 页").arg(i + 1).arg(pages)});
    QCOMPARE(itemTexts(p, "total"), last ? QStringList{"合计：99.5"} : QStringList{});
    QCOMPARE(itemTexts(p, "goOn"), last ? QStringList{} : QStringList{"（续下页）"});
    // The page footer stands at the foot of the page: 99 - 5 - 20 mm.
    for (const PreparedItem& it : p.items)
      if (it.object.name == "mark") QCOMPARE(it.rect.top(), 74.0 + 8);
    QCOMPARE(itemTexts(p, "h"), QStringList{QStringLiteral("第%1页/共%2页").arg(i + 1).arg(pages)});
  }
}

void TestReportEngine::textLongerThanItsBoxEndsWithEllipsis_data() {
  // `heightMm` is the box height. At 9 mm, two wrapped lines fit and a third does not. A 5 mm box
  // that does not wrap holds one line, so an over-wide line or a second line forces a cut.
  QTest::addColumn<QString>("text");
  QTest::addColumn<bool>("wrap");
  QTest::addColumn<double>("heightMm");
  QTest::addColumn<bool>("cut");
  QTest::addColumn<QString>("startsWith");
  const QString many = QStringLiteral("备注第一行\r\n备注第二行\r\n备注第三行");
  QTest::newRow("fits") << QStringLiteral("短备注") << true << 9.0 << false << "短备注";
  QTest::newRow("two lines fit") << QStringLiteral("第一行\r\n第二行") << true << 9.0 << false
                                 << "第一行";
  QTest::newRow("third line does not") << many << true << 9.0 << true << "备注第一行";
  // 4000 repeats make 24000 characters, testing that cutting stays correct when the text is far
  // longer than the box.
  QTest::newRow("thousands of lines")
      << QStringLiteral("很长的备注。").repeated(4000) << true << 9.0 << true << "很长的备注。";
  QTest::newRow("one line too wide")
      << QStringLiteral("学生姓名：").append(QStringLiteral("名").repeated(60)) << false << 5.0
      << true << "学生姓名：名";
  QTest::newRow("lines beyond a box that does not wrap")
      << many << false << 5.0 << true << "备注第一行";
}

// One 120 mm remark box in a footer band is filled from Main.Remark. `cutTexts` counts the cut
// items on the report, and a cut item's text must keep its start and end with U+2026, the
// horizontal ellipsis.
void TestReportEngine::textLongerThanItsBoxEndsWithEllipsis() {
  QFETCH(QString, text);
  QFETCH(bool, wrap);
  QFETCH(double, heightMm);
  QFETCH(bool, cut);
  QFETCH(QString, startsWith);
  ReportTemplate t;
  t.page.paper = QSizeF(210, 99);
  ReportBand band{BandKind::Footer, QStringLiteral("Footer1"), 20, {}, 0, {}, true, {}};
  ReportObject o = textObject(QStringLiteral("remark"), QStringLiteral("[Main.\"Remark\"]"),
                              QRectF(0, 0, 120, heightMm));
  o.wordWrap = wrap;
  band.objects << o;
  t.bands << band;
  ReportData d;
  d.add(Dataset{QStringLiteral("Main"), {"Remark"}, {{text}}});
  const PreparedReport r = Prepare(t, d);
  QCOMPARE(r.pages.size(), 1);
  QCOMPARE(r.cutTexts, cut ? 1 : 0);
  const PreparedItem& it = r.pages[0].items[0];
  QCOMPARE(it.cut, cut);
  QVERIFY2(it.text.startsWith(startsWith), qPrintable(it.text.left(40)));
  QCOMPARE(it.text.endsWith(QChar(0x2026)), cut);
  if (!cut) return;
  // What is left fits: fitting it again changes nothing.
  PreparedItem again = it;
  // `FitText` returns whether it had to shorten the text. On text already cut to fit, it must
  // return false and leave the text alone.
  QVERIFY(!FitText(&again));
  QCOMPARE(again.text, it.text);
  QVERIFY(it.text.size() < text.size());
  // And it is what the page shows.
  const QImage img = RenderImage(r, 0, 100);
  QVERIFY(!img.isNull());
}

void TestReportEngine::picturesPresentAndMissing() {
  ReportTemplate t;
  t.page.paper = QSizeF(100, 50);
  t.page.margins = QMarginsF(0, 0, 0, 0);
  // Zero margins and a 50 mm title band make millimetres map directly to page pixels.
  ReportBand b{BandKind::ReportTitle, QStringLiteral("ReportTitle1"), 50, {}, 0, {}, true, {}};
  for (const char* name : {"picLogo", "picQRCode"}) {
    ReportObject pic;
    pic.kind = ObjectKind::Picture;
    pic.name = QLatin1String(name);
    pic.keepAspect = false;
    // Comparing with a QByteArray compares the characters; comparing two `const char*` would
    // compare pointers.
    pic.rect = name == QByteArray("picLogo") ? QRectF(0, 0, 40, 20) : QRectF(50, 0, 40, 20);
    b.objects << pic;
  }
  t.bands << b;
  ReportData d;
  QImage red(20, 10, QImage::Format_RGB32);
  red.fill(Qt::red);
  // Pictures are supplied by object name; only picLogo gets an image, so picQRCode's item has a
  // null image.
  d.pictures.insert(QStringLiteral("picLogo"), red);
  const PreparedReport r = Prepare(t, d);
  QCOMPARE(r.pages.size(), 1);
  QVERIFY(!r.pages[0].items[0].image.isNull());
  QVERIFY(r.pages[0].items[1].image.isNull());
  // 25.4 × 4 dpi is 4 px per mm, so the 100 × 50 mm page renders at 400 × 200.
  const QImage img = RenderImage(r, 0, 25.4 * 4);  // 4 px per mm
  QCOMPARE(img.size(), QSize(400, 200));
  // Pixel (80, 40) is at (20, 10) mm, the middle of the logo box. With `keepAspect` off, the 20×10
  // image is stretched over the whole 40×20 mm box.
  QCOMPARE(img.pixelColor(80, 40), QColor(Qt::red));     // inside the logo
  // Pixel (280, 40) is at (70, 10) mm inside the empty picture box, which stays white: a missing
  // picture draws neither frame nor placeholder.
  QCOMPARE(img.pixelColor(280, 40), QColor(Qt::white));  // no QR code: nothing drawn
}

void TestReportEngine::textAppearsOnTheImage() {
  // Every kind of text lands ink inside its own box and nowhere else.
  ReportTemplate t;
  t.page.paper = QSizeF(120, 60);
  t.page.margins = QMarginsF(0, 0, 0, 0);
  ReportBand b{BandKind::ReportTitle, QStringLiteral("ReportTitle1"), 60, {}, 0, {}, true, {}};
  ReportObject plain = textObject("a", QStringLiteral("收 款 收 据"), QRectF(5, 5, 50, 10));
  // Clearing the frame means any dark pixel counted comes from the glyphs alone.
  plain.frame = Frame{};
  plain.font.bold = true;
  ReportObject rotated = textObject("b", QStringLiteral("旋转文字"), QRectF(70, 5, 10, 40));
  rotated.frame = Frame{};
  rotated.rotation = 90;
  ReportObject vertical = textObject("c", QStringLiteral("①存根(白)"), QRectF(100, 5, 8, 50));
  vertical.frame = Frame{};
  vertical.vertical = true;
  b.objects << plain << rotated << vertical;
  t.bands << b;
  const QImage img = RenderImage(Prepare(t, ReportData()), 0, 25.4 * 4);
  // Counts pixels darker than mid-grey in a rectangle given in mm, at 4 px per mm.
  // `QRect::right()` and `bottom()` are the last unit inside, so the scan stops one millimetre
  // short of the far edges.
  const auto inkIn = [&](const QRect& mmRect) {
    int dark = 0;
    for (int y = mmRect.top() * 4; y < mmRect.bottom() * 4; ++y)
      for (int x = mmRect.left() * 4; x < mmRect.right() * 4; ++x)
        if (qGray(img.pixel(x, y)) < 128) ++dark;
    return dark;
  };
  QVERIFY(inkIn(QRect(5, 5, 50, 10)) > 50);
  QVERIFY(inkIn(QRect(70, 5, 10, 40)) > 50);
  QVERIFY(inkIn(QRect(100, 5, 8, 50)) > 50);
  // This region, x 5–64 mm and y 20–54 mm, lies below the plain box and left of the rotated one,
  // so any ink there means text drew outside its box.
  QCOMPARE(inkIn(QRect(5, 20, 60, 35)), 0);
}

void TestReportEngine::fontMapping_data() {
  QTest::addColumn<QString>("family");
  QTest::addColumn<QString>("printed");
  const QString serif = QStringLiteral("AR PL UMing CN");
  const QString sans = QStringLiteral("WenQuanYi Micro Hei");
  // Windows families map to fonts expected on the test machine. The 宋体 family, its English name
  // and the "@" vertical prefix map to the serif face. Arial, Tahoma (matched in any case) and
  // unknown names map to the sans face. A family that is already installed passes through
  // unchanged.
  QTest::newRow("宋体") << "宋体" << serif;
  QTest::newRow("新宋体") << "新宋体" << serif;
  QTest::newRow("vertical 新宋体") << "@新宋体" << serif;
  QTest::newRow("SimSun") << "SimSun" << serif;
  QTest::newRow("Arial") << "Arial" << sans;
  QTest::newRow("Tahoma") << "tahoma" << sans;
  QTest::newRow("unknown") << "No Such Font" << sans;
  QTest::newRow("installed") << "AR PL UMing TW"
                             << "AR PL UMing TW";
}

void TestReportEngine::fontMapping() {
  QFETCH(QString, family);
  QFETCH(QString, printed);
  QCOMPARE(MapFontFamily(family), printed);
  // The family really prints with that face (no fallback).
  QCOMPARE(QFontInfo(PrintFont(FontSpec{family, 10, false, false, false, Qt::black})).family(),
           printed);
}

void TestReportEngine::installShippedTemplates() {
  QTemporaryDir root;
  // A new folder gets all seven, writable.
  const QString dir = root.filePath(QStringLiteral("Data/Template"));
  // The target path is two levels deep and does not exist yet; installing must create it and write
  // all seven templates as writable, readable files.
  QVERIFY(InstallShippedTemplates(dir));
  // `SearchFiles` with `true` returns names without the extension, which is why the path is
  // rebuilt with ".fr3".
  const QStringList installed = TemplateFiles::SearchFiles(dir, true, ".fr3");
  QCOMPARE(installed.size(), 7);
  for (const QString& name : installed) {
    QFileInfo fi(dir + "/" + name + ".fr3");
    QVERIFY(fi.isWritable());
    ReportTemplate t;
    QString error;
    QVERIFY2(ReadTemplate(fi.filePath(), &t, &error), qPrintable(error));
  }
  // A folder that already holds a template is left alone.
  const QString own = root.filePath(QStringLiteral("own"));
  QDir().mkpath(own);
  writeFile(own + "/mine.fr3", TemplateText(pagedTemplate(0)));
  // A folder that already holds any .fr3 file gets nothing added, yet the call still reports
  // success.
  QVERIFY(InstallShippedTemplates(own));
  QCOMPARE(TemplateFiles::SearchFiles(own, true, ".fr3"), QStringList{"mine"});
  // Files that are not templates do not count.
  const QString other = root.filePath(QStringLiteral("other"));
  QDir().mkpath(other);
  // An upper-case ".FR3" file and a ".fr3.bak" file do not count as templates, so all seven are
  // installed, and the existing files are left in place.
  writeFile(other + "/old.FR3", "x");
  writeFile(other + "/x.fr3.bak", "x");
  QVERIFY(InstallShippedTemplates(other));
  QCOMPARE(TemplateFiles::SearchFiles(other, true, ".fr3").size(), 7);
  QVERIFY(QFile::exists(other + "/old.FR3"));
  // A folder that cannot be made.
  writeFile(root.filePath("plainfile"), "x");
  // The parent "plainfile" is a regular file, so the folder cannot be created and installing must
  // fail.
  QVERIFY(!InstallShippedTemplates(root.filePath("plainfile/Template")));
}

void TestReportEngine::templateListing() {
  TempData data;
  const QString dir = AppPaths::templateDir();
  QComboBox combo;
  combo.addItem(QStringLiteral("old entry"));
  // Binding clears the combo's earlier entries even when the template folder is missing, leaving
  // it empty.
  TemplateFiles::BindTemplateComboBox(&combo);  // the folder does not exist yet
  QCOMPARE(combo.count(), 0);

  // A directory named "folder.fr3" must not be listed; only regular files whose extension is
  // exactly lower-case ".fr3" appear.
  QDir().mkpath(dir + "/folder.fr3");
  for (const char* f : {"三等分（固定行数）.fr3", "x.FR3", "x.fr3.bak", "notes.txt", "b.fr3"})
    writeFile(dir + "/" + QString::fromUtf8(f), "x");
  TemplateFiles::BindTemplateComboBox(&combo);
  QStringList names;
  for (int i = 0; i < combo.count(); ++i) names << combo.itemText(i);
  // Names come back sorted, with "b" ahead of the CJK name, and the first entry is selected.
  QCOMPARE(names, (QStringList{"b", "三等分（固定行数）"}));
  QCOMPARE(combo.currentIndex(), 0);

  // A file added meanwhile shows at the next listing.
  writeFile(dir + "/a.fr3", "x");
  // After rebinding, the selection returns to index 0 even though index 1 was chosen, and the
  // newly written "a" now heads the list.
  combo.setCurrentIndex(1);
  TemplateFiles::BindTemplateComboBox(&combo);
  QCOMPARE(combo.count(), 3);
  QCOMPARE(combo.itemText(0), QStringLiteral("a"));
  QCOMPARE(combo.currentIndex(), 0);
  // Names keep everything before the extension.
  writeFile(dir + "/v1.fr3.fr3", "x");
  // Only the last ".fr3" is stripped, so "v1.fr3.fr3" lists as "v1.fr3". With `false`, the full
  // file name is returned.
  QVERIFY(TemplateFiles::SearchFiles(dir, true, ".fr3").contains("v1.fr3"));
  QVERIFY(TemplateFiles::SearchFiles(dir, false, ".fr3").contains("v1.fr3.fr3"));
}

// Because the tests create a QComboBox, the test binary needs a widgets application object;
// QTEST_MAIN creates a QApplication when the widgets module is linked.
QTEST_MAIN(TestReportEngine)
#include "tst_reportengine.moc"
