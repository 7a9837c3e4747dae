/*
 * Declares the print navigation panel, a widget built from its Designer form.
 */
#pragma once
#include <QWidget>
#include <memory>

namespace Ui {
class PrintPanel;
}

class PrintPanel : public QWidget {
  Q_OBJECT
 public:
  explicit PrintPanel(QWidget* parent = nullptr);
  ~PrintPanel() override;
  void openSelectedEntry();

 private:
  std::unique_ptr<Ui::PrintPanel> ui;
};
