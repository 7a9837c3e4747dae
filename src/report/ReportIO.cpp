/*
 * Converts templates to and from XML. Reading runs top down: ReadTemplateText checks the root and
 * passes each <page> to readPage and each <band> to readBand, which reads its objects with
 * readObject. Each of these reads attributes through Attrs, which keeps the first bad value in one
 * shared message, and each returns false once that message is set. Writing mirrors the reader in
 * TemplateText and writeObject, leaving out attributes equal to the defaults the reader applies.
 * ReadTemplate and WriteTemplate add the file access.
 */
#include "ReportIO.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <cmath>

namespace Report {

namespace {

QString num(double v) {
  return QString::number(std::round(v * 1000.0) / 1000.0, 'g', 12);
}

QString boolText(bool b) {
  return b ? QStringLiteral("true") : QStringLiteral("false");
}

QString hAlignName(HAlign a) {
  switch (a) {
    case HAlign::Left:
      return QStringLiteral("left");
    case HAlign::Center:
      return QStringLiteral("center");
    case HAlign::Right:
      return QStringLiteral("right");
    case HAlign::Justify:
      return QStringLiteral("justify");
  }
  return QString();
}

QString vAlignName(VAlign a) {
  switch (a) {
    case VAlign::Top:
      return QStringLiteral("top");
    case VAlign::Center:
      return QStringLiteral("center");
    case VAlign::Bottom:
      return QStringLiteral("bottom");
  }
  return QString();
}

// Gives "all" when all four sides are set, otherwise the set sides in left, top, right, bottom
// order (e.g. "left,bottom"), and "none" when no side is set; readFrame accepts each of these
// forms.
QString frameSides(const Frame& f) {
  if (f.left && f.top && f.right && f.bottom) return QStringLiteral("all");
  QStringList s;
  if (f.left) s << QStringLiteral("left");
  if (f.top) s << QStringLiteral("top");
  if (f.right) s << QStringLiteral("right");
  if (f.bottom) s << QStringLiteral("bottom");
  return s.isEmpty() ? QStringLiteral("none") : s.join(QLatin1Char(','));
}

// Reads the attributes of one element; the first bad value ends the read with a
// message naming the attribute.
class Attrs {
 public:
  // error is shared by every Attrs of one read and is dereferenced by fail, so it must not be null
  // and must outlive this object.
  Attrs(const QXmlStreamReader& r, QString* error) : a_(r.attributes()), error_(error) {}
  bool has(const char* n) const { return a_.hasAttribute(QLatin1String(n)); }
  QString text(const char* n, const QString& def = QString()) const {
    return has(n) ? a_.value(QLatin1String(n)).toString() : def;
  }
  // A missing attribute gives def. An unparsable value falls back to def, while an out-of-range
  // one is still returned; both record a failure. Example: size="600" with max 500 returns 600 and
  // sets the message, and the caller stops on it.
  double number(const char* n, double def, double min = -1e6, double max = 1e6) {
    if (!has(n)) return def;
    bool ok = false;
    const double v = a_.value(QLatin1String(n)).toDouble(&ok);
    if (!ok || !std::isfinite(v) || v < min || v > max) fail(n);
    return ok ? v : def;
  }
  // Accepts true, false, 1 or 0 in any case and with surrounding spaces; anything else records a
  // failure and gives def.
  bool flag(const char* n, bool def) {
    if (!has(n)) return def;
    const QString v = text(n).trimmed().toLower();
    if (v == QLatin1String("true") || v == QLatin1String("1")) return true;
    if (v == QLatin1String("false") || v == QLatin1String("0")) return false;
    fail(n);
    return def;
  }
  // An empty value or "none" gives an invalid colour, which callers treat as no fill or replace
  // with black; otherwise any form QColor::fromString parses, such as "#ff0000" or "red".
  QColor color(const char* n, const QColor& def) {
    if (!has(n)) return def;
    const QString v = text(n).trimmed();
    if (v.isEmpty() || v == QLatin1String("none")) return QColor();
    QColor c = QColor::fromString(v);
    if (!c.isValid()) fail(n);
    return c;
  }
  // Only the first failure is kept, so later bad values in this element or any later one leave the
  // message naming the value that stopped the read.
  void fail(const char* n) {
    if (error_->isEmpty())
      *error_ = QStringLiteral("属性 %1 的值“%2”无效").arg(QLatin1String(n), text(n));
  }

