#pragma once
#include "WorkForm.h"

class QGroupBox;
class StringGrid;

// The deleted receipts: who deleted them and when; one can be put back under
// its own number; emptying the bin is asked for and recorded.
class TfrmRecycleBin : public TWorkForm {
  Q_OBJECT
 public:
  explicit TfrmRecycleBin(QWidget* parent = nullptr);

  void btnRefreshClick();
  void btnRestoreClick();
  void btnEmptyClick();

 protected:
  void FormShow() override;

 private:
  QGroupBox* gbBin_ = nullptr;
  StringGrid* sgBin_ = nullptr;
};
