#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QtTest>
#include <memory>

#include "AppStart.h"
#include "FormRegistry.h"
#include "LoginState.h"
#include "LoginWindow.h"
#include "MainWindow.h"
#include "TestSupport.h"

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
  std::unique_ptr<MainWindow> main_;
};

void TestWindowFit::initTestCase() {
  // The program's style and font: the sizes depend on them.
  ApplyLook();
}

void TestWindowFit::init() {
  data_ = std::make_unique<TempData>();
  ui_ = std::make_unique<TestUi>();
  LoginState::Set("admin", "管理员", "管理员");
  MainWindow::SetLoginRunner([](LoginWindow&) {});
  main_ = std::make_unique<MainWindow>();
  main_->resize(kSmallDesk);
  main_->show();
  QVERIFY(QTest::qWaitForWindowExposed(main_.get()));
}

void TestWindowFit::cleanup() {
  main_.reset();
  MainWindow::SetLoginRunner(nullptr);
  VERIFY_NO_REPORTS(*ui_);
  ui_.reset();
  data_.reset();
  LoginState::Clear();
}

void TestWindowFit::fitsSmallDesk_data() {
  QTest::addColumn<int>("window");  // a WorkWindow; -1: the main window's default page
  QTest::newRow("默认") << -1;
  // The registry is filled by the main window; the table lists the windows
  // the program registers, by caption.
  const std::pair<const char*, WorkWindow> windows[] = {
      {"打印收据", WorkWindow::ReceiptEntry},  {"打印设置", WorkWindow::PrintSettings},
      {"修改收据模板", WorkWindow::Templates}, {"收据编号", WorkWindow::ReceiptNumbers},
      {"学校信息", WorkWindow::School},        {"专业课程", WorkWindow::Major},
      {"专业教师", WorkWindow::Teacher},       {"课程项目", WorkWindow::Products},
      {"课程单位", WorkWindow::ProductUnit},   {"学习时间", WorkWindow::StudyTime},
      {"学生档案", WorkWindow::Students},      {"付款方式", WorkWindow::PayType},
      {"会计", WorkWindow::Accountant},        {"复核", WorkWindow::ReCheck},
      {"出纳", WorkWindow::Cashier},           {"备注", WorkWindow::Remark},
      {"登录用户", WorkWindow::Users},         {"收据统计", WorkWindow::ReceiptStats},
      {"销量统计", WorkWindow::SalesStats},    {"操作日志", WorkWindow::AuditLog},
      {"已删除收据", WorkWindow::RecycleBin},  {"日结", WorkWindow::DayClosing}};
  for (const auto& [caption, window] : windows) QTest::newRow(caption) << int(window);
}

void TestWindowFit::fitsSmallDesk() {
  QFETCH(int, window);
  QWidget* form = main_.get();
  if (window >= 0) {
    QVERIFY(FormRegistry::Windows().contains(WorkWindow(window)));
    form = main_->ShowForm(WorkWindow(window));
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
