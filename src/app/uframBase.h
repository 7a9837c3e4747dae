/*
 * Declares the base-data navigation frame; sTreeView1Click opens the chosen entry's window.
 */
#pragma once
#include <QWidget>
#include <memory>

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
  std::unique_ptr<Ui::TframBase> ui;
};
