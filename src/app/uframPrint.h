#pragma once
#include <QWidget>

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
  Ui::TframPrint* ui;
};
