#include "FormTable.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include "FormRegistry.h"
#include "WorkForm.h"

namespace {

using MakeForm = QWidget* (*)(QWidget* owner, const QString& caption);

// A window whose real class has not been built into this program yet.
QWidget* Placeholder(QWidget* owner, const QString& caption) {
  auto* form = new TWorkForm(owner);
  form->setObjectName(QStringLiteral("placeholderForm"));
  auto* label = new QLabel(QStringLiteral("【%1】窗口尚未接入本程序。").arg(caption), form);
  label->setAlignment(Qt::AlignCenter);
  auto* layout = new QVBoxLayout(form);
  layout->addWidget(label);
  return form;
}

// The real window of class T.
template <class T>
[[maybe_unused]] QWidget* Make(QWidget* owner, const QString&) {
  return new T(owner);
}

struct WorkFormRow {
  const char* className;
  const char* caption;
  MakeForm make;
};

// Every work window: class, caption (its identity in the work area) and how
// it is made.
const WorkFormRow kWorkForms[] = {
    {"TfrmPrint", "打印收据", Placeholder},        {"TfrmPrintSetting", "打印设置", Placeholder},
    {"TfrmTemplate", "修改收据模板", Placeholder}, {"TfrmReceiptNO", "收据编号", Placeholder},
    {"TfrmSchool", "学校信息", Placeholder},       {"TfrmMajor", "专业课程", Placeholder},
    {"TfrmTeacher", "专业教师", Placeholder},      {"TfrmProduct", "课程项目", Placeholder},
    {"TfrmProductUnit", "课程单位", Placeholder},  {"TfrmStudyTime", "学习时间", Placeholder},
    {"TfrmStudent", "学生档案", Placeholder},      {"TfrmPayType", "付款方式", Placeholder},
    {"TfrmAccountant", "会计", Placeholder},       {"TfrmReCheck", "复核", Placeholder},
    {"TfrmCashier", "出纳", Placeholder},          {"TfrmRemark", "备注", Placeholder},
    {"TfrmUser", "登录用户", Placeholder},         {"TfrmStatReceipt", "收据统计", Placeholder},
    {"TfrmStatSale", "销量统计", Placeholder},
};

}  // namespace

void RegisterWorkForms(QWidget* owner) {
  QPointer<QWidget> guard(owner);
  for (const WorkFormRow& row : kWorkForms) {
    const QString caption = QString::fromUtf8(row.caption);
    const MakeForm make = row.make;
    FormRegistry::Register(QString::fromLatin1(row.className), caption,
                           [guard, caption, make]() -> QWidget* {
                             QWidget* form = make(guard.data(), caption);
                             // The caption names the window's tab and page.
                             if (form && form->windowTitle().isEmpty())
                               form->setWindowTitle(caption);
                             return form;
                           });
  }
}
