/*
 * Declares the database navigation frame, whose sTreeView1Click handles the chosen tree entry.
 */
#pragma once
#include <QWidget>
#include <memory>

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
  std::unique_ptr<Ui::TframDatabase> ui;
};
