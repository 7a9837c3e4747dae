#include "MainWindow.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QLabel>
#include <QScopeGuard>
#include <QShortcut>
#include <QShowEvent>
#include <QStatusBar>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "Accessibility.h"
#include "AppStart.h"
#include "BaseDataPanel.h"
#include "Clock.h"
#include "Database.h"
#include "DatabasePanel.h"
#include "FormRegistry.h"
#include "FormTable.h"
#include "LoginState.h"
#include "LoginUsers.h"
#include "LoginWindow.h"
#include "NavBar.h"
#include "PrintPanel.h"
#include "StatsPanel.h"
#include "ui_MainWindow.h"

namespace {
MainWindow::LoginRunner& loginRunner() {
  static MainWindow::LoginRunner runner;
  return runner;
}
const QString kNotLoggedIn = QStringLiteral("当前用户: [未登录]");

// The work area's own tab bar is never shown (the strip above stands for it),
// yet Qt tells its current tab, "默认", as focused to whoever asks what has
// the keyboard. To a screen reader it is a tab list without tabs.
QAccessibleInterface* hiddenTabsFactory(const QString&, QObject* object) {
  if (object && object->isWidgetType() && object->property("hiddenTabs").toBool())
    return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::PageTabList);
  return nullptr;
}
}  // namespace

void MainWindow::SetLoginRunner(LoginRunner runner) {
  loginRunner() = std::move(runner);
}

MainWindow::MainWindow(QWidget* parent) : QWidget(parent), ui(new Ui::MainWindow) {
  InitResources();
  ApplyStyleSheet();
  ui->setupUi(this);
  setObjectName(QStringLiteral("frmMain"));
  setWindowIcon(QIcon(QStringLiteral(":/icons/app.svg")));

  // The tab strip: a close button on every tab, scroll buttons when the tabs
  // do not fit, no tabs at start.
  QTabBar* strip = ui->chrmtbsMain;
  strip->setTabsClosable(true);
  strip->setExpanding(false);
  strip->setUsesScrollButtons(true);
  strip->setElideMode(Qt::ElideRight);
  strip->setDrawBase(false);
  strip->setMovable(false);
  strip->setSelectionBehaviorOnRemove(QTabBar::SelectPreviousTab);
  strip->setAccessibleName(QStringLiteral("已打开的窗口"));
  // An empty strip takes no keyboard: there is nothing on it to choose.
  strip->setFocusPolicy(Qt::NoFocus);
  ui->pgcMain->setAccessibleName(QStringLiteral("工作区"));
  // The page control shows only the strip's tabs.
  ui->pgcMain->tabBar()->hide();
  static const bool hiddenTabs = [] {
    QAccessible::installFactory(hiddenTabsFactory);
    return true;
  }();
  Q_UNUSED(hiddenTabs);
  ui->pgcMain->tabBar()->setProperty("hiddenTabs", true);
  Accessibility::Remake(ui->pgcMain->tabBar());
  ui->pgcMain->setDocumentMode(true);

  // The status bar: the clock and the user.
  for (int i = 0; i < 2; ++i) {
    auto* panel = new QLabel(ui->stsbr1);
    panel->setObjectName(QStringLiteral("stsbr1Panel%1").arg(i));
    panel->setAlignment(Qt::AlignCenter);
    panel->setFixedWidth(i == 0 ? 250 : 300);
    ui->stsbr1->addWidget(panel);
    statusPanels_[i] = panel;
  }
  // The version at the right end, for the person who answers a call for help.
  auto* version = new QLabel(QStringLiteral("版本 ") + AppVersion(), ui->stsbr1);
  version->setObjectName(QStringLiteral("stsbr1Version"));
  ui->stsbr1->addPermanentWidget(version);

  ui->lblTips->setText(
      LoginState::TipsText().replace(QStringLiteral("\r\n"), QStringLiteral("\n")));

  // The quick buttons.
  const struct {
    QToolButton* button;
    const char* icon;
  } quick[] = {{ui->btnQuickPrint, ":/icons/quick_print.svg"},
               {ui->btnQuickStatReceipt, ":/icons/quick_stat_receipt.svg"},
               {ui->btnQuickStatSale, ":/icons/quick_stat_sale.svg"},
               {ui->btnQuickDayClosing, ":/icons/quick_day_closing.svg"}};
  for (const auto& q : quick) {
    q.button->setIcon(QIcon(QString::fromLatin1(q.icon)));
    q.button->setCursor(Qt::PointingHandCursor);
  }
  connect(ui->btnQuickPrint, &QToolButton::clicked, this, &MainWindow::openReceiptEntry);
  connect(ui->btnQuickStatReceipt, &QToolButton::clicked, this, &MainWindow::openReceiptStats);
  connect(ui->btnQuickStatSale, &QToolButton::clicked, this, &MainWindow::openSalesStats);
  connect(ui->btnQuickDayClosing, &QToolButton::clicked, this, &MainWindow::openDayClosing);
  connect(strip, &QTabBar::currentChanged, this, &MainWindow::chrmtbsMainActiveTabChanging);
  connect(strip, &QTabBar::tabCloseRequested, this, &MainWindow::chrmtbsMainButtonCloseTabClick);

  tmrTime = new QTimer(this);
  tmrTime->setObjectName(QStringLiteral("tmrTime"));
  tmrTime->setInterval(1000);
  connect(tmrTime, &QTimer::timeout, this, &MainWindow::tmrTimeTimer);

  setupNavigation();
  auto* pane = new QShortcut(QKeySequence(Qt::Key_F6), this);
  pane->setObjectName(QStringLiteral("scSwitchPane"));
  connect(pane, &QShortcut::activated, this, &MainWindow::SwitchPane);
  // A screen reader hears the entry or cell that has the keyboard, not only
  // its list or grid.
  Accessibility::AnnounceCurrentItems();

  // Every work window is made through the registry, owned by this window.
  RegisterWorkForms(this);
  FormRegistry::SetShowHandler([this](WorkWindow window) { ShowForm(window); });

  FormCreate();
  tmrTime->start();

  frmLogin_ = new LoginWindow(this);
  connect(frmLogin_, &LoginWindow::LoginSucceeded, this, &MainWindow::setUserStatus);
}

