/*
 * Paints prepared report pages onto any QPainter device, whether preview widget, printer, PDF
 * writer or image, through one path: PaintPage moves to the page origin and scales so that one
 * painter unit is 1/100 mm, then PaintItem draws each item's text, picture, line or rectangle and
 * its frame. Horizontal and rotated text goes through QTextLayout, and vertical text through a
 * column layout built one grapheme at a time. FitText measures with the same layout, width and
 * gaps as painting to decide whether a text fits its box, and if not shortens it to end in an
 * ellipsis and marks it cut. ExportPdf, RenderImage and PrintPages each derive pixels per
 * millimetre from their device's resolution and call PaintPage for each page.
 */
#include "ReportRender.h"

#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <cmath>

namespace Report {

namespace {

constexpr double kUnit = 100.0;         // painter units per millimetre
constexpr double kGapX = 0.5 * kUnit;   // inner text gap, left and right
constexpr double kGapY = 0.25 * kUnit;  // inner text gap, top and bottom

// Converts millimetres to painter units, so 12.5 mm becomes 1250.
QRectF units(const QRectF& mm) {
  return QRectF(mm.x() * kUnit, mm.y() * kUnit, mm.width() * kUnit, mm.height() * kUnit);
}

QPen linePen(const QColor& color, double widthMm) {
  QPen pen(color.isValid() ? color : QColor(Qt::black));
  // Widths under 0.05 mm are raised to it so a hairline still shows, and an invalid colour falls
  // back to black.
  pen.setWidthF(qMax(0.05, widthMm) * kUnit);
  // Square caps reach half a pen width past each end, so separately drawn frame sides overlap at
  // the corners instead of leaving notches.
  pen.setCapStyle(Qt::SquareCap);
  pen.setJoinStyle(Qt::MiterJoin);
  return pen;
}

Qt::Alignment qtAlign(HAlign h) {
  switch (h) {
    case HAlign::Left:
      return Qt::AlignLeft;
    case HAlign::Center:
      return Qt::AlignHCenter;
    case HAlign::Right:
      return Qt::AlignRight;
    case HAlign::Justify:
      return Qt::AlignJustify;
  }
  return Qt::AlignLeft;
}

// Draws `draw` once, or three times a hair apart for bold: the Song face has no
// bold cut, and a PDF reader takes the overlapping copies as one text.
template <typename F>
void drawBold(const FontSpec& fs, const QFont& font, F draw) {
  draw(QPointF(0, 0));
  if (!fs.bold) return;
  // The offset grows with the font: a 10.5 pt font, pixel size 370, shifts each copy by about 8.2
  // units, or 0.08 mm.
  const double d = font.pixelSize() / 45.0;
  draw(QPointF(d, 0));
  draw(QPointF(2 * d, 0));
}

// Line breaks of any kind as the layout takes them.
QString flatText(const QString& text) {
  QString t = text;
  // CRLF is replaced first so that it becomes one separator, not two.
  t.replace(QLatin1String("\r\n"), QString(QChar::LineSeparator));
  t.replace(QLatin1Char('\n'), QChar::LineSeparator);
  t.replace(QLatin1Char('\r'), QChar::LineSeparator);
  return t;
}

// Lays the text out in lines of `width` (painter units) as the object wraps
// it; answers the height of all lines.
double layoutLines(QTextLayout& layout, const ReportObject& o, double width) {
  QTextOption opt(qtAlign(o.hAlign));
  // With wrapping off, lines break only at separators, and an over-long line runs past the width
  // until the clip cuts it.
  opt.setWrapMode(o.wordWrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::ManualWrap);
  layout.setTextOption(opt);
  layout.beginLayout();
  double h = 0;
  for (;;) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    // Lines are stacked by their own heights with no added leading, and their sum is the block
    // height used for vertical alignment.
    line.setLineWidth(width);
    line.setPosition(QPointF(0, h));
    h += line.height();
  }
  layout.endLayout();
  return h;
}

void paintHorizontalText(QPainter& p, const ReportObject& o, const QString& text,
                         const QRectF& box) {
  const QFont font = PrintFont(o.font);
  QTextLayout layout(flatText(text), font);
  const double h = layoutLines(layout, o, qMax(1.0, box.width() - 2 * kGapX));
  double top = box.top() + kGapY;
  const double room = box.height() - 2 * kGapY;
  // Centre and bottom alignment place the whole block in the box; a block taller than the room
  // between the gaps goes back to the top so its first lines stay visible and the overflow is
  // clipped below.
  if (o.vAlign == VAlign::Center)
    top = box.top() + (box.height() - h) / 2;
  else if (o.vAlign == VAlign::Bottom)
    top = box.bottom() - kGapY - h;
  if (o.vAlign != VAlign::Top && h > room) top = box.top() + kGapY;
  p.setPen(o.font.color);
  const QPointF at(box.left() + kGapX, top);
  // The block starts at the left gap, and horizontal alignment within the width comes from the
  // layout's text option.
  drawBold(o.font, font, [&](const QPointF& d) { layout.draw(&p, at + d); });
}

// One character under the other, upright; a further column to the left when
// the first one is full and wrapping is on.
void paintVerticalText(QPainter& p, const ReportObject& o, const QString& text, const QRectF& box) {
  const QFont font = PrintFont(o.font);
  p.setFont(font);
  p.setPen(o.font.color);
  const QFontMetricsF fm(font);
  // Characters step at 92% of the line height, so vertical text sits tighter than the font's line
  // spacing, and each column is one line height wide.
  const double step = fm.height() * 0.92;
  const double colWidth = fm.height();
  // A blank takes half a character's height.
  const auto advance = [&](const QString& g) { return g.trimmed().isEmpty() ? step / 2 : step; };
  const auto columnHeight = [&](const QStringList& col) {
    double h = 0;
    for (const QString& g : col) h += advance(g);
    return h;
  };
  QVector<QStringList> columns(1);
  const double room = box.height() - 2 * kGapY;
  QString flat = text;
  flat.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  // Splitting by grapheme keeps surrogate pairs and combining marks in one cell.
  QTextBoundaryFinder bf(QTextBoundaryFinder::Grapheme, flat);
  int start = 0;
  for (int end = bf.toNextBoundary(); end >= 0; end = bf.toNextBoundary()) {
    const QString g = flat.mid(start, end - start);
    start = end;
    // A written line break always starts a new column, even when wrapping is off.
    if (g == QLatin1String("\n")) {
      columns.append(QStringList());
      continue;
    }
    // A new column starts only when the current one is not empty and one more full step would pass
    // the room, so a single character taller than the box still gets a column.
    if (o.wordWrap && !columns.last().isEmpty() && columnHeight(columns.last()) + step > room)
      columns.append(QStringList());
    columns.last() << g;
  }
  const double totalW = columns.size() * colWidth;
  double right = box.right() - kGapX;  // first column at the right, as vertical writing reads
  // Right is the default; centre and left place the whole block of columns, whose width is the
  // column count times the column width, so three 400-unit columns span 1200 units.
  if (o.hAlign == HAlign::Center)
    right = box.center().x() + totalW / 2;
  else if (o.hAlign == HAlign::Left)
    right = box.left() + kGapX + totalW;
  for (const QStringList& col : columns) {
    const double h = columnHeight(col);
    double y = box.top() + kGapY;
    // Each column is aligned vertically by its own height.
    if (o.vAlign == VAlign::Center)
      y = box.top() + (box.height() - h) / 2;
    else if (o.vAlign == VAlign::Bottom)
      y = box.bottom() - kGapY - h;
    const double x = right - colWidth;
    for (const QString& g : col) {
      const QRectF cell(x, y, colWidth, step);
      // Blanks take up their half step but are not drawn.
      if (!g.trimmed().isEmpty())
        drawBold(o.font, font,
                 [&](const QPointF& d) { p.drawText(cell.translated(d), Qt::AlignCenter, g); });
      y += advance(g);
    }
    right -= colWidth;
  }
}

void paintText(QPainter& p, const PreparedItem& it) {
  const ReportObject& o = it.object;
  const QRectF box = units(it.rect);
  if (o.fill.isValid()) p.fillRect(box, o.fill);
  if (!it.text.isEmpty()) {
    p.save();
    // The clip reaches one gap beyond each side of the box, and save and restore keep it and any
    // rotation from reaching later items.
    p.setClipRect(box.adjusted(-kGapX, -kGapY, kGapX, kGapY), Qt::IntersectClip);
    if (o.vertical) {
      paintVerticalText(p, o, it.text, box);
    } else if (o.rotation == 90 || o.rotation == 270) {
      // Lay the text out in the turned box, then turn it into place.
      const QRectF turned(0, 0, box.height(), box.width());
      // For 90 the origin moves to the bottom-left corner and turns counter-clockwise, so text
      // reads bottom to top; for 270 it moves to the top-right and turns clockwise.
      if (o.rotation == 90) {
        p.translate(box.bottomLeft());
        p.rotate(-90);
      } else {
        p.translate(box.topRight());
        p.rotate(90);
      }
      paintHorizontalText(p, o, it.text, turned);
    } else {
      paintHorizontalText(p, o, it.text, box);
    }
    p.restore();
  }
}

void paintFrame(QPainter& p, const PreparedItem& it) {
  const Frame& f = it.object.frame;
  // Nothing is drawn unless at least one side is set and the width is positive.
  if (!f.any() || f.width <= 0) return;
  const QRectF r = units(it.rect);
  p.setPen(linePen(f.color, f.width));
  if (f.left) p.drawLine(r.topLeft(), r.bottomLeft());
  if (f.top) p.drawLine(r.topLeft(), r.topRight());
  if (f.right) p.drawLine(r.topRight(), r.bottomRight());
  if (f.bottom) p.drawLine(r.bottomLeft(), r.bottomRight());
}

void paintPicture(QPainter& p, const PreparedItem& it) {
  if (it.image.isNull()) return;
  const QRectF box = units(it.rect);
  QRectF target = box;
  // With keepAspect the image is scaled to fit inside the box and centred, leaving empty bands;
  // otherwise it stretches to fill the box.
  if (it.object.keepAspect) {
    QSizeF s = QSizeF(it.image.size()).scaled(box.size(), Qt::KeepAspectRatio);
    target = QRectF(QPointF(0, 0), s);
    target.moveCenter(box.center());
  }
  p.drawImage(target, it.image);
}

}  // namespace

