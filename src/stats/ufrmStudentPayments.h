#pragma once
#include <QDialog>
#include <memory>

#include "StudentPayments.h"

namespace Ui {
class TfrmStudentPayments;
}

// 缴费记录: every receipt of one student with its lines and the total;
// printed through the report engine and exported like the statistics.
class TfrmStudentPayments : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmStudentPayments(const QString& cardNo, QWidget* parent = nullptr);
  ~TfrmStudentPayments() override;

  // Opens the window for a student (a hint when no student is chosen); it
  // closes itself when done. nullptr when nothing was opened.
  static TfrmStudentPayments* Open(QWidget* parent, const QString& cardNo);

  const StudentPayments::Result& Payments() const { return result_; }

  void btnPreviewClick();
  void btnPrintClick();
  void btnExportExcelClick();
  void btnExportDocClick();
  void btnExportHtmlClick();

 private:
  void exportAs(int kind);
  std::unique_ptr<Ui::TfrmStudentPayments> ui;
  StudentPayments::Result result_;
  QString lastExportDir_;
};
