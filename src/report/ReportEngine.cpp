/*
 * Turns a report template and named tables of data into laid-out pages. Dataset and ReportData
 * hold rows found by case-insensitive name, and FormatValue and FillText turn bracketed field
 * references into formatted text. Builder walks the template's bands, placing each band's objects
 * at a running vertical position and opening a new page when the next band would pass the bottom
 * limit. Once all pages exist, a last pass drops objects meant only for the last page or only for
 * the others, fills in the total page count and fits texts into their boxes, counting those that
 * were cut.
 */
#include "ReportEngine.h"

#include "ValueText.h"

#include <QDateTime>
#include <QRegularExpression>
#include <cmath>

#include "DataSet.h"
#include "Money.h"
#include "ReportRender.h"

namespace Report {

// The search ignores case, so the first matching column wins and "ID" finds "id"; it returns -1
// when no column matches.
int Dataset::fieldIndex(const QString& field) const {
  for (int i = 0; i < fields.size(); ++i)
    if (fields[i].compare(field, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

QVariant Dataset::value(int row, const QString& field) const {
  const int col = fieldIndex(field);
  // A bad row, an unknown field or a row shorter than the field list gives an invalid QVariant
  // instead of failing.
  if (row < 0 || row >= rows.size() || col < 0 || col >= rows[row].size()) return QVariant();
  return rows[row][col];
}

Dataset Dataset::FromDataSet(const QString& name, DataSet& ds) {
  Dataset out;
  out.name = name;
  for (const QString& f : ds.FieldNames()) {
    QString unique = f;
    // Repeated names get suffixes so every column stays reachable: Id, Id, Id become Id, Id_1,
    // Id_2. The check ignores case, so "ID" after "id" also becomes "ID_1".
    for (int n = 1; out.fieldIndex(unique) >= 0; ++n) unique = f + QStringLiteral("_%1").arg(n);
    out.fields << unique;
  }
  // Reads from the set's current position to its end, so the set is left at Eof. Values are taken
  // by column index, which keeps renamed columns in source order.
  for (; !ds.Eof(); ds.Next()) {
    QVector<QVariant> row;
    row.reserve(out.fields.size());
    for (int i = 0; i < out.fields.size(); ++i) row << ds.Value(i);
    out.rows << row;
  }
  return out;
}

const Dataset* ReportData::dataset(const QString& name) const {
  for (const Dataset& d : datasets)
    if (d.name.compare(name, Qt::CaseInsensitive) == 0) return &d;
  return nullptr;
}

// A dataset whose name matches, ignoring case, is replaced, so names stay unique in the list.
void ReportData::add(const Dataset& ds) {
  for (Dataset& d : datasets)
    if (d.name.compare(ds.name, Qt::CaseInsensitive) == 0) {
      d = ds;
      return;
    }
  datasets << ds;
}

namespace {

// Fixed notation with `decimals` places, rounded as every amount is.
QString fixed(double v, int decimals, bool grouped) {
  return Money::FormatFixed(v, decimals, grouped);
}

// Strings are trimmed first, so " 12.5 " counts as a number. A failure returns false, and the
// caller then prints the raw text.
bool toNumber(const QVariant& v, double* out) {
  bool ok = false;
  if (v.typeId() == QMetaType::QString)
    *out = v.toString().trimmed().toDouble(&ok);
  else
    *out = v.toDouble(&ok);
  return ok;
}

bool toDateTime(const QVariant& v, QDateTime* out) {
  if (v.typeId() == QMetaType::QDateTime) {
    *out = v.toDateTime();
    return out->isValid();
  }
  if (v.typeId() == QMetaType::QDate) {
    *out = v.toDate().startOfDay();
    return out->isValid();
  }
  const QString s = v.toString().trimmed();
  // The patterns are tried in order and the first valid parse wins.
  for (const char* f : {"yyyy-MM-dd hh:mm:ss", "yyyy-MM-dd hh:mm:ss.zzz", "yyyy-MM-dd hh:mm",
                        "yyyy-MM-dd", "yyyy-MM-ddThh:mm:ss", "yyyy/MM/dd hh:mm:ss", "yyyy/MM/dd"}) {
    *out = QDateTime::fromString(s, QLatin1String(f));
    if (out->isValid()) return true;
  }
  return false;
}

}  // namespace

QString FormatValue(const QVariant& value, const QString& format) {
  const QString raw = ValueText(value);
  // An empty format or a blank value returns the plain text unchanged.
  if (format.isEmpty() || raw.trimmed().isEmpty()) return raw;
  // "%w.p+n": at least p decimals, more when the value has them (prices as typed).
  static const QRegularExpression numeric(
      QStringLiteral("^%(-?)(\\d*)(?:\\.(\\d+)(\\+?))?([dfnmeg])$"),
      QRegularExpression::CaseInsensitiveOption);
  // For "%-8.2+n" the groups are: 1 '-' (left-justify), 2 width 8, 3 decimals 2, 4 '+', 5 kind
  // 'n'.
  const QRegularExpressionMatch m = numeric.match(format.trimmed());
  if (m.hasMatch()) {
    double v = 0;
    if (!toNumber(value, &v)) return raw;
    const QChar kind = m.captured(5).at(0).toLower();
    const int width = m.captured(2).toInt();
    int decimals = m.captured(3).isEmpty() ? 2 : m.captured(3).toInt();
    // With '+', decimals grow to the digits after the dot in the value's decimal text. If that
    // text is "3.125", the dot is at 1 and 5-1-1=3, so decimals become max(2,3)=3.
    if (!m.captured(4).isEmpty()) {
      const QString typed = Money::FormatDecimal(v, decimals);
      const int dot = int(typed.indexOf(QLatin1Char('.')));
      if (dot >= 0) decimals = qMax(decimals, int(typed.size()) - dot - 1);
    }
    QString out;
    if (kind == QLatin1Char('d'))
      out = fixed(v, 0, false);
    else if (kind == QLatin1Char('f'))
      out = fixed(v, decimals, false);
    else if (kind == QLatin1Char('n'))
      out = fixed(v, decimals, true);
    else if (kind == QLatin1Char('m'))
      out = QStringLiteral("￥") + fixed(v, decimals, true);
    else if (kind == QLatin1Char('e'))
      out = QString::number(v, 'e', decimals);
    else
      out = QString::number(v, 'g', m.captured(3).isEmpty() ? 15 : qMax(1, decimals));
    // Width only pads and never truncates; '-' pads on the right.
    if (out.size() < width)
      out = m.captured(1).isEmpty() ? out.rightJustified(width) : out.leftJustified(width);
    return out;
  }
  QDateTime dt;
  // A format that is not numeric is used as a Qt date/time pattern when the value reads as a date.
  if (toDateTime(value, &dt)) return dt.toString(format);
  return raw;
}

QString FillText(const QString& text, const QString& format, const ReportData& data,
                 const FillContext& ctx) {
  if (!text.contains(QLatin1Char('['))) return text;
  QString out;
  out.reserve(text.size());
  int i = 0;
  while (i < text.size()) {
    const int open = text.indexOf(QLatin1Char('['), i);
    if (open < 0) {
      out += QStringView(text).mid(i);
      break;
    }
    const int close = text.indexOf(QLatin1Char(']'), open + 1);
    // For an unclosed '[' the rest of the text is copied as written.
    if (close < 0) {
      out += QStringView(text).mid(i);
      break;
    }
    out += QStringView(text).mid(i, open - i);
    const QString expr = text.mid(open + 1, close - open - 1).trimmed();
    const QString whole = text.mid(open, close - open + 1);
    i = close + 1;
    if (expr.compare(QLatin1String("Line#"), Qt::CaseInsensitive) == 0) {
      // Line is 0 outside the detail lines and in padding rows, so the text comes out empty there.
      out += ctx.line > 0 ? QString::number(ctx.line) : QString();
      continue;
    }
    if (expr.compare(QLatin1String("Page#"), Qt::CaseInsensitive) == 0) {
      out += QString::number(ctx.page);
      continue;
    }
    const int dot = expr.indexOf(QLatin1Char('.'));
    // A dataset name must come before the dot. "[x]", "[.x]" and "[TotalPages#]" are left as
    // written; the last is filled after layout.
    const Dataset* ds = dot > 0 ? data.dataset(expr.left(dot).trimmed()) : nullptr;
    if (!ds || expr.contains(QLatin1Char('['))) {
      out += whole;  // not a field: printed as written
      continue;
    }
    QString field = expr.mid(dot + 1).trimmed();
    // A quoted name such as Main."Receipt NO" reads the field Receipt NO.
    if (field.size() >= 2 && field.startsWith(QLatin1Char('"')) && field.endsWith(QLatin1Char('"')))
      field = field.mid(1, field.size() - 2);
    // Datasets the builder does not iterate read row 0. Row -1, which is set while padding, makes
    // value() return empty.
    const int row = ctx.currentRow.value(ds->name.toLower(), 0);
    out += FormatValue(ds->value(row, field), format);
  }
  return out;
}

namespace {

class Builder {
 public:
  Builder(const ReportTemplate& tpl, const ReportData& data) : tpl_(tpl), data_(data) {
    const ReportBand* pf = nullptr;
    for (const ReportBand& b : tpl.bands)
      if (b.kind == BandKind::PageFooter && b.visible) pf = &b;
    pageFooter_ = pf;
  }

  PreparedReport run() {
    const ReportBand* master = nullptr;
    for (const ReportBand& b : tpl_.bands)
      if (b.kind == BandKind::MasterData && b.visible) {
        master = &b;
        break;
      }
    const Dataset* rowsFrom = master ? data_.dataset(master->dataset) : nullptr;
    const int rows = rowsFrom ? rowsFrom->rows.size() : 0;
    report_.name = tpl_.name;
    report_.paper = tpl_.page.paper;
    report_.landscape = tpl_.page.landscape;
    // With a master band but no rows, and printIfEmpty off, the report has no pages.
    if (master && rows == 0 && !tpl_.page.printIfEmpty) return report_;

    startPage();
    if (master) {
      const QString key = rowsFrom ? rowsFrom->name.toLower() : QString();
      const int perPage = master->rowsPerPage;
      int onPage = 0;
      for (int r = 0; r < rows; ++r) {
        ctx_.currentRow[key] = r;
        ctx_.line = r + 1;
        // A new page starts when the page already holds rowsPerPage rows or the band no longer
        // fits. With 10 per page and 23 rows, the pages get 10, 10 and 3.
        if ((perPage > 0 && onPage == perPage) || !fits(master->height)) {
          finishPage();
          startPage();
          onPage = 0;
        }
        place(*master);
        ++onPage;
      }
      const ReportBand* child = master->child.isEmpty() ? nullptr : tpl_.band(master->child);
      // Pads the last page up to rowsPerPage with the child band, with blank fields. After 3 rows
      // on a 10-per-page report, it places 7 children.
      if (perPage > 0 && child) {
        if (!key.isEmpty()) ctx_.currentRow[key] = -1;
        ctx_.line = 0;
        for (int pad = onPage; pad < perPage; ++pad) {
          if (!fits(child->height)) {
            finishPage();
            startPage();
          }
          place(*child);
        }
      }
      // After the lines the detail fields read the last line.
      if (!key.isEmpty()) ctx_.currentRow[key] = rows - 1;
      ctx_.line = 0;
    }
    // Footer bands follow in template order, each moving to a new page when it doesn't fit.
    for (const ReportBand& b : tpl_.bands) {
      if (b.kind != BandKind::Footer || !b.visible) continue;
      if (!fits(b.height)) {
        finishPage();
        startPage();
      }
      place(b);
    }
    finishPage();

    const QString total = QString::number(report_.pages.size());
    const int last = int(report_.pages.size()) - 1;
    // This pass is separate because the last page and the page count are known only now.
    for (int i = 0; i <= last; ++i) {
      QVector<PreparedItem>& items = report_.pages[i].items;
      items.removeIf([&](const PreparedItem& it) {
        return (it.object.printOn == PrintOn::LastPage && i != last) ||
               (it.object.printOn == PrintOn::NotLastPage && i == last);
      });
      for (PreparedItem& it : items) {
        if (it.text.contains(QLatin1String("[TotalPages#]"), Qt::CaseInsensitive))
          it.text.replace(QLatin1String("[TotalPages#]"), total, Qt::CaseInsensitive);
        // Texts that FitText reports as cut are counted in cutTexts.
        if (it.object.kind == ObjectKind::Text && FitText(&it)) ++report_.cutTexts;
      }
    }
    return report_;
  }

 private:
  double bottomLimit() const {
    const double pageH = tpl_.page.size().height();
    // For A4 with a 10 mm bottom margin and a 15 mm page footer, the limit is 297-10-15=272 mm.
    return pageH - tpl_.page.margins.bottom() - (pageFooter_ ? pageFooter_->height : 0);
  }
  bool fits(double h) const {
    // A band taller than an empty page goes on the page anyway (no endless pages).
    return y_ + h <= bottomLimit() + 1e-6 || y_ <= bodyTop_ + 1e-6;
  }

  void startPage() {
    PreparedPage p;
    p.size = tpl_.page.size();
    report_.pages << p;
    ctx_.page = report_.pages.size();
    y_ = tpl_.page.margins.top();
    for (const ReportBand& b : tpl_.bands)
      if (b.kind == BandKind::ReportTitle && b.visible && report_.pages.size() == 1) place(b);
    for (const ReportBand& b : tpl_.bands)
      if (b.kind == BandKind::PageHeader && b.visible) place(b);
    // fits() compares against this to tell whether the page body is still empty.
    bodyTop_ = y_;
  }

  void finishPage() {
    if (!pageFooter_) return;
    // The footer is pinned to the bottom limit, however much of the page was filled.
    y_ = bottomLimit();
    place(*pageFooter_);
  }

  void place(const ReportBand& band) {
    PreparedPage& page = report_.pages.last();
    const double x0 = tpl_.page.margins.left();
    for (const ReportObject& o : band.objects) {
      if (!o.visible) continue;
      PreparedItem it;
      it.object = o;
      // Object rectangles are relative to their band, so they are shifted by the left margin and
      // the current y.
      it.rect = o.rect.translated(x0, y_);
      if (o.kind == ObjectKind::Text) it.text = FillText(o.text, o.format, data_, ctx_);
      if (o.kind == ObjectKind::Picture) it.image = data_.pictures.value(o.name);
      page.items << it;
    }
    // The cursor advances by the band's height, not by its objects' extents.
    y_ += band.height;
  }

  // These are references, so the template and data must outlive the builder; Prepare keeps it a
  // temporary.
  const ReportTemplate& tpl_;
  const ReportData& data_;
  const ReportBand* pageFooter_ = nullptr;
  PreparedReport report_;
  FillContext ctx_;
  double y_ = 0;
  double bodyTop_ = 0;
};

}  // namespace

PreparedReport Prepare(const ReportTemplate& tpl, const ReportData& data) {
  return Builder(tpl, data).run();
}

}  // namespace Report
