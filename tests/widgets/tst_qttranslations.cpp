/*
 * Checks that Qt's own texts appear in Chinese: the buttons of the application's real message
 * boxes, the text box context menu, the file, print and colour dialogs, and the scroll arrows of a
 * tab strip. initTestCase installs the real dialog handler and the Qt translations once for all
 * tests. Each check looks for at least one Han character, using isChinese, instead of comparing
 * exact strings. QtTranslationLocale is also checked to choose zh_CN for a system that is not
 * Chinese and to keep zh_TW. BoxWatcher inspects the modal message box from a zero-delay timer,
 * because message() does not return until a button is pressed.
 */
#include <QAbstractButton>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include "DialogHandler.h"
#include "QtTranslations.h"
#include "UiHandler.h"

namespace {
// A text a Chinese reader can read: it holds Chinese characters (an
// accelerator mark such as "(&U)" and a shortcut after a tab aside).
bool isChinese(const QString& text) {
  // Static, so the pattern is compiled once for all calls.
  static const QRegularExpression han(QStringLiteral("\\p{Han}"));
  return han.match(text).hasMatch();
}

// The modal message box shown next, as the user would see it: its button
// texts; then presses the button reading `press`.
struct BoxWatcher {
  QStringList buttons;
  void arm(const QString& press) {
    // A zero-delay timer fires inside the modal box's own event loop, after message() has opened
    // the box and is blocking.
    QTimer::singleShot(0, [this, press] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box) return;
      for (QAbstractButton* b : box->buttons()) buttons << b->text();
      // A separate pass, so every button text is recorded before the click closes the box.
      for (QAbstractButton* b : box->buttons())
        if (b->text() == press) b->click();
    });
  }
};
}  // namespace

class TestQtTranslations : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void chineseWhenTheSystemIsNot_data();
  void chineseWhenTheSystemIsNot();
  void messageBoxButtons_data();
  void messageBoxButtons();
  void textBoxMenuInChinese();
  void fileDialogInChinese();
  void printAndColourDialogsInChinese();
  void tabStripArrowsInChinese();
};

void TestQtTranslations::initTestCase() {
  // Static, so the handler outlives the test functions that show dialogs through it.
  static DialogHandler dialogs;
  UiHandler::install(&dialogs);  // the real dialogs
  const QLocale loaded = InstallQtTranslations();
  // The loaded translations must be Chinese even when the system locale is not.
  QCOMPARE(loaded.language(), QLocale::Chinese);
}

void TestQtTranslations::chineseWhenTheSystemIsNot_data() {
  QTest::addColumn<QString>("system");
  QTest::addColumn<QString>("chosen");
  QTest::newRow("English") << "en_US"
                           << "zh_CN";
  QTest::newRow("German") << "de_DE"
                          << "zh_CN";
  QTest::newRow("C") << "C"
                     << "zh_CN";
  QTest::newRow("Chinese") << "zh_CN"
                           << "zh_CN";
  // Only zh_TW is kept; every other system locale in these rows becomes zh_CN.
  QTest::newRow("Taiwan") << "zh_TW"
                          << "zh_TW";
}

void TestQtTranslations::chineseWhenTheSystemIsNot() {
  QFETCH(QString, system);
  QFETCH(QString, chosen);
  QCOMPARE(QtTranslationLocale(QLocale(system)).name(), chosen);
}

void TestQtTranslations::messageBoxButtons_data() {
  QTest::addColumn<int>("kind");
  QTest::addColumn<QStringList>("buttons");
  QTest::addColumn<QString>("press");
  QTest::addColumn<bool>("result");
  using K = UiHandler::Kind;
  QTest::newRow("confirm yes") << int(K::Confirm) << QStringList{"是", "否"} << "是" << true;
  QTest::newRow("confirm no") << int(K::Confirm) << QStringList{"是", "否"} << "否" << false;
  QTest::newRow("done") << int(K::Done) << QStringList{"确定"} << "确定" << true;
  QTest::newRow("error") << int(K::Error) << QStringList{"确定"} << "确定" << true;
  QTest::newRow("hint") << int(K::Hint) << QStringList{"确定"} << "确定" << true;
  QTest::newRow("report") << int(K::ErrorReport) << QStringList{"确定"} << "确定" << true;
}

