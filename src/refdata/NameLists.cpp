/*
 * Holds the table of the ten name-list kinds and builds windows from it. Find looks a window up in
 * the table, and CreateNameListForm makes a NameListWindow for it. RefDataForms adds the product,
 * student and user windows, giving the registry every window of this library with its caption.
 */
#include "NameLists.h"

#include "NameListWindow.h"
#include "ProductWindow.h"
#include "StudentWindow.h"
#include "UserWindow.h"

namespace NameLists {

// The list is built once on the first call and lives for the whole program, so the pointers Find
// returns stay valid.
const QList<NameListKind>& Kinds() {
  // window, object name, caption, list, receipt list, disable after change, empty name
  static const QList<NameListKind> kinds{
      {WorkWindow::School, "frmSchool", "学校信息", NameList::School, false, true, false},
      {WorkWindow::Major, "frmMajor", "专业课程", NameList::Major, false, true, false},
      {WorkWindow::Teacher, "frmTeacher", "专业教师", NameList::Teacher, false, false, false},
      {WorkWindow::StudyTime, "frmStudyTime", "学习时间", NameList::StudyTime, false, false, false},
      {WorkWindow::ProductUnit, "frmProductUnit", "课程单位", NameList::ProductUnit, false, true,
       false},
      {WorkWindow::PayType, "frmPayType", "付款方式", NameList::PayType, true, false, false},
      {WorkWindow::Accountant, "frmAccountant", "会计", NameList::Accountant, true, false, false},
      {WorkWindow::ReCheck, "frmReCheck", "复核", NameList::ReCheck, true, true, false},
      {WorkWindow::Cashier, "frmCashier", "出纳", NameList::Cashier, true, true, false},
      {WorkWindow::Remark, "frmRemark", "备注", NameList::Remark, false, true, true},
  };
  return kinds;
}

const NameListKind* Find(WorkWindow window) {
  for (const NameListKind& k : Kinds())
    if (k.window == window) return &k;
  return nullptr;
}

QWidget* CreateNameListForm(WorkWindow window, QWidget* parent) {
  const NameListKind* kind = Find(window);
  // The window keeps its own copy of the kind.
  return kind ? new NameListWindow(*kind, parent) : nullptr;
}

}  // namespace NameLists

namespace RefDataForms {

QList<FormInfo> Forms() {
  QList<FormInfo> forms;
  // The name-list captions double as the registry captions, so renaming one in the table also
  // renames it in navigation.
  for (const NameListKind& k : NameLists::Kinds()) forms.append({k.window, k.caption});
  forms.append({WorkWindow::Products, QStringLiteral("课程项目")});
  forms.append({WorkWindow::Students, QStringLiteral("学生档案")});
  forms.append({WorkWindow::Users, QStringLiteral("登录用户")});
  return forms;
}

QWidget* CreateForm(WorkWindow window, QWidget* parent) {
  switch (window) {
    case WorkWindow::Products:
      return new ProductWindow(parent);
    case WorkWindow::Students:
      return new StudentWindow(parent);
    case WorkWindow::Users:
      return new UserWindow(parent);
    // Any other window goes to the name-list table, which returns nullptr for a window it does not
    // hold.
    default:
      return NameLists::CreateNameListForm(window, parent);
  }
}

}  // namespace RefDataForms
