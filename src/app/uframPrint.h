/*
 * Declares the print navigation frame; sTreeView1Click opens the chosen entry's window.
 */
#pragma once
#include <QWidget>
#include <memory>

namespace Ui {
class TframPrint;
}

class TframPrint : public QWidget {
  Q_OBJECT
 public:
  explicit TframPrint(QWidget* parent = nullptr);
  ~TframPrint() override;
  void sTreeView1Click();

 private:
  std::unique_ptr<Ui::TframPrint> ui;
};
