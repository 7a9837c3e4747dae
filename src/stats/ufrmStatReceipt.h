#pragma once
#include <memory>

#include "StatFormBase.h"

namespace Ui {
class TfrmStatReceipt;
}

// 收据统计: the receipts matching the conditions, their count and total; a
// click on a receipt shows its lines. Instead of the list it can chart the
// receipt totals over the receipt dates.
class TfrmStatReceipt : public TStatFormBase {
  Q_OBJECT
 public:
  explicit TfrmStatReceipt(QWidget* parent = nullptr);
  ~TfrmStatReceipt() override;

  void btnStatClick();
  void sgMainClick(int col, int row);

 protected:
  void FormShow() override;

 private:
  void SetGridTitles();
  std::unique_ptr<Ui::TfrmStatReceipt> ui;
};
