// The template manager window and the designer it opens.
#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QUndoStack>
#include <QtTest>

#include "AppPaths.h"
#include "Database.h"
#include "ReceiptFixture.h"
#include "ReceiptPrinting.h"
#include "ReceiptSample.h"
#include "ReportDesigner.h"
#include "ReportIO.h"
#include "ShippedTemplates.h"
#include "StringGrid.h"
#include "TemplateManagerWindow.h"
#include "TestSupport.h"

using namespace Report;

namespace {

// The shipped template these tests open. Its file is this name plus ".fr3" in the template folder,
// and the grid lists it without the extension.
const QString kThird = QStringLiteral("三等分（固定行数）");

// On failure QVERIFY returns only from this helper, and the calling test keeps running after being
// marked failed.
void writeFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

// Runs `work` on the designer once it is shown, then lets it close.
void onDesigner(std::function<void(ReportDesigner*)> work) {
  // This must be armed before the call that opens the designer modally. The zero-delay timer fires
  // only once that call's event loop runs, when the designer is the active modal widget.
  QTimer::singleShot(0, [work] {
    auto* d = qobject_cast<ReportDesigner*>(QApplication::activeModalWidget());
    QVERIFY(d);
    work(d);
    // Ending the dialog lets the blocking call that opened it return to the test.
    d->done(QDialog::Accepted);
  });
}

// Returns the index of the first object in the band whose text matches exactly, or -1 if none
// does.
int indexOfText(const ReportBand& b, const QString& text) {
  for (int i = 0; i < b.objects.size(); ++i)
    if (b.objects[i].text == text) return i;
  return -1;
}

}  // namespace

// init creates a fresh TempData and TestUi before each test function. Tests queue file names and
// answers on ui_ for the dialogs the code under test raises, then read back titles, counts and
// texts. cleanup checks ui_ with VERIFY_NO_REPORTS before deleting both objects.
class TestTemplateManagerWindow : public QObject {
  Q_OBJECT
 private slots:
  void init() {
    data_ = new TempData;
    ui_ = new TestUi;
  }
  // The UI handler is checked and deleted before the temporary data it may refer to.
  void cleanup() {
    VERIFY_NO_REPORTS(*ui_);
    delete ui_;
    delete data_;
  }
  void listsTemplates();
  void missingFolderShowsTitlesOnly();
  void columnWidthsFollowTheWindow();
  void opensTheFolder();
  void designerEditsAndSavesATemplate();
  void missingFileOpensEmptyReportAndAsksForAName();
  void brokenFileIsReported();
  void designerShowsEveryShippedTemplate();
  void designerUndoesAndRedoes();
  void designerAsksBeforeLosingEdits_data();
  void designerAsksBeforeLosingEdits();

 private:
  // Created in init and deleted in cleanup, so each test function gets its own.
  TempData* data_ = nullptr;
  TestUi* ui_ = nullptr;
};

// Only .fr3 files are listed, without the extension and numbered from 1 under the title row, so
// notes.txt is ignored.
void TestTemplateManagerWindow::listsTemplates() {
  QDir().mkpath(AppPaths::templateDir());
  writeFile(AppPaths::templateDir() + "/" + kThird + ".fr3", "x");
  writeFile(AppPaths::templateDir() + "/notes.txt", "x");
  TemplateManagerWindow w;
  QCOMPARE(w.windowTitle(), QStringLiteral("修改收据模板"));
  StringGrid* sg = w.sg();
  QCOMPARE(sg->RowCount(), 2);
  QCOMPARE(sg->RowTexts(0), (QStringList{"序号", "模板名称"}));
  QCOMPARE(sg->RowTexts(1), (QStringList{"1", kThird}));
  QCOMPARE(sg->toolTip(), QStringLiteral("双击修改"));
  QCOMPARE(w.findChild<QPushButton*>("btnOpenFolder")->text(), QStringLiteral("打开模板目录(&O)"));
  QCOMPARE(w.findChild<QPushButton*>("btnRefresh")->text(), QStringLiteral("刷新模板列表(&F)"));
  // A new file shows after 刷新模板列表 only.
  writeFile(AppPaths::templateDir() + "/A4.fr3", "x");
  // The grid still has two rows, because the list was filled when the window was built and is not
  // rescanned on its own.
  QCOMPARE(sg->RowCount(), 2);
  w.findChild<QPushButton*>("btnRefresh")->click();
  QCOMPARE(sg->RowCount(), 3);
  // A4 sorts before the Chinese name, so it becomes number 1 and kThird moves down to number 2.
  QCOMPARE(sg->RowTexts(1), (QStringList{"1", "A4"}));
  QCOMPARE(sg->RowTexts(2), (QStringList{"2", kThird}));
}

