/*
 * Checks PackedRow, which keeps a grid row in one allocation, and its Builder. Every test compares
 * whole rows through toList() or cell(), so any edit that shifts or damages a neighbouring cell
 * shows up. The data include empty rows and cells, surrogate pairs, and a cell of 70000
 * characters, past 65535, to make sure long lengths survive. The Builder is checked to give the
 * same row from QString, Latin-1 and UTF-8 input, to be reusable after take(), to format the
 * extreme 64-bit integer, and to keep its cell count when bytes are not valid UTF-8. No
 * application object is needed.
 */
#include <QtTest>

#include "PackedRow.h"

// One allocation per grid row: every edit must keep the other cells intact.
class TestPackedRow : public QObject {
  Q_OBJECT
 private slots:
  void keepsCells_data();
  void keepsCells();
  void edits_data();
  void edits();
  void builderMakesTheSameRow();
};

void TestPackedRow::keepsCells_data() {
  QTest::addColumn<QStringList>("cells");
  QTest::newRow("none") << QStringList{};
  QTest::newRow("one empty") << QStringList{""};
  QTest::newRow("mixed") << QStringList{"1", "", "张三", "", "O'Neil", "票😀"};
  QTest::newRow("cell longer than 65535") << QStringList{"a", QString(70000, 'x'), "b"};
}

void TestPackedRow::keepsCells() {
  QFETCH(QStringList, cells);
  const PackedRow row(cells);
  QCOMPARE(row.size(), cells.size());
  QCOMPARE(row.toList(), cells);
  for (int c = 0; c < cells.size(); ++c) QCOMPARE(row.cell(c), QStringView(cells.at(c)));
  // An index outside the row, on either side, gives an empty view rather than failing.
  QVERIFY(row.cell(-1).isEmpty());
  QVERIFY(row.cell(int(cells.size())).isEmpty());
}

void TestPackedRow::edits_data() {
  QTest::addColumn<QStringList>("start");
  QTest::addColumn<int>("col");
  QTest::addColumn<QString>("text");
  QTest::addColumn<QStringList>("expected");
  const QStringList abc{"1", "课程", "学期"};
  QTest::newRow("first longer") << abc << 0 << "100" << QStringList{"100", "课程", "学期"};
  QTest::newRow("middle shorter") << abc << 1 << "" << QStringList{"1", "", "学期"};
  QTest::newRow("last") << abc << 2 << "月份" << QStringList{"1", "课程", "月份"};
  // Writing past the end pads with empty cells: column 5 of a three-cell row gives six cells.
  QTest::newRow("beyond the end") << abc << 5 << "x"
                                  << QStringList{"1", "课程", "学期", "", "", "x"};
  QTest::newRow("into an empty row") << QStringList{} << 1 << "y" << QStringList{"", "y"};
  QTest::newRow("long text in the middle")
      << abc << 1 << QString(70000, 'z') << QStringList{"1", QString(70000, 'z'), "学期"};
}

void TestPackedRow::edits() {
  QFETCH(QStringList, start);
  QFETCH(int, col);
  QFETCH(QString, text);
  QFETCH(QStringList, expected);
  PackedRow row(start);
  row.setCell(col, text);
  QCOMPARE(row.toList(), expected);
  // Shrinking and growing keep what stays and add empty cells.
  PackedRow shorter = row;
  // Shrinking then growing again must not bring back the cut cells; the new ones are empty.
  shorter.resize(2);
  QCOMPARE(shorter.toList(), expected.mid(0, 2));
  shorter.resize(4);
  QCOMPARE(shorter.toList(), (expected.mid(0, 2) + QStringList{"", ""}));
  shorter.resize(0);
  QVERIFY(shorter.isEmpty());
}

void TestPackedRow::builderMakesTheSameRow() {
  const QStringList cells{"12", "", "张三·一中", "票😀", "O'Neil", QString(70000, 'q'), "末"};
  PackedRow::Builder b;
  // Two rounds show that take() empties the builder and that it can be used again.
  for (int round = 0; round < 2; ++round) {  // reusable after take()
    for (int c = 0; c < cells.size(); ++c) {
      const QString& t = cells.at(c);
      // Cells 0, 3 and 6 go through add(), cell 4 through addLatin1(), and cells 1, 2 and 5 as
      // UTF-8 bytes.
      if (c % 3 == 0) {
        b.add(t);
      } else if (c == 4) {
        b.addLatin1(QLatin1StringView("O'Neil"));
      } else {
        const QByteArray u = t.toUtf8();
        b.addUtf8(u.constData(), u.size());
      }
    }
    QCOMPARE(b.size(), cells.size());
    const PackedRow row = b.take();
    QCOMPARE(row.toList(), cells);
    QCOMPARE(b.size(), 0);
  }
  QVERIFY(b.take().isEmpty());
  b.addNumber(0);
  // The 64-bit minimum is written as max minus one because 9223372036854775808 does not fit in
  // long long as a literal.
  b.addNumber(-9223372036854775807LL - 1);
  b.addNumber(200000);
  QCOMPARE(b.take().toList(), (QStringList{"0", "-9223372036854775808", "200000"}));
  // Bytes that are no UTF-8 become replacement characters, never a short row.
  b.addUtf8("a\xff", 2);
  b.add(u"x");
  const PackedRow bad = b.take();
  QCOMPARE(bad.size(), 2);
  QCOMPARE(bad.text(0), QStringLiteral("a\uFFFD"));
  QCOMPARE(bad.text(1), QString("x"));
}

QTEST_APPLESS_MAIN(TestPackedRow)
#include "tst_packedrow.moc"
