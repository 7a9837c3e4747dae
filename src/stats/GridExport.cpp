/*
 * Writes a grid of text rows (a Sheet) as a spreadsheet, a word-processing document or an HTML
 * page. In every format the first row is the header. numericCols and dateCols choose typed cells
 * and alignment, and a negative width hides a column. The xlsx and docx writers build the file
 * under a hidden ".name.part" name beside the target and move it into place only after every step
 * succeeded, while HTML goes through QSaveFile. Each writer reports progress by rows and returns a
 * message in error when it fails.
 */
#include "GridExport.h"

#include <xlsxwriter.h>
#include <zip.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>
#include <QTemporaryFile>
#include <QTime>
#include <QXmlStreamWriter>
#include <list>
#include <optional>

namespace GridExport {

namespace {
// Progress is called on rows 2000, 4000 and so on, and always on the last row.
constexpr int kProgressEvery = 2000;

QString cannotWrite(const QString& path) {
  return QStringLiteral(
             "无法写入文件“%1”，请检查文件夹是否存在、是否有写入权限，或文件是否正被其他程序使用。")
      .arg(QDir::toNativeSeparators(path));
}

// Writes beside the target first, then puts the finished file in its place,
// so a failure never leaves half a file under the chosen name.
QString partName(const QString& path) {
  const QFileInfo fi(path);
  // For example, "/tmp/a.xlsx" gives "/tmp/.a.xlsx.part". Keeping it in the same folder keeps the
  // final rename on one file system.
  return fi.dir().filePath(QStringLiteral(".%1.part").arg(fi.fileName()));
}

bool replaceWith(const QString& part, const QString& path, QString* error) {
  // The old file is removed first because QFile::rename does not overwrite. On any failure the
  // part file is deleted, so nothing is left beside the target.
  if (QFileInfo(path).isDir() || (QFile::exists(path) && !QFile::remove(path)) ||
      !QFile::rename(part, path)) {
    QFile::remove(part);
    if (error) *error = cannotWrite(path);
    return false;
  }
  return true;
}

void report(const Progress& progress, int done, int total) {
  // An empty Progress is skipped.
  if (progress && (done % kProgressEvery == 0 || done == total)) progress(done, total);
}

int columnCount(const Sheet& sheet) {
  // Takes the widest of the widths list and of every row, so a short row or a missing width still
  // gets its column.
  int cols = sheet.widths.size();
  for (const QStringList& row : sheet.rows) cols = std::max<int>(cols, row.size());
  return cols;
}

int widthOf(const Sheet& sheet, int col) {
  // Columns without a width, and hidden ones with a negative width, use 64 pixels.
  const int w = col < sheet.widths.size() ? sheet.widths[col] : 64;
  return w < 0 ? 64 : w;
}

QString cell(const Sheet& sheet, int row, int col) {
  const QStringList& r = sheet.rows[row];
  return col < r.size() ? r[col] : QString();
}

// Characters XML 1.0 cannot carry at all.
QString xmlSafe(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (QChar ch : text) {
    const ushort u = ch.unicode();
    // Drops control characters other than tab, newline and carriage return, and the non-characters
    // U+FFFE and U+FFFF. Every other unit, surrogates included, is kept.
    if (u < 0x20 && u != '\t' && u != '\n' && u != '\r') continue;
    if (u == 0xFFFE || u == 0xFFFF) continue;
    out += ch;
  }
  return out;
}
}  // namespace

// Accepts only ASCII digits, one leading minus and at most one locale decimal point that is not at
// the start, so "1,234.50" and "+5" stay text. In a locale whose point is '.', "-12.50" gives
// -12.5 with 2 decimals, and "7" gives 0 decimals.
bool CellNumber(const QString& text, double* value, int* decimals) {
  const QString t = text.trimmed();
  if (t.isEmpty()) return false;
  const QLocale locale;
  const QString point = locale.decimalPoint();
  int pointAt = -1;
  for (int i = 0; i < t.size(); ++i) {
    const QChar ch = t[i];
    if (ch.isDigit() && ch.unicode() < 128) continue;
    if (i == 0 && ch == QLatin1Char('-') && t.size() > 1) continue;
    // The point is matched as text because a locale's decimal point is a string. The index then
    // steps past all of it.
    if (pointAt < 0 && t.mid(i, point.size()) == point && i > 0) {
      pointAt = i;
      i += point.size() - 1;
      continue;
    }
    return false;
  }
  bool ok = false;
  // Parsed with the same locale, so the point found above is understood.
  const double v = locale.toDouble(t, &ok);
  if (!ok) return false;
  if (value) *value = v;
  if (decimals) *decimals = pointAt < 0 ? 0 : int(t.size() - pointAt - point.size());
  return true;
}

QString CellName(int row, int col) {
  QString letters;
  // Bijective base 26: col 0 gives A, 25 gives Z and 26 gives AA. Rows count from 1, so (0, 27)
  // gives "AB1".
  for (int c = col + 1; c > 0; c = (c - 1) / 26)
    letters.prepend(QLatin1Char(char('A' + (c - 1) % 26)));
  return letters + QString::number(row + 1);
}

QString CutCellsMessage(const QStringList& cells) {
  // Names at most 20 cells, then gives the total count.
  constexpr int kNamed = 20;
  QString names = cells.mid(0, kNamed).join(QStringLiteral("、"));
  if (cells.size() > kNamed) names += QStringLiteral(" 等共%1个单元格").arg(cells.size());
  return QStringLiteral(
             "已导出，但以下单元格的文字超过Excel单元格的上限(%1个字符)，已截断并以“%2”结尾：%3")
      .arg(kXlsxCellMax)
      .arg(kCutMark, names);
}

namespace {
// "yyyy-MM-dd" or "yyyy-MM-dd hh:mm:ss" as the lists show dates; nullopt otherwise.
std::optional<lxw_datetime> cellDate(const QString& t, bool* withTime) {
  // Only the two exact lengths of the lists' formats qualify. Years before 1900 stay text, because
  // spreadsheet serial dates begin there.
  if (t.size() != 10 && t.size() != 19) return std::nullopt;
  const QDate d = QDate::fromString(t.left(10), QStringLiteral("yyyy-MM-dd"));
  if (!d.isValid() || d.year() < 1900) return std::nullopt;
  QTime tm(0, 0);
  if (t.size() == 19) {
    if (t[10] != QLatin1Char(' ')) return std::nullopt;
    tm = QTime::fromString(t.mid(11), QStringLiteral("hh:mm:ss"));
    if (!tm.isValid()) return std::nullopt;
  }
  *withTime = t.size() == 19;
  return lxw_datetime{d.year(), d.month(), d.day(), tm.hour(), tm.minute(), double(tm.second())};
}

// A sheet name a workbook accepts: without []:*?/\, at most 31 characters.
QByteArray sheetName(const QString& name) {
  // Drops the characters a sheet name cannot carry and control characters, cuts to
  // LXW_SHEETNAME_MAX and trims. Leading and trailing apostrophes go too. An empty result makes
  // the caller use the writer's default name.
  QString n;
  for (QChar ch : name)
    if (!QStringLiteral("[]:*?/\\").contains(ch) && ch.unicode() >= 0x20) n += ch;
  n = n.left(LXW_SHEETNAME_MAX).trimmed();
  while (n.startsWith(QLatin1Char('\''))) n.remove(0, 1);
  while (n.endsWith(QLatin1Char('\''))) n.chop(1);
  return n.toUtf8();
}

// The text cut to what a cell holds, the mark at its end; a surrogate pair stays whole.
QString cutToCell(const QString& text) {
  // Leaves room for kCutMark. If the last kept unit is a high surrogate, it is dropped together
  // with its low half, so no half pair remains.
  int keep = kXlsxCellMax - int(kCutMark.size());
  if (text.at(keep - 1).isHighSurrogate()) --keep;
  return text.left(keep) + kCutMark;
}

QString writerError(const QString& path, lxw_error e) {
  return QStringLiteral("写入文件“%1”时出错：%2")
      .arg(QDir::toNativeSeparators(path), QString::fromUtf8(lxw_strerror(e)));
}
}  // namespace

bool WriteXlsx(const QString& path, const Sheet& sheet, QString* error, const Progress& progress,
               QStringList* cutCells) {
  if (cutCells) cutCells->clear();
  // Checked first, before any file is made.
  if (sheet.rows.size() > LXW_ROW_MAX) {
    if (error)
      *error = QStringLiteral("共%1行，超过Excel工作表的上限%2行，请缩小统计范围后再导出。")
                   .arg(sheet.rows.size())
                   .arg(LXW_ROW_MAX);
    return false;
  }
  const QString part = partName(path);
  if (QFileInfo(path).isDir()) {
    if (error) *error = cannotWrite(path);
    return false;
  }
  const QByteArray partName8 = QFile::encodeName(part);
  lxw_workbook_options options{};
  options.constant_memory = LXW_TRUE;  // rows go straight to disk: large grids stay small in memory
  lxw_workbook* book = workbook_new_opt(partName8.constData(), &options);
  if (!book) {
    if (error) *error = cannotWrite(path);
    return false;
  }
  const QByteArray name = sheetName(sheet.name);
  lxw_worksheet* ws = workbook_add_worksheet(book, name.isEmpty() ? nullptr : name.constData());
  // A name the writer rejects falls back to its default sheet name.
  if (!ws) ws = workbook_add_worksheet(book, nullptr);
  lxw_format* bold = workbook_add_format(book);
  format_set_bold(bold);
  format_set_text_wrap(bold);
  lxw_format* money = workbook_add_format(book);
  // "0.00" is applied only to numbers written with exactly two decimals.
  format_set_num_format(money, "0.00");
  lxw_format* wrap = workbook_add_format(book);
  format_set_text_wrap(wrap);
  lxw_format* dateTime = workbook_add_format(book);
  format_set_num_format(dateTime, "yyyy-mm-dd hh:mm:ss");
  lxw_format* dateOnly = workbook_add_format(book);
  format_set_num_format(dateOnly, "yyyy-mm-dd");

  // The first failing call decides; the file is then dropped.
  lxw_error failed = LXW_NO_ERROR;
  // Only the first error is kept, so the message names the cause rather than a later consequence.
  auto check = [&failed](lxw_error e) {
    if (failed == LXW_NO_ERROR && e != LXW_NO_ERROR) failed = e;
  };
  if (!ws) check(LXW_ERROR_MEMORY_MALLOC_FAILED);
  const int cols = columnCount(sheet);
  for (int c = 0; ws && c < cols; ++c) {
    lxw_row_col_options hidden{};
    // A negative width hides the column, and widthOf then gives it 64 pixels.
    hidden.hidden = c < sheet.widths.size() && sheet.widths[c] < 0 ? LXW_TRUE : LXW_FALSE;
    check(worksheet_set_column_pixels_opt(ws, lxw_col_t(c), lxw_col_t(c),
                                          uint32_t(widthOf(sheet, c)), nullptr, &hidden));
  }
  if (ws) {
    worksheet_freeze_panes(ws, 1, 0);  // the titles stay in view
    // Printed: A4 landscape, every column on the page's width, the titles on
    // every page (without this a spreadsheet prints the columns of a wide
    // sheet on pages of their own).
    worksheet_set_paper(ws, 9);
    worksheet_set_landscape(ws);
    worksheet_fit_to_pages(ws, 1, 0);
    // Row 0 repeats at the top of every printed page.
    check(worksheet_repeat_rows(ws, 0, 0));
  }
  const int total = sheet.rows.size();
  // Rows are written strictly in order, as constant-memory mode requires. A cell of an earlier row
  // written later would not reach the file.
  for (int r = 0; ws && r < total && failed == LXW_NO_ERROR; ++r) {
    for (int c = 0; c < cols; ++c) {
      const QString text = cell(sheet, r, c);
      if (text.isEmpty()) continue;
      const lxw_row_t row = lxw_row_t(r);
      const lxw_col_t col = lxw_col_t(c);
      double v = 0;
      int decimals = 0;
      bool withTime = false;
      // Typed cells apply only below the header. A numeric column whose text is not a number falls
      // through to the date check and then to text.
      if (r > 0 && sheet.numericCols.contains(c) && CellNumber(text, &v, &decimals)) {
        check(worksheet_write_number(ws, row, col, v, decimals == 2 ? money : nullptr));
        continue;
      }
      // Date columns accept only the exact yyyy-MM-dd and yyyy-MM-dd hh:mm:ss shapes; anything
      // else is written as text.
      if (r > 0 && sheet.dateCols.contains(c)) {
        if (auto dt = cellDate(text, &withTime)) {
          check(worksheet_write_datetime(ws, row, col, &*dt, withTime ? dateTime : dateOnly));
          continue;
        }
      }
      QString safe = xmlSafe(text);
      // Line breaks become a single \n, so the wrap choice and the length check see one character
      // per break.
      safe.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
      if (safe.size() > kXlsxCellMax) {
        safe = cutToCell(safe);
        if (cutCells) *cutCells << CellName(r, c);
      }
      const QByteArray utf8 = safe.toUtf8();
      // Header cells are bold and wrapped. Other cells wrap only when they hold a line break.
      lxw_format* f = r == 0 ? bold : safe.contains(QLatin1Char('\n')) ? wrap : nullptr;
      check(worksheet_write_string(ws, row, col, utf8.constData(), f));
    }
    // Progress counts rows, the header included.
    report(progress, r + 1, total);
  }
  // Closing writes the whole package, and its error is checked like the others. When the file
  // could not be created, the message is the plain cannot-write text instead of the library's
  // wording.
  const lxw_error closed = workbook_close(book);
  check(closed);
  if (failed != LXW_NO_ERROR) {
    QFile::remove(part);
    if (cutCells) cutCells->clear();
    if (error)
      *error = closed == LXW_ERROR_CREATING_XLSX_FILE || closed == LXW_ERROR_CREATING_TMPFILE
                   ? cannotWrite(path)
                   : writerError(path, failed);
    return false;
  }
  // Only now does the finished part file take the target's name.
  return replaceWith(part, path, error);
}

namespace {
const char* kWordNs = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";

// The width (twips, 9-point text with the cell's margins) of the longest run
// of a text that a word processor does not break: letters, digits and signs
// between blanks. Chinese text breaks between any two characters.
int unbrokenTwips(const QString& text) {
  // At 9 pt an em is 180 twips, and each Latin character counts as two thirds of it (120 twips).
  // The margins are 108 twips per side plus 30. For example, "20150301" takes 8 × 120 + 246 = 1206
  // twips.
  constexpr int kEm = 180, kMargins = 2 * 108 + 30;
  int longest = 0, run = 0;
  for (const QChar ch : text) {
    // Spaces, and characters from U+2E80 upward (CJK and beyond), end a run, since a line may
    // break there.
    if (ch.isSpace() || ch.unicode() >= 0x2E80) {
      run = 0;
      continue;
    }
    run += kEm * 2 / 3;  // digits and Latin letters of the usual sans-serif faces
    longest = std::max(longest, run);
  }
  return longest > 0 ? longest + kMargins : 0;
}

// Column widths of the document table: the grid's proportions within the
// page, and no column narrower than its longest number or date, so that a
// receipt number or an amount never breaks over two lines. When the page is
// too narrow for that, the columns shrink in proportion.
QVector<int> documentColumns(const Sheet& sheet, int usable) {
  const int cols = columnCount(sheet);
  QVector<int> twips(cols), least(cols);
  qint64 sum = 0;
  // Pixels become twips at 15 per pixel (96 dpi). When the sum is wider than the page, every
  // column shrinks by the same ratio.
  for (int c = 0; c < cols; ++c) sum += (twips[c] = widthOf(sheet, c) * 15);
  if (sum > usable)
    for (int& w : twips) w = int(qint64(w) * usable / sum);
  for (const QStringList& row : sheet.rows)
    for (int c = 0; c < cols && c < row.size(); ++c)
      least[c] = std::min(std::max(least[c], unbrokenTwips(row[c])), usable / 3);
  qint64 total = 0, spare = 0;
  for (int c = 0; c < cols; ++c) {
    twips[c] = std::max(twips[c], least[c]);
    total += twips[c];
    spare += twips[c] - least[c];
  }
  // If the columns fit, the widths are final. Otherwise the excess comes out of each column's room
  // above its minimum, in proportion. If that room is too small, all columns shrink in proportion
  // and the minimums are given up. Example: usable 1000, twips 750/150 with minimums 0/300 become
  // 750/300, so the total is 1050, over is 50 and spare is 750. They end as 750 − 750·50/750 = 700
  // and 300.
  if (total <= usable) return twips;
  const qint64 over = total - usable;
  for (int c = 0; c < cols; ++c)
    twips[c] = over <= spare
                   ? twips[c] - int((twips[c] - least[c]) * over / std::max<qint64>(1, spare))
                   : int(qint64(twips[c]) * usable / total);
  return twips;
}

// Returns false when the device refused the text.
bool writeDocument(QIODevice& dev, const Sheet& sheet, const Progress& progress) {
  // Landscape A4 with narrow margins.
  constexpr int kPageW = 16838, kPageH = 11906, kMargin = 720;
  const int cols = columnCount(sheet);
  const QVector<int> twips = documentColumns(sheet, kPageW - 2 * kMargin);
  qint64 tableW = 0;
  for (int w : twips) tableW += w;

  QXmlStreamWriter x(&dev);
  // Standalone XML, with the w prefix declared once on the root element.
  x.writeStartDocument(QStringLiteral("1.0"), true);
  x.writeNamespace(QString::fromLatin1(kWordNs), QStringLiteral("w"));
  const QString ns = QString::fromLatin1(kWordNs);
  // Writes an empty element in the namespace. Its attributes are namespaced too, as
  // WordprocessingML attributes are.
  auto el = [&](const QString& name, std::initializer_list<std::pair<QString, QString>> attrs) {
    x.writeEmptyElement(ns, name);
    for (const auto& a : attrs) x.writeAttribute(ns, a.first, a.second);
  };
  x.writeStartElement(ns, QStringLiteral("document"));
  x.writeStartElement(ns, QStringLiteral("body"));
  x.writeStartElement(ns, QStringLiteral("tbl"));
  x.writeStartElement(ns, QStringLiteral("tblPr"));
  el(QStringLiteral("tblW"), {{"w", QString::number(tableW)}, {"type", "dxa"}});
  x.writeStartElement(ns, QStringLiteral("tblBorders"));
  for (const char* side : {"top", "left", "bottom", "right", "insideH", "insideV"})
    el(QString::fromLatin1(side),
       {{"val", "single"}, {"sz", "4"}, {"space", "0"}, {"color", "808080"}});
  x.writeEndElement();
  // Fixed layout makes the word processor keep the computed widths instead of fitting them to the
  // content.
  el(QStringLiteral("tblLayout"), {{"type", "fixed"}});
  x.writeEndElement();  // tblPr
  x.writeStartElement(ns, QStringLiteral("tblGrid"));
  for (int w : twips) el(QStringLiteral("gridCol"), {{"w", QString::number(w)}});
  x.writeEndElement();
  const int total = sheet.rows.size();
  for (int r = 0; r < total; ++r) {
    x.writeStartElement(ns, QStringLiteral("tr"));
    // tblHeader repeats the first row on every page.
    if (r == 0) {
      x.writeStartElement(ns, QStringLiteral("trPr"));
      el(QStringLiteral("tblHeader"), {});
      x.writeEndElement();
    }
    for (int c = 0; c < cols; ++c) {
      x.writeStartElement(ns, QStringLiteral("tc"));
      x.writeStartElement(ns, QStringLiteral("tcPr"));
      el(QStringLiteral("tcW"), {{"w", QString::number(twips[c])}, {"type", "dxa"}});
      x.writeEndElement();
      x.writeStartElement(ns, QStringLiteral("p"));
      // Titles and running numbers centred, amounts and quantities to the right.
      const bool centred = c == 0 || r == 0;
      // Column 0 and the header row are centred, numeric columns are aligned right, and other
      // cells keep the default.
      if (centred || sheet.numericCols.contains(c)) {
        x.writeStartElement(ns, QStringLiteral("pPr"));
        el(QStringLiteral("jc"), {{"val", centred ? "center" : "right"}});
        x.writeEndElement();
      }
      const QString text = xmlSafe(cell(sheet, r, c));
      if (!text.isEmpty()) {
        x.writeStartElement(ns, QStringLiteral("r"));
        x.writeStartElement(ns, QStringLiteral("rPr"));
        if (r == 0) el(QStringLiteral("b"), {});
        // sz is in half-points: 18 is 9 pt, the size unbrokenTwips assumes.
        el(QStringLiteral("sz"), {{"val", "18"}});
        x.writeEndElement();
        // A line break in the cell is a break in the run, as a word processor writes it.
        const QStringList lines =
            QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).split('\n');
        for (int i = 0; i < lines.size(); ++i) {
          if (i > 0) el(QStringLiteral("br"), {});
          // An empty line still gets its br, so blank lines inside a cell survive.
          if (lines[i].isEmpty()) continue;
          x.writeStartElement(ns, QStringLiteral("t"));
          x.writeAttribute(QStringLiteral("xml:space"), QStringLiteral("preserve"));
          x.writeCharacters(lines[i]);
          x.writeEndElement();  // t
        }
        x.writeEndElement();  // r
      }
      x.writeEndElement();  // p
      x.writeEndElement();  // tc
    }
    x.writeEndElement();  // tr
    // Checked after each row, so a failing device stops the write early.
    if (x.hasError()) return false;
    report(progress, r + 1, total);
  }
  x.writeEndElement();  // tbl
  el(QStringLiteral("p"), {});
  x.writeStartElement(ns, QStringLiteral("sectPr"));
  el(QStringLiteral("pgSz"),
     {{"w", QString::number(kPageW)}, {"h", QString::number(kPageH)}, {"orient", "landscape"}});
  el(QStringLiteral("pgMar"), {{"top", QString::number(kMargin)},
                               {"right", QString::number(kMargin)},
                               {"bottom", QString::number(kMargin)},
                               {"left", QString::number(kMargin)},
                               {"header", "0"},
                               {"footer", "0"},
                               {"gutter", "0"}});
  x.writeEndElement();  // sectPr
  x.writeEndElement();  // body
  x.writeEndElement();  // document
  x.writeEndDocument();
  return !x.hasError();
}

// Content types for the package: rels and xml files by extension, and the document part by its
// name.
const char* kContentTypes =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
    "<Default Extension=\"rels\" "
    "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
    "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
    "<Override PartName=\"/word/document.xml\" "
    "ContentType=\"application/"
    "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
    "</Types>";

// The root relationship points at word/document.xml, the entry WriteDocx adds.
const char* kRels =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
    "Target=\"word/document.xml\"/></Relationships>";
}  // namespace

