#pragma once
#include <memory>

#include "StatFormBase.h"

namespace Ui {
class TfrmStatSale;
}

// 销量统计: the receipt lines of the matching receipts added up per course
// item, unit and price, with the quantity and the amount; or a chart of the
// amounts over the items.
class TfrmStatSale : public TStatFormBase {
  Q_OBJECT
 public:
  explicit TfrmStatSale(QWidget* parent = nullptr);
  ~TfrmStatSale() override;

  void btnStatClick();

 protected:
  void FormShow() override;

 private:
  void SetGridTitles();
  std::unique_ptr<Ui::TfrmStatSale> ui;
};
