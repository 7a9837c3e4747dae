#pragma once
#include <QString>
#include <QStringList>

class QComboBox;
class StringGrid;

// Listing the files of a folder by extension: the receipt templates.
namespace TemplateFiles {

// The names of the files in `folder` whose names end exactly in `ext` (letter
// case counts: "x.FR3" is not listed, nor "x.fr3.bak"), in name order; with
// `strip` the extension is cut off. Folders are never listed. A missing folder
// lists nothing.
QStringList SearchFiles(const QString& folder, bool strip, const QString& ext);

// Fills the combo box with that listing (its list emptied first).
void SearchFileToComboBox(const QString& folder, QComboBox* combo, bool strip, const QString& ext);

// The template names of the template folder into the combo box; selects the
// first name when there is one.
void BindTemplateComboBox(QComboBox* combo);

// The same listing into a two-column grid: the title row, then per file its
// running number (from 1) and its name.
void SearchFileToGrid(const QString& folder, StringGrid* grid, bool strip, const QString& ext);
// The template names of the template folder into the grid.
void BindTemplateGrid(StringGrid* grid);

}  // namespace TemplateFiles