MainWindow::~MainWindow() {
  FormRegistry::SetShowHandler(nullptr);
  FormRegistry::Reset();
}

void MainWindow::setupNavigation() {
  NavBar* bar = ui->sfrmbr1;
  bar->AddItem(QStringLiteral("打印收据"), QIcon(QStringLiteral(":/icons/nav_print.svg")),
               [] { return new PrintPanel(); });
  bar->AddItem(QStringLiteral("基础数据"), QIcon(QStringLiteral(":/icons/nav_base.svg")),
               [] { return new BaseDataPanel(); });
  bar->AddItem(QStringLiteral("数据统计"), QIcon(QStringLiteral(":/icons/nav_stat.svg")),
               [] { return new StatsPanel(); });
  bar->AddItem(QStringLiteral("数  据  库"), QIcon(QStringLiteral(":/icons/nav_database.svg")),
               [] { return new DatabasePanel(); });
}

void MainWindow::FormCreate() {
  LoginState::Clear();
  setUserStatus(kNotLoggedIn);
}

void MainWindow::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  if (formShown_ || e->spontaneous()) return;
  formShown_ = true;
  FormShow();
}

void MainWindow::FormShow() {
  // After the login the keyboard starts on the first navigation title.
  const auto focusNavigation = qScopeGuard([this] {
    // The window takes the keyboard back from the closed login window: a
    // desktop without a window manager (or one that leaves it to the
    // program) would otherwise leave no window active, and the focus moves
    // that a screen reader hears would never be told.
    activateWindow();
    if (QToolButton* title = ui->sfrmbr1->TitleButton(0)) title->setFocus(Qt::OtherFocusReason);
  });
  const bool direct = LoginUsers::GetDirectLogin();
  // Without a database (its report was shown) the start goes on without a login.
  if (!Database::Connection().isOpen()) return;
  if (direct) return;
  if (loginRunner())
    loginRunner()(*frmLogin_);
  else
    frmLogin_->exec();
}

void MainWindow::setUserStatus(const QString& text) {
  statusPanels_[1]->setText(text);
}

QString MainWindow::StatusText(int panel) const {
  return panel >= 0 && panel < 2 ? statusPanels_[panel]->text() : QString();
}

void MainWindow::tmrTimeTimer() {
  statusPanels_[0]->setText(QStringLiteral("当前时间: ") +
                            Clock::now().toString(QStringLiteral("yyyy年MM月dd日 hh:mm:ss")));
}

