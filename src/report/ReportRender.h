#pragma once
#include <QImage>
#include <QString>

#include "ReportEngine.h"

class QPainter;
class QPrinter;

// Paints prepared pages onto any paint device: printer, PDF, image, screen.
namespace Report {

// The font an object prints with, sized in painter units of 1/100 mm.
QFont PrintFont(const FontSpec& fs);

// Cuts a text that does not fit its box (more lines than its height holds,
// or a line wider than a box that does not wrap) so that what shows ends with
// "…", and marks the item cut. False (unchanged) when the text fits.
bool FitText(PreparedItem* item);

// Paints one page with its top left corner at `origin` (device pixels) and
// `pxPerMm` device pixels per millimetre.
void PaintPage(QPainter& painter, const PreparedPage& page, double pxPerMm,
               const QPointF& origin = QPointF());
// Paints one object in page millimetres on a painter already scaled to 1/100 mm.
void PaintItem(QPainter& painter, const PreparedItem& item);

// Writes every page into a PDF file. On failure returns false with `error` set.
bool ExportPdf(const PreparedReport& report, const QString& fileName, QString* error);
// One page as an image of `dpi` dots per inch on white.
QImage RenderImage(const PreparedReport& report, int pageIndex, double dpi);
// Sends the pages (indexes from 0; all when empty) to a printer whose paper
// the caller has set up (ReportPrinter).
bool PrintPages(const PreparedReport& report, QPrinter* printer,
                const QList<int>& pages = QList<int>());

}  // namespace Report
