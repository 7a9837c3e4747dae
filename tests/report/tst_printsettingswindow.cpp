// The print settings window on a real database.
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

#include <QCheckBox>

#include "DataSet.h"
#include "Database.h"
#include "PrintOptions.h"
#include "PrintSettingsWindow.h"
#include "SettingsFile.h"
#include "TestSupport.h"

namespace {

// Reads one column of the row with id 1 in tb_PrintSetting and returns "<no row>" when the query
// finds nothing, so a test can tell a missing row from an empty value. The field name is pasted
// into the SQL text, so only column names may be passed.
QString settingValue(const QString& field) {
  DataSet ds;
  Database::GetQuery(ds, QStringLiteral("select %1 from tb_PrintSetting where id = 1").arg(field));
  return ds.Eof() ? QStringLiteral("<no row>") : ds.AsString(0);
}

// Writes a 30×20 PNG filled with one colour and returns the same path, so a test gets a file that
// decodes and can be stored as a setting. The result of save is not checked.
QString picture(const QString& path, const QColor& color) {
  QImage img(30, 20, QImage::Format_RGB32);
  img.fill(color);
  img.save(path, "PNG");
  return path;
}

// Builds the window, then looks up its children by object name. Because members are initialised in
// declaration order, w must stay first. A name that is not found leaves a null pointer, and the
// tests dereference it unchecked.
struct Window {
  PrintSettingsWindow w;
  QLineEdit* edtLogo = w.findChild<QLineEdit*>("edtLogo");
  QLineEdit* edtQRCode = w.findChild<QLineEdit*>("edtQRCode");
  QLineEdit* edtTitle = w.findChild<QLineEdit*>("edtRecepitTitle");
  QLineEdit* edtRight = w.findChild<QLineEdit*>("edtRightRemark");
  QPlainTextEdit* mmBottom = w.findChild<QPlainTextEdit*>("mmBottomRemark");
  QLabel* imgLogo = w.findChild<QLabel*>("imgLogo");
  QLabel* imgQRCode = w.findChild<QLabel*>("imgQRCode");
  QLabel* lblMsg = w.findChild<QLabel*>("lblMsg");
  QPushButton* btnSave = w.findChild<QPushButton*>("btnSave");
  // QVERIFY in a void helper returns only from this helper on failure. The calling test still
  // continues, but the failure is recorded.
  void show() {
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
  }
  // A label counts as showing a picture only when its pixmap is not null. This is how tests tell a
  // decoded picture from a path that could not be shown.
  bool hasPicture(QLabel* l) const { return !l->pixmap().isNull(); }
};

}  // namespace

class TestPrintSettingsWindow : public QObject {
  Q_OBJECT
 private slots:
  // Qt Test calls init before and cleanup after every test function, so each test gets its own
  // temporary data and its own recording UI handler.
  void init() {
    data_ = new TempData;
    ui_ = new TestUi;
  }
  // Fails the test if any message was reported that the test did not consume. The UI handler is
  // deleted before the data it may refer to.
  void cleanup() {
    VERIFY_NO_REPORTS(*ui_);
    delete ui_;
    delete data_;
  }
  void controlsAndDefaults();
  void saveAndLoadKeepQuotesAndLines();
  void pickPictureKeepsQuotesAndShowsIt();
  void cancelPuttingBackTheRememberedPath();
  void undecodablePictureGivesHint();
  void noRowSaveFails();
  void hintLineRestsAfterFiveTicks();
  void desksOwnPrintChoices();

 private:
  TempData* data_ = nullptr;
  TestUi* ui_ = nullptr;
};

