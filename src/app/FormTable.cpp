#include "FormTable.h"

#include <QPointer>

#include "FormRegistry.h"
#include "NameLists.h"
#include "StudentPaymentsLink.h"
#include "WorkForm.h"
#include "ufrmAuditLog.h"
#include "ufrmDayClosing.h"
#include "ufrmPrint.h"
#include "ufrmPrintSetting.h"
#include "ufrmReceiptNO.h"
#include "ufrmRecycleBin.h"
#include "ufrmStatReceipt.h"
#include "ufrmStatSale.h"
#include "ufrmStudentPayments.h"
#include "ufrmTemplate.h"

namespace {

using MakeForm = QWidget* (*)(QWidget* owner, const QString& className, const QString& caption);

// The window of class T.
template <class T>
QWidget* Make(QWidget* owner, const QString&, const QString&) {
  return new T(owner);
}

// The reference-data windows: the name lists share one class with a parameter.
QWidget* RefData(QWidget* owner, const QString& className, const QString&) {
  return RefDataForms::CreateForm(className, owner);
}

struct WorkFormRow {
  const char* className;
  const char* caption;
  MakeForm make;
};

// Every work window: class, caption (its identity in the work area) and how
// it is made.
const WorkFormRow kWorkForms[] = {
    {"TfrmPrint", "打印收据", Make<TfrmPrint>},
    {"TfrmPrintSetting", "打印设置", Make<TfrmPrintSetting>},
    {"TfrmTemplate", "修改收据模板", Make<TfrmTemplate>},
    {"TfrmReceiptNO", "收据编号", Make<TfrmReceiptNO>},
    {"TfrmSchool", "学校信息", RefData},
    {"TfrmMajor", "专业课程", RefData},
    {"TfrmTeacher", "专业教师", RefData},
    {"TfrmProduct", "课程项目", RefData},
    {"TfrmProductUnit", "课程单位", RefData},
    {"TfrmStudyTime", "学习时间", RefData},
    {"TfrmStudent", "学生档案", RefData},
    {"TfrmPayType", "付款方式", RefData},
    {"TfrmAccountant", "会计", RefData},
    {"TfrmReCheck", "复核", RefData},
    {"TfrmCashier", "出纳", RefData},
    {"TfrmRemark", "备注", RefData},
    {"TfrmUser", "登录用户", RefData},
    {"TfrmStatReceipt", "收据统计", Make<TfrmStatReceipt>},
    {"TfrmStatSale", "销量统计", Make<TfrmStatSale>},
    {"TfrmAuditLog", "操作日志", Make<TfrmAuditLog>},
    {"TfrmRecycleBin", "已删除收据", Make<TfrmRecycleBin>},
    {"TfrmDayClosing", "日结", Make<TfrmDayClosing>},
};

}  // namespace

void RegisterWorkForms(QWidget* owner) {
  QPointer<QWidget> guard(owner);
  // 缴费记录 of the student windows.
  StudentPaymentsLink::SetHandler(
      [](QWidget* parent, const QString& cardNo) { TfrmStudentPayments::Open(parent, cardNo); });
  for (const WorkFormRow& row : kWorkForms) {
    const QString caption = QString::fromUtf8(row.caption);
    const MakeForm make = row.make;
    const QString className = QString::fromLatin1(row.className);
    FormRegistry::Register(QString::fromLatin1(row.className), caption,
                           [guard, className, caption, make]() -> QWidget* {
                             QWidget* form = make(guard.data(), className, caption);
                             // The caption names the window's tab and page.
                             if (form && form->windowTitle().isEmpty())
                               form->setWindowTitle(caption);
                             return form;
                           });
  }
}
