#pragma once
#include <QList>
#include <QString>

class QWidget;

// The ten name-list windows share one design; this table is all that sets
// them apart.
struct NameListKind {
  QString className;        // "TfrmSchool": the registry's name of the window
  QString caption;          // window caption, navigation text and column title
  QString table;            // the name-list table
  bool refreshesPrintList;  // the receipt entry window has a list of this table
  bool disableAfterChange;  // 修改/删除 are disabled after a successful update or delete
  bool acceptsEmptyName;    // an empty name passes the input check
};

namespace NameLists {
// The ten windows in navigation order.
const QList<NameListKind>& Kinds();
// The kind of a class name ("TfrmSchool"), nullptr when it is not a name-list window.
const NameListKind* Find(const QString& className);
// Creates the window of that class name; nullptr for an unknown name.
QWidget* CreateNameListForm(const QString& className, QWidget* parent = nullptr);
}  // namespace NameLists

// Every window of this library, for the window registry.
namespace RefDataForms {
struct FormInfo {
  QString className;
  QString caption;
};
// The ten name-list windows, then 课程项目, 学生档案 and 登录用户.
QList<FormInfo> Forms();
// Creates any window of Forms() by class name; nullptr for an unknown name.
QWidget* CreateForm(const QString& className, QWidget* parent = nullptr);
}  // namespace RefDataForms
