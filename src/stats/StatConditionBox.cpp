/*
 * Builds the condition group box from its designer form, which the box owns for its whole life.
 */
#include "StatConditionBox.h"

#include "ui_StatConditionBox.h"

StatConditionBox::StatConditionBox(QWidget* parent)
    : QGroupBox(parent), ui(std::make_unique<Ui::StatConditionBox>()) {
  ui->setupUi(this);
}

StatConditionBox::~StatConditionBox() = default;
