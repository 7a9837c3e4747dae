/*
 * Opens exported packages with libzip and walks their XML with QXmlStreamReader. ReadXlsx first
 * builds lookup tables: the boldness of each font, the font and number format of each cell style,
 * the shared strings and the first sheet's name. It then reads sheet1.xml and resolves each cell's
 * style and shared-string indexes against those tables. ReadDocx gathers the text and a bold flag
 * for each table cell, row by row, and ReadHtmlTable lets QTextDocument parse the html. An entry
 * that cannot be read comes back as an empty byte array, so the readers' loops add nothing for it.
 */
#pragma once
// Reads exported files back: the cells of an xlsx sheet, of a docx table and
// of an html table, so the tests compare what a user would open.
#include <zip.h>

#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QMap>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QVector>
#include <QXmlStreamReader>

// Opens the package with a consistency check. It returns an empty array if the package will not
// open, the entry is absent, its size is not known, or fewer bytes are read than the stored size.
inline QByteArray ZipEntry(const QString& zipPath, const QString& entry) {
  int err = 0;
  zip_t* zip = zip_open(QFile::encodeName(zipPath).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &err);
  if (!zip) return {};
  QByteArray out;
  zip_stat_t st;
  zip_stat_init(&st);
  const QByteArray name = entry.toUtf8();
  if (zip_stat(zip, name.constData(), 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE)) {
    if (zip_file_t* f = zip_fopen(zip, name.constData(), 0)) {
      out.resize(qsizetype(st.size));
      // A short read is discarded rather than handed back as partial XML.
      if (zip_fread(f, out.data(), st.size) != zip_int64_t(st.size)) out.clear();
      zip_fclose(f);
    }
  }
  zip_close(zip);
  return out;
}

// The names of a zip package's entries.
inline QStringList ZipEntries(const QString& zipPath) {
  int err = 0;
  zip_t* zip = zip_open(QFile::encodeName(zipPath).constData(), ZIP_RDONLY, &err);
  if (!zip) return {};
  QStringList names;
  for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i)
    names << QString::fromUtf8(zip_get_name(zip, zip_uint64_t(i), 0));
  zip_close(zip);
  return names;
}

// The number a spreadsheet keeps for a date and time (days since 1899-12-30).
inline double ExcelSerial(const QDateTime& t) {
  return QDate(1899, 12, 30).daysTo(t.date()) + t.time().msecsSinceStartOfDay() / 86400000.0;
}

// One cell as the sheet stores it. text is already resolved from the shared strings when the cell
// type is "s". number is set only when the type is absent or "n".
struct XlsxCell {
  QString text;
  bool number = false;
  bool bold = false;
  QString format;  // number format code, empty for General
  bool wrap = false;
};

// widths and hiddenCols get one entry per column in each col element's min..max range.
struct XlsxSheet {
  QString name;                   // the first sheet's name
  QMap<QString, XlsxCell> cells;  // by reference, "A1"
  QMap<int, double> widths;       // column (1-based) -> width in characters
  QSet<int> hiddenCols;
  XlsxCell at(const QString& ref) const { return cells.value(ref); }
};

