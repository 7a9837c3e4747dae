#pragma once
#include <QString>

#include "ReportModel.h"

// Reading and writing template files (<name>.fr3, XML; docs/templates.md).
namespace Report {

// Reads a template file. On failure returns false and sets `error` to a message
// naming the file and, where it lies in the text, the line.
bool ReadTemplate(const QString& fileName, ReportTemplate* tpl, QString* error);
// The same from text; `sourceName` names it in messages.
bool ReadTemplateText(const QByteArray& xml, const QString& sourceName, ReportTemplate* tpl,
                      QString* error);

// Writes the template (atomically: the old file stays when writing fails).
bool WriteTemplate(const QString& fileName, const ReportTemplate& tpl, QString* error);
QByteArray TemplateText(const ReportTemplate& tpl);

}  // namespace Report
