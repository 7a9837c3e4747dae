#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QTimer>
#include <QtTest>

#include "../oldfile/JetFixture.h"
#include "AppPaths.h"
#include "Database.h"
#include "DbMaintenance.h"
#include "LoginState.h"
#include "OldImportDialog.h"
#include "TestSupport.h"

// The old version's data brought in from the desk: offered at start when the
// data folder still holds the old Access file, and from 数据库 → 导入旧版数据…,
// with a progress dialog that can cancel and a report at the end.
class TestOldImportDialog : public QObject {
  Q_OBJECT
 private slots:
  void startOfferImportsBesideTheOldFile();
  void startOfferDeclinedChangesNothing();
  void startImportRefusedPutsTheOldFileBack();
  void menuImportShowsAndSavesTheReport();
  void menuCancelWritesNothing();
  void menuIsForAdministrators();

 private:
  QTemporaryDir tmp_;
  static QByteArray hashOf(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
  }
  static QString receiptCount() {
    const QStringList n = Database::GetStringList("select count(*) from tb_ReceiptMain");
    return n.isEmpty() ? QString() : n.first();
  }
};

// Watches for the report dialog while the import runs, keeps its texts and
// closes it as the user would.
struct ReportCloser {
  QString report, saved;
  QTimer timer;
  ReportCloser() {
    timer.setInterval(20);
    QObject::connect(&timer, &QTimer::timeout, [this] {
      for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() != "dlgOldImportReport" || !w->isVisible()) continue;
        report = w->findChild<QPlainTextEdit*>("txtOldImportReport")->toPlainText();
        saved = w->findChild<QLabel*>("lblReportSaved")->text();
        qobject_cast<QDialog*>(w)->accept();
      }
    });
    timer.start();
  }
};

void TestOldImportDialog::startOfferImportsBesideTheOldFile() {
  TempData data(TempData::Where::LocalFile);
  TestUi ui;
  const QString path = AppPaths::databasePath();
  QVERIFY(!WriteJetFixture(path, {"--without-twins"}).isEmpty());
  const QByteArray before = hashOf(path);
  ui.answers << true;
  ReportCloser closer;
  OldImportDialog::OfferAtStart();

  // The old file stepped aside, its bytes as they were; the store took its
  // place and holds the old receipts.
  const QStringList aside = QDir(data.dir()).entryList({"Data_旧版_*.mdb"}, QDir::Files);
  QCOMPARE(aside.size(), 1);
  const QString moved = QDir(data.dir()).filePath(aside.first());
  QCOMPARE(hashOf(moved), before);
  QVERIFY(Database::OpenConnection(3, QString()));
  QVERIFY(receiptCount().toInt() > 0);
  // The question named the name the old file now has.
  QCOMPARE(ui.shown().first().kind, UiHandler::Kind::Confirm);
  QVERIFY2(ui.shown().first().text.contains(aside.first()), qPrintable(ui.shown().first().text));
  // The report says where the old file is now and where it was.
  QVERIFY2(closer.report.contains(QDir::toNativeSeparators(moved)), qPrintable(closer.report));
  QVERIFY(closer.report.contains("原来是 " + QDir::toNativeSeparators(path)));
  QVERIFY2(closer.saved.contains("报告已保存"), qPrintable(closer.saved));
  const QStringList saved =
      QDir(DbMaintenance::BackupDir()).entryList({"旧版数据导入报告_*.txt"}, QDir::Files);
  QCOMPARE(saved.size(), 1);
  QFile file(QDir(DbMaintenance::BackupDir()).filePath(saved.first()));
  QVERIFY(file.open(QIODevice::ReadOnly));
  const QStringList savedLines = QString::fromUtf8(file.readAll()).split('\n');
  const QStringList shownLines = closer.report.split('\n');
  for (int i = 0; i < std::max(savedLines.size(), shownLines.size()); ++i)
    QCOMPARE(shownLines.value(i), savedLines.value(i));
  // Nobody stays logged in from the import.
  QVERIFY(LoginState::CurrentPower().isEmpty());
  VERIFY_NO_REPORTS(ui);
}

void TestOldImportDialog::startOfferDeclinedChangesNothing() {
  TempData data(TempData::Where::LocalFile);
  TestUi ui;
  const QString path = AppPaths::databasePath();
  QVERIFY(!WriteJetFixture(path, {"--without-twins"}).isEmpty());
  const QByteArray before = hashOf(path);
  ui.answers << false;
  OldImportDialog::OfferAtStart();
  QCOMPARE(ui.shown().size(), 1);
  QCOMPARE(QDir(data.dir()).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList{"Data.mdb"});
  QCOMPARE(hashOf(path), before);
  // Not the old version's file: nothing is asked.
  TempData other(TempData::Where::LocalFile);
  TestUi quiet;
  OldImportDialog::OfferAtStart();
  QVERIFY(quiet.shown().isEmpty());
}

