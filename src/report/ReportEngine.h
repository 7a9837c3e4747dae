#pragma once
#include <QHash>
#include <QImage>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include "ReportModel.h"

class DataSet;

// Turns a template and its data into prepared pages: every object placed on
// its page with its text filled in. Painting is ReportRender's part.
namespace Report {

// The rows a template reads under one name ("Main", "Detail", "Setting").
struct Dataset {
  QString name;
  QStringList fields;
  QVector<QVector<QVariant>> rows;
  int fieldIndex(const QString& field) const;  // letter case ignored; -1 when unknown
  QVariant value(int row, const QString& field) const;
  // Reads every row of an open query. A field name that occurs twice (two
  // joined tables with the same column) is reachable the second time as Name_1.
  static Dataset FromDataSet(const QString& name, DataSet& ds);
};

struct ReportData {
  QVector<Dataset> datasets;
  QHash<QString, QImage> pictures;                    // by picture object name ("picLogo")
  const Dataset* dataset(const QString& name) const;  // letter case ignored
  void add(const Dataset& ds);
};

// A value as a template shows it with the display format of its object:
// "%w.pn" (grouped thousands), "%w.pf", "%d", "%w.pm" (with ￥), or a date and
// time pattern ("yyyy 年 MM 月 dd 日"); no format: the value as stored.
QString FormatValue(const QVariant& value, const QString& format);

// The rows and pages a text is filled in for.
struct FillContext {
  QHash<QString, int> currentRow;  // dataset name (lower case) -> row; -1: no row
  int line = 0;                    // running number of the master line, from 1
  int page = 1;
};
// Replaces [Dataset."Field"], [Dataset.Field], [Line#] and [Page#] in a text.
// [TotalPages#] stays for the engine to fill in once the pages are known. An
// unknown dataset leaves the bracket as written; an unknown field prints nothing.
QString FillText(const QString& text, const QString& format, const ReportData& data,
                 const FillContext& ctx);

struct PreparedItem {
  ReportObject object;
  QRectF rect;  // mm from the page's top left corner
  QString text;
  QImage image;
  bool cut = false;  // the text did not fit its box and ends with "…"
};

struct PreparedPage {
  QSizeF size;  // mm
  QVector<PreparedItem> items;
};

struct PreparedReport {
  QString name;
  QVector<PreparedPage> pages;
  // The paper as the template names it: size held upright and orientation.
  // A print job asks the printer for exactly this.
  QSizeF paper{210, 297};
  bool landscape = false;
  // Texts longer than their boxes, cut with "…" (the preview says so).
  int cutTexts = 0;
};

// Lays the bands out page by page: report title on the first page, page header
// and page footer on each, one master band per row of its dataset (a fixed
// number per page when the band says so, the last page padded with its child
// band), then the footer bands. Once the pages are counted, objects meant for
// the last page (or for the others) stay only there, [TotalPages#] is filled
// in, and a text longer than its box is cut with "…" (FitText).
PreparedReport Prepare(const ReportTemplate& tpl, const ReportData& data);

}  // namespace Report
