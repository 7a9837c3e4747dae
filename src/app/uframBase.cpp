/*
 * The base-data navigation frame: its tree calls sTreeView1Click, which looks the chosen entry's
 * label up in a table of labels and window class names and opens the first match through
 * FormRegistry.
 */
#include "uframBase.h"

#include <utility>

#include "FormRegistry.h"
#include "NavFrame.h"
#include "ui_uframBase.h"

TframBase::TframBase(QWidget* parent) : QWidget(parent), ui(new Ui::TframBase) {
  ui->setupUi(this);
  setObjectName(QStringLiteral("framBase"));
  SetupNavTree(ui->sTreeView1, [this] { sTreeView1Click(); });
}

TframBase::~TframBase() {}

void TframBase::sTreeView1Click() {
  // Entry text and the window it opens.
  static const std::pair<const char*, const char*> kEntries[] = {
      {"收据编号", "TfrmReceiptNO"}, {"学校信息", "TfrmSchool"},  {"专业课程", "TfrmMajor"},
      {"专业教师", "TfrmTeacher"},   {"课程项目", "TfrmProduct"}, {"课程单位", "TfrmProductUnit"},
      {"学习时间", "TfrmStudyTime"}, {"学生档案", "TfrmStudent"}, {"付款方式", "TfrmPayType"},
      {"会计", "TfrmAccountant"},    {"复核", "TfrmReCheck"},     {"出纳", "TfrmCashier"},
      {"备注", "TfrmRemark"},        {"登录用户", "TfrmUser"},
  };
  const QString text = SelectedEntryText(ui->sTreeView1);
  // A null text, with nothing chosen, stops here; a label that is not in the table opens nothing.
  if (text.isNull()) return;
  for (const auto& [entry, formClass] : kEntries) {
    if (text == QString::fromUtf8(entry)) {
      FormRegistry::Show(QString::fromLatin1(formClass));
      return;
    }
  }
}