QFont PrintFont(const FontSpec& fs) {
  QFont f(MapFontFamily(fs.family));
  // Points to 1/100 mm: 1 pt = 25.4 / 72 mm.
  f.setPixelSize(qMax(1, int(std::lround(fs.size * 25.4 / 72.0 * kUnit))));
  f.setItalic(fs.italic);
  f.setUnderline(fs.underline);
  // Hinting is off so glyph advances do not snap to a device's pixel grid.
  f.setHintingPreference(QFont::PreferNoHinting);
  f.setKerning(false);
  return f;
}

bool FitText(PreparedItem* item) {
  const ReportObject& o = item->object;
  // Only horizontal or rotated text objects are fitted; vertical text, other kinds and empty text
  // return false unchanged.
  if (o.kind != ObjectKind::Text || o.vertical || item->text.isEmpty()) return false;
  QRectF box = units(item->rect);
  // A turned box is measured with width and height swapped, the same way paintText lays it out.
  if (o.rotation == 90 || o.rotation == 270) box = QRectF(0, 0, box.height(), box.width());
  // What shows: the text starts a gap inside the box and is clipped a gap
  // outside it, so lines may fill the whole box. A hair more is rounding.
  constexpr double kSlack = 0.1 * kUnit;
  // Lines wrap at the box width less both gaps, as paintHorizontalText does, but may reach the
  // full box height and width plus the 0.1 mm slack.
  const double width = qMax(1.0, box.width() - 2 * kGapX);
  const double maxHeight = box.height() + kSlack;
  const double maxWidth = box.width() + kSlack;
  const QFont font = PrintFont(o.font);
  struct Measure {
    QVector<int> ends;        // end of each line in the text
    QVector<double> bottoms;  // bottom of each line
    double widest = 0;
  };
  const auto measure = [&](const QString& t) {
    QTextLayout layout(t, font);
    layoutLines(layout, o, width);
    Measure m;
    for (int i = 0; i < layout.lineCount(); ++i) {
      const QTextLine line = layout.lineAt(i);
      m.ends << line.textStart() + line.textLength();
      m.bottoms << line.y() + line.height();
      m.widest = qMax(m.widest, line.naturalTextWidth());
    }
    return m;
  };
  // Fits when there are at most `lines` lines, the last line's bottom is within the height and,
  // without wrapping, no line is wider than the box.
  const auto fitsIn = [&](const Measure& m, int lines) {
    return m.ends.size() <= lines && (m.bottoms.isEmpty() || m.bottoms.last() <= maxHeight) &&
           (o.wordWrap || m.widest <= maxWidth);
  };
  const QString text = flatText(item->text);
  const Measure all = measure(text);
  // When everything already fits, it returns false and leaves the text untouched.
  if (fitsIn(all, int(all.ends.size()))) return false;
  // The lines that show; the first always counts (a box lower than a line
  // shows what it can of it).
  int lines = 1;
  while (lines < all.bottoms.size() && all.bottoms[lines] <= maxHeight) ++lines;
  const QChar ellipsis(0x2026);
  QString cut;
  if (o.wordWrap) {
    // Wrapped text is first cut after the last line shown, then shortened in the loop below until
    // the ellipsis fits.
    cut = text.left(all.ends[lines - 1]);
  } else {
    // Lines as written; the last one shown carries the sign.
    const QStringList paragraphs = text.split(QChar::LineSeparator);
    const QFontMetricsF fm(font);
    QStringList kept;
    for (int i = 0; i < lines && i < paragraphs.size(); ++i) {
      // The last line shown gets the ellipsis only when later paragraphs are hidden; any line
      // shown that is wider than the box is also shortened and gets one.
      const bool last = i == lines - 1 && lines < paragraphs.size();
      QString line = paragraphs[i];
      if (!last && fm.horizontalAdvance(line) <= maxWidth) {
        kept << line;
        continue;
      }
      while (!line.isEmpty() && fm.horizontalAdvance(line + ellipsis) > maxWidth) line.chop(1);
      if (!line.isEmpty() && line.back().isHighSurrogate()) line.chop(1);
      kept << line + ellipsis;
    }
    // Non-wrapped text is finished here, with the hidden paragraphs dropped.
    item->text = kept.join(QChar::LineSeparator);
    item->cut = true;
    return true;
  }
  // Room for the sign at the end of the last line shown.
  for (;;) {
    // Trailing blanks and separators go first so the ellipsis follows the last visible character.
    while (!cut.isEmpty() && (cut.back().isSpace() || cut.back() == QChar::LineSeparator))
      cut.chop(1);
    // Each pass lays the text out again with the ellipsis, because adding it can push a word onto
    // a new line; an emptied text ends as the ellipsis alone.
    if (cut.isEmpty() || fitsIn(measure(cut + ellipsis), lines)) break;
    cut.chop(1);
    if (!cut.isEmpty() && cut.back().isHighSurrogate()) cut.chop(1);
  }
  item->text = cut + ellipsis;
  item->cut = true;
  return true;
}

