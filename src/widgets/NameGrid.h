#pragma once
#include <QString>

class QGroupBox;
class StringGrid;

namespace MyHelper {
// Fills a name-list grid newest first: column 0 the running number, column 1
// the ID, column 2 the name; the group box caption becomes "记录总数: n".
void BindNameGrid(const QString& table, StringGrid* grid, QGroupBox* groupBox);
}  // namespace MyHelper