namespace {
// A zip package written with libzip: entries from memory or from a file,
// every call checked; nothing stays behind when a step fails.
class ZipWriter {
 public:
  explicit ZipWriter(const QString& path) {
    int err = 0;
    // ZIP_TRUNCATE empties an existing file. If the open fails, zip_ stays null and ok() is false,
    // so every later call does nothing.
    zip_ = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  }
  ~ZipWriter() {
    // Without a successful close, the archive is discarded and nothing is written.
    if (zip_) zip_discard(zip_);
  }
  bool ok() const { return zip_ && ok_; }
  void addBytes(const char* name, QByteArray data) {
    if (!ok()) return;
    // zip_source_buffer does not copy. The bytes are kept in a std::list, whose elements never
    // move, until zip_close reads them.
    kept_.push_back(std::move(data));
    const QByteArray& d = kept_.back();
    add(name, zip_source_buffer(zip_, d.constData(), zip_uint64_t(d.size()), 0));
  }
  void addFile(const char* name, const QString& file) {
    if (!ok()) return;
    // The file is read only at zip_close, so it must still exist then.
    add(name, zip_source_file(zip_, QFile::encodeName(file).constData(), 0, -1));
  }
  // Writes the package; false when it could not be written whole.
  bool close() {
    if (!ok()) return false;
    // On success libzip frees the archive, so zip_ is cleared to keep the destructor from
    // discarding it. On failure zip_ stays set for the destructor to discard.
    const bool closed = zip_close(zip_) == 0;
    if (closed) zip_ = nullptr;
    return closed;
  }

