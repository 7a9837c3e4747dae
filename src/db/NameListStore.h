#pragma once
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

// The ten name lists: one table each, a running ID and a Name.
enum class NameList {
  School,       // tb_School
  Major,        // tb_Major
  Teacher,      // tb_Teacher
  StudyTime,    // tb_StudyTime
  ProductUnit,  // tb_ProductUnit
  PayType,      // tb_PayType
  Accountant,   // tb_Accountant
  ReCheck,      // tb_ReCheck
  Cashier,      // tb_Cashier
  Remark,       // tb_Remark
};

// Reads and writes of the name lists. A list's table is named only here.
Q_DECLARE_METATYPE(NameList)

namespace NameListStore {
// The ten lists in the order of the navigation.
const QVector<NameList>& All();
QString TableName(NameList list);

// The rows of a name list, newest first: running number, ID, Name.
QVector<QStringList> NameRows(NameList list);
bool NameExists(NameList list, const QString& name);
bool InsertName(NameList list, const QString& name);
bool UpdateName(NameList list, const QString& id, const QString& name);
bool DeleteName(NameList list, const QString& id);
// `ID` or `Name` of every row in ascending ID (an ID list and a name list of
// one table pair by position); nullopt when the read failed (reported).
std::optional<QStringList> NameColumn(NameList list, const QString& field);
}  // namespace NameListStore