 private:
  QXmlStreamAttributes a_;
  QString* error_;
};

// Starts from the font passed in (the page font for texts), so an attribute left out keeps its
// value; size must lie within 1–500 points.
void readFont(Attrs& a, FontSpec* f) {
  f->family = a.text("font", f->family);
  f->size = a.number("size", f->size, 1, 500);
  f->bold = a.flag("bold", f->bold);
  f->italic = a.flag("italic", f->italic);
  f->underline = a.flag("underline", f->underline);
  f->color = a.color("color", f->color);
  if (!f->color.isValid()) f->color = Qt::black;
}

// Listed sides are added to those already set, so "left, top" sets two sides; "none" adds nothing
// and unknown names fail. Width is limited to 0–20 mm.
void readFrame(Attrs& a, Frame* f) {
  if (a.has("frame")) {
    const QStringList sides = a.text("frame").split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString& raw : sides) {
      const QString s = raw.trimmed().toLower();
      if (s == QLatin1String("all"))
        f->left = f->top = f->right = f->bottom = true;
      else if (s == QLatin1String("left"))
        f->left = true;
      else if (s == QLatin1String("top"))
        f->top = true;
      else if (s == QLatin1String("right"))
        f->right = true;
      else if (s == QLatin1String("bottom"))
        f->bottom = true;
      else if (s != QLatin1String("none"))
        a.fail("frame");
    }
  }
  f->width = a.number("frameWidth", f->width, 0, 20);
  f->color = a.color("frameColor", f->color);
  if (!f->color.isValid()) f->color = Qt::black;
}

// Reads one object element through its end tag, so the caller's next readNextStartElement reaches
// the sibling. Returns false with error set for a bad attribute or child, or with the reader's own
// error left for the caller.
bool readObject(QXmlStreamReader& r, ObjectKind kind, const FontSpec& pageFont, ReportObject* o,
                QString* error) {
  Attrs a(r, error);
  o->kind = kind;
  o->name = a.text("name");
  // A line keeps its signed extent: it may run up or to the left.
  const double minExtent = kind == ObjectKind::Line ? -1e6 : 0;
  // Positions stay within ±1e6; width and height of texts, pictures and rectangles must not be
  // negative.
  o->rect = QRectF(a.number("left", 0), a.number("top", 0), a.number("width", 0, minExtent),
                   a.number("height", 0, minExtent));
  // Only texts carry a font; the others keep just the colour of their lines.
  o->font = kind == ObjectKind::Text ? pageFont : FontSpec{};
  if (kind == ObjectKind::Text) {
    readFont(a, &o->font);
  } else {
    o->font.color = a.color("color", o->font.color);
    if (!o->font.color.isValid()) o->font.color = Qt::black;
  }
  o->visible = a.flag("visible", true);
  o->fill = a.color("fill", QColor());
  readFrame(a, &o->frame);
  o->lineWidth = a.number("lineWidth", o->lineWidth, 0, 20);
  o->format = a.text("format");
  const QString align = a.text("align", QStringLiteral("left")).toLower();
  if (align == QLatin1String("left"))
    o->hAlign = HAlign::Left;
  else if (align == QLatin1String("center"))
    o->hAlign = HAlign::Center;
  else if (align == QLatin1String("right"))
    o->hAlign = HAlign::Right;
  else if (align == QLatin1String("justify"))
    o->hAlign = HAlign::Justify;
  else
    a.fail("align");
  const QString valign = a.text("valign", QStringLiteral("top")).toLower();
  if (valign == QLatin1String("top"))
    o->vAlign = VAlign::Top;
  else if (valign == QLatin1String("center"))
    o->vAlign = VAlign::Center;
  else if (valign == QLatin1String("bottom"))
    o->vAlign = VAlign::Bottom;
  else
    a.fail("valign");
  o->wordWrap = a.flag("wrap", true);
  // Read as a number, so "90.0" passes, while "45" fails.
  const double rot = a.number("rotation", 0);
  if (rot == 0 || rot == 90 || rot == 270)
    o->rotation = int(rot);
  else
    a.fail("rotation");
  o->vertical = a.flag("vertical", false);
  o->keepAspect = a.flag("keepAspect", true);
  const QString printOn = a.text("printOn", QStringLiteral("allPages"));
  if (printOn.compare(QLatin1String("allPages"), Qt::CaseInsensitive) == 0)
    o->printOn = PrintOn::AllPages;
  else if (printOn.compare(QLatin1String("lastPage"), Qt::CaseInsensitive) == 0)
    o->printOn = PrintOn::LastPage;
  else if (printOn.compare(QLatin1String("notLastPage"), Qt::CaseInsensitive) == 0)
    o->printOn = PrintOn::NotLastPage;
  else
    a.fail("printOn");
  // Stopping before the content keeps the reader at the element's start tag, so the message names
  // that line.
  if (!error->isEmpty()) return false;
  if (kind == ObjectKind::Text) {
    // A child element inside a text is a reader error.
    o->text = r.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
  } else {
    // Pictures, lines and rectangles hold nothing.
    while (r.readNext() != QXmlStreamReader::EndElement) {
      // Whitespace between the tags is skipped; input ending early shows up here as a reader
      // error.
      if (r.hasError()) return false;
      if (r.isStartElement()) {
        *error = QStringLiteral("未知元素 <%1>").arg(r.name().toString());
        return false;
      }
    }
  }
  return !r.hasError();
}

// Default height 10 mm within 0–2000; the name defaults to the type's file name, e.g.
// "masterData". Every child must be an object element.
bool readBand(QXmlStreamReader& r, const FontSpec& pageFont, ReportBand* b, QString* error) {
  Attrs a(r, error);
  const QString type = a.text("type");
  if (!BandKindFromName(type, &b->kind)) {
    *error = QStringLiteral("未知的区域类型“%1”").arg(type);
    return false;
  }
  b->name = a.text("name", BandKindName(b->kind));
  b->height = a.number("height", 10, 0, 2000);
  b->dataset = a.text("dataset");
  // Truncated to int, so "2.7" gives 2; 0 means no fixed count.
  b->rowsPerPage = int(a.number("rowsPerPage", 0, 0, 10000));
  b->child = a.text("child");
  b->visible = a.flag("visible", true);
  if (!error->isEmpty()) return false;
  while (r.readNextStartElement()) {
    ObjectKind kind;
    if (!ObjectKindFromName(r.name().toString(), &kind)) {
      *error = QStringLiteral("未知元素 <%1>").arg(r.name().toString());
      return false;
    }
    ReportObject o;
    if (!readObject(r, kind, pageFont, &o, error)) return false;
    b->objects.append(o);
  }
  return !r.hasError();
}

// The page takes only attributes: upright paper in mm (10–5000) and margins of 5 mm each by
// default. Any child element is an error.
bool readPage(QXmlStreamReader& r, ReportPage* p, QString* error) {
  Attrs a(r, error);
  p->paper = QSizeF(a.number("width", 210, 10, 5000), a.number("height", 297, 10, 5000));
  const QString orient = a.text("orientation", QStringLiteral("portrait")).toLower();
  if (orient == QLatin1String("landscape"))
    p->landscape = true;
  else if (orient == QLatin1String("portrait"))
    p->landscape = false;
  else
    a.fail("orientation");
  p->margins = QMarginsF(a.number("leftMargin", 5, 0, 1000), a.number("topMargin", 5, 0, 1000),
                         a.number("rightMargin", 5, 0, 1000), a.number("bottomMargin", 5, 0, 1000));
  readFont(a, &p->font);
  p->printIfEmpty = a.flag("printIfEmpty", true);
  if (!error->isEmpty()) return false;
  if (r.readNextStartElement()) {
    *error = QStringLiteral("未知元素 <%1>").arg(r.name().toString());
    return false;
  }
  return !r.hasError();
}

// Writes only what differs from def, so a reader starting from def gets the same values; for text
// objects def is the page font.
void writeFont(QXmlStreamWriter& w, const FontSpec& f, const FontSpec& def) {
  if (f.family != def.family) w.writeAttribute("font", f.family);
  if (f.size != def.size) w.writeAttribute("size", num(f.size));
  if (f.bold != def.bold) w.writeAttribute("bold", boolText(f.bold));
  if (f.italic != def.italic) w.writeAttribute("italic", boolText(f.italic));
  if (f.underline != def.underline) w.writeAttribute("underline", boolText(f.underline));
  if (f.color != def.color) w.writeAttribute("color", f.color.name());
}

// d holds the defaults readObject applies. Alignment, wrap, rotation and format are written only
// for texts, so other kinds read them back as defaults.
void writeObject(QXmlStreamWriter& w, const ReportObject& o, const FontSpec& pageFont) {
  const ReportObject d;
  w.writeStartElement(ObjectKindName(o.kind));
  if (!o.name.isEmpty()) w.writeAttribute("name", o.name);
  w.writeAttribute("left", num(o.rect.x()));
  w.writeAttribute("top", num(o.rect.y()));
  w.writeAttribute("width", num(o.rect.width()));
  w.writeAttribute("height", num(o.rect.height()));
  const bool isText = o.kind == ObjectKind::Text;
  if (isText) writeFont(w, o.font, pageFont);
  // Non-text objects keep their colour in font.color; black, the reader's default, is left out.
  if (!isText && o.font.color != QColor(Qt::black)) w.writeAttribute("color", o.font.color.name());
  if (isText && o.hAlign != d.hAlign) w.writeAttribute("align", hAlignName(o.hAlign));
  if (isText && o.vAlign != d.vAlign) w.writeAttribute("valign", vAlignName(o.vAlign));
  if (isText && o.wordWrap != d.wordWrap) w.writeAttribute("wrap", boolText(o.wordWrap));
  if (isText && o.rotation != 0) w.writeAttribute("rotation", QString::number(o.rotation));
  if (isText && o.vertical) w.writeAttribute("vertical", boolText(true));
  if (isText && !o.format.isEmpty()) w.writeAttribute("format", o.format);
  if (o.frame.any()) w.writeAttribute("frame", frameSides(o.frame));
  if (o.frame.width != d.frame.width) w.writeAttribute("frameWidth", num(o.frame.width));
  if (o.frame.color != d.frame.color) w.writeAttribute("frameColor", o.frame.color.name());
  if (o.fill.isValid()) w.writeAttribute("fill", o.fill.name());
  if (o.lineWidth != d.lineWidth) w.writeAttribute("lineWidth", num(o.lineWidth));
  if (o.kind == ObjectKind::Picture && o.keepAspect != d.keepAspect)
    w.writeAttribute("keepAspect", boolText(o.keepAspect));
  if (!o.visible) w.writeAttribute("visible", boolText(false));
  if (o.printOn == PrintOn::LastPage) w.writeAttribute("printOn", QStringLiteral("lastPage"));
  if (o.printOn == PrintOn::NotLastPage) w.writeAttribute("printOn", QStringLiteral("notLastPage"));
  // Character data comes after every attribute, since QXmlStreamWriter needs attributes written
  // first.
  if (isText && !o.text.isEmpty()) w.writeCharacters(o.text);
  w.writeEndElement();
}

}  // namespace