void MainWindow::openReceiptEntry() {
  ShowForm(WorkWindow::ReceiptEntry);
}
void MainWindow::openReceiptStats() {
  ShowForm(WorkWindow::ReceiptStats);
}
void MainWindow::openSalesStats() {
  ShowForm(WorkWindow::SalesStats);
}
void MainWindow::openDayClosing() {
  ShowForm(WorkWindow::DayClosing);
}

QWidget* MainWindow::ShowForm(WorkWindow window) {
  QWidget* form = FormRegistry::Instance(window, false);
  ShowFormInTab(window, form);
  return FormRegistry::Instance(window, false);
}

void MainWindow::ShowFormInTab(WorkWindow window, QWidget* form) {
  // 1. The one instance of the class, made on first use.
  if (!form) {
    form = FormRegistry::Instance(window, true);
    if (!form) return;
    FormRegistry::SetInstance(window, form);
  }
  // The caption names the tab and the page.
  if (form->windowTitle().isEmpty()) form->setWindowTitle(FormRegistry::Caption(window));
  const QString caption = form->windowTitle();
  QTabBar* strip = ui->chrmtbsMain;
  QTabWidget* pages = ui->pgcMain;
  bool found = false;

  // 2. Its tab, or 3. a new tab at the end.
  for (int i = 0; i < strip->count(); ++i) {
    if (strip->tabText(i) == caption) {
      strip->setCurrentIndex(i);
      found = true;
      break;
    }
  }
  if (!found) {
    const int index = strip->addTab(caption);
    strip->setCurrentIndex(index);
    strip->setFocusPolicy(Qt::TabFocus);
  }

  // 4. Its page.
  for (int i = 0; i < pages->count(); ++i) {
    if (pages->tabText(i) == caption) {
      pages->setCurrentIndex(i);
      found = true;
      break;
    }
  }
  if (found) {
    FocusFirstControl(form);
    return;
  }

  // 6. A new page holding the window, borderless and filling it.
  auto* page = new QWidget(pages);
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);
  form->setParent(page, Qt::Widget);
  layout->addWidget(form);
  pages->addTab(page, caption);
  pages->setCurrentWidget(page);
  form->show();
  FocusFirstControl(form);
}

void MainWindow::FocusFirstControl(QWidget* form) {
  // The keyboard goes on in the window just opened: its first control in Tab order.
  if (form->isAncestorOf(QApplication::focusWidget())) return;
  for (QWidget* w = form->nextInFocusChain(); w && w != form; w = w->nextInFocusChain()) {
    if (form->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isVisible() &&
        w->isEnabled()) {
      w->setFocus(Qt::TabFocusReason);
      return;
    }
  }
}

void MainWindow::SwitchPane() {
  NavBar* bar = ui->sfrmbr1;
  QWidget* now = QApplication::focusWidget();
  if (now && (now == bar || bar->isAncestorOf(now))) {
    QWidget* page = ui->pgcMain->currentWidget();
    if (!page) return;
    if (workFocus_ && page->isAncestorOf(workFocus_) && workFocus_->isVisible() &&
        workFocus_->isEnabled())
      workFocus_->setFocus(Qt::OtherFocusReason);
    else
      FocusFirstControl(page);
    return;
  }
  workFocus_ = now;
  const int open = bar->OpenIndex();
  QWidget* frame = open >= 0 ? bar->Frame(open) : nullptr;
  auto* view = frame ? frame->findChild<QAbstractItemView*>() : nullptr;
  if (view && view->isVisible())
    view->setFocus(Qt::OtherFocusReason);
  else if (QToolButton* title = bar->TitleButton(qMax(open, 0)))
    title->setFocus(Qt::OtherFocusReason);
}

void MainWindow::chrmtbsMainActiveTabChanging(int index) {
  if (index < 0) return;
  const QString caption = ui->chrmtbsMain->tabText(index);
  QTabWidget* pages = ui->pgcMain;
  for (int i = 0; i < pages->count(); ++i) {
    if (pages->tabText(i) == caption) {
      pages->setCurrentIndex(i);
      return;
    }
  }
}

void MainWindow::chrmtbsMainButtonCloseTabClick(int index) {
  QTabBar* strip = ui->chrmtbsMain;
  if (strip->count() == 1) ui->pgcMain->setCurrentIndex(0);
  strip->removeTab(index);
  if (strip->count() == 0) strip->setFocusPolicy(Qt::NoFocus);
}
