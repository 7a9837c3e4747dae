#pragma once
// The message handler of the benchmark programs: an error ends the run, since
// a figure of a failing statement or action means nothing.
#include <cstdio>
#include <cstdlib>

#include "UiHandler.h"

class FatalUi : public UiHandler {
 public:
  bool message(Kind kind, const QString& caption, const QString& text) override {
    std::fprintf(stderr, "%s: %s\n", qPrintable(caption), qPrintable(text));
    if (kind == Kind::ErrorReport || kind == Kind::Error) std::exit(3);
    return true;
  }
  QString openFileName(QWidget*, const QString&, const QString&, const QString&) override {
    return {};
  }
  QString saveFileName(QWidget*, const QString&, const QString&, const QString&) override {
    return {};
  }
};
