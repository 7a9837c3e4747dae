#include "GridExport.h"

#include <xlsxwriter.h>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QLocale>
#include <QSaveFile>
#include <QXmlStreamWriter>

namespace GridExport {

namespace {
constexpr int kProgressEvery = 2000;

// The spreadsheet writer's functions this unit uses.
#define VESMOR_LXW_FUNCTIONS(X)                                                         \
  X(workbook_new_opt)                                                                   \
  X(workbook_add_worksheet)                                                             \
  X(workbook_add_format)                                                                \
  X(format_set_bold)                                                                    \
  X(format_set_num_format) X(worksheet_set_column_pixels_opt) X(worksheet_write_number) \
      X(worksheet_write_string) X(workbook_close)

struct Lxw {
#define X(f) decltype(&::f) f = nullptr;
  VESMOR_LXW_FUNCTIONS(X)
#undef X
  bool ok = false;
};

// See src/stats/CMakeLists.txt: on ELF systems the writer is opened with its
// own minizip bound first, so QuaZip's functions of the same names stay apart.
const Lxw& xlsxWriter() {
  static const Lxw lxw = [] {
    Lxw l;
#ifdef VESMOR_XLSXWRITER_RUNTIME
    static QLibrary lib;
    lib.setLoadHints(QLibrary::DeepBindHint);
    for (const char* name : {VESMOR_XLSXWRITER_PATH, VESMOR_XLSXWRITER_NAME}) {
      lib.setFileName(QString::fromUtf8(name));
      if (lib.load()) break;
    }
    if (!lib.isLoaded()) return l;
    l.ok = true;
#define X(f)                                               \
  l.f = reinterpret_cast<decltype(&::f)>(lib.resolve(#f)); \
  l.ok = l.ok && l.f;
    VESMOR_LXW_FUNCTIONS(X)
#undef X
#else
#define X(f) l.f = &::f;
    VESMOR_LXW_FUNCTIONS(X)
#undef X
    l.ok = true;
#endif
    return l;
  }();
  return lxw;
}

QString cannotWrite(const QString& path) {
  return QStringLiteral(
             "无法写入文件“%1”，请检查文件夹是否存在、是否有写入权限，或文件是否正被其他程序使用。")
      .arg(QDir::toNativeSeparators(path));
}

// Writes beside the target first, then puts the finished file in its place,
// so a failure never leaves half a file under the chosen name.
QString partName(const QString& path) {
  const QFileInfo fi(path);
  return fi.dir().filePath(QStringLiteral(".%1.part").arg(fi.fileName()));
}

bool replaceWith(const QString& part, const QString& path, QString* error) {
  if (QFileInfo(path).isDir() || (QFile::exists(path) && !QFile::remove(path)) ||
      !QFile::rename(part, path)) {
    QFile::remove(part);
    if (error) *error = cannotWrite(path);
    return false;
  }
  return true;
}

void report(const Progress& progress, int done, int total) {
  if (progress && (done % kProgressEvery == 0 || done == total)) progress(done, total);
}

int columnCount(const Sheet& sheet) {
  int cols = sheet.widths.size();
  for (const QStringList& row : sheet.rows) cols = std::max<int>(cols, row.size());
  return cols;
}

int widthOf(const Sheet& sheet, int col) {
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
    if (u < 0x20 && u != '\t' && u != '\n' && u != '\r') continue;
    if (u == 0xFFFE || u == 0xFFFF) continue;
    out += ch;
  }
  return out;
}
}  // namespace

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
    if (pointAt < 0 && t.mid(i, point.size()) == point && i > 0) {
      pointAt = i;
      i += point.size() - 1;
      continue;
    }
    return false;
  }
  bool ok = false;
  const double v = locale.toDouble(t, &ok);
  if (!ok) return false;
  if (value) *value = v;
  if (decimals) *decimals = pointAt < 0 ? 0 : int(t.size() - pointAt - point.size());
  return true;
}

