#pragma once
#include <QAbstractItemModel>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include "HintLine.h"
#include "StringGrid.h"

// Small helpers for driving the reference-data windows in tests.
namespace RefTest {

template <class T = QWidget>
T* child(QWidget* w, const char* name) {
  T* c = w->findChild<T*>(QString::fromLatin1(name));
  if (!c) qFatal("no child %s", name);
  return c;
}

// Clicks the name cell of a data row (1-based) as the user would.
inline void clickRow(StringGrid* grid, int row, int col = 2) {
  QVERIFY(row >= 1 && row < grid->RowCount());
  const QModelIndex index = grid->model()->index(row - 1, col);
  grid->scrollTo(index);
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(index).center());
  QCOMPARE(grid->Row(), row);
}

// The data row (1-based) whose column `col` holds `text`, or -1.
inline int findRow(StringGrid* grid, int col, const QString& text) {
  for (int r = 1; r < grid->RowCount(); ++r)
    if (grid->Cell(col, r) == text) return r;
  return -1;
}

// Types text one character a key stroke, Chinese included.
inline void typeText(QWidget* w, const QString& text) {
  for (const QChar c : text)
    QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

inline QString hint(QWidget* w) {
  return child<QLabel>(w, "lblMsg")->text();
}

// Lets the window's hint timer tick `n` times.
inline void tick(QWidget* w, int n) {
  HintLine* h = w->findChild<HintLine*>();
  if (!h) qFatal("no hint line");
  for (int i = 0; i < n; ++i) h->Tick();
}

inline void click(QWidget* w, const char* button) {
  QPushButton* b = child<QPushButton>(w, button);
  QVERIFY2(b->isEnabled(), button);
  QTest::mouseClick(b, Qt::LeftButton);
}

}  // namespace RefTest
