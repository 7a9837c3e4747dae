/*
 * Edits student records, each tied to a school, course, teacher and study time. Each of these four
 * is a RefPair of two combo boxes filled from the same table: a visible one with names and a
 * hidden one with IDs, kept at the same position so that the ID box's text is the chosen row's ID.
 * FormShow fills the pairs and loads all students into filter_, which the search box narrows. A
 * grid click copies a row into the fields and the pairs, and CheckInput builds input_ from them.
 * Add, update and delete go through StudentStore and then rebind the grid. A button added in code
 * opens the selected student's payment records.
 */
#include "ufrmStudent.h"

#include <QPushButton>
#include <QTimer>

#include "ADOHelper.h"
#include "ComboFill.h"
#include "FormCommon.h"
#include "HintLine.h"
#include "ListGrid.h"
#include "MyHelper.h"
#include "StringGrid.h"
#include "StudentPaymentsLink.h"
#include "UiHandler.h"
#include "ui_ufrmStudent.h"

TfrmStudent::TfrmStudent(QWidget* parent) : TWorkForm(parent), ui(new Ui::TfrmStudent) {
  ui->setupUi(this);
  setObjectName(QStringLiteral("frmStudent"));
  setWindowTitle(QStringLiteral("学生档案"));
  FormCommon::SetPixelFont(this, 13);
  FormCommon::SetEditButtons(this, ui->btnAdd, ui->btnUpdate, ui->btnDelete, ui->btnClean);
  FormCommon::SetButtonPicture(ui->btnRefreshStudent, 5);
  // sGroupBox1 starts hidden, and nothing in this form shows it again.
  ui->sGroupBox1->setVisible(false);

  // The order here matches the PairIndex enum and grid columns 2 to 5, which sgListClick reads as
  // 2 + i. Reordering one needs the others reordered too.
  pairs_ = {
      {ui->cbbSchool, ui->cbbSchoolID, QStringLiteral("tb_School"), QStringLiteral("在读学校"),
       QStringLiteral("学校信息")},
      {ui->cbbMajor, ui->cbbMajorID, QStringLiteral("tb_Major"), QStringLiteral("专业课程"),
       QStringLiteral("专业课程")},
      {ui->cbbTeacher, ui->cbbTeacherID, QStringLiteral("tb_Teacher"), QStringLiteral("专业教师"),
       QStringLiteral("专业教师")},
      {ui->cbbStudyTime, ui->cbbStudyTimeID, QStringLiteral("tb_StudyTime"),
       QStringLiteral("学习时间"), QStringLiteral("学习时间")},
  };
  for (const RefPair& p : pairs_) {
    // The hidden ID list follows the visible list's position.
    QComboBox* ids = p.ids;
    // Each lambda captures its ID box pointer by value. Moving the name box moves the ID box to
    // the same index, including -1 when the name box has no choice.
    connect(p.names, &QComboBox::currentIndexChanged, this,
            [ids](int index) { ids->setCurrentIndex(index); });
  }
  // imgRefreshStuType is among these four buttons; its click refreshes the teacher pair.
  for (QToolButton* img :
       {ui->imgRefreshSchool, ui->imgRefreshMajor, ui->imgRefreshStuType, ui->imgRefreshStudyTime})
    FormCommon::SetRefreshPicture(img);

  hint_ = FormCommon::MakeHintLine(this, ui->lblMsg, &tmrAutoHideMsg);

  connect(ui->btnAdd, &QPushButton::clicked, this, &TfrmStudent::btnAddClick);
  connect(ui->btnUpdate, &QPushButton::clicked, this, &TfrmStudent::btnUpdateClick);
  connect(ui->btnDelete, &QPushButton::clicked, this, &TfrmStudent::btnDeleteClick);
  connect(ui->btnClean, &QPushButton::clicked, this, &TfrmStudent::btnCleanClick);
  connect(ui->btnRefreshStudent, &QPushButton::clicked, this, &TfrmStudent::btnRefreshStudentClick);
  connect(ui->imgRefreshSchool, &QToolButton::clicked, this, &TfrmStudent::imgRefreshSchoolClick);
  connect(ui->imgRefreshMajor, &QToolButton::clicked, this, &TfrmStudent::imgRefreshMajorClick);
  connect(ui->imgRefreshStuType, &QToolButton::clicked, this, &TfrmStudent::imgRefreshStuTypeClick);
  connect(ui->imgRefreshStudyTime, &QToolButton::clicked, this,
          &TfrmStudent::imgRefreshStudyTimeClick);
  connect(ui->sgList, &StringGrid::CellClicked, this, [this](int, int) { sgListClick(); });
  // The list narrows as the clerk types.
  connect(ui->edtSearch, &QLineEdit::textChanged, this, &TfrmStudent::edtSearchChange);

  // 缴费记录 of the student selected in the list, beside the edit buttons.
  auto* payments = new QPushButton(QStringLiteral("缴费记录"), ui->btnAdd->parentWidget());
  payments->setObjectName(QStringLiteral("btnPayments"));
  // The new button takes btnAdd's minimum size.
  payments->setMinimumSize(ui->btnAdd->minimumSize());
  // The new button is placed at the layout position right after btnAdd.
  ui->layButtons->insertWidget(ui->layButtons->indexOf(ui->btnAdd) + 1, payments);
  connect(payments, &QPushButton::clicked, this, &TfrmStudent::btnPaymentsClick);
}

