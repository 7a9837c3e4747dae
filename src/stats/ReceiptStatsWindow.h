#pragma once
#include <memory>

#include "StatWindowBase.h"

namespace Ui {
class ReceiptStatsWindow;
}

// 收据统计: the receipts matching the conditions, their count and total; a
// click on a receipt shows its lines. Instead of the list it can chart the
// receipt totals over the receipt dates.
class ReceiptStatsWindow : public StatWindowBase {
  Q_OBJECT
 public:
  explicit ReceiptStatsWindow(QWidget* parent = nullptr);
  ~ReceiptStatsWindow() override;

  void runStatistics();
  void showReceiptLines(int col, int row);

 protected:
  void FormShow() override;

 private:
  void SetGridTitles();
  std::unique_ptr<Ui::ReceiptStatsWindow> ui;
};
