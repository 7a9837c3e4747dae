#pragma once
#include <QObject>

class QLabel;
class QTimer;

// The hint line under an editing window's fields: "提示: <result>" for five
// seconds, then back to "提示:". The seconds left are kept in the timer's
// "Tag" property, as the windows' timers always have.
class HintLine : public QObject {
  Q_OBJECT
 public:
  static constexpr int kSeconds = 5;

  HintLine(QLabel* lblMsg, QTimer* tmrAutoHideMsg, QObject* parent = nullptr);

  void Show(const QString& result);
  int Counter() const;
  // One second passed (the timer's timeout).
  void Tick();

 private:
  void SetCounter(int n);

  QLabel* label_;
  QTimer* timer_;
};