void TfrmStudent::btnPaymentsClick() {
  const int row = ui->sgList->Row();
  // Column 6 holds the student number. With no row selected, or a blank number, the hint asks for
  // a selection instead of opening the list.
  const QString cardNo = row >= 1 ? ui->sgList->Cell(6, row) : QString();
  if (cardNo.trimmed().isEmpty()) {
    ShowHintMsg(QStringLiteral("请先在列表中选择学生！"));
    return;
  }
  // The student number, not id_, identifies the student. The grid's current row is read when the
  // button is pressed.
  StudentPaymentsLink::Show(this, cardNo);
}

TfrmStudent::~TfrmStudent() {}

void TfrmStudent::ShowHint(const QString& result) {
  hint_->Show(result);
}

void TfrmStudent::FormShow() {
  InitGrid();
  // ID boxes are filled before name boxes. The name box's index change, relayed by the
  // constructor's connection, then lands on an ID list that is already filled.
  for (const RefPair& p : pairs_) ComboFill::BindIdComboBox(p.table, p.ids);
  for (const RefPair& p : pairs_) ComboFill::BindNameComboBox(p.table, p.names);
  BindGrid();
}

void TfrmStudent::InitGrid() {
  ListGrid::InitGrid(ui->sgList, {{QStringLiteral("序号"), 60},
                                  {QStringLiteral("ID"), -1},
                                  {QStringLiteral("在读学校"), 140},
                                  {QStringLiteral("专业课程"), 120},
                                  {QStringLiteral("专业教师"), 80},
                                  {QStringLiteral("学习时间"), 80},
                                  {QStringLiteral("学生编号"), 80},
                                  {QStringLiteral("学生姓名"), 80},
                                  {QStringLiteral("性别"), 80},
                                  {QStringLiteral("联系电话"), 80},
                                  {QStringLiteral("QQ / 微信"), 80},
                                  {QStringLiteral("身份证号"), 120},
                                  {QStringLiteral("现在住址"), 200}});
  // Numbers, phones and ID numbers show whole.
  ui->sgList->FitColWidth(6, QStringLiteral("S26121300001"));
  ui->sgList->FitColWidth(9, QStringLiteral("13800000000"));
  ui->sgList->FitColWidth(10, QStringLiteral("wx_abcdefgh"));
  ui->sgList->FitColWidth(11, QStringLiteral("11010119900307123X"));
}

void TfrmStudent::BindGrid() {
  // SetRows replaces filter_'s rows with a fresh read of every student, searched on
  // kSearchColumns. The grid shows the rows matching the current search text.
  filter_.SetRows(StudentStore::StudentRows(), StudentStore::kSearchColumns);
  ui->sgList->SetPackedRows(filter_.Rows(ui->edtSearch->text()));
  ui->grpList->setTitle(QStringLiteral("记录总数: %1").arg(filter_.TotalRows()));
}

void TfrmStudent::edtSearchChange(const QString& text) {
  ui->sgList->SetPackedRows(filter_.Rows(text));
}

// pairs_ is indexed by the PairIndex value, which holds only because the constructor builds pairs_
// in the enum's order.
void TfrmStudent::RefreshPair(PairIndex index) {
  const RefPair& p = pairs_[index];
  ComboFill::BindIdComboBox(p.table, p.ids);
  ComboFill::BindNameComboBox(p.table, p.names);
  // Both lists now show their first item; keep them in step even when the
  // name list's position did not change.
  p.ids->setCurrentIndex(p.names->currentIndex());
  ShowHint(QStringLiteral("刷新%1列表成功！").arg(p.what));
}

void TfrmStudent::imgRefreshSchoolClick() {
  RefreshPair(School);
}
void TfrmStudent::imgRefreshMajorClick() {
  RefreshPair(Major);
}
void TfrmStudent::imgRefreshStuTypeClick() {
  RefreshPair(Teacher);
}
void TfrmStudent::imgRefreshStudyTimeClick() {
  RefreshPair(StudyTime);
}

void TfrmStudent::btnRefreshStudentClick() {
  // Rebinding reads every student from the store again and keeps the current search text applied.
  BindGrid();
  ShowHint(QStringLiteral("刷新学生档案列表成功！"));
}

