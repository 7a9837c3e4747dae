/*
 * Checks HintLine, which writes a prompt into a label and keeps a message visible for five ticks
 * of a one-second timer before going back to the bare prompt. The tests call Tick() directly,
 * except the last, which lets the timer drive it.
 */
#include <QLabel>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include "HintLine.h"

class TestHintLine : public QObject {
  Q_OBJECT
 private slots:
  void restsOnPrompt();
  void countsDownFiveSeconds();
  void showAgainRestartsCount();
  void runsOnTheTimer();
};

void TestHintLine::restsOnPrompt() {
  QLabel label("anything");
  QTimer timer;
  HintLine hint(&label, &timer, nullptr);
  // The constructor replaces whatever text the label had, and the timer stays idle until a message
  // is shown.
  QCOMPARE(label.text(), QString("提示:"));
  QCOMPARE(hint.Counter(), 5);
  QVERIFY(!timer.isActive());
}

void TestHintLine::countsDownFiveSeconds() {
  QLabel label;
  QTimer timer;
  HintLine hint(&label, &timer, nullptr);
  hint.Show("保存成功!");
  QCOMPARE(label.text(), QString("提示: 保存成功!"));
  QCOMPARE(hint.Counter(), 5);
  QCOMPARE(timer.property("Tag").toInt(), 5);
  QVERIFY(timer.isActive());
  QCOMPARE(timer.interval(), 1000);

  // Ticks one to four only count down; the fifth clears the text, resets the counter to 5 and
  // stops the timer.
  for (int left = 4; left >= 1; --left) {
    hint.Tick();
    QCOMPARE(hint.Counter(), left);
    QCOMPARE(label.text(), QString("提示: 保存成功!"));
  }
  hint.Tick();
  QCOMPARE(label.text(), QString("提示:"));
  QCOMPARE(hint.Counter(), 5);
  QVERIFY(!timer.isActive());
}

void TestHintLine::showAgainRestartsCount() {
  QLabel label;
  QTimer timer;
  HintLine hint(&label, &timer, nullptr);
  hint.Show("第一条");
  hint.Tick();
  hint.Tick();
  QCOMPARE(hint.Counter(), 3);
  // A new message during a countdown starts again from 5 rather than continuing from 3.
  hint.Show("第二条");
  QCOMPARE(label.text(), QString("提示: 第二条"));
  QCOMPARE(hint.Counter(), 5);
  for (int i = 0; i < 4; ++i) hint.Tick();
  QCOMPARE(label.text(), QString("提示: 第二条"));
  hint.Tick();
  QCOMPARE(label.text(), QString("提示:"));
}

void TestHintLine::runsOnTheTimer() {
  QLabel label;
  QTimer timer;
  HintLine hint(&label, &timer, nullptr);
  hint.Show("x");
  // Shortened after Show() has set 1000 ms, so all five timeouts fit in QTRY_COMPARE's wait;
  // exactly five must have fired.
  timer.setInterval(1);  // the countdown is driven by the timer's timeouts
  QSignalSpy ticks(&timer, &QTimer::timeout);
  QTRY_COMPARE(label.text(), QString("提示:"));
  QCOMPARE(ticks.count(), 5);
  QVERIFY(!timer.isActive());
}

QTEST_MAIN(TestHintLine)
#include "tst_hintline.moc"
