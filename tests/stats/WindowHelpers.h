/*
 * Finds a window's child controls by object name and works them with QTest mouse clicks, so the
 * window's own signal handling runs as it would for a user. A missing control or disagreeing
 * export buttons stop the whole run with qFatal rather than failing one check.
 */
#pragma once
// Driving a statistics window as a user would.
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

#include "StatChart.h"
#include "StringGrid.h"

template <typename T>
T* Find(QWidget* w, const char* name) {
  T* c = w->findChild<T*>(QLatin1String(name));
  if (!c) qFatal("control %s is missing", name);
  return c;
}

inline void ShowWindow(QWidget* w) {
  w->resize(1000, 650);
  w->show();
  if (!QTest::qWaitForWindowExposed(w)) qFatal("window not exposed");
}

// Every condition off: the run covers everything.
inline void UncheckAll(QWidget* w) {
  for (const char* name : {"chkReceiptDate", "chkReceiptNO", "chkAccountant", "chkRecheck",
                           "chkCashier", "chkPayType"}) {
    QCheckBox* c = Find<QCheckBox>(w, name);
    // Only checked boxes are clicked, so each click turns a condition off. The click lands 6 px
    // from the left edge at mid-height, on the check indicator.
    if (c->isChecked()) QTest::mouseClick(c, Qt::LeftButton, {}, QPoint(6, c->height() / 2));
  }
}

inline void Stat(QWidget* w) {
  QTest::mouseClick(Find<QPushButton>(w, "btnStat"), Qt::LeftButton);
}

inline void ChooseStyle(QWidget* w, const QString& text) {
  QComboBox* cb = Find<QComboBox>(w, "cbShowStyle");
  // If the text is not listed, findText gives -1 and the combo box ends up with no selection.
  cb->setCurrentIndex(cb->findText(text));
}

inline QStringList GridCol(StringGrid* g, int col) {
  return g->Col(col);
}

// The three export buttons are expected to switch on and off together. The shared state is
// returned, and any mismatch stops the run.
inline bool ExportsEnabled(QWidget* w) {
  const bool a = Find<QPushButton>(w, "btnExportExcel")->isEnabled();
  const bool b = Find<QPushButton>(w, "btnExportDoc")->isEnabled();
  const bool c = Find<QPushButton>(w, "btnExportHtml")->isEnabled();
  if (a != b || b != c) qFatal("export buttons disagree");
  return a;
}
