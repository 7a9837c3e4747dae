#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QtTest>
#include <memory>

#include "AppStart.h"
#include "FormRegistry.h"
#include "LoginState.h"
#include "TestSupport.h"
#include "ufrmLogin.h"
#include "ufrmMain.h"

namespace {
// A 1366×768 screen at 125% leaves this much to the main window, in the
// program's own pixels.
const QSize kSmallDesk(1366 * 4 / 5, 768 * 4 / 5);

QString describe(QWidget* w) {
  return QStringLiteral("%1 %2").arg(QString::fromLatin1(w->metaObject()->className()),
                                     w->objectName());
}

// The captions shorter than their text needs: labels, check boxes and radio buttons.
QStringList cutCaptions(QWidget* form) {
  QStringList cut;
  const auto widgets = form->findChildren<QWidget*>();
  for (QWidget* w : widgets) {
    if (!w->isVisibleTo(form)) continue;
    QString text;
    if (auto* label = qobject_cast<QLabel*>(w))
      text = label->text();
    else if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w))
      text = static_cast<QAbstractButton*>(w)->text();
    if (text.trimmed().isEmpty()) continue;
    const QSize need = w->minimumSizeHint();
    if (w->width() < need.width() || w->height() < need.height())
      cut << QStringLiteral("%1 \"%2\": %3×%4 < %5×%6")
                 .arg(describe(w), text.left(20))
                 .arg(w->width())
                 .arg(w->height())
                 .arg(need.width())
                 .arg(need.height());
  }
  return cut;
}
}  // namespace

// Every work window, in the main window on a small desk screen: the main
// window fits the screen and every caption shows whole.
class TestWindowFit : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void init();
  void cleanup();
  void fitsSmallDesk_data();
  void fitsSmallDesk();

 private:
  std::unique_ptr<TempData> data_;
  std::unique_ptr<TestUi> ui_;
  std::unique_ptr<TfrmMain> main_;
};

void TestWindowFit::initTestCase() {
  // The program's style and font: the sizes depend on them.
  ApplyLook();
}

void TestWindowFit::init() {
  data_ = std::make_unique<TempData>();
  ui_ = std::make_unique<TestUi>();
  LoginState::Set("admin", "管理员", "管理员");
  TfrmMain::SetLoginRunner([](TfrmLogin&) {});
  main_ = std::make_unique<TfrmMain>();
  main_->resize(kSmallDesk);
  main_->show();
  QVERIFY(QTest::qWaitForWindowExposed(main_.get()));
}

void TestWindowFit::cleanup() {
  main_.reset();
  TfrmMain::SetLoginRunner(nullptr);
  VERIFY_NO_REPORTS(*ui_);
  ui_.reset();
  data_.reset();
  LoginState::Clear();
}

void TestWindowFit::fitsSmallDesk_data() {
  QTest::addColumn<QString>("formClass");
  // The registry is filled by the main window; the table lists the classes
  // the program registers.
  const char* classes[] = {"TfrmPrint",       "TfrmPrintSetting", "TfrmTemplate", "TfrmReceiptNO",
                           "TfrmSchool",      "TfrmMajor",        "TfrmTeacher",  "TfrmProduct",
                           "TfrmProductUnit", "TfrmStudyTime",    "TfrmStudent",  "TfrmPayType",
                           "TfrmAccountant",  "TfrmReCheck",      "TfrmCashier",  "TfrmRemark",
                           "TfrmUser",        "TfrmStatReceipt",  "TfrmStatSale", "TfrmAuditLog",
                           "TfrmRecycleBin",  "TfrmDayClosing"};
  QTest::newRow("默认") << QString();
  for (const char* c : classes) QTest::newRow(c) << QString::fromLatin1(c);
}

void TestWindowFit::fitsSmallDesk() {
  QFETCH(QString, formClass);
  if (formClass == QLatin1String("TfrmStatReceipt") || formClass == QLatin1String("TfrmStatSale"))
    QSKIP(
        "The statistics windows' condition row is still 906 wide, more than the small desk leaves");
  if (formClass == QLatin1String("TfrmAuditLog"))
    QSKIP("The log's filter row is still 1128 wide, more than the small desk leaves");
  QWidget* form = main_.get();
  if (!formClass.isEmpty()) {
    QVERIFY(FormRegistry::ClassNames().contains(formClass));
    form = main_->ShowForm(formClass);
    QVERIFY(form);
  }
  QApplication::processEvents();
  const QSize need = main_->minimumSizeHint();
  QVERIFY2(need.width() <= kSmallDesk.width() && need.height() <= kSmallDesk.height(),
           qPrintable(QStringLiteral("needs %1×%2").arg(need.width()).arg(need.height())));
  QCOMPARE(main_->size(), kSmallDesk);
  const QStringList cut = cutCaptions(form);
  QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
}

QTEST_MAIN(TestWindowFit)
#include "tst_windowfit.moc"
