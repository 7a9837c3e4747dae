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
// Sends every page to a printer set up by the caller (page size taken from the report).
bool PrintPages(const PreparedReport& report, QPrinter* printer);
// Sets the printer's paper to the report's page size, margins none.
void SetupPrinter(const PreparedReport& report, QPrinter* printer);

}  // namespace Report
