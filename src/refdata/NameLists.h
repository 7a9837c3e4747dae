#pragma once
#include <QList>
#include <QString>

#include "NameListStore.h"
#include "WorkWindow.h"

class QWidget;

// The ten name-list windows share one design; this table is all that sets
// them apart.
struct NameListKind {
  WorkWindow window;        // the registry's name of the window
  QString objectName;       // frmSchool, frmPayType …
  QString caption;          // window caption, navigation text and column title
  NameList list;            // the name-list table
  bool refreshesPrintList;  // the receipt entry window has a list of this table
  bool disableAfterChange;  // 修改/删除 are disabled after a successful update or delete
  bool acceptsEmptyName;    // an empty name passes the input check
};

namespace NameLists {
// The ten windows in navigation order.
const QList<NameListKind>& Kinds();
// The kind of a window, nullptr when it is not a name-list window.
const NameListKind* Find(WorkWindow window);
// Creates the name-list window; nullptr for another window.
QWidget* CreateNameListForm(WorkWindow window, QWidget* parent = nullptr);
}  // namespace NameLists

// Every window of this library, for the window registry.
namespace RefDataForms {
struct FormInfo {
  WorkWindow window;
  QString caption;
};
// The ten name-list windows, then 课程项目, 学生档案 and 登录用户.
QList<FormInfo> Forms();
// Creates any window of Forms(); nullptr for another window.
QWidget* CreateForm(WorkWindow window, QWidget* parent = nullptr);
}  // namespace RefDataForms
