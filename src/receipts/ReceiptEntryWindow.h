#pragma once
#include <QDateTime>
#include <QVector>
#include <functional>
#include <memory>

#include "ReceiptEntry.h"
#include "ReceiptEntryLink.h"
#include "ReceiptPrinting.h"
#include "ReceiptStore.h"
#include "WorkWindowBase.h"

class QMenu;
class QAction;
class QKeyEvent;
class QLineEdit;
class StringGrid;
namespace Ui {
class ReceiptEntryWindow;
}

// The receipt entry window: write a receipt with the item grid and the
// course-item picker, store it under the next number, find, replace, delete
// and print stored receipts.

class ReceiptEntryWindow : public WorkWindowBase, public ReceiptEntryLink {
  Q_OBJECT
 public:
  explicit ReceiptEntryWindow(QWidget* parent = nullptr);
  ~ReceiptEntryWindow() override;

  void RefreshNameList(NameList list) override;
  void SetReceiptNO(const QString& receiptNo) override;
  void RefreshReceiptList() override;
  // The number box's text.
  QString ReceiptNO() const;

  // Reset of the entry area.
  void CleanInput();
  // Titles and widths of the three grids.
  void InitGrids();

  // The boxes and the item grid as the entry unit takes them.
  ReceiptEntry::Input EntryInput() const;
  // Shows the first rows of the list at once; the rest come a step at a time
  // as the list is scrolled to its end. Answers the number of rows the list
  // holds.
  int BindReceiptList();
  // Reads the rows the list has not shown yet, at once.
  void FinishReceiptList();
  // True while rows of the list are still to come.
  bool ReceiptListLoading() const;
  void LoadReceipt();

  // Fills the picker from tb_Product.
  void SearchProduct(StringGrid* picker, const QString& text);
  // Line amount of the current row and the receipt total.
  void CalcGridTotal();

  // Handlers, public so a test or the main window may trigger them.
  void addReceipt();
  void editReceipt();
  void clearEntry();
  void printReceipt();
  void showPayments();
  void previewReceipt();
  void exportPdf();
  void editSelectedReceipt();
  void deleteSelectedReceipt();
  void deleteListedReceipts();
  void voidSelectedReceipt();
  void clearLine();
  void clearAllLines();
  void proposeReceiptNO();
  void openNumberSettings();

  QMenu* pmList = nullptr;
  QMenu* pmAdd = nullptr;

 protected:
  void FormShow() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void StudentLookup(const QString& text, QLineEdit* typedInto);
  // Fills the student boxes from one student.
  // `keepTyped`, when set, keeps the text typed into it.
  void FillStudent(const ReceiptStore::Student& student, QLineEdit* keepTyped = nullptr);
  // A student box lost the keyboard: it shows the found student's number or name.
  void StudentBoxLeft();
  // The list of students a look-up found, under the box typed into.
  void ShowStudentPick(const QVector<ReceiptStore::Student>& students, QLineEdit* under);
  void HideStudentPick();
  void TakeStudentPick();
  bool StudentPickKey(QKeyEvent* event);
  void cardNoEdited(const QString& text);
  void studentNameEdited(const QString& text);
  void writeTotalInFigures(const QString& text);
  void changeListRange(int index);
  void rememberTemplate(int index);
  void cbTemplateDropDown();
  void sgAddClickCell(int col, int row);
  void itemGridKeyReleased(int key, int col, const QString& itemText);
  void itemGridKeyPressed(QKeyEvent* event);
  // Keys of the item grid that move between cells or through the picker,
  // typed into the grid or into its open editor.
  void sgAddNavigationKey(QKeyEvent* event, bool inEditor);
  // Moves the picker's selected row by a key (Up, Down, PageUp, PageDown).
  void MovePickerRow(int key);
  // Enter's next cell: item -> quantity -> price -> next row's item.
  void MoveToNextEntryCell();
  void pickItem();
  void receiptListDoubleClicked(int col, int row);
  void TakePickerRow(bool withRemark);
  void PlacePicker();
  void ShowPicker();
  void HidePicker();
  // CalcGridTotal at a given cell; `liveText` is the open editor's text there.
  void CalcGridTotalAt(int col, int row, const QString* liveText);
  void SetListCaption(int count);
  void ReceiptListComplete();
  void AddToReceiptList(const QString& receiptNo);
  void SelectInReceiptList(const QString& receiptNo);
  bool CheckRights();
  QString SelectedReceiptNO() const;
  bool RunPrint(PrintMode mode, const QString& pdfPath = QString());
  QVector<ReceiptStore::GridLine> GridLines() const;
  bool StoreFromEntry(const QString& replaceNo);

  std::unique_ptr<Ui::ReceiptEntryWindow> ui;
  StringGrid* sgPickStudent = nullptr;
  QVector<ReceiptStore::Student> studentChoices_;
  ReceiptStore::Student filledStudent_;  // the student the boxes were last filled from
  int listCount_ = 0;                    // the rows the caption tells
  bool storing_ = false;
  bool fillingStudent_ = false;
  bool bindingTemplates_ = false;
};
