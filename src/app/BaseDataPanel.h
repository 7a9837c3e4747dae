/*
 * Declares the base-data navigation panel, which owns its generated form.
 */
#pragma once
#include <QWidget>
#include <memory>

namespace Ui {
class BaseDataPanel;
}

class BaseDataPanel : public QWidget {
  Q_OBJECT
 public:
  explicit BaseDataPanel(QWidget* parent = nullptr);
  ~BaseDataPanel() override;
  void openSelectedEntry();

 private:
  std::unique_ptr<Ui::BaseDataPanel> ui;
};
