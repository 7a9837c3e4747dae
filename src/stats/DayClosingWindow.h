#pragma once
#include <memory>

#include "DayClosing.h"
#include "WorkWindowBase.h"

namespace Ui {
class DayClosingWindow;
}

// 日结: what came in over a day (or a range of days), for everyone or one
// 收款人; printed on A4 for signing and exported like the statistics.
class DayClosingWindow : public WorkWindowBase {
  Q_OBJECT
 public:
  explicit DayClosingWindow(QWidget* parent = nullptr);
  ~DayClosingWindow() override;

  DayClosing::Query CurrentQuery() const;
  const DayClosing::Result& LastResult() const { return result_; }

  void runStatistics();
  void showToday();
  void toggleCashier();
  void previewReport();
  void printReport();
  void exportXlsx();
  void exportDocx();
  void exportHtml();

 protected:
  void FormShow() override;

 private:
  bool haveResult();
  void exportAs(int kind);
  std::unique_ptr<Ui::DayClosingWindow> ui;
  DayClosing::Result result_;
  QString lastExportDir_;
};
