/*
 * Declares the statistics navigation panel; openSelectedEntry opens the window for the chosen tree
 * entry.
 */
#pragma once
#include <QWidget>
#include <memory>

namespace Ui {
class StatsPanel;
}

class StatsPanel : public QWidget {
  Q_OBJECT
 public:
  explicit StatsPanel(QWidget* parent = nullptr);
  ~StatsPanel() override;
  void openSelectedEntry();

 private:
  std::unique_ptr<Ui::StatsPanel> ui;
};