void TestTemplateManagerWindow::missingFolderShowsTitlesOnly() {
  TemplateManagerWindow w;
  QCOMPARE(w.sg()->RowCount(), 1);
  QCOMPARE(w.sg()->RowTexts(0), (QStringList{"序号", "模板名称"}));
}

// Column 0 stays at 60 px, and column 1 takes the grid width less 60 and a further 30. For
// example, a 900 px grid gives column 1 a width of 810.
void TestTemplateManagerWindow::columnWidthsFollowTheWindow() {
  TemplateManagerWindow w;
  w.resize(800, 562);
  w.show();
  QVERIFY(QTest::qWaitForWindowExposed(&w));
  for (const QSize size : {QSize(1000, 600), QSize(700, 500)}) {
    w.resize(size);
    // Processing events delivers the resize before anything is measured.
    QCoreApplication::processEvents();
    QCOMPARE(w.sg()->ColWidth(0), 60);
    QCOMPARE(w.sg()->ColWidth(1), w.sg()->width() - 60 - 30);
    // The buttons stay at the top right.
    auto* refresh = w.findChild<QPushButton*>("btnRefresh");
    // right() is the last pixel column, so width - right - 1 is the gap to the window edge, and it
    // must stay 18 px at both sizes.
    QCOMPARE(w.width() - refresh->geometry().right() - 1, 18);
  }
}

void TestTemplateManagerWindow::opensTheFolder() {
  TemplateManagerWindow w;
  QList<QUrl> opened;
  // openUrl is replaced so each request is only recorded and reported as opened.
  w.openUrl = [&](const QUrl& u) {
    opened << u;
    return true;
  };
  w.openTemplateFolder();  // no folder yet: nothing happens
  QVERIFY(opened.isEmpty());
  QDir().mkpath(AppPaths::templateDir());
  // The button takes the same path as the direct call, now with the folder in place, and passes it
  // on as a local-file URL.
  w.findChild<QPushButton*>("btnOpenFolder")->click();
  QCOMPARE(opened, QList<QUrl>{QUrl::fromLocalFile(AppPaths::templateDir())});
}

