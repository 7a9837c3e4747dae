/*
 * Drives the receipt-number window through its widgets, found by object name. Showing the window
 * loads the three numbering settings and previews the composed number, and each edit recomputes
 * the preview. Save writes the settings and hands the number to the receipt-entry window. Each
 * test gets a fresh TempData, a TestUi that catches reports, a clock fixed at 24 July 2015 09:00
 * and a form registry holding just the two windows. cleanup fails the test on any unexpected
 * report.
 */
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include "Clock.h"
#include "FormRegistry.h"
#include "ReceiptEntryWindow.h"
#include "ReceiptFixtures.h"
#include "ReceiptNumber.h"
#include "ReceiptNumberWindow.h"
#include "SettingsFile.h"
#include "TestSupport.h"

class TestReceiptNumberWindow : public QObject {
  Q_OBJECT
 private slots:
  void init();
  void cleanup();
  void showLoadsSettingsAndPreviews();
  void saveStoresAndSetsEntryWindow();
  void uncheckedPrefixIsSavedEmpty();
  void runningNumberTakesDigitsOnly();
  void emptyRunningNumberRefused();
  void messageLineResets();
  void tabPageLoadsOnce();

 private:
  QLineEdit* edit(const char* name) { return form->findChild<QLineEdit*>(name); }
  QCheckBox* check(const char* name) { return form->findChild<QCheckBox*>(name); }
  QString preview() { return form->findChild<QLabel*>("lblPreview")->text(); }
  QString msg() { return form->findChild<QLabel*>("lblMsg")->text(); }
  // Reads a saved key with "<missing>" as the default, so an absent key can be told apart from one
  // saved as an empty string.
  static QString ini(const char* key) {
    return SettingsFile::ReadIniString("Main", key, "<missing>", kConfigIni);
  }

  TempData* data = nullptr;
  TestUi* ui = nullptr;
  ReceiptNumberWindow* form = nullptr;
};

void TestReceiptNumberWindow::init() {
  data = new TempData;
  ui = new TestUi;
  Clock::setNow(QDateTime(QDate(2015, 7, 24), QTime(9, 0)));
  // Reset comes before registering, so factories and instances from an earlier test do not carry
  // into this one.
  FormRegistry::Reset();
  FormRegistry::Register(WorkWindow::ReceiptEntry, "打印收据",
                         [] { return new ReceiptEntryWindow; });
  FormRegistry::Register(WorkWindow::ReceiptNumbers, "收据编号",
                         [] { return new ReceiptNumberWindow; });
  // The window comes from its registered factory and stays hidden until a test shows it.
  form = qobject_cast<ReceiptNumberWindow*>(FormRegistry::Instance(WorkWindow::ReceiptNumbers));
}

void TestReceiptNumberWindow::cleanup() {
  QVERIFY2(ui->unexpectedReports().isEmpty(), qPrintable(ui->unexpectedReports().join("\n")));
  // Passing false only looks the entry window up without creating it, so this deletes nullptr when
  // a test never made one.
  delete FormRegistry::Instance(WorkWindow::ReceiptEntry, false);
  // Windows are deleted in the reverse order of init, before the registry is reset and before
  // TestUi and TempData go.
  delete form;
  FormRegistry::Reset();
  delete ui;
  delete data;
}

void TestReceiptNumberWindow::showLoadsSettingsAndPreviews() {
  Fixtures::setNumbering("A", "-1", "0000001");
  form->show();
  QCOMPARE(form->windowTitle(), QStringLiteral("收据编号"));
  // The date box shows the fixed clock's day as yyMMdd.
  QCOMPARE(edit("edtNOPreDate")->text(), QString("150724"));
  QVERIFY(check("chkNOPreCustom")->isChecked());
  QVERIFY(check("chkNOPreDate")->isChecked());
  QCOMPARE(edit("edtBeginNum")->text(), QString("0000001"));
  QCOMPARE(preview(), QString("A1507240000001"));
  QCOMPARE(msg(), QStringLiteral("提示:"));
  // Every change recomputes the preview.
  edit("edtNOPreCustom")->setText(" NO ");
  QCOMPARE(preview(), QString("NO1507240000001"));
  // Unchecking the date part disables its box and drops the date from the preview.
  check("chkNOPreDate")->click();
  QVERIFY(!edit("edtNOPreDate")->isEnabled());
  QCOMPARE(preview(), QString("NO0000001"));
  edit("edtBeginNum")->setText("0001");
  QCOMPARE(preview(), QString("NO0001"));
}

