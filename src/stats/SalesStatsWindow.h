#pragma once
#include <memory>

#include "StatWindowBase.h"

namespace Ui {
class SalesStatsWindow;
}

// 销量统计: the receipt lines of the matching receipts added up per course
// item, unit and price, with the quantity and the amount; or a chart of the
// amounts over the items.
class SalesStatsWindow : public StatWindowBase {
  Q_OBJECT
 public:
  explicit SalesStatsWindow(QWidget* parent = nullptr);
  ~SalesStatsWindow() override;

  void runStatistics();

 protected:
  void FormShow() override;

 private:
  void SetGridTitles();
  std::unique_ptr<Ui::SalesStatsWindow> ui;
};
