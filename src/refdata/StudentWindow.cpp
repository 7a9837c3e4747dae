/*
 * Runs the student record window: a grid of all students, a search box that narrows it, and an
 * edit area. In the edit area, each of the four reference choices is a visible name combo box
 * paired with a hidden ID combo box. FormShow fills the combos and the grid. Clicking a row copies
 * its cells into the edit area and enables update and delete. Add and update first pass
 * CheckInput, which keeps the validated fields in input_ for the store call, and after each
 * successful change BindGrid reloads the rows and reapplies the search text.
 */
#include "StudentWindow.h"

#include <QPushButton>
#include <QTimer>

#include "ComboFill.h"
#include "Database.h"
#include "FormCommon.h"
#include "HintLine.h"
#include "ListGrid.h"

#include "StringGrid.h"
#include "StudentPaymentsLink.h"
#include "UiHandler.h"
#include "ui_StudentWindow.h"

StudentWindow::StudentWindow(QWidget* parent) : WorkWindowBase(parent), ui(new Ui::StudentWindow) {
  ui->setupUi(this);
  setObjectName(QStringLiteral("frmStudent"));
  setWindowTitle(QStringLiteral("学生档案"));
  FormCommon::SetPixelFont(this, 13);
  FormCommon::SetEditButtons(this, ui->btnAdd, ui->btnUpdate, ui->btnDelete, ui->btnClean);
  FormCommon::SetButtonPicture(ui->btnRefreshStudent, 5);
  ui->sGroupBox1->setVisible(false);

  // The order of pairs_ must match PairIndex and grid columns 2 to 5, because RefreshPair indexes
  // by PairIndex and showSelectedRow reads column 2 + i for pair i.
  pairs_ = {
      {ui->cbbSchool, ui->cbbSchoolID, NameList::School, QStringLiteral("在读学校"),
       QStringLiteral("学校信息")},
      {ui->cbbMajor, ui->cbbMajorID, NameList::Major, QStringLiteral("专业课程"),
       QStringLiteral("专业课程")},
      {ui->cbbTeacher, ui->cbbTeacherID, NameList::Teacher, QStringLiteral("专业教师"),
       QStringLiteral("专业教师")},
      {ui->cbbStudyTime, ui->cbbStudyTimeID, NameList::StudyTime, QStringLiteral("学习时间"),
       QStringLiteral("学习时间")},
  };
  for (const RefPair& p : pairs_) {
    // The hidden ID list follows the visible list's position.
    QComboBox* ids = p.ids;
    // Keeping the hidden list at the same index is what makes ids->currentText() the ID of the
    // visible name; both lists are bound from the same p.list in FormShow and RefreshPair.
    connect(p.names, &QComboBox::currentIndexChanged, this,
            [ids](int index) { ids->setCurrentIndex(index); });
  }
  for (QToolButton* img :
       {ui->imgRefreshSchool, ui->imgRefreshMajor, ui->imgRefreshStuType, ui->imgRefreshStudyTime})
    FormCommon::SetRefreshPicture(img);

  hint_ = FormCommon::MakeHintLine(this, ui->lblMsg, &tmrAutoHideMsg);

  connect(ui->btnAdd, &QPushButton::clicked, this, &StudentWindow::addStudent);
  connect(ui->btnUpdate, &QPushButton::clicked, this, &StudentWindow::updateStudent);
  connect(ui->btnDelete, &QPushButton::clicked, this, &StudentWindow::deleteStudent);
  connect(ui->btnClean, &QPushButton::clicked, this, &StudentWindow::clearInput);
  connect(ui->btnRefreshStudent, &QPushButton::clicked, this, &StudentWindow::refreshStudents);
  connect(ui->imgRefreshSchool, &QToolButton::clicked, this, &StudentWindow::refreshSchools);
  connect(ui->imgRefreshMajor, &QToolButton::clicked, this, &StudentWindow::refreshMajors);
  connect(ui->imgRefreshStuType, &QToolButton::clicked, this, &StudentWindow::refreshTeachers);
  connect(ui->imgRefreshStudyTime, &QToolButton::clicked, this, &StudentWindow::refreshStudyTimes);
  connect(ui->sgList, &StringGrid::CellClicked, this, [this](int, int) { showSelectedRow(); });
  // The list narrows as the clerk types.
  connect(ui->edtSearch, &QLineEdit::textChanged, this, &StudentWindow::filterList);

  // 缴费记录 of the student selected in the list, beside the edit buttons.
  auto* payments = new QPushButton(QStringLiteral("缴费记录"), ui->btnAdd->parentWidget());
  payments->setObjectName(QStringLiteral("btnPayments"));
  payments->setMinimumSize(ui->btnAdd->minimumSize());
  ui->layButtons->insertWidget(ui->layButtons->indexOf(ui->btnAdd) + 1, payments);
  connect(payments, &QPushButton::clicked, this, &StudentWindow::showPayments);
}

