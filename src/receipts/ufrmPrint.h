#pragma once
#include <QDateTime>
#include <QVector>
#include <memory>

#include "ReceiptPrinting.h"
#include "ReceiptStore.h"
#include "WorkForm.h"

class QMenu;
class QAction;
class QKeyEvent;
class StringGrid;
namespace Ui {
class TfrmPrint;
}

// The receipt entry window: write a receipt with the item grid and the
// course-item picker, store it under the next number, find, replace, delete
// and print stored receipts.
class QTimer;

class TfrmPrint : public TWorkForm {
  Q_OBJECT
 public:
  explicit TfrmPrint(QWidget* parent = nullptr);
  ~TfrmPrint() override;

  // Called by other windows through FormRegistry + QMetaObject::invokeMethod.
  // Refills the list box of a name-list table ("tb_PayType", "tb_Accountant",
  // "tb_ReCheck", "tb_Cashier" or "tb_Remark"); the first entry is selected.
  Q_INVOKABLE void RefreshNameList(const QString& table);
  // Puts a receipt number into the number box.
  Q_INVOKABLE void SetReceiptNO(const QString& receiptNo);
  // The number box's text.
  Q_INVOKABLE QString ReceiptNO() const;

  // Reset of the entry area.
  void CleanInput();
  // Titles and widths of the three grids.
  void InitGrids();

  // The store operations behind the buttons.
  bool CollectReceipt();
  // Shows the first rows of the list at once and reads the rest between
  // events; answers the number of rows the list holds.
  int BindReceiptList();
  // Reads the rows the list has not shown yet, at once.
  void FinishReceiptList();
  bool ReceiptListLoading() const { return listReader_ != nullptr; }
  void LoadReceipt();
  bool ReceiptNOExists(const QString& receiptNo);

  // Fills the picker from tb_Product.
  void SearchProduct(StringGrid* picker, const QString& text);
  // Line amount of the current row and the receipt total.
  void CalcGridTotal();

  // Handlers, public so a test or the main window may trigger them.
  void btnAddClick();
  void btnEditClick();
  void imgCleanClick();
  void btnPrintReceiptClick();
  void imgPreviewReceiptClick();
  void mnExportPdfClick();
  void mnEditSelectedClick();
  void mnDeleteSelectedClick();
  void mnDeleteAllClick();
  void mnClearRowClick();
  void mnClearAllClick();
  void edtReceiptNOClick();
  void edtReceiptNODblClick();

  QMenu* pmList = nullptr;
  QMenu* pmAdd = nullptr;

 protected:
  void FormShow() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void StudentLookup(const QString& text);
  void edtCardNoChange(const QString& text);
  void edtStuNameChange(const QString& text);
  void edtTotalMoneyChange(const QString& text);
  void cbListFilterChange(int index);
  void cbTemplateChange(int index);
  void cbTemplateDropDown();
  void sgAddClickCell(int col, int row);
  void sgAddKeyUp(int key, int col, const QString& itemText);
  void sgAddKeyDown(QKeyEvent* event);
  void sgSelectProductClick();
  void sgListDblClick(int col, int row);
  void TakePickerRow(bool withRemark);
  void PlacePicker();
  void ShowPicker();
  void HidePicker();
  // CalcGridTotal at a given cell; `liveText` is the open editor's text there.
  void CalcGridTotalAt(int col, int row, const QString* liveText);
  void SetListCaption(int count);
  void LoadMoreReceipts();
  void AddToReceiptList(const QString& receiptNo);
  void SelectInReceiptList(const QString& receiptNo);
  bool CheckRights();
  QString SelectedReceiptNO() const;
  bool RunPrint(PrintMode mode, const QString& pdfPath = QString());
  QVector<ReceiptStore::GridLine> GridLines() const;
  bool StoreFromEntry(const QString& replaceNo);

  Ui::TfrmPrint* ui;
  ReceiptStore::ReceiptMain collected_;
  QVector<ReceiptStore::ReceiptDetail> collectedLines_;
  std::unique_ptr<ReceiptStore::ReceiptListReader> listReader_;
  QTimer* listTimer_ = nullptr;
  int listCount_ = 0;
  bool storing_ = false;
  bool fillingStudent_ = false;
  bool bindingTemplates_ = false;
};
