#pragma once
#include <QString>
#include <memory>

#include "ProductStore.h"
#include "RowFilter.h"
#include "WorkWindowBase.h"

namespace Ui {
class ProductWindow;
}
class HintLine;
class QTimer;

// 课程项目: the items charged on receipts, with code, unit, price and remark.
class ProductWindow : public WorkWindowBase {
  Q_OBJECT
 public:
  explicit ProductWindow(QWidget* parent = nullptr);
  ~ProductWindow() override;

  QString SelectedId() const { return id_; }

  void InitGrid();
  bool CheckInput();
  void ClearInput();

  void showSelectedRow();
  void addProduct();
  void updateProduct();
  void deleteProduct();
  void clearInput();
  void refreshUnits();
  void refreshRemarks();
  // The price box's filter: true when the typed character is to be discarded.
  bool filterPriceKey(QChar key);

 protected:
  void FormShow() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BindGrid();
  void filterList(const QString& text);
  RowFilter filter_;  // the whole list, narrowed by the search box
  void ShowHint(const QString& result);
  void AfterChange(bool disableButtons);

  std::unique_ptr<Ui::ProductWindow> ui;
  QTimer* tmrAutoHideMsg;
  HintLine* hint_;
  QString id_;
  ProductStore::Product input_;  // the validated input of the last add or update
};
