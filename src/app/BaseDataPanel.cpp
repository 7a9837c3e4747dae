/*
 * Opens a work window from the base-data navigation tree. The constructor builds the form and
 * hooks the tree to openSelectedEntry, which looks up the chosen entry's text in a fixed table and
 * asks FormRegistry to show the matching window. The entry texts must match the tree's item texts
 * exactly, and they are also the captions FormTable registers for those windows.
 */
#include "BaseDataPanel.h"

#include <utility>

#include "FormRegistry.h"
#include "NavFrame.h"
#include "ui_BaseDataPanel.h"

BaseDataPanel::BaseDataPanel(QWidget* parent) : QWidget(parent), ui(new Ui::BaseDataPanel) {
  ui->setupUi(this);
  setObjectName(QStringLiteral("framBase"));
  // Each activation of a tree entry calls openSelectedEntry, which reads the current selection
  // again.
  SetupNavTree(ui->sTreeView1, [this] { openSelectedEntry(); });
}

BaseDataPanel::~BaseDataPanel() {}

void BaseDataPanel::openSelectedEntry() {
  // Entry text and the window it opens.
  static const std::pair<const char*, WorkWindow> kEntries[] = {
      {"收据编号", WorkWindow::ReceiptNumbers},
      {"学校信息", WorkWindow::School},
      {"专业课程", WorkWindow::Major},
      {"专业教师", WorkWindow::Teacher},
      {"课程项目", WorkWindow::Products},
      {"课程单位", WorkWindow::ProductUnit},
      {"学习时间", WorkWindow::StudyTime},
      {"学生档案", WorkWindow::Students},
      {"付款方式", WorkWindow::PayType},
      {"会计", WorkWindow::Accountant},
      {"复核", WorkWindow::ReCheck},
      {"出纳", WorkWindow::Cashier},
      {"备注", WorkWindow::Remark},
      {"登录用户", WorkWindow::Users},
  };
  const QString text = SelectedEntryText(ui->sTreeView1);
  // A null text means no entry is selected, so nothing opens.
  if (text.isNull()) return;
  // This is a linear search over 14 rows. A text that matches no row, such as a group heading,
  // falls through and opens nothing.
  for (const auto& [entry, window] : kEntries) {
    if (text == QString::fromUtf8(entry)) {
      FormRegistry::Show(window);
      return;
    }
  }
}
