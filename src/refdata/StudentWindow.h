#pragma once
#include <QString>

#include <QVector>
#include <memory>
#include "NameListStore.h"

#include "RowFilter.h"
#include "StudentStore.h"
#include "WorkWindowBase.h"

namespace Ui {
class StudentWindow;
}
class HintLine;
class QComboBox;
class QTimer;

// 学生档案: the students, each with school, course, teacher and study time
// chosen from the name lists.
class StudentWindow : public WorkWindowBase {
  Q_OBJECT
 public:
  explicit StudentWindow(QWidget* parent = nullptr);
  ~StudentWindow() override;

  QString SelectedId() const { return id_; }

  void InitGrid();
  bool CheckInput();
  void ClearInput();

  void showSelectedRow();
  void addStudent();
  void showPayments();
  void updateStudent();
  void deleteStudent();
  void clearInput();
  void refreshStudents();
  void refreshSchools();
  void refreshMajors();
  void refreshTeachers();
  void refreshStudyTimes();

 protected:
  void FormShow() override;

 private:
  void filterList(const QString& text);
  RowFilter filter_;  // the whole list, narrowed by the search box
  // A visible name list and its hidden ID list, paired by item position.
  struct RefPair {
    QComboBox* names;
    QComboBox* ids;
    NameList list;
    QString what;       // 在读学校 …, for the hints
    QString listTitle;  // the name-list window that maintains the table
  };
  enum PairIndex { School, Major, Teacher, StudyTime };

  void ShowHint(const QString& result);
  void RefreshPair(PairIndex p);
  void BindGrid();

  std::unique_ptr<Ui::StudentWindow> ui;
  QTimer* tmrAutoHideMsg;
  HintLine* hint_;
  QVector<RefPair> pairs_;
  QString id_;                   // the selected student's ID
  StudentStore::Student input_;  // the validated input of the last add or update
};
