#pragma once
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

// Writes a grid's cells to a file: row 0 holds the titles, every cell is the
// text the grid shows. Plain code: the windows hand in the cells.
namespace GridExport {

struct Sheet {
  QVector<QStringList> rows;  // row 0 = titles
  QVector<int> widths;        // column widths in pixels (-1: hidden in the grid)
  QSet<int> numericCols;      // columns whose cells are numbers (written as numbers)
};

// done rows of total; called now and then during a long export.
using Progress = std::function<void(int done, int total)>;

// Each returns true on success; on failure `error` says why in the user's words
// and no half-written file is left behind.
bool WriteXlsx(const QString& path, const Sheet& sheet, QString* error,
               const Progress& progress = {});
bool WriteDocx(const QString& path, const Sheet& sheet, QString* error,
               const Progress& progress = {});
bool WriteHtml(const QString& path, const Sheet& sheet, const QString& title, QString* error,
               const Progress& progress = {});

// The cell as a number when it reads as one in the locale (no thousands separators).
bool CellNumber(const QString& text, double* value, int* decimals);

}  // namespace GridExport
