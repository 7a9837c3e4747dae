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
  // The backup folder's place and size, under the entries.
  void showBackupFolder();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  std::unique_ptr<Ui::DatabasePanel> ui;
};