bool WriteXlsx(const QString& path, const Sheet& sheet, QString* error, const Progress& progress) {
  const Lxw& x = xlsxWriter();
  if (!x.ok) {
    if (error)
      *error = QStringLiteral("找不到Excel文件的写入组件(libxlsxwriter)，请重新安装本软件。");
    return false;
  }
  const QString part = partName(path);
  const QByteArray partName8 = QFile::encodeName(part);
  lxw_workbook_options options{};
  options.constant_memory = LXW_TRUE;  // rows go straight to disk: large grids stay small in memory
  lxw_workbook* book = x.workbook_new_opt(partName8.constData(), &options);
  if (!book) {
    if (error) *error = cannotWrite(path);
    return false;
  }
  lxw_worksheet* ws = x.workbook_add_worksheet(book, nullptr);
  lxw_format* bold = x.workbook_add_format(book);
  x.format_set_bold(bold);
  lxw_format* money = x.workbook_add_format(book);
  x.format_set_num_format(money, "0.00");
  const int cols = columnCount(sheet);
  for (int c = 0; c < cols; ++c) {
    lxw_row_col_options hidden{};
    hidden.hidden = c < sheet.widths.size() && sheet.widths[c] < 0 ? LXW_TRUE : LXW_FALSE;
    x.worksheet_set_column_pixels_opt(ws, lxw_col_t(c), lxw_col_t(c), uint32_t(widthOf(sheet, c)),
                                      nullptr, &hidden);
  }
  const int total = sheet.rows.size();
  for (int r = 0; r < total; ++r) {
    for (int c = 0; c < cols; ++c) {
      const QString text = cell(sheet, r, c);
      if (text.isEmpty()) continue;
      double v = 0;
      int decimals = 0;
      if (r > 0 && sheet.numericCols.contains(c) && CellNumber(text, &v, &decimals)) {
        x.worksheet_write_number(ws, lxw_row_t(r), lxw_col_t(c), v,
                                 decimals == 2 ? money : nullptr);
      } else {
        const QByteArray utf8 = xmlSafe(text).toUtf8();
        x.worksheet_write_string(ws, lxw_row_t(r), lxw_col_t(c), utf8.constData(),
                                 r == 0 ? bold : nullptr);
      }
    }
    report(progress, r + 1, total);
  }
  if (x.workbook_close(book) != LXW_NO_ERROR) {
    QFile::remove(part);
    if (error) *error = cannotWrite(path);
    return false;
  }
  return replaceWith(part, path, error);
}

namespace {
const char* kWordNs = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";

bool addEntry(QuaZip& zip, const QString& name, const std::function<void(QIODevice&)>& write) {
  QuaZipFile f(&zip);
  if (!f.open(QIODevice::WriteOnly, QuaZipNewInfo(name))) return false;
  write(f);
  f.close();
  return f.getZipError() == 0;
}

void writeDocument(QIODevice& dev, const Sheet& sheet, const Progress& progress) {
  // Landscape A4 with narrow margins; the table keeps the grid's proportions
  // and shrinks to the page when the grid is wider.
  constexpr int kPageW = 16838, kPageH = 11906, kMargin = 720;
  const int cols = columnCount(sheet);
  QVector<int> twips(cols);
  qint64 sum = 0;
  for (int c = 0; c < cols; ++c) sum += (twips[c] = widthOf(sheet, c) * 15);
  const int usable = kPageW - 2 * kMargin;
  if (sum > usable)
    for (int& w : twips) w = int(qint64(w) * usable / sum);
  qint64 tableW = 0;
  for (int w : twips) tableW += w;

  QXmlStreamWriter x(&dev);
  x.writeStartDocument(QStringLiteral("1.0"), true);
  x.writeNamespace(QString::fromLatin1(kWordNs), QStringLiteral("w"));
  const QString ns = QString::fromLatin1(kWordNs);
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
  el(QStringLiteral("tblLayout"), {{"type", "fixed"}});
  x.writeEndElement();  // tblPr
  x.writeStartElement(ns, QStringLiteral("tblGrid"));
  for (int w : twips) el(QStringLiteral("gridCol"), {{"w", QString::number(w)}});
  x.writeEndElement();
  const int total = sheet.rows.size();
  for (int r = 0; r < total; ++r) {
    x.writeStartElement(ns, QStringLiteral("tr"));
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
      if (c == 0 || r == 0) {
        x.writeStartElement(ns, QStringLiteral("pPr"));
        el(QStringLiteral("jc"), {{"val", "center"}});
        x.writeEndElement();
      }
      const QString text = xmlSafe(cell(sheet, r, c));
      if (!text.isEmpty()) {
        x.writeStartElement(ns, QStringLiteral("r"));
        x.writeStartElement(ns, QStringLiteral("rPr"));
        if (r == 0) el(QStringLiteral("b"), {});
        el(QStringLiteral("sz"), {{"val", "18"}});
        x.writeEndElement();
        x.writeStartElement(ns, QStringLiteral("t"));
        x.writeAttribute(QStringLiteral("xml:space"), QStringLiteral("preserve"));
        x.writeCharacters(text);
        x.writeEndElement();  // t
        x.writeEndElement();  // r
      }
      x.writeEndElement();  // p
      x.writeEndElement();  // tc
    }
    x.writeEndElement();  // tr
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
}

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

const char* kRels =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
    "Target=\"word/document.xml\"/></Relationships>";
}  // namespace