void TestTemplateManagerWindow::designerEditsAndSavesATemplate() {
  QVERIFY(InstallShippedTemplates(AppPaths::templateDir()));
  const QString file = AppPaths::templateDir() + "/" + kThird + ".fr3";
  ReportTemplate before;
  QString error;
  QVERIFY(ReadTemplate(file, &before, &error));
  // Object counts and the receipt-number field's position are taken from the file before editing,
  // so the saved file can be checked against them.
  const int headerObjects = before.bands[0].objects.size();
  const int noIndex = indexOfText(before.bands[0], QStringLiteral("NO.[Main.\"ReceiptNO\"]"));
  QVERIFY(noIndex >= 0);
  const QRectF noRect = before.bands[0].objects[noIndex].rect;

  TemplateManagerWindow w;
  w.show();
  // Col(1) holds only the data rows, so adding 1 skips the title row and gives the grid row. The
  // column argument comes first in SetCurrentCell.
  const int row = w.sg()->Col(1).indexOf(kThird) + 1;
  QVERIFY(row > 0);
  w.sg()->SetCurrentCell(1, row);
  bool ran = false;
  // Everything in here runs inside the modal designer opened by editTemplate further down.
  onDesigner([&](ReportDesigner* d) {
    ran = true;
    QCOMPARE(d->fileName(), file);
    DesignCanvas* canvas = d->canvas();
    // Select by a click, move with Ctrl + arrows.
    QTest::mouseClick(canvas, Qt::LeftButton, {}, canvas->objectRect(0, noIndex).center());
    QCOMPARE(d->selectedBand(), 0);
    QCOMPARE(d->selectedObject(), noIndex);
    QTest::keyClick(canvas, Qt::Key_Right, Qt::ControlModifier);
    QTest::keyClick(canvas, Qt::Key_Right, Qt::ControlModifier);
    QTest::keyClick(canvas, Qt::Key_Down, Qt::ControlModifier);
    // Two Ctrl+Right presses and one Ctrl+Down move the object by (1.0, 0.5), so each press moves
    // it 0.5 in report units.
    QCOMPARE(d->selected()->rect.topLeft(), noRect.topLeft() + QPointF(1.0, 0.5));
    // A double-click opens the edit box on the text.
    QTimer::singleShot(0, [] {
      QWidget* dlg = QApplication::activeModalWidget();
      QVERIFY(dlg && dlg->objectName() == "dlgEditText");
      dlg->findChild<QPlainTextEdit*>("mmText")->setPlainText(
          QStringLiteral("收据号：[Main.\"ReceiptNO\"]"));
      dlg->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
    QTest::mouseDClick(canvas, Qt::LeftButton, {}, canvas->objectRect(0, noIndex).center());
    QCOMPARE(d->selected()->text, QStringLiteral("收据号：[Main.\"ReceiptNO\"]"));
    // Font, bold, borders.
    d->setSelectedFont(QStringLiteral("黑体"), 14, false);
    d->setSelectedFrame(true);
    // Add a text and a line, delete the line again.
    d->select(0, -1);
    d->addObject(ObjectKind::Text);
    d->setSelectedText(QStringLiteral("新加的文字"));
    d->addObject(ObjectKind::Line);
    QCOMPARE(d->report().bands[0].objects.size(), headerObjects + 2);
    // The line just added is the selected object, so Delete removes it and leaves the new text, a
    // net gain of one object.
    QTest::keyClick(canvas, Qt::Key_Delete);
    QCOMPARE(d->report().bands[0].objects.size(), headerObjects + 1);
    d->setBandHeight(0, 26);
    QVERIFY(d->isModified());
    QVERIFY(d->save());
    QVERIFY(!d->isModified());
  });
  w.editTemplate();
  // If the designer never opened, none of the checks inside the callback ran, so this flag is
  // checked.
  QVERIFY(ran);

  ReportTemplate after;
  QVERIFY2(ReadTemplate(file, &after, &error), qPrintable(error));
  // noIndex still points at the same object, because the addition went to the end of the band and
  // the deleted line was removed again.
  const ReportObject& moved = after.bands[0].objects[noIndex];
  QCOMPARE(moved.rect.topLeft(), noRect.topLeft() + QPointF(1.0, 0.5));
  QCOMPARE(moved.text, QStringLiteral("收据号：[Main.\"ReceiptNO\"]"));
  QCOMPARE(moved.font.family, QStringLiteral("黑体"));
  QCOMPARE(moved.font.size, 14.0);
  QVERIFY(moved.frame.left && moved.frame.top && moved.frame.right && moved.frame.bottom);
  QCOMPARE(after.bands[0].objects.size(), headerObjects + 1);
  QCOMPARE(after.bands[0].objects.last().text, QStringLiteral("新加的文字"));
  QCOMPARE(after.bands[0].height, 26.0);

  // The next print with that template uses the new layout.
  QVERIFY(Database::OpenConnection(3, QString()));
  ReceiptFixture::AddStudent();
  ReceiptFixture::AddReceipt(QStringLiteral("R1"), 2);
  const QString pdf = data_->root() + "/r.pdf";
  QVERIFY(PrintReceipt("R1", kThird, PrintMode::Pdf, nullptr, pdf));
  const QString text = ReceiptFixture::PdfText(pdf);
  // The edited text's field is filled with the receipt number, showing that the print used the
  // saved layout.
  QVERIFY2(text.contains(QStringLiteral("收据号：R1")), qPrintable(text));
  QVERIFY(text.contains(QStringLiteral("新加的文字")));
}

void TestTemplateManagerWindow::missingFileOpensEmptyReportAndAsksForAName() {
  TemplateManagerWindow w;
  QCOMPARE(w.sg()->RowCount(), 1);  // nothing listed: the title row is current
  const QString saved = AppPaths::templateDir() + "/新模板";
  QDir().mkpath(AppPaths::templateDir());
  // The save dialog is answered with a name without an extension, and the designer adds ".fr3".
  ui_->fileNames.enqueue(saved);
  onDesigner([&](ReportDesigner* d) {
    QVERIFY(d->fileName().isEmpty());
    // With no file name the designer starts from NewReportTemplate.
    QCOMPARE(d->report(), NewReportTemplate());
    // The object added here reads back below with the receipt-number field as its text.
    d->addObject(ObjectKind::Text, true);
    QVERIFY(d->save());
    QCOMPARE(d->fileName(), saved + ".fr3");
  });
  w.editTemplate();
  // Exactly one file dialog was shown, the save dialog.
  QCOMPARE(ui_->dialogTitles, QStringList{QStringLiteral("保存收据模板")});
  ReportTemplate t;
  QString error;
  QVERIFY2(ReadTemplate(saved + ".fr3", &t, &error), qPrintable(error));
  // The saved template takes its name from the file's base name.
  QCOMPARE(t.name, QStringLiteral("新模板"));
  QCOMPARE(t.bands[0].objects.size(), 1);
  QCOMPARE(t.bands[0].objects[0].text, QStringLiteral("[Main.\"ReceiptNO\"]"));
  // Listed after a refresh.
  w.refreshList();
  QCOMPARE(w.sg()->Col(1), QStringList{"新模板"});

  // Closing with changes asks; No keeps the file as it was.
  w.sg()->SetCurrentCell(1, 1);
  onDesigner([&](ReportDesigner* d) {
    QCOMPARE(d->fileName(), saved + ".fr3");
    d->addObject(ObjectKind::Text);
    // The close confirmation is answered No, so the extra text object is never written.
    ui_->answers.enqueue(false);
    d->close();
  });
  w.editTemplate();
  QCOMPARE(ui_->count(UiHandler::Kind::Confirm), 1);
  QVERIFY(ReadTemplate(saved + ".fr3", &t, &error));
  // The file still holds only the one object from the first save.
  QCOMPARE(t.bands[0].objects.size(), 1);
}

void TestTemplateManagerWindow::brokenFileIsReported() {
  QDir().mkpath(AppPaths::templateDir());
  // The third line holds an element the reader rejects. The error must name the file and that
  // line.
  writeFile(AppPaths::templateDir() + "/坏.fr3", "<report>\n<page/>\n<oops/>\n</report>");
  TemplateManagerWindow w;
  w.sg()->SetCurrentCell(1, 1);
  w.editTemplate();  // no designer: it would wait here
  QCOMPARE(ui_->count(UiHandler::Kind::Error), 1);
  QVERIFY(ui_->lastText().contains(QStringLiteral("坏.fr3")));
  QVERIFY(ui_->lastText().contains(QStringLiteral("第 3 行")));
}

void TestTemplateManagerWindow::designerShowsEveryShippedTemplate() {
  // Every shipped template opens with its bands and objects laid out, and the
  // preview of the sample receipt fills its fields.
  QVERIFY(InstallShippedTemplates(AppPaths::templateDir()));
  // When this variable is set, a screenshot of each designer is saved to that folder; when it is
  // empty, none are taken.
  const QString samples = qEnvironmentVariable("VESMOR_SAMPLE_DIR");
  for (const QString& name : ShippedTemplateNames()) {
    ReportTemplate t;
    QString error;
    QVERIFY(ReadTemplate(AppPaths::templateDir() + "/" + name + ".fr3", &t, &error));
    ReportDesigner d(t, AppPaths::templateDir() + "/" + name + ".fr3",
                     ReceiptSample::ForDesigner());
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    DesignCanvas* c = d.canvas();
    // The second band must be drawn below the first.
    QVERIFY(c->bandTop(1) > c->bandTop(0));
    for (int b = 0; b < t.bands.size(); ++b)
      for (int i = 0; i < t.bands[b].objects.size(); ++i) {
        const QRect r = c->objectRect(b, i);
        // One pixel of slack allows for rounding between report units and pixels.
        QVERIFY(r.top() >= c->bandTop(b) - 1);
        QVERIFY(c->rect().contains(r.center()));
      }
    if (!samples.isEmpty()) d.grab().save(samples + "/designer-" + name + ".png");
    d.close();
  }
  // No message box appears while any shipped template is opened, drawn or closed.
  QCOMPARE(ui_->shown().size(), 0);
}

void TestTemplateManagerWindow::designerUndoesAndRedoes() {
  QVERIFY(InstallShippedTemplates(AppPaths::templateDir()));
  const QString file = AppPaths::templateDir() + "/" + kThird + ".fr3";
  ReportTemplate t;
  QString error;
  QVERIFY(ReadTemplate(file, &t, &error));
  ReportDesigner d(t, file);
  d.show();
  QVERIFY(QTest::qWaitForWindowExposed(&d));
  DesignCanvas* canvas = d.canvas();
  const QRectF start = t.bands[0].objects[0].rect;
  QTest::mouseClick(canvas, Qt::LeftButton, {}, canvas->objectRect(0, 0).center());
  QCOMPARE(d.selectedObject(), 0);
  // Three arrow steps of one object are one undo step.
  for (int i = 0; i < 3; ++i) QTest::keyClick(canvas, Qt::Key_Right, Qt::ControlModifier);
  QCOMPARE(d.undoStack()->count(), 1);
  QVERIFY(d.isModified());
  // A trailing " *" in the window title marks unsaved changes, and it goes away when undo returns
  // to the loaded state.
  QVERIFY(d.windowTitle().endsWith(" *"));
  QTest::keyClick(canvas, Qt::Key_Z, Qt::ControlModifier);
  QCOMPARE(d.report().bands[0].objects[0].rect, start);
  QVERIFY(!d.isModified());
  QVERIFY(!d.windowTitle().endsWith(" *"));
  QTest::keyClick(canvas, Qt::Key_Y, Qt::ControlModifier);
  // Redo brings back all three steps at once: 3 × 0.5 = 1.5 to the right.
  QCOMPARE(d.report().bands[0].objects[0].rect, start.translated(1.5, 0));
  QVERIFY(d.isModified());
  // A deleted object comes back selected; an undone addition goes.
  const int objects = d.report().bands[0].objects.size();
  const ReportObject removed = d.report().bands[0].objects[0];
  d.deleteSelected();
  QCOMPARE(d.report().bands[0].objects.size(), objects - 1);
  d.undoStack()->undo();
  QCOMPARE(d.report().bands[0].objects.size(), objects);
  // The restored object equals the removed one, sits at its old index and is selected again.
  QCOMPARE(d.report().bands[0].objects[0], removed);
  QCOMPARE(d.selectedObject(), 0);
  d.addObject(ObjectKind::Line);
  QCOMPARE(d.report().bands[0].objects.size(), objects + 1);
  d.undoStack()->undo();
  QCOMPARE(d.report().bands[0].objects.size(), objects);
  // Saving marks the state clean; undoing past it is a change again.
  QVERIFY(d.save());
  QVERIFY(!d.isModified());
  // Undoing past the saved state counts as a change, and redoing back to it is clean again.
  d.undoStack()->undo();
  QVERIFY(d.isModified());
  QCOMPARE(d.report().bands[0].objects[0].rect, start);
  d.undoStack()->redo();
  QVERIFY(!d.isModified());
  d.close();
  QCOMPARE(ui_->shown().size(), 0);
}

// Each row runs twice, closing by close() and then by Escape. In "change undone" the edit is
// undone before closing, so no question is asked and nothing is saved even though the queued
// answer is Yes.
void TestTemplateManagerWindow::designerAsksBeforeLosingEdits_data() {
  QTest::addColumn<bool>("edit");
  QTest::addColumn<bool>("answer");
  QTest::addColumn<bool>("undoFirst");
  QTest::addColumn<bool>("asked");
  QTest::addColumn<bool>("saved");
  QTest::newRow("nothing changed") << false << false << false << false << false;
  QTest::newRow("change kept") << true << true << false << true << true;
  QTest::newRow("change dropped") << true << false << false << true << false;
  QTest::newRow("change undone") << true << true << true << false << false;
}

void TestTemplateManagerWindow::designerAsksBeforeLosingEdits() {
  QFETCH(bool, edit);
  QFETCH(bool, answer);
  QFETCH(bool, undoFirst);
  QFETCH(bool, asked);
  QFETCH(bool, saved);
  QVERIFY(InstallShippedTemplates(AppPaths::templateDir()));
  const QString file = AppPaths::templateDir() + "/" + kThird + ".fr3";
  ReportTemplate t;
  QString error;
  QVERIFY(ReadTemplate(file, &t, &error));
  for (const bool viaEsc : {false, true}) {
    ui_->clear();
    ReportDesigner d(t, file);
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    // Adding 5 to the band height makes a saved file measurably different from the shipped one.
    if (edit) d.setBandHeight(0, t.bands[0].height + 5);
    if (undoFirst) d.undoStack()->undo();
    // An answer is queued even when no question is expected. It is cleared after each pass so a
    // leftover Yes cannot reach the Escape pass.
    ui_->answers.enqueue(answer);
    if (viaEsc)
      QTest::keyClick(&d, Qt::Key_Escape);
    else
      d.close();
    QVERIFY(!d.isVisible());
    QCOMPARE(ui_->count(UiHandler::Kind::Confirm), asked ? 1 : 0);
    if (asked) QCOMPARE(ui_->lastText(), QStringLiteral("收据模板已修改，是否保存？"));
    ReportTemplate onDisk;
    QVERIFY(ReadTemplate(file, &onDisk, &error));
    // With a shipped height of h, a saved file holds h + 5 and an unsaved one still holds h.
    QCOMPARE(onDisk.bands[0].height, saved ? t.bands[0].height + 5 : t.bands[0].height);
    ui_->answers.clear();
    // The comparison uses the height from t, the shipped file, so the Escape pass must start from
    // the shipped file again.
    if (saved) {  // back to the shipped file for the second way of closing
      QVERIFY(QFile::remove(file));
      QVERIFY(InstallShippedTemplates(AppPaths::templateDir()));
    }
  }
}

QTEST_MAIN(TestTemplateManagerWindow)
#include "tst_templatemanagerwindow.moc"
