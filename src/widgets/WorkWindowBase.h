#pragma once
#include <QWidget>

#include "Accessibility.h"
#include "InputLimits.h"
#include "StringGrid.h"

// A work window shown in a tab page of the main window. There is one instance
// per class for the whole run; closing its tab only hides it. FormShow() runs
// once, when the window first becomes visible.
class WorkWindowBase : public QWidget {
  Q_OBJECT
 public:
  explicit WorkWindowBase(QWidget* parent = nullptr) : QWidget(parent) {}
  bool FormShown() const { return shown_; }
  int FormShowCount() const { return showCount_; }

 protected:
  virtual void FormShow() {}
  void showEvent(QShowEvent* e) override {
    QWidget::showEvent(e);
    if (shown_) return;
    shown_ = true;
    ++showCount_;
    // Every single-line box stops at what the store, print and exports carry.
    ApplyTextLimits(this);
    // Every control named for a screen reader, Tab only through what takes input.
    Accessibility::NameControls(this, windowTitle());
    Accessibility::SkipReadOnlyBoxes(this);
    Accessibility::TabLeavesDateBoxes(this);
    FormShow();
    // Column widths the user set are kept per window.
    for (StringGrid* grid : findChildren<StringGrid*>())
      if (!grid->objectName().isEmpty())
        grid->RememberWidths(objectName() + QLatin1Char('/') + grid->objectName());
  }

 private:
  bool shown_ = false;
  int showCount_ = 0;
};