void TestReceiptNumberWindow::saveStoresAndSetsEntryWindow() {
  Fixtures::setNumbering("", "0", "5");
  form->show();
  // Passing false does not create the entry window, so this checks that it does not exist before
  // saving.
  QVERIFY(!FormRegistry::Instance(WorkWindow::ReceiptEntry, false));
  check("chkNOPreCustom")->click();
  edit("edtNOPreCustom")->setText("NO");
  check("chkNOPreDate")->click();
  edit("edtBeginNum")->setText("0001");
  QCOMPARE(preview(), QString("NO1507240001"));
  form->findChild<QPushButton*>("btnSave")->click();
  QCOMPARE(ini("ReceiptNOPreCustom"), QString("NO"));
  // A checked date part is saved as "-1".
  QCOMPARE(ini("ReceiptNOPreDate"), QString("-1"));
  QCOMPARE(ini("ReceiptNOBeginNum"), QString("0001"));
  QCOMPARE(msg(), QStringLiteral("提示: 保存成功！"));
  // The entry window did not exist: it was created hidden and holds the number.
  QWidget* print = FormRegistry::Instance(WorkWindow::ReceiptEntry, false);
  QVERIFY(print);
  QVERIFY(!print->isVisible());
  QCOMPARE(print->findChild<QLineEdit*>("edtReceiptNO")->text(), QString("NO1507240001"));
  // The saved settings now compose the same number outside the window.
  QCOMPARE(ReceiptNumber::GetReceiptNO(), QString("NO1507240001"));
}

void TestReceiptNumberWindow::uncheckedPrefixIsSavedEmpty() {
  Fixtures::setNumbering("A", "0", "0000001");
  form->show();
  check("chkNOPreCustom")->click();
  QVERIFY(!edit("edtNOPreCustom")->isEnabled());
  QCOMPARE(preview(), QString("0000001"));
  form->findChild<QPushButton*>("btnSave")->click();
  // An unchecked prefix is saved as an empty value rather than left out, since a missing key would
  // read "<missing>".
  QCOMPARE(ini("ReceiptNOPreCustom"), QString());
  QCOMPARE(ini("ReceiptNOPreDate"), QString("0"));
  // Shown again as a window: reloaded, the prefix box unchecked and empty.
  form->hide();
  form->show();
  QVERIFY(!check("chkNOPreCustom")->isChecked());
  QCOMPARE(edit("edtNOPreCustom")->text(), QString());
}

void TestReceiptNumberWindow::runningNumberTakesDigitsOnly() {
  Fixtures::setNumbering("", "0", "12");
  form->show();
  QLineEdit* begin = edit("edtBeginNum");
  begin->setFocus();
  // The cursor goes to the end so that the typed keys append to "12".
  begin->end(false);
  // Letters, the minus sign and the dot are dropped key by key, so only 3 and 4 are appended.
  QTest::keyClicks(begin, "a3-b.4");
  QCOMPARE(begin->text(), QString("1234"));
  QTest::keyClick(begin, Qt::Key_Backspace);
  QCOMPARE(begin->text(), QString("123"));
  // Pasted text with anything but digits is refused as a whole.
  QGuiApplication::clipboard()->setText("9x");
  begin->paste();
  QCOMPARE(begin->text(), QString("123"));
  QGuiApplication::clipboard()->setText("0099");
  // Pasting over a full selection replaces the text, and its leading zeros are kept.
  begin->selectAll();
  begin->paste();
  QCOMPARE(begin->text(), QString("0099"));
  QCOMPARE(preview(), QString("0099"));
}

void TestReceiptNumberWindow::emptyRunningNumberRefused() {
  Fixtures::setNumbering("A", "0", "0000007");
  form->show();
  edit("edtBeginNum")->clear();
  form->findChild<QPushButton*>("btnSave")->click();
  QCOMPARE(msg(), QStringLiteral("提示: 自定义起始数不能为空！"));
  // The refused save leaves the stored running part as it was.
  QCOMPARE(ini("ReceiptNOBeginNum"), QString("0000007"));
}

void TestReceiptNumberWindow::messageLineResets() {
  Fixtures::setNumbering("", "0", "1");
  form->show();
  form->findChild<QPushButton*>("btnSave")->click();
  QCOMPARE(msg(), QStringLiteral("提示: 保存成功！"));
  // The timer is a public member, so the test fires its timeout by hand instead of waiting.
  QTimer* timer = form->tmrAutoHideMsg;
  QVERIFY(timer->isActive());
  // The message stays through four ticks and is reset on the fifth; the Tag property counts the
  // ticks and ends at 5.
  for (int i = 0; i < 4; ++i) QMetaObject::invokeMethod(timer, "timeout");
  QCOMPARE(msg(), QStringLiteral("提示: 保存成功！"));
  QMetaObject::invokeMethod(timer, "timeout");
  QCOMPARE(msg(), QStringLiteral("提示:"));
  QCOMPARE(timer->property("Tag").toInt(), 5);
}

void TestReceiptNumberWindow::tabPageLoadsOnce() {
  Fixtures::setNumbering("P", "0", "1");
  QWidget page;
  // With a parent the form is a tab page rather than a window, which changes when it loads its
  // settings.
  form->setParent(&page);
  page.show();
  form->show();
  QCOMPARE(edit("edtNOPreCustom")->text(), QString("P"));
  // Inside its tab page only the first showing reads the settings.
  edit("edtNOPreCustom")->setText("typed");
  form->hide();
  form->show();
  QCOMPARE(edit("edtNOPreCustom")->text(), QString("typed"));
  // The form is detached before the page goes out of scope, because a QWidget deletes its children
  // and cleanup deletes the form again.
  form->setParent(nullptr);
}

QTEST_MAIN(TestReceiptNumberWindow)
#include "tst_receiptnumberwindow.moc"