void TestQtTranslations::messageBoxButtons() {
  QFETCH(int, kind);
  QFETCH(QStringList, buttons);
  QFETCH(QString, press);
  QFETCH(bool, result);
  BoxWatcher watcher;
  watcher.arm(press);
  // Blocks until the watcher presses the button named in `press`; the result shows which answer
  // the user gave.
  const bool answer =
      UiHandler::current()->message(UiHandler::Kind(kind), "确认", "选【是】继续，选【否】取消");
  QStringList seen = watcher.buttons;
  // Both lists are sorted, so only the set of buttons is compared, not the order the style puts
  // them in.
  seen.sort();
  buttons.sort();
  QCOMPARE(seen, buttons);
  QCOMPARE(answer, result);
}

void TestQtTranslations::textBoxMenuInChinese() {
  QLineEdit edit("文字");
  // The caller owns the menu createStandardContextMenu returns, so unique_ptr deletes it.
  std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
  int texts = 0;
  for (QAction* a : menu->actions()) {
    if (a->isSeparator()) continue;
    ++texts;
    QVERIFY2(isChinese(a->text()), qPrintable(a->text()));
  }
  QVERIFY(texts >= 6);  // undo, redo, cut, copy, paste, delete, select all
}

void TestQtTranslations::fileDialogInChinese() {
  QFileDialog dlg(nullptr, "导出", QDir::tempPath());
  // With the non-native dialog the labels and buttons are Qt children that can be found by object
  // name.
  dlg.setOption(QFileDialog::DontUseNativeDialog);
  dlg.setAcceptMode(QFileDialog::AcceptSave);
  for (const char* name : {"lookInLabel", "fileNameLabel", "fileTypeLabel"}) {
    auto* label = dlg.findChild<QLabel*>(name);
    QVERIFY2(label, name);
    QVERIFY2(isChinese(label->text()), qPrintable(label->text()));
  }
  auto* box = dlg.findChild<QDialogButtonBox*>("buttonBox");
  QVERIFY(box);
  for (QAbstractButton* b : box->buttons()) QVERIFY2(isChinese(b->text()), qPrintable(b->text()));
}

void TestQtTranslations::printAndColourDialogsInChinese() {
  QPrinter printer;
  QPrintDialog print(&printer);
  QVERIFY2(isChinese(print.windowTitle()), qPrintable(print.windowTitle()));
  int chinese = 0;
  for (QAbstractButton* b : print.findChildren<QPushButton*>())
    if (!b->text().isEmpty() && isChinese(b->text())) ++chinese;
  QVERIFY(chinese >= 2);

  QColorDialog colour;
  colour.setOption(QColorDialog::DontUseNativeDialog);
  QVERIFY2(isChinese(colour.windowTitle()), qPrintable(colour.windowTitle()));
  // Hue, saturation, value, red, green, blue, alpha … ("HTML" stays as it is).
  int labels = 0;
  for (QLabel* label : colour.findChildren<QLabel*>())
    if (label->text().contains(QLatin1Char('&')) && isChinese(label->text())) ++labels;
  QVERIFY(labels >= 7);
}

void TestQtTranslations::tabStripArrowsInChinese() {
  QTabBar strip;
  strip.setUsesScrollButtons(true);
  // Twenty long titles in a 200-pixel strip overflow it, so the scroll arrows appear; show() lays
  // the strip out.
  for (int i = 0; i < 20; ++i) strip.addTab(QStringLiteral("很长的窗口标题 %1").arg(i));
  strip.resize(200, 30);
  strip.show();
  const QList<QToolButton*> arrows = strip.findChildren<QToolButton*>();
  QVERIFY(arrows.size() >= 2);
  for (QToolButton* arrow : arrows)
    QVERIFY2(isChinese(arrow->accessibleName()), qPrintable(arrow->accessibleName()));
}

QTEST_MAIN(TestQtTranslations)
#include "tst_qttranslations.moc"