void PaintItem(QPainter& p, const PreparedItem& it) {
  const ReportObject& o = it.object;
  switch (o.kind) {
    case ObjectKind::Text:
      paintText(p, it);
      paintFrame(p, it);
      break;
    case ObjectKind::Picture:
      paintPicture(p, it);
      paintFrame(p, it);
      break;
    case ObjectKind::Line: {
      const QRectF r = units(it.rect);
      // Lines and rectangles take their stroke colour from the font colour.
      p.setPen(linePen(o.font.color, o.lineWidth));
      // The line runs from the top-left corner to the point offset by the rectangle's width and
      // height, so a zero height gives a horizontal line.
      p.drawLine(r.topLeft(), r.topLeft() + QPointF(r.width(), r.height()));
      break;
    }
    case ObjectKind::Rect: {
      const QRectF r = units(it.rect);
      if (o.fill.isValid()) p.fillRect(r, o.fill);
      // The outline is drawn only for a positive line width, and the frame is drawn afterwards on
      // its own.
      if (o.lineWidth > 0) {
        p.setPen(linePen(o.font.color, o.lineWidth));
        p.setBrush(Qt::NoBrush);
        p.drawRect(r);
      }
      paintFrame(p, it);
      break;
    }
  }
}

void PaintPage(QPainter& p, const PreparedPage& page, double pxPerMm, const QPointF& origin) {
  // Save and restore keep the caller's transform; the scale of pxPerMm / 100 maps one unit to
  // 1/100 mm, so at 600 dpi one unit is about 0.236 device pixels.
  p.save();
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setRenderHint(QPainter::TextAntialiasing, true);
  p.setRenderHint(QPainter::SmoothPixmapTransform, true);
  p.translate(origin);
  p.scale(pxPerMm / kUnit, pxPerMm / kUnit);
  for (const PreparedItem& it : page.items) PaintItem(p, it);
  p.restore();
}

