#pragma once
#include <QWidget>

namespace Ui {
class TframBase;
}

class TframBase : public QWidget {
  Q_OBJECT
 public:
  explicit TframBase(QWidget* parent = nullptr);
  ~TframBase() override;
  void sTreeView1Click();

 private:
  Ui::TframBase* ui;
};