 private:
  void add(const char* name, zip_source_t* src) {
    if (!src) {
      ok_ = false;
      return;
    }
    // After a failed add the source must still be freed by the caller; once it is added, libzip
    // owns it.
    if (zip_file_add(zip_, name, src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) < 0) {
      zip_source_free(src);
      ok_ = false;
    }
  }
  zip_t* zip_ = nullptr;
  bool ok_ = true;
  std::list<QByteArray> kept_;  // buffers live until the package is written
};
}  // namespace

bool WriteDocx(const QString& path, const Sheet& sheet, QString* error, const Progress& progress) {
  // Checked before any temporary file is made, so a folder name fails at once.
  if (QFileInfo(path).isDir()) {
    if (error) *error = cannotWrite(path);
    return false;
  }
  const QString part = partName(path);
  bool ok = false;
  {
    // The document can be large: it goes to a temporary file the package then reads.
    QTemporaryFile body;
    // The temporary file stays open and on disk until this block ends, after zip.close() has read
    // it.
    ok = body.open() && writeDocument(body, sheet, progress) && body.flush();
    if (ok) {
      ZipWriter zip(part);
      zip.addBytes("[Content_Types].xml", QByteArray(kContentTypes));
      zip.addBytes("_rels/.rels", QByteArray(kRels));
      zip.addFile("word/document.xml", body.fileName());
      ok = zip.close();
    }
  }
  if (!ok) {
    // Whichever step failed, a part file it may have left is removed.
    QFile::remove(part);
    if (error) *error = cannotWrite(path);
    return false;
  }
  return replaceWith(part, path, error);
}

