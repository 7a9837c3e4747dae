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
  QString name;               // the sheet's name in a workbook (the statistics' caption)
  QVector<QStringList> rows;  // row 0 = titles
  QVector<int> widths;        // column widths in pixels (-1: hidden in the grid)
  QSet<int> numericCols;      // columns whose cells are numbers (written as numbers)
  QSet<int> dateCols;         // columns of dates "yyyy-MM-dd[ hh:mm:ss]" (date cells in xlsx)
};

// done rows of total; called now and then during a long export.
using Progress = std::function<void(int done, int total)>;

// Most characters a spreadsheet cell holds; a longer text is cut and ends
// with kCutMark so the reader sees it is not whole.
inline constexpr int kXlsxCellMax = 32767;
inline const QString kCutMark = QStringLiteral("…(已截断)");

// Each returns true on success; on failure `error` says why in the user's words
// and no half-written file is left behind. `cutCells` receives the cells
// ("E3") whose text had to be cut.
bool WriteXlsx(const QString& path, const Sheet& sheet, QString* error,
               const Progress& progress = {}, QStringList* cutCells = nullptr);
bool WriteDocx(const QString& path, const Sheet& sheet, QString* error,
               const Progress& progress = {});
bool WriteHtml(const QString& path, const Sheet& sheet, const QString& title, QString* error,
               const Progress& progress = {});

// The cell as a number when it reads as one in the locale (no thousands separators).
bool CellNumber(const QString& text, double* value, int* decimals);
// A cell's name as a spreadsheet gives it: column letters and row number from 1 ("AA10").
QString CellName(int row, int col);
// The message that ends an export whose cells were cut (names the first few).
QString CutCellsMessage(const QStringList& cells);

}  // namespace GridExport
