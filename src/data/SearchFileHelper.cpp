/*
 * Lists the plain files of one folder, without descending into subfolders, optionally keeping only
 * names that end in a given suffix (letter case counts) and removing that suffix. It also fills a
 * combo box with the list. BindTemplateComboBox applies this to the template folder with ".fr3".
 */
#include "SearchFileHelper.h"

#include <QComboBox>
#include <QDirIterator>
#include <QFileInfo>

#include "AppPaths.h"

namespace SearchFileHelper {

QStringList SearchFiles(const QString& folder, bool strip, const QString& ext) {
  QStringList out;
  // Hidden and system entries are included and "." and ".." left out. Directories are skipped in
  // the loop below.
  QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  while (it.hasNext()) {
    it.next();
    const QFileInfo fi = it.fileInfo();
    if (fi.isDir()) continue;
    QString name = fi.fileName();
    if (!ext.isEmpty()) {
      if (name.size() < ext.size() || !name.endsWith(ext, Qt::CaseSensitive)) continue;
      // Removes the first match of ext, ignoring letter case: "Receipt.fr3" becomes "Receipt".
      if (strip) name.remove(name.indexOf(ext, 0, Qt::CaseInsensitive), ext.size());
    }
    out << name;
  }
  return out;
}

void SearchFileToComboBox(const QString& folder, QComboBox* comboBox, bool strip,
                          const QString& ext) {
  comboBox->clear();
  comboBox->addItems(SearchFiles(folder, strip, ext));
}

void BindTemplateComboBox(QComboBox* comboBox) {
  SearchFileToComboBox(AppPaths::templateDir(), comboBox, true, QStringLiteral(".fr3"));
  // Without any file the combo box stays empty and nothing is selected.
  if (comboBox->count() > 0) comboBox->setCurrentIndex(0);
}

}  // namespace SearchFileHelper
