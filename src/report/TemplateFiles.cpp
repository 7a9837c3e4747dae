/*
 * Lists the plain files of a folder whose names end in a given extension, with or without that
 * extension, and feeds the listing to a combo box or a StringGrid. The two Bind functions apply it
 * to the template folder with ".fr3" cut off, so each entry can be loaded again as name plus
 * extension.
 */
#include "TemplateFiles.h"

#include <QComboBox>
#include <QDir>

#include "AppPaths.h"
#include "StringGrid.h"

namespace TemplateFiles {

QStringList SearchFiles(const QString& folder, bool strip, const QString& ext) {
  QStringList out;
  const QDir dir(folder);
  if (folder.isEmpty() || !dir.exists()) return out;
  // Hidden and system files are asked for too, so such a template is still listed; QDir::Name
  // gives the name order.
  const QFileInfoList entries = dir.entryInfoList(
      QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
  for (const QFileInfo& fi : entries) {
    if (fi.isDir()) continue;
    QString name = fi.fileName();
    if (!ext.isEmpty()) {
      if (!name.endsWith(ext, Qt::CaseSensitive)) continue;
      // The name is loaded again as name + extension, so the extension goes at the end.
      if (strip) name.chop(ext.size());
    }
    // A file named exactly ".fr3" would become an empty name once stripped, so it is dropped.
    if (name.isEmpty()) continue;
    out << name;
  }
  return out;
}

void SearchFileToComboBox(const QString& folder, QComboBox* combo, bool strip, const QString& ext) {
  if (!combo) return;
  combo->clear();
  combo->addItems(SearchFiles(folder, strip, ext));
}

void BindTemplateComboBox(QComboBox* combo) {
  if (!combo) return;
  SearchFileToComboBox(AppPaths::templateDir(), combo, true, QStringLiteral(".fr3"));
  if (combo->count() > 0) combo->setCurrentIndex(0);
}

void SearchFileToGrid(const QString& folder, StringGrid* grid, bool strip, const QString& ext) {
  if (!grid) return;
  QVector<QStringList> rows;
  int n = 0;
  // The running number starts at 1: files "a.fr3" and "b.fr3" become the rows {"1","a"} and
  // {"2","b"}.
  for (const QString& name : SearchFiles(folder, strip, ext))
    rows << QStringList{QString::number(++n), name};
  grid->SetRowCount(1);
  grid->SetRows(rows);
}

void BindTemplateGrid(StringGrid* grid) {
  SearchFileToGrid(AppPaths::templateDir(), grid, true, QStringLiteral(".fr3"));
}

}  // namespace TemplateFiles
