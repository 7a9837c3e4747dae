#pragma once
#include <QWidget>

namespace Ui {
class TframStat;
}

class TframStat : public QWidget {
  Q_OBJECT
 public:
  explicit TframStat(QWidget* parent = nullptr);
  ~TframStat() override;
  void sTreeView1Click();

 private:
  Ui::TframStat* ui;
};
