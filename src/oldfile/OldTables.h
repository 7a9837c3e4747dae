#pragma once
#include <QString>
#include <QStringList>
#include <optional>

#include "AccessFile.h"

// The old version's tables in its Access file and their cells as this program
// stores them. The old files are not all alike: a column is found by its name
// in any letter case and converted by the Jet type it has in that file.
namespace OldTables {

// The tables of the old version's Data.mdb, as its statements name them.
const QStringList& Names();
// The ten name lists among them.
const QStringList& NameLists();
// The old tables the file lacks (it is then another program's file).
QStringList Missing(const AccessFile& file);

// A text cell; NULL is the empty text. Numbers and dates are given as the
// old program would have shown them.
QString Text(const AccessTable& table, int column);
// An amount in whole cents: Currency exactly (half a cent away from zero),
// a Double or Single by the program's money rule, a text that holds a number
// likewise. nullopt, with `why`, when the cell holds no amount; NULL is 0.
std::optional<qint64> Cents(const AccessTable& table, int column, QString* why);
// A key or reference: a whole number of any integer type (or a Double that
// is whole). nullopt for NULL or anything else.
std::optional<qint64> Key(const AccessTable& table, int column);
// A date/time as "yyyy-MM-dd hh:mm:ss"; empty for NULL or no date.
QString DateTime(const AccessTable& table, int column);

}  // namespace OldTables