// Parses into a local template and copies it to tpl only on success, so tpl is unchanged after any
// failure. Bands take t.page.font as it stands when they are read, so <page> must come before them
// for its font to be their default.
bool ReadTemplateText(const QByteArray& xml, const QString& sourceName, ReportTemplate* tpl,
                      QString* error) {
  QXmlStreamReader r(xml);
  ReportTemplate t;
  QString why;
  bool sawPage = false;
  // Only the root's name attribute is read; the version written by TemplateText is not checked.
  if (r.readNextStartElement()) {
    if (r.name() != QLatin1String("report")) {
      why = QStringLiteral("根元素应为 <report>，而不是 <%1>").arg(r.name().toString());
    } else {
      t.name = r.attributes().value(QLatin1String("name")).toString();
      while (why.isEmpty() && r.readNextStartElement()) {
        if (r.name() == QLatin1String("page")) {
          if (sawPage) {
            why = QStringLiteral("<page> 只能出现一次");
            break;
          }
          sawPage = true;
          if (!readPage(r, &t.page, &why)) break;
        } else if (r.name() == QLatin1String("band")) {
          ReportBand b;
          if (!readBand(r, t.page.font, &b, &why)) break;
          t.bands.append(b);
        } else {
          why = QStringLiteral("未知元素 <%1>").arg(r.name().toString());
        }
      }
    }
  }
  // A reader error is used only when no message of our own was set, so the first problem found is
  // the one reported.
  if (why.isEmpty() && r.hasError()) why = r.errorString();
  if (why.isEmpty() && !sawPage) why = QStringLiteral("缺少 <page> 元素");
  if (!why.isEmpty()) {
    // The line is where the reader stopped; it is raised to at least 1.
    if (error)
      *error = QStringLiteral("收据模板 %1 第 %2 行有误：%3")
                   .arg(QDir::toNativeSeparators(sourceName))
                   .arg(qMax<qint64>(1, r.lineNumber()))
                   .arg(why);
    return false;
  }
  *tpl = t;
  return true;
}

