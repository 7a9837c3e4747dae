#include <QHeaderView>
#include <QtTest>

#include "RowFilter.h"
#include "SettingsFile.h"
#include "StringGrid.h"
#include "TestSupport.h"

// Narrowing a list as the clerk types, and the column widths a user sets.
class TestGridSearch : public QObject {
  Q_OBJECT
 private slots:
  void filterRows_data();
  void filterRows();
  void narrowingAndWidening();
  void userWidthsKept();
  void fitWidens();
};

namespace {
QVector<QStringList> sampleRows() {
  return {{"1", "S001", "张三", "13800000000", "一中"},
          {"2", "s002", "李四", "13900000000", "二中"},
          {"3", "T100", "李五", "13700000000", "三中"}};
}
QStringList firstCols(const QVector<PackedRow>& rows) {
  QStringList out;
  for (const PackedRow& r : rows) out << r.text(1);
  return out;
}
}  // namespace

void TestGridSearch::filterRows_data() {
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QStringList>("found");
  QTest::newRow("empty") << "" << QStringList{"S001", "s002", "T100"};
  QTest::newRow("letter case") << "S0" << QStringList{"S001", "s002"};
  QTest::newRow("inside a name") << "四" << QStringList{"s002"};
  QTest::newRow("phone") << "1370" << QStringList{"T100"};
  QTest::newRow("not searched column") << "一中" << QStringList{};
  QTest::newRow("never across columns") << "1张" << QStringList{};
  QTest::newRow("blanks") << "  T " << QStringList{"T100"};
}

void TestGridSearch::filterRows() {
  QFETCH(QString, typed);
  QFETCH(QStringList, found);
  RowFilter f;
  f.SetRows(sampleRows(), {1, 2, 3});
  QCOMPARE(firstCols(f.Rows(typed)), found);
  QCOMPARE(f.TotalRows(), 3);
}

void TestGridSearch::narrowingAndWidening() {
  RowFilter f;
  f.SetRows(sampleRows(), {1, 2, 3});
  // Typed on, then back: each text gives its own rows, whatever came before.
  const QList<QPair<QString, QStringList>> steps = {{"1", {"S001", "s002", "T100"}},
                                                    {"13", {"S001", "s002", "T100"}},
                                                    {"138", {"S001"}},
                                                    {"13", {"S001", "s002", "T100"}},
                                                    {"李", {"s002", "T100"}},
                                                    {"李五", {"T100"}},
                                                    {"五", {"T100"}},
                                                    {"", {"S001", "s002", "T100"}}};
  for (const auto& [text, rows] : steps) QCOMPARE(firstCols(f.Rows(text)), rows);
  // New rows replace the old ones and forget the last search.
  f.SetRows({{"1", "X9", "王", "1"}}, {1, 2, 3});
  QCOMPARE(firstCols(f.Rows("13")), QStringList{});
  QCOMPARE(firstCols(f.Rows("x")), QStringList{"X9"});
}

void TestGridSearch::userWidthsKept() {
  TempData data;
  auto makeGrid = [] {
    auto* g = new StringGrid;
    g->SetColCount(3);
    g->SetTitles({"序号", "ID", "学生编号"});
    g->SetColWidth(0, 45);
    g->SetColWidth(1, -1);
    g->SetColWidth(2, 80);
    g->resize(400, 200);
    g->show();
    return g;
  };
  std::unique_ptr<StringGrid> g(makeGrid());
  g->RememberWidths("frmStudent/sgList");
  // A width set in code is not the user's: nothing is written.
  g->horizontalHeader()->resizeSection(2, 90);
  QCOMPARE(SettingsFile::ReadIniString("ColumnWidths", "frmStudent/sgList", "", kConfigIni),
           QString());
  // The user drags the border of 学生编号 to the right.
  QHeaderView* h = g->horizontalHeader();
  const int border = h->sectionViewportPosition(2) + h->sectionSize(2) - 1;
  const int y = h->height() / 2;
  QTest::mousePress(h->viewport(), Qt::LeftButton, {}, QPoint(border, y));
  QTest::mouseMove(h->viewport(), QPoint(border + 40, y));
  QTest::mouseRelease(h->viewport(), Qt::LeftButton, {}, QPoint(border + 40, y));
  const int dragged = h->sectionSize(2);
  QVERIFY(dragged > 100);
  QCOMPARE(SettingsFile::ReadIniString("ColumnWidths", "frmStudent/sgList", "", kConfigIni),
           QString("2:%1").arg(dragged));
  // The next run shows that width even where the code sets its own; the
  // hidden column stays hidden.
  g.reset(makeGrid());
  g->RememberWidths("frmStudent/sgList");
  QCOMPARE(g->columnWidth(2), dragged);
  g->SetColWidth(2, 80);
  QCOMPARE(g->columnWidth(2), dragged);
  QVERIFY(g->isColumnHidden(1));
  // Another window's grid keeps its own.
  std::unique_ptr<StringGrid> other(makeGrid());
  other->RememberWidths("ReceiptEntryWindow/sgList");
  QCOMPARE(other->columnWidth(2), 80);
}

void TestGridSearch::fitWidens() {
  StringGrid g;
  g.SetColCount(2);
  g.SetColWidth(0, 300);
  g.SetColWidth(1, 20);
  g.FitColWidth(0, "SJ2612130000005");
  QCOMPARE(g.ColWidth(0), 300);  // never narrower
  g.FitColWidth(1, "SJ2612130000005");
  QVERIFY(g.ColWidth(1) > g.fontMetrics().horizontalAdvance("SJ2612130000005"));
}

QTEST_MAIN(TestGridSearch)
#include "tst_gridsearch.moc"