bool WriteHtml(const QString& path, const Sheet& sheet, const QString& title, QString* error,
               const Progress& progress) {
  // QSaveFile writes to a temporary file and replaces the target on commit(), so HTML needs no
  // part file.
  QSaveFile file(path);
  if (QFileInfo(path).isDir() || !file.open(QIODevice::WriteOnly)) {
    if (error) *error = cannotWrite(path);
    return false;
  }
  // Normalises line breaks, escapes the text, then turns each \n into <br>, returning UTF-8 bytes.
  auto esc = [](const QString& s) {
    return QString(s)
        .replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
        .toHtmlEscaped()
        .replace(QLatin1Char('\n'), QStringLiteral("<br>"))
        .toUtf8();
  };
  // Columns keep the grid's proportions within the page width and their
  // cells wrap, so one long text cannot push the others off the page; the
  // titles repeat on every printed page of an A4 landscape sheet.
  const int cols = columnCount(sheet);
  qint64 sumWidths = 0;
  for (int c = 0; c < cols; ++c)
    if (!(c < sheet.widths.size() && sheet.widths[c] < 0)) sumWidths += widthOf(sheet, c);
  QByteArray out;
  out += "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>" + esc(title) +
         "</title>\n<style>\n"
         "@page{size:A4 landscape;margin:10mm}\n"
         "body{font-family:sans-serif;font-size:10pt}\n"
         "table{border-collapse:collapse;table-layout:fixed;width:100%}\n"
         "th,td{border:1px solid #808080;padding:2px 4px;vertical-align:top;"
         "white-space:normal;overflow-wrap:anywhere;word-break:break-word}\n"
         "th{font-weight:bold;background:#e8e8e8;color:#000;text-align:center}\n"
         "thead{display:table-header-group}\n"
         "tr{page-break-inside:avoid}\n"
         "td.c{text-align:center}\n"
         // Amounts and dates break only where a reader expects it.
         "td.n{text-align:right;overflow-wrap:normal;word-break:normal}\n"
         "td.d{overflow-wrap:normal;word-break:normal}\n"
         ".hidden{display:none}\n"
         "</style>\n</head>\n<body>\n<table>\n<colgroup>";
  for (int c = 0; c < cols; ++c) {
    const bool hidden = c < sheet.widths.size() && sheet.widths[c] < 0;
    const double share = sumWidths > 0 ? widthOf(sheet, c) * 100.0 / double(sumWidths) : 0;
    out += hidden ? QByteArray("<col class=\"hidden\">")
                  : "<col style=\"width:" + QByteArray::number(share, 'f', 2) + "%\">";
  }
  out += "</colgroup>\n";
  const int total = sheet.rows.size();
  bool written = true;
  for (int r = 0; r < total; ++r) {
    const bool title = r == 0;
    // The header row sits in thead, which the style repeats on every printed page. tbody opens at
    // row 1 and is closed only when it was opened.
    if (title) out += "<thead>";
    if (r == 1) out += "<tbody>\n";
    out += "<tr>";
    for (int c = 0; c < cols; ++c) {
      const bool hidden = c < sheet.widths.size() && sheet.widths[c] < 0;
      const QByteArray cls = hidden                          ? " class=\"hidden\""
                             : c == 0                        ? " class=\"c\""
                             : sheet.numericCols.contains(c) ? " class=\"n\""
                             : sheet.dateCols.contains(c)    ? " class=\"d\""
                                                             : "";
      out += (title ? "<th" : "<td") + cls + ">" + esc(cell(sheet, r, c)) +
             (title ? "</th>" : "</td>");
    }
    out += title ? "</tr></thead>\n" : "</tr>\n";
    // Flushes each megabyte so the page is never held whole in memory. A failed write is
    // remembered, and later writes are skipped.
    if (out.size() > (1 << 20)) {
      written = written && file.write(out) == out.size();
      out.clear();
    }
    report(progress, r + 1, total);
  }
  if (total > 1) out += "</tbody>\n";
  out += "</table>\n</body>\n</html>\n";
  written = written && file.write(out) == out.size();
  // Without commit() the target keeps its previous content.
  if (!written || !file.commit()) {
    if (error) *error = cannotWrite(path);
    return false;
  }
  return true;
}

}  // namespace GridExport
