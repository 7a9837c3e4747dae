#pragma once
#include "WorkWindowBase.h"

class QGroupBox;
class StringGrid;

// The deleted receipts: who deleted them and when; one can be put back under
// its own number; emptying the bin is asked for and recorded.
class RecycleBinWindow : public WorkWindowBase {
  Q_OBJECT
 public:
  explicit RecycleBinWindow(QWidget* parent = nullptr);

  void refreshList();
  void restoreSelected();
  void emptyBin();

 protected:
  void FormShow() override;

 private:
  QGroupBox* gbBin_ = nullptr;
  StringGrid* sgBin_ = nullptr;
};