// The checks before show see what the constructor sets, the bottom remark already holding two
// lines. The right remark and logo are only compared after show, once the stored row has been
// loaded.
void TestPrintSettingsWindow::controlsAndDefaults() {
  Window win;
  QCOMPARE(win.w.windowTitle(), QStringLiteral("打印设置"));
  QCOMPARE(win.w.size(), QSize(684, 468));
  // Each name doubles as the failure message, so a missing widget is named in the output.
  for (const char* name : {"gbgrp1", "lbl1", "lbl2", "lbl3", "lbl4", "lbl5", "lbl6", "lbl7", "lbl8",
                           "sbvl1", "imgSelectLogo", "imgSelectQRCode"})
    QVERIFY2(win.w.findChild<QWidget*>(name), name);
  QCOMPARE(win.w.findChild<QToolButton*>("imgSelectLogo")->toolTip(), QStringLiteral("选择图片"));
  QVERIFY(win.btnSave->isDefault());
  QCOMPARE(win.btnSave->text(), QStringLiteral("保存(&S)"));
  QCOMPARE(win.edtTitle->text(), QStringLiteral("收 款 收 据"));
  QCOMPARE(win.mmBottom->toPlainText().split('\n').size(), 2);
  QCOMPARE(win.lblMsg->text(), QStringLiteral("提示:"));
  // Shown: the fixed row of a new database.
  win.show();
  QCOMPARE(win.edtRight->text(), QStringLiteral("①存根(白)  ②客户(红)  ③财务(黄)"));
  QCOMPARE(win.edtLogo->text(), QString());
  QVERIFY(!win.hasPicture(win.imgLogo));
  // A picture of the window for looking at it: VESMOR_SAMPLE_DIR=/some/dir.
  const QString samples = qEnvironmentVariable("VESMOR_SAMPLE_DIR");
  // Only writes a screenshot when the variable is set, so normal runs leave no files behind.
  if (!samples.isEmpty()) win.w.grab().save(samples + "/frmPrintSetting.png");
}

// The inner block destroys the window before the database is read. This proves the values were
// written by the save click, not held by a live window.
void TestPrintSettingsWindow::saveAndLoadKeepQuotesAndLines() {
  const QString logo = picture(data_->root() + "/logo.png", Qt::red);
  {
    Window win;
    win.show();
    // The spaces around the path must be trimmed: the stored Logo is compared with the bare path
    // below.
    win.edtLogo->setText("  " + logo + "  ");
    win.edtQRCode->setText(QStringLiteral("D:\\O'Neil\\二维码.png"));
    win.edtTitle->setText(QStringLiteral("O'Neil's 艺术学校"));
    win.edtRight->setText(QStringLiteral("'存根' \"客户\""));
    // The text ends with two blank lines. The stored value keeps three lines joined by "\r\n" and
    // drops the trailing empty ones.
    win.mmBottom->setPlainText(
        QStringLiteral("地址：人民路1号\n电话：010-1234'5678\n欢迎光临\n\n"));
    QTest::mouseClick(win.btnSave, Qt::LeftButton);
    QCOMPARE(win.lblMsg->text(), QStringLiteral("提示: 保存成功！"));
  }
  // Quotes and backslashes come back unchanged, so the save does not mangle them when building its
  // SQL.
  QCOMPARE(settingValue("Logo"), logo);
  QCOMPARE(settingValue("QRCode"), QStringLiteral("D:\\O'Neil\\二维码.png"));
  QCOMPARE(settingValue("ReceiptTitle"), QStringLiteral("O'Neil's 艺术学校"));
  QCOMPARE(settingValue("RightRemark"), QStringLiteral("'存根' \"客户\""));
  QCOMPARE(settingValue("BottomRemark"),
           QStringLiteral("地址：人民路1号\r\n电话：010-1234'5678\r\n欢迎光临"));

  // A fresh window reloads the row. The logo file exists, so its preview is filled. The QR path
  // names no file, so its preview stays empty; the cleanup check makes sure no message was raised
  // for it.
  Window again;
  again.show();
  QCOMPARE(again.edtLogo->text(), logo);
  QCOMPARE(again.w.RememberedLogo(), logo);
  QVERIFY(again.hasPicture(again.imgLogo));
  QVERIFY(!again.hasPicture(again.imgQRCode));  // no such file
  QCOMPARE(again.edtTitle->text(), QStringLiteral("O'Neil's 艺术学校"));
  // Loading turns the stored "\r\n" back into separate lines, giving exactly the three non-empty
  // lines.
  QCOMPARE(again.mmBottom->toPlainText().split('\n'),
           (QStringList{"地址：人民路1号", "电话：010-1234'5678", "欢迎光临"}));
}

