/*
 * Fills combo boxes from lists read from the name-list store and selects entries by their text.
 * FillComboBox does the filling for both the ID and the name boxes, and SetComboBoxItemIndex picks
 * an entry after a fill.
 */
#include "ComboFill.h"

#include <QComboBox>

#include "NameListStore.h"
#include "UiHandler.h"

namespace ComboFill {

int FillComboBox(QComboBox* comboBox, const std::optional<QStringList>& items) {
  if (!items) return 0;
  comboBox->clear();
  comboBox->addItems(*items);
  // An empty list leaves the box cleared with no selection, and the answer is 0, the same as for a
  // failed read.
  if (!items->isEmpty()) comboBox->setCurrentIndex(0);
  return int(items->size());
}

void BindIdComboBox(NameList list, QComboBox* comboBox) {
  FillComboBox(comboBox, NameListStore::NameColumn(list, QStringLiteral("ID")));
}

void BindNameComboBox(NameList list, QComboBox* comboBox) {
  FillComboBox(comboBox, NameListStore::NameColumn(list, QStringLiteral("Name")));
}

void SetComboBoxItemIndex(QComboBox* comboBox, const QString& text) {
  if (!comboBox) {
    ShowErrorReport(QStringLiteral("SetComboBoxItemIndex"), QStringLiteral("EAccessViolation"),
                    QStringLiteral("combo box is missing"));
    return;
  }
  // Reset to -1 first, so a match always emits an index change, even when that entry was already
  // selected.
  comboBox->setCurrentIndex(-1);
  for (int i = 0; i < comboBox->count(); ++i) {
    if (comboBox->itemText(i) == text) {
      comboBox->setCurrentIndex(i);
      return;
    }
  }
  // With entries "A" and "B", the text "b" matches nothing (case counts), so "A" is selected; an
  // empty text leaves the index at -1.
  if (comboBox->count() > 0 && !text.isEmpty()) comboBox->setCurrentIndex(0);
  if (comboBox->count() > 0 && text.isEmpty() && comboBox->isEditable())
    comboBox->setEditText(QString());
}

}  // namespace ComboFill
