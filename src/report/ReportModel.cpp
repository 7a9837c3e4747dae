/*
 * Finds bands in a template, translates between kinds and their file-format names, and maps a
 * template's font family to one that can print.
 */
#include "ReportModel.h"

#include <QFontDatabase>
#include <QHash>

namespace Report {

// Matches names exactly and with case; with duplicate names the first band in template order wins,
// and nullptr means none.
ReportBand* ReportTemplate::band(const QString& bandName) {
  for (ReportBand& b : bands)
    if (b.name == bandName) return &b;
  return nullptr;
}

const ReportBand* ReportTemplate::band(const QString& bandName) const {
  for (const ReportBand& b : bands)
    if (b.name == bandName) return &b;
  return nullptr;
}

const ReportBand* ReportTemplate::firstBand(BandKind kind) const {
  for (const ReportBand& b : bands)
    if (b.kind == kind) return &b;
  return nullptr;
}

namespace {
struct BandName {
  BandKind kind;
  const char* name;
};
// Each kind appears once, and both lookup directions scan the same table, so a name added here is
// written and read alike.
constexpr BandName kBandNames[] = {
    {BandKind::ReportTitle, "reportTitle"}, {BandKind::PageHeader, "pageHeader"},
    {BandKind::MasterData, "masterData"},   {BandKind::Child, "child"},
    {BandKind::Footer, "footer"},           {BandKind::PageFooter, "pageFooter"},
};
struct ObjectName {
  ObjectKind kind;
  const char* name;
};
constexpr ObjectName kObjectNames[] = {
    {ObjectKind::Text, "text"},
    {ObjectKind::Picture, "picture"},
    {ObjectKind::Line, "line"},
    {ObjectKind::Rect, "rect"},
};
}  // namespace

QString BandKindName(BandKind kind) {
  for (const BandName& b : kBandNames)
    if (b.kind == kind) return QLatin1String(b.name);
  return QString();
}

// Case-sensitive: "masterData" is found and "MasterData" is not, in which case kind is left
// untouched.
bool BandKindFromName(const QString& name, BandKind* kind) {
  for (const BandName& b : kBandNames)
    if (name == QLatin1String(b.name)) {
      *kind = b.kind;
      return true;
    }
  return false;
}

QString ObjectKindName(ObjectKind kind) {
  for (const ObjectName& o : kObjectNames)
    if (o.kind == kind) return QLatin1String(o.name);
  return QString();
}

bool ObjectKindFromName(const QString& name, ObjectKind* kind) {
  for (const ObjectName& o : kObjectNames)
    if (name == QLatin1String(o.name)) {
      *kind = o.kind;
      return true;
    }
  return false;
}

// Trims the name, drops a leading '@' and looks it up in lower case, so "@Arial" maps to the sans
// family. An unknown name is kept as written when an installed family matches it ignoring case; an
// empty or uninstalled one falls back to sans.
QString MapFontFamily(const QString& family) {
  static const QString serif = QStringLiteral("AR PL UMing CN");
  static const QString sans = QStringLiteral("WenQuanYi Micro Hei");
  static const QHash<QString, QString> known = {
      {QStringLiteral("宋体"), serif},
      {QStringLiteral("新宋体"), serif},
      {QStringLiteral("simsun"), serif},
      {QStringLiteral("nsimsun"), serif},
      {QStringLiteral("仿宋"), serif},
      {QStringLiteral("楷体"), serif},
      {QStringLiteral("times new roman"), serif},
      {QStringLiteral("arial"), sans},
      {QStringLiteral("tahoma"), sans},
      {QStringLiteral("黑体"), sans},
      {QStringLiteral("微软雅黑"), sans},
      {QStringLiteral("microsoft yahei"), sans},
      {QStringLiteral("verdana"), sans},
  };
  QString f = family.trimmed();
  if (f.startsWith(QLatin1Char('@'))) f.remove(0, 1);  // the vertical form of a Windows font
  const auto it = known.constFind(f.toLower());
  if (it != known.constEnd()) return it.value();
  if (!f.isEmpty() && QFontDatabase::families().contains(f, Qt::CaseInsensitive)) return f;
  return sans;
}

}  // namespace Report
