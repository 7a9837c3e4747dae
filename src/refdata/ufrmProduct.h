#pragma once
#include <QString>
#include <memory>

#include "ProductStore.h"
#include "RowFilter.h"
#include "WorkForm.h"

namespace Ui {
class TfrmProduct;
}
class HintLine;
class QTimer;

// 课程项目: the items charged on receipts, with code, unit, price and remark.
class TfrmProduct : public TWorkForm {
  Q_OBJECT
 public:
  explicit TfrmProduct(QWidget* parent = nullptr);
  ~TfrmProduct() override;

  QString SelectedId() const { return id_; }

  void InitGrid();
  bool CheckInput();
  void ClearInput();

  void sgListClick();
  void btnAddClick();
  void btnUpdateClick();
  void btnDeleteClick();
  void btnCleanClick();
  void imgRefreshUnitClick();
  void imgRefreshRemarkClick();
  // The price box's filter: true when the typed character is to be discarded.
  bool edtPriceKeyPress(QChar key);

 protected:
  void FormShow() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BindGrid();
  void edtSearchChange(const QString& text);
  RowFilter filter_;  // the whole list, narrowed by the search box
  void ShowHint(const QString& result);
  void AfterChange(bool disableButtons);

  std::unique_ptr<Ui::TfrmProduct> ui;
  QTimer* tmrAutoHideMsg;
  HintLine* hint_;
  QString id_;
  ProductStore::Product input_;  // the validated input of the last add or update
};
