#pragma once

#include <QGroupBox>
#include <memory>

namespace Ui {
class StatConditionBox;
}

// The conditions of a statistics run, the same box in both statistics
// windows; the window finds its boxes by name.
class StatConditionBox : public QGroupBox {
  Q_OBJECT
 public:
  explicit StatConditionBox(QWidget* parent = nullptr);
  ~StatConditionBox() override;

 private:
  std::unique_ptr<Ui::StatConditionBox> ui;
};
