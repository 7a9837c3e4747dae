#pragma once
#include <QColor>
#include <QMarginsF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QVector>

// The receipt template: one page description and its bands, each band holding
// objects placed in millimetres. Templates are stored as XML files `<name>.fr3`
// (ReportIO) and turned into pages by the engine (ReportEngine).
namespace Report {

enum class ObjectKind { Text, Picture, Line, Rect };
enum class BandKind { ReportTitle, PageHeader, MasterData, Child, Footer, PageFooter };
enum class HAlign { Left, Center, Right, Justify };
enum class VAlign { Top, Center, Bottom };
// The pages an object prints on; whether a page is the last is known once the
// report is laid out.
enum class PrintOn { AllPages, LastPage, NotLastPage };

struct FontSpec {
  QString family = QStringLiteral("宋体");
  double size = 10;  // points
  bool bold = false;
  bool italic = false;
  bool underline = false;
  QColor color = Qt::black;
  bool operator==(const FontSpec&) const = default;
};

// Ruled sides of an object's box.
struct Frame {
  bool left = false;
  bool top = false;
  bool right = false;
  bool bottom = false;
  double width = 0.2;  // mm
  QColor color = Qt::black;
  bool any() const { return left || top || right || bottom; }
  bool operator==(const Frame&) const = default;
};

struct ReportObject {
  ObjectKind kind = ObjectKind::Text;
  QString name;
  QRectF rect;     // mm; x from the page's left margin, y from the band's top
  QString text;    // literal text with [Dataset."Field"] references
  QString format;  // display format of the fields ("%2.2n", "yyyy 年 MM 月 dd 日")
  FontSpec font;
  HAlign hAlign = HAlign::Left;
  VAlign vAlign = VAlign::Top;
  bool wordWrap = true;
  int rotation = 0;       // 0, 90 or 270 (degrees, counter-clockwise as the text reads)
  bool vertical = false;  // vertical writing: one character under the other, upright
  Frame frame;
  QColor fill;  // invalid: transparent
  bool visible = true;
  bool keepAspect = true;  // pictures: keep the picture's proportions inside the box
  double lineWidth = 0.2;  // lines and rectangles, mm
  PrintOn printOn = PrintOn::AllPages;
  bool operator==(const ReportObject&) const = default;
};

struct ReportBand {
  BandKind kind = BandKind::MasterData;
  QString name;
  double height = 10;   // mm
  QString dataset;      // master data: the dataset whose rows it prints
  int rowsPerPage = 0;  // master data: lines per page, padded with the child band (0: free)
  QString child;        // master data: the band printed for each empty padding row
  bool visible = true;
  QVector<ReportObject> objects;
  bool operator==(const ReportBand&) const = default;
};

struct ReportPage {
  QSizeF paper{210, 297};  // mm, width × height as the paper is held upright
  bool landscape = false;
  QMarginsF margins{5, 5, 5, 5};  // mm
  FontSpec font;                  // default font of the objects
  bool printIfEmpty = true;       // false: no page at all when the master data has no row
  QSizeF size() const {           // the page as printed
    return landscape ? QSizeF(paper.height(), paper.width()) : paper;
  }
  double contentWidth() const { return size().width() - margins.left() - margins.right(); }
  bool operator==(const ReportPage&) const = default;
};

struct ReportTemplate {
  QString name;
  ReportPage page;
  QVector<ReportBand> bands;
  bool operator==(const ReportTemplate& o) const {
    return name == o.name && page == o.page && bands == o.bands;
  }
  ReportBand* band(const QString& bandName);
  const ReportBand* band(const QString& bandName) const;
  // The first band of that kind, nullptr when there is none.
  const ReportBand* firstBand(BandKind kind) const;
};

// Texts used in the file format.
QString BandKindName(BandKind kind);
bool BandKindFromName(const QString& name, BandKind* kind);
QString ObjectKindName(ObjectKind kind);
bool ObjectKindFromName(const QString& name, ObjectKind* kind);

// The installed font family that prints a template's family: 宋体 and 新宋体 (and
// other Song faces) print with AR PL UMing CN, Arial and Tahoma (and other sans
// faces) with WenQuanYi Micro Hei; an installed family is used as it is.
QString MapFontFamily(const QString& family);

}  // namespace Report
