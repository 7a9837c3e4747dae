#pragma once
#include <QDialog>
#include <memory>

#include "StudentPayments.h"

namespace Ui {
class StudentPaymentsWindow;
}

// 缴费记录: every receipt of one student with its lines and the total;
// printed through the report engine and exported like the statistics.
class StudentPaymentsWindow : public QDialog {
  Q_OBJECT
 public:
  explicit StudentPaymentsWindow(const QString& cardNo, QWidget* parent = nullptr);
  ~StudentPaymentsWindow() override;

  // Opens the window for a student (a hint when no student is chosen); it
  // closes itself when done. nullptr when nothing was opened.
  static StudentPaymentsWindow* Open(QWidget* parent, const QString& cardNo);

  const StudentPayments::Result& Payments() const { return result_; }

  void previewReport();
  void printReport();
  void exportXlsx();
  void exportDocx();
  void exportHtml();

 private:
  void exportAs(int kind);
  std::unique_ptr<Ui::StudentPaymentsWindow> ui;
  StudentPayments::Result result_;
  QString lastExportDir_;
};
