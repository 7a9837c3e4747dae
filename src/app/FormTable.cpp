/*
 * Fills FormRegistry with one factory per work window from a fixed table of window, caption and
 * maker. Most windows are built by a class template that just constructs them on the owner. The
 * reference-data windows share one class and are built through RefDataForms with the window as
 * parameter. Registration also installs the handler that opens a student's payment records. Each
 * factory fills in the table caption as the window title when the window set none, so the caption
 * becomes the tab and page text MainWindow matches on.
 */
#include "FormTable.h"

#include <QPointer>

#include "AuditLogWindow.h"
#include "DayClosingWindow.h"
#include "FormRegistry.h"
#include "NameLists.h"
#include "PrintSettingsWindow.h"
#include "ReceiptEntryWindow.h"
#include "ReceiptNumberWindow.h"
#include "ReceiptStatsWindow.h"
#include "RecycleBinWindow.h"
#include "SalesStatsWindow.h"
#include "StudentPaymentsLink.h"
#include "StudentPaymentsWindow.h"
#include "TemplateManagerWindow.h"
#include "WorkWindowBase.h"

namespace {

using MakeForm = QWidget* (*)(QWidget* owner, WorkWindow window);

// The window of class T.
template <class T>
QWidget* Make(QWidget* owner, WorkWindow) {
  // The window value is unused here because one class serves one window.
  return new T(owner);
}

// The reference-data windows: the name lists share one class with a parameter.
QWidget* RefData(QWidget* owner, WorkWindow window) {
  // The window value tells the shared class which list to show.
  return RefDataForms::CreateForm(window, owner);
}

struct WorkFormRow {
  WorkWindow window;
  const char* caption;
  MakeForm make;
};

// Every work window: its name, caption (its identity in the work area) and how
// it is made.
const WorkFormRow kWorkForms[] = {
    {WorkWindow::ReceiptEntry, "打印收据", Make<ReceiptEntryWindow>},
    {WorkWindow::PrintSettings, "打印设置", Make<PrintSettingsWindow>},
    {WorkWindow::Templates, "修改收据模板", Make<TemplateManagerWindow>},
    {WorkWindow::ReceiptNumbers, "收据编号", Make<ReceiptNumberWindow>},
    {WorkWindow::School, "学校信息", RefData},
    {WorkWindow::Major, "专业课程", RefData},
    {WorkWindow::Teacher, "专业教师", RefData},
    {WorkWindow::Products, "课程项目", RefData},
    {WorkWindow::ProductUnit, "课程单位", RefData},
    {WorkWindow::StudyTime, "学习时间", RefData},
    {WorkWindow::Students, "学生档案", RefData},
    {WorkWindow::PayType, "付款方式", RefData},
    {WorkWindow::Accountant, "会计", RefData},
    {WorkWindow::ReCheck, "复核", RefData},
    {WorkWindow::Cashier, "出纳", RefData},
    {WorkWindow::Remark, "备注", RefData},
    {WorkWindow::Users, "登录用户", RefData},
    {WorkWindow::ReceiptStats, "收据统计", Make<ReceiptStatsWindow>},
    {WorkWindow::SalesStats, "销量统计", Make<SalesStatsWindow>},
    {WorkWindow::AuditLog, "操作日志", Make<AuditLogWindow>},
    {WorkWindow::RecycleBin, "已删除收据", Make<RecycleBinWindow>},
    {WorkWindow::DayClosing, "日结", Make<DayClosingWindow>},
};

}  // namespace

// A QPointer is captured instead of the raw owner, so if the owner is destroyed, later factories
// pass a null parent instead of a dangling one.
void RegisterWorkForms(QWidget* owner) {
  QPointer<QWidget> guard(owner);
  // 缴费记录 of the student windows.
  StudentPaymentsLink::SetHandler(
      [](QWidget* parent, const QString& cardNo) { StudentPaymentsWindow::Open(parent, cardNo); });
  for (const WorkFormRow& row : kWorkForms) {
    // Values are copied out of the row so that each lambda captures its own set after the loop
    // ends.
    const QString caption = QString::fromUtf8(row.caption);
    const MakeForm make = row.make;
    const WorkWindow window = row.window;
    FormRegistry::Register(window, caption, [guard, window, caption, make]() -> QWidget* {
      QWidget* form = make(guard.data(), window);
      // The caption names the window's tab and page.
      if (form && form->windowTitle().isEmpty()) form->setWindowTitle(caption);
      return form;
    });
  }
}
