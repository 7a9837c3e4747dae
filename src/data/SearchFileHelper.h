#pragma once
#include <QDir>
#include <QString>
#include <QStringList>
#include <QVector>

class QComboBox;

// Listing the files of a folder (report templates).
namespace SearchFileHelper {

// The names of the plain files in `folder`, in the order the file system
// gives them. With an extension, only names whose last four characters equal
// it exactly (letter case counts); `strip` removes it from the names.
QStringList SearchFiles(const QString& folder, bool strip, const QString& ext);

// Fills the combo box's list with SearchFiles(...).
void SearchFileToComboBox(const QString& folder, QComboBox* comboBox, bool strip,
                          const QString& ext);

// Sets a two-column grid to its title row plus one row per file: column 0 the
// row number, column 1 the name. Works with any grid offering
// SetRowCount/SetRows (the StringGrid of the windows).
template <class Grid>
void SearchFileToGrid(const QString& folder, Grid* grid, bool strip, const QString& ext) {
  grid->SetRowCount(1);
  const QStringList names = SearchFiles(folder, strip, ext);
  QVector<QStringList> rows;
  rows.reserve(names.size());
  for (int i = 0; i < names.size(); ++i) rows.append({QString::number(i + 1), names.at(i)});
  grid->SetRows(std::move(rows));
}

// The report templates into the combo box (names without ".fr3"); the first
// one is selected when there is any.
void BindTemplateComboBox(QComboBox* comboBox);

}  // namespace SearchFileHelper
