#include "ComboFill.h"

#include <QComboBox>

#include "ADOHelper.h"
#include "MyHelper.h"
#include "UiHandler.h"

namespace ComboFill {

int FillComboBox(QComboBox* comboBox, const std::optional<QStringList>& items) {
  if (!items) return 0;
  comboBox->clear();
  comboBox->addItems(*items);
  if (!items->isEmpty()) comboBox->setCurrentIndex(0);
  return int(items->size());
}

int BindComboBox1(QComboBox* comboBox, const QString& sql, const QString& field,
                  const QVariantList& params, const QString& kind) {
  return FillComboBox(comboBox, ADOHelper::ColumnValues(sql, field, params, kind));
}

void BindIdComboBox(const QString& table, QComboBox* comboBox) {
  FillComboBox(comboBox, MyHelper::NameColumn(table, QStringLiteral("ID")));
}

void BindNameComboBox(const QString& table, QComboBox* comboBox) {
  FillComboBox(comboBox, MyHelper::NameColumn(table, QStringLiteral("Name")));
}

void SetComboBoxItemIndex(QComboBox* comboBox, const QString& text) {
  if (!comboBox) {
    ShowErrorReport(QStringLiteral("SetComboBoxItemIndex"), QStringLiteral("EAccessViolation"),
                    QStringLiteral("combo box is missing"));
    return;
  }
  comboBox->setCurrentIndex(-1);
  for (int i = 0; i < comboBox->count(); ++i) {
    if (comboBox->itemText(i) == text) {
      comboBox->setCurrentIndex(i);
      return;
    }
  }
  if (comboBox->count() > 0 && !text.isEmpty()) comboBox->setCurrentIndex(0);
  if (comboBox->count() > 0 && text.isEmpty() && comboBox->isEditable())
    comboBox->setEditText(QString());
}

}  // namespace ComboFill
