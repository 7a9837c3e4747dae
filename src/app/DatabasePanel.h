#pragma once
#include <QWidget>
#include <memory>

namespace Ui {
class DatabasePanel;
}

class DatabasePanel : public QWidget {
  Q_OBJECT
 public:
  explicit DatabasePanel(QWidget* parent = nullptr);
  ~DatabasePanel() override;
  void openSelectedEntry();

 private:
  std::unique_ptr<Ui::DatabasePanel> ui;
};
