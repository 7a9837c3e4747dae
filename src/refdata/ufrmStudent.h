#pragma once
#include <QString>
#include <QVector>
#include <memory>

#include "RowFilter.h"
#include "StudentStore.h"
#include "WorkForm.h"

namespace Ui {
class TfrmStudent;
}
class HintLine;
class QComboBox;
class QTimer;

// 学生档案: the students, each with school, course, teacher and study time
// chosen from the name lists.
class TfrmStudent : public TWorkForm {
  Q_OBJECT
 public:
  explicit TfrmStudent(QWidget* parent = nullptr);
  ~TfrmStudent() override;

  QString SelectedId() const { return id_; }

  void InitGrid();
  bool CheckInput();
  void ClearInput();

  void sgListClick();
  void btnAddClick();
  void btnPaymentsClick();
  void btnUpdateClick();
  void btnDeleteClick();
  void btnCleanClick();
  void btnRefreshStudentClick();
  void imgRefreshSchoolClick();
  void imgRefreshMajorClick();
  void imgRefreshStuTypeClick();
  void imgRefreshStudyTimeClick();

 protected:
  void FormShow() override;

 private:
  void edtSearchChange(const QString& text);
  RowFilter filter_;  // the whole list, narrowed by the search box
  // A visible name list and its hidden ID list, paired by item position.
  struct RefPair {
    QComboBox* names;
    QComboBox* ids;
    QString table;
    QString what;       // 在读学校 …, for the hints
    QString listTitle;  // the name-list window that maintains the table
  };
  enum PairIndex { School, Major, Teacher, StudyTime };

  void ShowHint(const QString& result);
  void RefreshPair(PairIndex p);
  void BindGrid();

  std::unique_ptr<Ui::TfrmStudent> ui;
  QTimer* tmrAutoHideMsg;
  HintLine* hint_;
  QVector<RefPair> pairs_;
  QString id_;                   // the selected student's ID
  StudentStore::Student input_;  // the validated input of the last add or update
};