// ui_->fileNames holds the answer the next file dialog returns. The dialog's title and filter are
// recorded, so the test can check what was asked.
void TestPrintSettingsWindow::pickPictureKeepsQuotesAndShowsIt() {
  Window win;
  win.show();
  const QString quoted = picture(data_->root() + "/O'Neil logo.png", Qt::blue);
  ui_->fileNames.enqueue(quoted);
  // Clicking the preview label opens the same picker as the tool button.
  QTest::mouseClick(win.imgLogo, Qt::LeftButton);  // the preview is a button too
  QCOMPARE(ui_->dialogTitles, QStringList{QStringLiteral("选择 Logo 图片")});
  QCOMPARE(ui_->dialogFilters,
           QStringList{QStringLiteral("jpg (*.jpg);;png (*.png);;bmp (*.bmp)")});
  QCOMPARE(win.edtLogo->text(), quoted);
  QVERIFY(win.hasPicture(win.imgLogo));
  // The QR code has its own box and preview but the same dialog.
  const QString qr = picture(data_->root() + "/qr.png", Qt::green);
  ui_->fileNames.enqueue(qr);
  // The QR picker reuses the logo dialog's title. Picking a QR picture must leave the logo box
  // untouched.
  win.w.findChild<QToolButton*>("imgSelectQRCode")->click();
  QCOMPARE(ui_->dialogTitles.last(), QStringLiteral("选择 Logo 图片"));
  QCOMPARE(win.edtQRCode->text(), qr);
  QCOMPARE(win.w.RememberedQRCode(), qr);
  QVERIFY(win.hasPicture(win.imgQRCode));
  QCOMPARE(win.edtLogo->text(), quoted);
  // Saving stores the path, not the picture.
  win.btnSave->click();
  QCOMPARE(settingValue("Logo"), quoted);
}

// With no name queued, the dialog comes back cancelled.
void TestPrintSettingsWindow::cancelPuttingBackTheRememberedPath() {
  Window win;
  win.show();
  // Nothing known yet: a cancelled dialog changes nothing.
  win.edtLogo->setText(QStringLiteral("typed.png"));
  // Nothing has been remembered yet, so cancelling leaves the typed text alone.
  win.w.pickLogo();
  QCOMPARE(win.edtLogo->text(), QStringLiteral("typed.png"));
  // After a pick, a cancelled dialog puts the remembered path back.
  const QString logo = picture(data_->root() + "/a.png", Qt::red);
  ui_->fileNames.enqueue(logo);
  // This call consumes the queued name, and it becomes the remembered logo path.
  win.w.pickLogo();
  win.edtLogo->setText(QStringLiteral("other.png"));
  // The queue is empty again, so this dialog is cancelled and the remembered path replaces
  // "other.png".
  win.w.pickLogo();
  QCOMPARE(win.edtLogo->text(), logo);
  QCOMPARE(win.w.RememberedLogo(), logo);
}

// A file with the .png name but no image data: the path still goes into the box, the preview stays
// empty, and the hint line names the file. Being a hint on the label, it is not a reported
// message, so the cleanup check passes.
void TestPrintSettingsWindow::undecodablePictureGivesHint() {
  const QString bad = data_->root() + "/bad.png";
  QFile f(bad);
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write("not a picture");
  f.close();
  Window win;
  win.show();
  ui_->fileNames.enqueue(bad);
  win.w.pickLogo();
  QCOMPARE(win.edtLogo->text(), bad);
  QVERIFY(!win.hasPicture(win.imgLogo));
  QVERIFY(win.lblMsg->text().startsWith(QStringLiteral("提示: 图片无法显示")));
  QVERIFY(win.lblMsg->text().contains(QStringLiteral("bad.png")));
}

