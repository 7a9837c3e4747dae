#pragma once
#include "WorkWindowBase.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QPushButton;
class StringGrid;

// The operation log: its rows filtered by date, user, action and receipt
// number, newest first; the check of the whole log; export of what is shown
// as the statistics export. Rows cannot be changed here.
class AuditLogWindow : public WorkWindowBase {
  Q_OBJECT
 public:
  explicit AuditLogWindow(QWidget* parent = nullptr);

  void runQuery();
  void verifyChain();
  void exportXlsx();
  void exportDocx();
  void exportHtml();

 protected:
  void FormShow() override;

 private:
  enum class Kind { Excel, Word, Html };
  void exportGrid(Kind kind);

  QCheckBox* chkDate_ = nullptr;
  QDateEdit* deBegin_ = nullptr;
  QDateEdit* deEnd_ = nullptr;
  QComboBox* cbUser_ = nullptr;
  QComboBox* cbAction_ = nullptr;
  QLineEdit* edtReceiptNO_ = nullptr;
  QGroupBox* gbLog_ = nullptr;
  StringGrid* sgLog_ = nullptr;
};
