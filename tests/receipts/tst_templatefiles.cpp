/*
 * Checks the TemplateFiles listing helpers against files made in a temporary directory:
 * SearchFiles returns the names of regular files whose name ends in the exact, case-sensitive
 * extension, with that extension stripped or kept. The combo and grid helpers fill a widget from
 * such a listing and replace what it held, and BindTemplateComboBox fills a combo from the
 * application's template directory and selects the first entry.
 */
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QtTest>

#include "AppPaths.h"
#include "StringGrid.h"
#include "TemplateFiles.h"
#include "TestSupport.h"

using namespace TemplateFiles;

class TestTemplateFiles : public QObject {
  Q_OBJECT
 private slots:
  void listsOnlyExactExtension();
  void comboAndGrid();
  void templateComboSelectsFirst();
};

// Creates an empty file; a failed QVERIFY here only returns from the helper.
static void touch(const QString& path) {
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly));
}

void TestTemplateFiles::listsOnlyExactExtension() {
  QTemporaryDir dir;
  for (const char* name : {"三等分（固定行数）.fr3", "x.FR3", "y.fr3.bak", "a.txt", "b.fr3"})
    touch(dir.filePath(QString::fromUtf8(name)));
  // Only b.fr3 and the Chinese name match: x.FR3 differs in case, y.fr3.bak ends otherwise, and
  // folder.fr3 is a directory.
  QDir(dir.path()).mkdir("folder.fr3");
  QStringList names = SearchFiles(dir.path(), true, ".fr3");
  names.sort();
  QCOMPARE(names, QStringList({"b", QStringLiteral("三等分（固定行数）")}));
  names = SearchFiles(dir.path(), false, ".fr3");
  names.sort();
  QCOMPARE(names, QStringList({"b.fr3", QStringLiteral("三等分（固定行数）.fr3")}));
  // An empty extension lists all five files but not the folder.
  names = SearchFiles(dir.path(), false, "");
  QCOMPARE(names.size(), 5);
  // Stripping removes the extension at the end, so a listed name loads back.
  touch(dir.filePath("c.FR3.fr3"));
  // c.FR3.fr3 loses only its final .fr3 and becomes c.FR3.
  QVERIFY(SearchFiles(dir.path(), true, ".fr3").contains("c.FR3"));
  QVERIFY(SearchFiles(dir.path() + "/missing", true, ".fr3").isEmpty());
}

void TestTemplateFiles::comboAndGrid() {
  QTemporaryDir dir;
  touch(dir.filePath("a.fr3"));
  touch(dir.filePath("b.fr3"));
  QComboBox combo;
  combo.addItems({"old1", "old2", "old3"});
  // The three old items are replaced by the two names, stripped.
  SearchFileToComboBox(dir.path(), &combo, true, ".fr3");
  QStringList items;
  for (int i = 0; i < combo.count(); ++i) items << combo.itemText(i);
  items.sort();
  QCOMPARE(items, QStringList({"a", "b"}));

  StringGrid grid;
  grid.SetColCount(2);
  grid.SetRowCount(5);
  SearchFileToGrid(dir.path(), &grid, false, ".fr3");
  // Five preset rows shrink to a header plus one row per file; column 0 numbers the data rows from
  // 1, column 1 holds the names with extension.
  QCOMPARE(grid.RowCount(), 3);
  QCOMPARE(grid.Cell(0, 1), QString("1"));
  QCOMPARE(grid.Cell(0, 2), QString("2"));
  QStringList names{grid.Cell(1, 1), grid.Cell(1, 2)};
  names.sort();
  QCOMPARE(names, QStringList({"a.fr3", "b.fr3"}));
}

void TestTemplateFiles::templateComboSelectsFirst() {
  TempData data;
  QComboBox combo;
  BindTemplateComboBox(&combo);
  // Before the template directory exists the combo stays empty.
  QCOMPARE(combo.count(), 0);
  QVERIFY(QDir().mkpath(AppPaths::templateDir()));
  touch(AppPaths::templateDir() + "/A4纸张（固定行数）.fr3");
  // Binding again picks up the new file and selects it.
  BindTemplateComboBox(&combo);
  QCOMPARE(combo.count(), 1);
  QCOMPARE(combo.currentIndex(), 0);
  QCOMPARE(combo.currentText(), QStringLiteral("A4纸张（固定行数）"));
}

QTEST_MAIN(TestTemplateFiles)
#include "tst_templatefiles.moc"
