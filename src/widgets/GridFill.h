#pragma once
#include <QStringList>
#include <QVector>

class QGroupBox;
class StringGrid;

// Puts the rows a store returns into a grid (each row padded to the grid's
// columns) and, when given, says their number in the group box's title:
// "记录总数: N".
void FillGrid(StringGrid* grid, QVector<QStringList> rows, QGroupBox* countBox = nullptr);
