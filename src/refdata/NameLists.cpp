#include "NameLists.h"

#include "ufrmBaseForm.h"
#include "ufrmProduct.h"
#include "ufrmStudent.h"
#include "ufrmUser.h"

namespace NameLists {

const QList<NameListKind>& Kinds() {
  // class, caption, table, receipt list, disable after change, empty name
  static const QList<NameListKind> kinds{
      {"TfrmSchool", "学校信息", "tb_School", false, true, false},
      {"TfrmMajor", "专业课程", "tb_Major", false, true, false},
      {"TfrmTeacher", "专业教师", "tb_Teacher", false, false, false},
      {"TfrmStudyTime", "学习时间", "tb_StudyTime", false, false, false},
      {"TfrmProductUnit", "课程单位", "tb_ProductUnit", false, true, false},
      {"TfrmPayType", "付款方式", "tb_PayType", true, false, false},
      {"TfrmAccountant", "会计", "tb_Accountant", true, false, false},
      {"TfrmReCheck", "复核", "tb_ReCheck", true, true, false},
      {"TfrmCashier", "出纳", "tb_Cashier", true, true, false},
      {"TfrmRemark", "备注", "tb_Remark", false, true, true},
  };
  return kinds;
}

const NameListKind* Find(const QString& className) {
  for (const NameListKind& k : Kinds())
    if (k.className == className) return &k;
  return nullptr;
}

QWidget* CreateNameListForm(const QString& className, QWidget* parent) {
  const NameListKind* kind = Find(className);
  return kind ? new TfrmBaseForm(*kind, parent) : nullptr;
}

}  // namespace NameLists

namespace RefDataForms {

QList<FormInfo> Forms() {
  QList<FormInfo> forms;
  for (const NameListKind& k : NameLists::Kinds()) forms.append({k.className, k.caption});
  forms.append({QStringLiteral("TfrmProduct"), QStringLiteral("课程项目")});
  forms.append({QStringLiteral("TfrmStudent"), QStringLiteral("学生档案")});
  forms.append({QStringLiteral("TfrmUser"), QStringLiteral("登录用户")});
  return forms;
}

QWidget* CreateForm(const QString& className, QWidget* parent) {
  if (className == QLatin1String("TfrmProduct")) return new TfrmProduct(parent);
  if (className == QLatin1String("TfrmStudent")) return new TfrmStudent(parent);
  if (className == QLatin1String("TfrmUser")) return new TfrmUser(parent);
  return NameLists::CreateNameListForm(className, parent);
}

}  // namespace RefDataForms