void TestOldImportDialog::startImportRefusedPutsTheOldFileBack() {
  TempData data(TempData::Where::LocalFile);
  TestUi ui;
  const QString path = AppPaths::databasePath();
  // An Access file of another program: the import refuses it.
  QVERIFY(!WriteJetFixture(path, {"--types"}).isEmpty());
  const QByteArray before = hashOf(path);
  ui.answers << true;
  OldImportDialog::OfferAtStart();
  QCOMPARE(ui.shown().first().kind, UiHandler::Kind::Confirm);
  QCOMPARE(QDir(data.dir()).entryList({"Data*"}, QDir::Files), QStringList{"Data.mdb"});
  QCOMPARE(hashOf(path), before);
  const QStringList errors = ui.texts(UiHandler::Kind::Error);
  QVERIFY2(!errors.isEmpty() && errors.first().contains("缺少表"), qPrintable(errors.join('\n')));
  QVERIFY(ui.lastText().contains("改回原名"));
}

void TestOldImportDialog::menuImportShowsAndSavesTheReport() {
  TempData data;
  TestUi ui;
  QVERIFY(Database::OpenConnection(3, QString()));
  LoginState::Set("admin", "管理员", "管理员");
  const QString path = WriteJetFixture(tmp_.filePath("menu.mdb"), {"--without-twins"});
  QVERIFY(!path.isEmpty());
  ui.fileNames << path;
  ReportCloser closer;
  OldImportDialog::ImportClick(nullptr);
  QVERIFY(receiptCount().toInt() > 0);
  QVERIFY2(closer.report.startsWith("旧版数据导入报告"), qPrintable(closer.report));
  QVERIFY(closer.report.contains(QDir::toNativeSeparators(path)));
  QVERIFY(!closer.report.contains("原来是"));
  QVERIFY(closer.saved.contains(QDir::toNativeSeparators(DbMaintenance::BackupDir())));
  VERIFY_NO_REPORTS(ui);
  LoginState::Clear();
}

void TestOldImportDialog::menuCancelWritesNothing() {
  TempData data;
  TestUi ui;
  QVERIFY(Database::OpenConnection(3, QString()));
  LoginState::Set("admin", "管理员", "管理员");
  const QString path = WriteJetFixture(tmp_.filePath("cancel.mdb"), {"--without-twins"});
  QVERIFY(!path.isEmpty());
  ui.fileNames << path;
  // The clerk presses 取消 once the receipts are being stored; the counts
  // shown until then are kept.
  QStringList seen;
  QTimer watch;
  watch.setInterval(0);
  connect(&watch, &QTimer::timeout, [&] {
    auto* progress = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
    if (!progress || progress->objectName() != "dlgOldImportProgress") return;
    if (seen.isEmpty() || seen.last() != progress->labelText()) seen << progress->labelText();
    if (progress->labelText().startsWith("收据：")) progress->cancel();
  });
  watch.start();
  const QString users = Database::GetStringList("select count(*) from tb_User").value(0);
  OldImportDialog::ImportClick(nullptr);
  watch.stop();
  QVERIFY2(seen.join('\n').contains("学生：已处理"), qPrintable(seen.join('\n')));
  QCOMPARE(receiptCount(), QString("0"));
  QCOMPARE(Database::GetStringList("select count(*) from tb_Student"), QStringList{"0"});
  QCOMPARE(Database::GetStringList("select count(*) from tb_User"), QStringList{users});
  QVERIFY2(ui.lastText().contains("已取消"), qPrintable(ui.lastText()));
  QVERIFY(ui.texts(UiHandler::Kind::Error).isEmpty());
  LoginState::Clear();
}

void TestOldImportDialog::menuIsForAdministrators() {
  TempData data;
  TestUi ui;
  QVERIFY(Database::OpenConnection(3, QString()));
  LoginState::Set("clerk", "前台", "普通用户");
  OldImportDialog::ImportClick(nullptr);
  QVERIFY(ui.dialogTitles.isEmpty());
  QCOMPARE(ui.lastText(), LoginState::TipsText());
  LoginState::Clear();
}

QTEST_MAIN(TestOldImportDialog)
#include "tst_oldimportdialog.moc"