void TestPrintSettingsWindow::noRowSaveFails() {
  // With every row gone, the window keeps its built-in defaults. The save reports failure and must
  // not create a row.
  Database::DeleteSql("delete from tb_PrintSetting", {});
  Window win;
  win.show();
  QCOMPARE(win.edtTitle->text(), QStringLiteral("收 款 收 据"));  // defaults stay
  win.btnSave->click();
  QCOMPARE(win.lblMsg->text(), QStringLiteral("提示: 保存失败！"));
  QCOMPARE(settingValue("Logo"), QStringLiteral("<no row>"));
}

// The slot is called directly rather than waiting on the 1000 ms timer. Four ticks keep the
// message and the fifth resets the line to its bare prefix, so a message lasts five ticks.
void TestPrintSettingsWindow::hintLineRestsAfterFiveTicks() {
  Window win;
  win.show();
  win.btnSave->click();
  QVERIFY(win.w.tmrAutoHideMsg()->isActive());
  QCOMPARE(win.w.tmrAutoHideMsg()->interval(), 1000);
  for (int i = 0; i < 4; ++i) {
    win.w.tmrAutoHideMsgTimer();
    QCOMPARE(win.lblMsg->text(), QStringLiteral("提示: 保存成功！"));
  }
  win.w.tmrAutoHideMsgTimer();
  QCOMPARE(win.lblMsg->text(), QStringLiteral("提示:"));
}

// 打印时不显示打印对话框 and 大写金额按财务规范书写: off at first, written to
// this desk's settings file when ticked, shown again when the window opens.
void TestPrintSettingsWindow::desksOwnPrintChoices() {
  {
    Window win;
    win.show();
    // Both boxes live on the window but write to the desk's config file, not to tb_PrintSetting.
    auto* oneClick = win.w.findChild<QCheckBox*>("chkPrintWithoutDialog");
    auto* financial = win.w.findChild<QCheckBox*>("chkMoneyBigFinancial");
    QVERIFY(oneClick && financial);
    QCOMPARE(oneClick->text(), QStringLiteral("打印时不显示打印对话框"));
    QCOMPARE(financial->text(), QStringLiteral("大写金额按财务规范书写"));
    QVERIFY(!oneClick->isChecked());
    QVERIFY(!financial->isChecked());
    // A click changes the option at once, without pressing save, and confirms it on the hint line.
    QTest::mouseClick(oneClick, Qt::LeftButton);
    QVERIFY(PrintOptions::PrintWithoutDialog());
    QVERIFY(win.lblMsg->text().startsWith(QStringLiteral("提示: 已设置")));
    QVERIFY(!PrintOptions::MoneyBigFinancial());
    QTest::mouseClick(financial, Qt::LeftButton);
    QVERIFY(PrintOptions::MoneyBigFinancial());
    // The default of false means a missing key would fail this check, so the value really was
    // written.
    QVERIFY(SettingsFile::ReadIniBool("Main", "PrintWithoutDialog", false, kConfigIni));
    // The print settings row is not touched by them.
    QCOMPARE(settingValue("ReceiptTitle"), QStringLiteral("收 款 收 据"));
  }
  // A new window reads the ticks back from the settings file.
  Window again;
  again.show();
  QVERIFY(again.w.findChild<QCheckBox*>("chkPrintWithoutDialog")->isChecked());
  QVERIFY(again.w.findChild<QCheckBox*>("chkMoneyBigFinancial")->isChecked());
  // Unticking writes false straight away.
  QTest::mouseClick(again.w.findChild<QCheckBox*>("chkPrintWithoutDialog"), Qt::LeftButton);
  QVERIFY(!PrintOptions::PrintWithoutDialog());
}

// QTEST_MAIN creates the application object and runs the private slots in declaration order. The
// .moc include is needed because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestPrintSettingsWindow)
#include "tst_printsettingswindow.moc"