bool WriteDocx(const QString& path, const Sheet& sheet, QString* error, const Progress& progress) {
  const QString part = partName(path);
  bool ok = false;
  {
    QuaZip zip(part);
    if (zip.open(QuaZip::mdCreate)) {
      ok = addEntry(zip, QStringLiteral("[Content_Types].xml"),
                    [](QIODevice& d) { d.write(kContentTypes); }) &&
           addEntry(zip, QStringLiteral("_rels/.rels"), [](QIODevice& d) { d.write(kRels); }) &&
           addEntry(zip, QStringLiteral("word/document.xml"),
                    [&](QIODevice& d) { writeDocument(d, sheet, progress); });
      zip.close();
      ok = ok && zip.getZipError() == 0;
    }
  }
  if (!ok) {
    QFile::remove(part);
    if (error) *error = cannotWrite(path);
    return false;
  }
  return replaceWith(part, path, error);
}

bool WriteHtml(const QString& path, const Sheet& sheet, const QString& title, QString* error,
               const Progress& progress) {
  QSaveFile file(path);
  if (QFileInfo(path).isDir() || !file.open(QIODevice::WriteOnly)) {
    if (error) *error = cannotWrite(path);
    return false;
  }
  auto esc = [](const QString& s) {
    return s.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>")).toUtf8();
  };
  QByteArray out;
  out += "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>" + esc(title) +
         "</title>\n<style>table{border-collapse:collapse}th,td{border:1px solid #808080;"
         "padding:2px 6px;white-space:nowrap}th{font-weight:bold}td.c{text-align:center}"
         "</style>\n</head>\n<body>\n<table>\n";
  const int cols = columnCount(sheet);
  const int total = sheet.rows.size();
  for (int r = 0; r < total; ++r) {
    out += "<tr>";
    for (int c = 0; c < cols; ++c) {
      if (r == 0)
        out += "<th style=\"width:" + QByteArray::number(widthOf(sheet, c)) + "px\">" +
               esc(cell(sheet, r, c)) + "</th>";
      else
        out += (c == 0 ? "<td class=\"c\">" : "<td>") + esc(cell(sheet, r, c)) + "</td>";
    }
    out += "</tr>\n";
    if (out.size() > (1 << 20)) {
      file.write(out);
      out.clear();
    }
    report(progress, r + 1, total);
  }
  out += "</table>\n</body>\n</html>\n";
  file.write(out);
  if (!file.commit()) {
    if (error) *error = cannotWrite(path);
    return false;
  }
  return true;
}

}  // namespace GridExport