void StudentWindow::showPayments() {
  // Row 0 is the header, so a row below 1 means nothing is selected; column 6 holds the student
  // number.
  const int row = ui->sgList->Row();
  const QString cardNo = row >= 1 ? ui->sgList->Cell(6, row) : QString();
  if (cardNo.trimmed().isEmpty()) {
    ShowHintMsg(QStringLiteral("请先在列表中选择学生！"));
    return;
  }
  StudentPaymentsLink::Show(this, cardNo);
}

StudentWindow::~StudentWindow() {}

void StudentWindow::ShowHint(const QString& result) {
  hint_->Show(result);
}

void StudentWindow::FormShow() {
  InitGrid();
  // The ID lists are bound before the name lists, so the index changes that binding a name list
  // causes, forwarded by the constructor's connections, land on an already filled ID list.
  for (const RefPair& p : pairs_) ComboFill::BindIdComboBox(p.list, p.ids);
  for (const RefPair& p : pairs_) ComboFill::BindNameComboBox(p.list, p.names);
  BindGrid();
}

void StudentWindow::InitGrid() {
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

void StudentWindow::BindGrid() {
  // filter_ keeps the full row set, and Rows applies the search text to columns 6, 7, 9 and 11.
  // The group title takes its count from TotalRows, not from the rows shown.
  filter_.SetRows(StudentStore::StudentRows(), StudentStore::kSearchColumns);
  ui->sgList->SetPackedRows(filter_.Rows(ui->edtSearch->text()));
  ui->grpList->setTitle(QStringLiteral("记录总数: %1").arg(filter_.TotalRows()));
}

void StudentWindow::filterList(const QString& text) {
  // Reapplies the search to the rows already loaded, with no database query while typing.
  ui->sgList->SetPackedRows(filter_.Rows(text));
}

void StudentWindow::RefreshPair(PairIndex index) {
  // Example: RefreshPair(School) refills cbbSchoolID and cbbSchool from NameList::School and shows
  // 刷新在读学校列表成功！.
  const RefPair& p = pairs_[index];
  ComboFill::BindIdComboBox(p.list, p.ids);
  ComboFill::BindNameComboBox(p.list, p.names);
  // Both lists now show their first item; keep them in step even when the
  // name list's position did not change.
  p.ids->setCurrentIndex(p.names->currentIndex());
  ShowHint(QStringLiteral("刷新%1列表成功！").arg(p.what));
}

void StudentWindow::refreshSchools() {
  RefreshPair(School);
}
void StudentWindow::refreshMajors() {
  RefreshPair(Major);
}
void StudentWindow::refreshTeachers() {
  RefreshPair(Teacher);
}
void StudentWindow::refreshStudyTimes() {
  RefreshPair(StudyTime);
}

void StudentWindow::refreshStudents() {
  BindGrid();
  ShowHint(QStringLiteral("刷新学生档案列表成功！"));
}

void StudentWindow::showSelectedRow() {
  const int row = ui->sgList->Row();
  // A click on the header row or with no selection leaves the edit area untouched.
  if (row < 1) return;
  StringGrid* g = ui->sgList;
  // id_ comes from the hidden ID column. updateStudent and deleteStudent act on it, and ClearInput
  // does not reset it.
  id_ = g->Cell(1, row);
  for (int i = 0; i < pairs_.size(); ++i) {
    // Pair i reads grid column 2 + i, from the school in column 2 through the study time in column
    // 5.
    ComboFill::SetComboBoxItemIndex(pairs_[i].names, g->Cell(2 + i, row));
    pairs_[i].ids->setCurrentIndex(pairs_[i].names->currentIndex());
  }
  ui->edtCardNo->setText(g->Cell(6, row));
  ui->edtName->setText(g->Cell(7, row));
  // Any sex text other than 男 selects 女.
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

bool StudentWindow::CheckInput() {
  StudentStore::Student s;
  s.schoolId = ui->cbbSchoolID->currentText();
  s.majorId = ui->cbbMajorID->currentText();
  s.teacherId = ui->cbbTeacherID->currentText();
  s.studyTimeId = ui->cbbStudyTimeID->currentText();
  // Text boxes are trimmed, but the ID combos are taken exactly as shown.
  s.cardNo = ui->edtCardNo->text().trimmed();
  s.name = ui->edtName->text().trimmed();
  s.phone = ui->edtPhone->text().trimmed();
  s.qq = ui->edtQQ->text().trimmed();
  s.idCard = ui->edtIDcard->text().trimmed();
  s.addr = ui->edtAddr->text().trimmed();
  s.sex = ui->rbBoy->isChecked() ? QStringLiteral("男") : QStringLiteral("女");
  // The name is checked before the number, so when both are empty the hint asks for the name and
  // focus goes to the name box.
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
    // An empty ID text means either an empty list or no choice, and count() on the name list tells
    // the two apart. Example: with no schools defined, the hint reads 在读学校列表为空，请先在【学校信息】中增加！.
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

// Only the text boxes are cleared; the four combo boxes and the sex buttons keep their choice for
// the next entry.
void StudentWindow::ClearInput() {
  for (QLineEdit* e :
       {ui->edtCardNo, ui->edtName, ui->edtPhone, ui->edtQQ, ui->edtIDcard, ui->edtAddr})
    e->clear();
}

void StudentWindow::addStudent() {
  if (!CheckInput()) return;
  // The check ignores letter case and surrounding blanks, so S001 and " s001 " count as the same
  // number; Quoted wraps the number in single quotes for the hint.
  if (StudentStore::StudentCardNoExists(input_.cardNo)) {
    ShowHint(QStringLiteral("学生编号已存在: ") + StudentStore::Quoted(input_.cardNo));
    return;
  }
  if (!StudentStore::InsertStudent(input_)) {
    ShowHint(QStringLiteral("增加失败！"));
    return;
  }
  ShowHint(QStringLiteral("增加成功！"));
  BindGrid();
  ClearInput();
}

void StudentWindow::updateStudent() {
  if (!CheckInput()) return;
  if (!StudentStore::UpdateStudent(id_, input_)) {
    ShowHint(QStringLiteral("修改失败！"));
    return;
  }
  ShowHint(QStringLiteral("修改成功！"));
  BindGrid();
  ClearInput();
  // Update and delete stay off until another row is clicked, even though id_ still holds the
  // changed row.
  ui->btnUpdate->setEnabled(false);
  ui->btnDelete->setEnabled(false);
}

void StudentWindow::deleteStudent() {
  // The && short-circuits: declining the confirmation skips DeleteStudent, and that case reaches
  // the same failure hint as a failed delete.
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

void StudentWindow::clearInput() {
  ClearInput();
}
