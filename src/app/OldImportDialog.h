#pragma once
#include <QString>

class QWidget;

// The old version's data brought in from the desk: with a progress dialog
// (the step, its rows, a cancel button) and the report at the end, saved
// beside the backups.
namespace OldImportDialog {

// Imports the old file at `path` (a file, or a folder holding Data.mdb).
// `movedFrom`: where the old file was before it stepped aside for the store.
// True when imported; a refusal or a cancel is said and writes nothing.
bool Run(QWidget* parent, const QString& path, const QString& movedFrom = QString());

// 数据库 → 导入旧版数据… (administrators): the old file chosen, then Run.
void ImportClick(QWidget* parent);

// At start, before the store is opened: when the data folder's Data.mdb is
// the old version's file, says so and offers the import. Taken, the old file
// steps aside, a new store is made and the import runs; should it not come
// through, the new store goes and the old file gets its name back. Declined,
// nothing changes.
void OfferAtStart();

}  // namespace OldImportDialog
