// The template reader on arbitrary bytes: it either reads a template or says
// why not; a template it read is written and read back the same.
#include <QGuiApplication>

#include "ReportIO.h"

// Fonts and pictures of a template need the application object.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static QGuiApplication app(*argc, *argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray xml(reinterpret_cast<const char*>(data), qsizetype(size));
  Report::ReportTemplate tpl;
  QString error;
  if (!Report::ReadTemplateText(xml, QStringLiteral("fuzz.fr3"), &tpl, &error)) {
    if (error.isEmpty()) __builtin_trap();  // a refusal always says why
    return 0;
  }
  const QByteArray again = Report::TemplateText(tpl);
  Report::ReportTemplate tpl2;
  if (!Report::ReadTemplateText(again, QStringLiteral("again.fr3"), &tpl2, &error))
    __builtin_trap();  // what we write, we read
  if (Report::TemplateText(tpl2) != again) __builtin_trap();
  return 0;
}
