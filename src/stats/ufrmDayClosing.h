#pragma once
#include <memory>

#include "DayClosing.h"
#include "WorkForm.h"

namespace Ui {
class TfrmDayClosing;
}

// 日结: what came in over a day (or a range of days), for everyone or one
// 收款人; printed on A4 for signing and exported like the statistics.
class TfrmDayClosing : public TWorkForm {
  Q_OBJECT
 public:
  explicit TfrmDayClosing(QWidget* parent = nullptr);
  ~TfrmDayClosing() override;

  DayClosing::Query CurrentQuery() const;
  const DayClosing::Result& LastResult() const { return result_; }

  void btnStatClick();
  void btnTodayClick();
  void chkCashierClick();
  void btnPreviewClick();
  void btnPrintClick();
  void btnExportExcelClick();
  void btnExportDocClick();
  void btnExportHtmlClick();

 protected:
  void FormShow() override;

 private:
  bool haveResult();
  void exportAs(int kind);
  std::unique_ptr<Ui::TfrmDayClosing> ui;
  DayClosing::Result result_;
  QString lastExportDir_;
};
