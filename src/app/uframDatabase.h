#pragma once
#include <QWidget>

namespace Ui {
class TframDatabase;
}

class TframDatabase : public QWidget {
  Q_OBJECT
 public:
  explicit TframDatabase(QWidget* parent = nullptr);
  ~TframDatabase() override;
  void sTreeView1Click();

 private:
  Ui::TframDatabase* ui;
};
