#pragma once
#include <QString>
#include <QStringList>
#include <optional>

#include "NameListStore.h"

class QComboBox;

// Combo boxes filled from what the stores return: the stores answer values,
// these put them into a box. The name-list fillers of one table read in
// ascending ID, so an ID box and a name box of that table pair by position.
namespace ComboFill {

// Replaces the entries with `items` and selects the first; a failed read
// (nullopt) leaves the box as it was. Answers the number of entries put in.
int FillComboBox(QComboBox* comboBox, const std::optional<QStringList>& items);

// The IDs / the names of a name list.
void BindIdComboBox(NameList list, QComboBox* comboBox);
void BindNameComboBox(NameList list, QComboBox* comboBox);

// Selects the entry that reads `text` (letter case counts); the first entry
// when there is none; none at all for an empty text (an editable box then
// shows nothing).
void SetComboBoxItemIndex(QComboBox* comboBox, const QString& text);

}  // namespace ComboFill