// Ids 1 and 2 are seeded with their format codes, and any numFmt element overrides or adds to
// them. A style whose numFmtId is in neither gets an empty format, which the tests read as
// General.
inline XlsxSheet ReadXlsx(const QString& path) {
  XlsxSheet sheet;
  // Styles: which cell formats are bold and which number formats they use.
  QVector<bool> fontBold;
  QVector<QPair<int, int>> xfs;  // fontId, numFmtId
  QVector<bool> xfWrap;
  QHash<int, QString> numFmts{{2, "0.00"}, {1, "0"}};
  {
    QXmlStreamReader x(ZipEntry(path, "xl/styles.xml"));
    // font and xf elements count only inside fonts and cellXfs. xf elements elsewhere, such as
    // under cellStyleXfs, do not shift the style indexes.
    bool inFonts = false, inXfs = false;
    while (!x.atEnd()) {
      x.readNext();
      if (x.isStartElement()) {
        const auto n = x.name();
        if (n == QLatin1String("numFmt"))
          numFmts[x.attributes().value("numFmtId").toInt()] =
              x.attributes().value("formatCode").toString();
        else if (n == QLatin1String("fonts"))
          inFonts = true;
        else if (n == QLatin1String("cellXfs"))
          inXfs = true;
        else if (inFonts && n == QLatin1String("font"))
          fontBold << false;
        else if (inFonts && n == QLatin1String("b"))
          fontBold.last() = true;
        else if (inXfs && n == QLatin1String("xf")) {
          xfs << qMakePair(x.attributes().value("fontId").toInt(),
                           x.attributes().value("numFmtId").toInt());
          // xfWrap runs parallel to xfs, so a cell's s attribute indexes both. An alignment
          // element sets the flag of the xf just added.
          xfWrap << false;
        } else if (inXfs && n == QLatin1String("alignment"))
          xfWrap.last() = x.attributes().value("wrapText") == QLatin1String("1");
      } else if (x.isEndElement()) {
        if (x.name() == QLatin1String("fonts")) inFonts = false;
        if (x.name() == QLatin1String("cellXfs")) inXfs = false;
      }
    }
  }
  QStringList shared;
  {
    QXmlStreamReader x(ZipEntry(path, "xl/sharedStrings.xml"));
    QString cur;
    while (!x.atEnd()) {
      x.readNext();
      // A rich-text si may hold several t runs. They are joined into one string, and each si adds
      // exactly one entry, keeping the indexes aligned.
      if (x.isStartElement() && x.name() == QLatin1String("si")) cur.clear();
      if (x.isStartElement() && x.name() == QLatin1String("t")) cur += x.readElementText();
      if (x.isEndElement() && x.name() == QLatin1String("si")) shared << cur;
    }
  }
  {
    QXmlStreamReader x(ZipEntry(path, "xl/workbook.xml"));
    // The loop stops at the first sheet element, so only the first sheet's name is kept.
    while (!x.atEnd() && sheet.name.isEmpty()) {
      x.readNext();
      if (x.isStartElement() && x.name() == QLatin1String("sheet"))
        sheet.name = x.attributes().value("name").toString();
    }
  }
  QXmlStreamReader x(ZipEntry(path, "xl/worksheets/sheet1.xml"));
  QString ref, type;
  XlsxCell cell;
  while (!x.atEnd()) {
    x.readNext();
    if (x.isStartElement()) {
      const auto n = x.name();
      if (n == QLatin1String("col")) {
        for (int c = x.attributes().value("min").toInt(); c <= x.attributes().value("max").toInt();
             ++c) {
          sheet.widths[c] = x.attributes().value("width").toDouble();
          if (x.attributes().value("hidden") == QLatin1String("1")) sheet.hiddenCols << c;
        }
      } else if (n == QLatin1String("c")) {
        ref = x.attributes().value("r").toString();
        type = x.attributes().value("t").toString();
        cell = XlsxCell();
        // A cell without an s attribute reads as style 0. An index past the parsed styles leaves
        // the cell not bold, unwrapped and in General format.
        const int s = x.attributes().value("s").toInt();
        if (s < xfs.size()) {
          cell.bold = xfs[s].first < fontBold.size() && fontBold[xfs[s].first];
          cell.format = numFmts.value(xfs[s].second);
          cell.wrap = xfWrap[s];
        }
      } else if (n == QLatin1String("v")) {
        const QString v = x.readElementText();
        if (type == QLatin1String("s")) {
          cell.text = shared.value(v.toInt());
        } else {
          cell.text = v;
          // Typed values other than "s", such as t="str", keep their text but are not counted as
          // numbers.
          cell.number = type.isEmpty() || type == QLatin1String("n");
        }
      } else if (n == QLatin1String("t")) {
        cell.text += x.readElementText();
      }
    } else if (x.isEndElement() && x.name() == QLatin1String("c")) {
      // A cell is stored when its element closes, so a cell with neither v nor t is kept with
      // empty text.
      sheet.cells[ref] = cell;
    }
  }
  return sheet;
}

// rows and bold are parallel: bold[r][c] belongs to rows[r][c].
struct DocxTable {
  QVector<QStringList> rows;
  QVector<QVector<bool>> bold;
};

// Every tr in the document adds a row, so the cells of all tables end up in one list. A b element
// anywhere in a cell marks the whole cell bold, and br becomes a newline.
inline DocxTable ReadDocx(const QString& path) {
  DocxTable t;
  QXmlStreamReader x(ZipEntry(path, "word/document.xml"));
  QString text;
  bool b = false;
  while (!x.atEnd()) {
    x.readNext();
    if (x.isStartElement()) {
      const auto n = x.name();
      if (n == QLatin1String("tr")) {
        t.rows.append(QStringList());
        t.bold.append(QVector<bool>());
      } else if (n == QLatin1String("tc")) {
        text.clear();
        // The text and bold flag are reset at each cell start, so nothing carries into the next
        // cell.
        b = false;
      } else if (n == QLatin1String("b")) {
        b = true;
      } else if (n == QLatin1String("t")) {
        text += x.readElementText();
      } else if (n == QLatin1String("br")) {
        text += QLatin1Char('\n');
      }
    } else if (x.isEndElement() && x.name() == QLatin1String("tc")) {
      t.rows.last() << text;
      t.bold.last() << b;
    }
  }
  return t;
}

// The first table of an html file, as a browser-grade parser reads it.
inline QVector<QStringList> ReadHtmlTable(const QString& path, QString* title = nullptr) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  QTextDocument doc;
  doc.setHtml(QString::fromUtf8(f.readAll()));
  if (title) *title = doc.metaInformation(QTextDocument::DocumentTitle);
  QVector<QStringList> rows;
  // Only the root frame's direct child frames are checked, and the loop stops after the first
  // QTextTable it finds.
  for (QTextFrame* frame : doc.rootFrame()->childFrames()) {
    auto* table = qobject_cast<QTextTable*>(frame);
    if (!table) continue;
    for (int r = 0; r < table->rows(); ++r) {
      QStringList row;
      for (int c = 0; c < table->columns(); ++c) {
        const QTextTableCell cell = table->cellAt(r, c);
        QTextCursor cur = cell.firstCursorPosition();
        // The selection spans the whole cell, from its first to its last cursor position.
        cur.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
        // The reader may hand back spaces as no-break spaces.
        row << cur.selectedText().replace(QChar::LineSeparator, '\n').replace(QChar::Nbsp, ' ');
      }
      rows << row;
    }
    break;
  }
  return rows;
}