bool ExportPdf(const PreparedReport& report, const QString& fileName, QString* error) {
  const auto fail = [&](const QString& why) {
    if (error)
      *error = QStringLiteral("无法写入PDF文件 %1%2").arg(QDir::toNativeSeparators(fileName), why);
    return false;
  };
  // An empty report fails before any file is opened.
  if (report.pages.isEmpty()) return fail(QStringLiteral("：没有可打印的页"));
  QPdfWriter writer(fileName);
  writer.setCreator(QStringLiteral("Vesmor教育培训学校收据打印软件 V2.0"));
  writer.setTitle(report.name);
  constexpr int dpi = 600;
  writer.setResolution(dpi);
  const auto setSize = [&](const QSizeF& mm) {
    writer.setPageLayout(
        QPageLayout(QPageSize(mm, QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
                    QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
  };
  // The first page's exact size, portrait and without margins, must be set before painting begins.
  setSize(report.pages.first().size);
  QPainter p;
  if (!p.begin(&writer)) return fail(QString());
  for (int i = 0; i < report.pages.size(); ++i) {
    if (i > 0) {
      // The size is set before newPage so that the new page takes it.
      setSize(report.pages[i].size);
      writer.newPage();
    }
    PaintPage(p, report.pages[i], dpi / 25.4);
  }
  // end reports whether the file was written, and a failure here gets the message without further
  // detail.
  if (!p.end()) return fail(QString());
  return true;
}

QImage RenderImage(const PreparedReport& report, int pageIndex, double dpi) {
  if (pageIndex < 0 || pageIndex >= report.pages.size()) return QImage();
  const PreparedPage& page = report.pages[pageIndex];
  const double pxPerMm = dpi / 25.4;
  // The size rounds up and is at least 1 × 1, so an A4 page at 300 dpi is 2481 × 3508.
  QImage img(qMax(1, int(std::ceil(page.size.width() * pxPerMm))),
             qMax(1, int(std::ceil(page.size.height() * pxPerMm))), QImage::Format_RGB32);
  // Stores the resolution in dots per metre, so 300 dpi becomes 11811.
  img.setDotsPerMeterX(int(std::lround(pxPerMm * 1000)));
  img.setDotsPerMeterY(int(std::lround(pxPerMm * 1000)));
  // The white fill gives the page its paper, since PaintPage draws only the items.
  img.fill(Qt::white);
  QPainter p(&img);
  PaintPage(p, page, pxPerMm);
  p.end();
  return img;
}

bool PrintPages(const PreparedReport& report, QPrinter* printer, const QList<int>& pages) {
  QList<int> which = pages;
  // An empty list prints every page in order.
  if (which.isEmpty())
    for (int i = 0; i < report.pages.size(); ++i) which << i;
  QPainter p;
  // An empty report, or a printer whose painter cannot begin, gives false.
  if (report.pages.isEmpty() || !p.begin(printer)) return false;
  const double pxPerMm = printer->resolution() / 25.4;
  bool first = true;
  for (int i : which) {
    // Out-of-range indices are skipped without counting as a page, so no blank sheet is fed.
    if (i < 0 || i >= report.pages.size()) continue;
    // newPage comes only between printed pages, never before the first one.
    if (!first && !printer->newPage()) return false;
    first = false;
    PaintPage(p, report.pages[i], pxPerMm);
  }
  // The result of end tells whether the job completed.
  return p.end();
}

}  // namespace Report