void TfrmStudent::sgListClick() {
  const int row = ui->sgList->Row();
  if (row < 1) return;
  StringGrid* g = ui->sgList;
  id_ = g->Cell(1, row);
  // Columns 2 to 5 hold the four names in pairs_ order. Each name box is matched by text, then its
  // ID box is set explicitly, because the relay fires only when the name box's index actually
  // changes.
  for (int i = 0; i < pairs_.size(); ++i) {
    ComboFill::SetComboBoxItemIndex(pairs_[i].names, g->Cell(2 + i, row));
    pairs_[i].ids->setCurrentIndex(pairs_[i].names->currentIndex());
  }
  ui->edtCardNo->setText(g->Cell(6, row));
  ui->edtName->setText(g->Cell(7, row));
  // Any value other than the male text, including an empty cell, checks rbGirl.
  if (g->Cell(8, row) == QStringLiteral("男"))
    ui->rbBoy->setChecked(true);
  else
    ui->rbGirl->setChecked(true);
  ui->edtPhone->setText(g->Cell(9, row));
  ui->edtQQ->setText(g->Cell(10, row));
  ui->edtIDcard->setText(g->Cell(11, row));
  ui->edtAddr->setText(g->Cell(12, row));
  ui->btnUpdate->setEnabled(true);
  ui->btnDelete->setEnabled(true);
}

// s is filled from every field first and copied to input_ only when all checks pass, so a failed
// check keeps the previous input_.
bool TfrmStudent::CheckInput() {
  StudentStore::Student s;
  s.schoolId = ui->cbbSchoolID->currentText();
  s.majorId = ui->cbbMajorID->currentText();
  s.teacherId = ui->cbbTeacherID->currentText();
  s.studyTimeId = ui->cbbStudyTimeID->currentText();
  s.cardNo = ui->edtCardNo->text().trimmed();
  s.name = ui->edtName->text().trimmed();
  s.phone = ui->edtPhone->text().trimmed();
  s.qq = ui->edtQQ->text().trimmed();
  s.idCard = ui->edtIDcard->text().trimmed();
  s.addr = ui->edtAddr->text().trimmed();
  s.sex = ui->rbBoy->isChecked() ? QStringLiteral("男") : QStringLiteral("女");
  // Name is checked before student number, so with both empty the hint asks for the name.
  if (s.name.isEmpty()) {
    ShowHint(QStringLiteral("请填写学生姓名！"));
    ui->edtName->setFocus();
    return false;
  }
  if (s.cardNo.isEmpty()) {
    ShowHint(QStringLiteral("请填写学生编号！"));
    ui->edtCardNo->setFocus();
    return false;
  }
  // A student needs a school, course, teacher and study time: an empty list
  // or a list without a choice is named instead of failing in the store.
  for (const RefPair& p : pairs_) {
    // Pairs are checked in pairs_ order, and only the first one without an ID is reported. An
    // empty name box means the table has no rows, and the hint names listTitle; otherwise nothing
    // was chosen. Focus goes to the visible name box.
    if (p.ids->currentText().isEmpty()) {
      if (p.names->count() == 0)
        ShowHint(QStringLiteral("%1列表为空，请先在【%2】中增加！").arg(p.what, p.listTitle));
      else
        ShowHint(QStringLiteral("请选择%1！").arg(p.what));
      p.names->setFocus();
      return false;
    }
  }
  input_ = s;
  return true;
}

// The four pairs and the sex buttons keep their state across a clear.
void TfrmStudent::ClearInput() {
  for (QLineEdit* e :
       {ui->edtCardNo, ui->edtName, ui->edtPhone, ui->edtQQ, ui->edtIDcard, ui->edtAddr})
    e->clear();
}

void TfrmStudent::btnAddClick() {
  if (!CheckInput()) return;
  // Uniqueness is checked by student number, which the hint shows through StudentStore::Quoted.
  if (StudentStore::StudentCardNoExists(input_.cardNo)) {
    ShowHint(QStringLiteral("学生编号已存在: ") + StudentStore::Quoted(input_.cardNo));
    return;
  }
  if (!StudentStore::InsertStudent(input_)) {
    ShowHint(QStringLiteral("增加失败！"));
    return;
  }
  // After an add, update and delete stay as they were, unlike after an update or a delete.
  ShowHint(QStringLiteral("增加成功！"));
  BindGrid();
  ClearInput();
}

void TfrmStudent::btnUpdateClick() {
  if (!CheckInput()) return;
  if (!StudentStore::UpdateStudent(id_, input_)) {
    ShowHint(QStringLiteral("修改失败！"));
    return;
  }
  ShowHint(QStringLiteral("修改成功！"));
  BindGrid();
  ClearInput();
  // After an update both buttons are disabled, so another edit needs a new grid click; id_ itself
  // is not cleared.
  ui->btnUpdate->setEnabled(false);
  ui->btnDelete->setEnabled(false);
}

void TfrmStudent::btnDeleteClick() {
  // The store call runs only after a yes. A no and a failed delete both end with the same failure
  // hint.
  const bool deleted =
      AskConfirm(QStringLiteral("即将删除所选学生档案，删除后无法恢复！\r\r选【是】执行删除，"
                                "选【否】取消操作")) &&
      StudentStore::DeleteStudent(id_);
  if (!deleted) {
    ShowHint(QStringLiteral("删除失败！"));
    return;
  }
  ShowHint(QStringLiteral("删除成功！"));
  BindGrid();
  ClearInput();
  ui->btnUpdate->setEnabled(false);
  ui->btnDelete->setEnabled(false);
}

void TfrmStudent::btnCleanClick() {
  ClearInput();
}