// A template with no name attribute takes the file's complete base name, so "a.b.fr3" gives "a.b".
bool ReadTemplate(const QString& fileName, ReportTemplate* tpl, QString* error) {
  QFile f(fileName);
  if (!f.open(QIODevice::ReadOnly)) {
    if (error)
      *error = QStringLiteral("无法读取收据模板 %1：%2")
                   .arg(QDir::toNativeSeparators(fileName), f.errorString());
    return false;
  }
  const QByteArray xml = f.readAll();
  if (!ReadTemplateText(xml, fileName, tpl, error)) return false;
  if (tpl->name.isEmpty()) tpl->name = QFileInfo(fileName).completeBaseName();
  return true;
}

// The page is written first, so bands read back with the page font as their default. The page font
// is compared with a default FontSpec, which is what readPage starts from.
QByteArray TemplateText(const ReportTemplate& tpl) {
  QByteArray out;
  QXmlStreamWriter w(&out);
  w.setAutoFormatting(true);
  w.setAutoFormattingIndent(2);
  w.writeStartDocument();
  w.writeStartElement("report");
  w.writeAttribute("version", "1");
  if (!tpl.name.isEmpty()) w.writeAttribute("name", tpl.name);
  const ReportPage& p = tpl.page;
  w.writeStartElement("page");
  w.writeAttribute("width", num(p.paper.width()));
  w.writeAttribute("height", num(p.paper.height()));
  w.writeAttribute("orientation", p.landscape ? "landscape" : "portrait");
  w.writeAttribute("leftMargin", num(p.margins.left()));
  w.writeAttribute("topMargin", num(p.margins.top()));
  w.writeAttribute("rightMargin", num(p.margins.right()));
  w.writeAttribute("bottomMargin", num(p.margins.bottom()));
  writeFont(w, p.font, FontSpec{});
  if (!p.printIfEmpty) w.writeAttribute("printIfEmpty", "false");
  w.writeEndElement();
  for (const ReportBand& b : tpl.bands) {
    w.writeStartElement("band");
    w.writeAttribute("type", BandKindName(b.kind));
    // Always written, so an empty name reads back empty instead of falling back to the type's
    // name.
    w.writeAttribute("name", b.name);
    w.writeAttribute("height", num(b.height));
    if (!b.dataset.isEmpty()) w.writeAttribute("dataset", b.dataset);
    if (b.rowsPerPage > 0) w.writeAttribute("rowsPerPage", QString::number(b.rowsPerPage));
    if (!b.child.isEmpty()) w.writeAttribute("child", b.child);
    if (!b.visible) w.writeAttribute("visible", "false");
    for (const ReportObject& o : b.objects) writeObject(w, o, p.font);
    w.writeEndElement();
  }
  w.writeEndElement();
  w.writeEndDocument();
  return out;
}

// QSaveFile replaces the target only on commit; the chain stops at the first failing step, and
// errorString describes it.
bool WriteTemplate(const QString& fileName, const ReportTemplate& tpl, QString* error) {
  QSaveFile f(fileName);
  if (!f.open(QIODevice::WriteOnly) || f.write(TemplateText(tpl)) < 0 || !f.commit()) {
    if (error)
      *error = QStringLiteral("无法保存收据模板 %1：%2")
                   .arg(QDir::toNativeSeparators(fileName), f.errorString());
    return false;
  }
  return true;
}

}  // namespace Report
