#pragma once
#include <QString>
#include <memory>

#include "NameLists.h"
#include "WorkWindowBase.h"

namespace Ui {
class NameListWindow;
}
class HintLine;
class QTimer;

// The name-list window: one design for the ten lookup tables (schools,
// courses, teachers, study times, units, payment types, accountants,
// re-checkers, cashiers, remarks). The kind says which table and how the
// window differs.
class NameListWindow : public WorkWindowBase {
  Q_OBJECT
 public:
  NameListWindow(const NameListKind& kind, QWidget* parent = nullptr);
  ~NameListWindow() override;

  const NameListKind& Kind() const { return kind_; }
  QString SelectedId() const { return id_; }
  QString SelectedName() const { return name_; }

  void InitGrid();
  bool CheckInput();
  void ClearInput();

  void showSelectedRow();
  void addName();
  void updateName();
  void deleteName();
  void clearInput();

 protected:
  void FormShow() override;

 private:
  void ShowHint(const QString& result);
  void BindGrid();
  void RefreshPrintList();
  void AfterChange();

  NameListKind kind_;
  std::unique_ptr<Ui::NameListWindow> ui;
  QTimer* tmrAutoHideMsg;
  HintLine* hint_;
  QString id_;         // the selected row's ID
  QString name_;       // the selected row's name
  QString inputName_;  // the trimmed name taken by CheckInput
};
