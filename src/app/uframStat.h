/*
 * Declares the statistics navigation frame; sTreeView1Click opens the chosen entry's window.
 */
#pragma once
#include <QWidget>
#include <memory>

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
  std::unique_ptr<Ui::TframStat> ui;
};
