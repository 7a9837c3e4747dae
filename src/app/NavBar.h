#pragma once
#include <QIcon>
#include <QList>
#include <QWidget>
#include <functional>

class QToolButton;
class QVBoxLayout;

// The navigation bar on the left of the main window: titled items, at most one
// open at a time, all of them may be closed. An item creates its panel the
// first time it is opened and keeps it.
class NavBar : public QWidget {
  Q_OBJECT
 public:
  using CreateFrame = std::function<QWidget*()>;
  explicit NavBar(QWidget* parent = nullptr);

  int AddItem(const QString& caption, const QIcon& icon, CreateFrame createFrame);
  int Count() const { return items_.size(); }
  // The open item, or -1 when all are closed.
  int OpenIndex() const { return open_; }
  // Opens an item (closing the open one); -1 closes all.
  void OpenItem(int index);
  QToolButton* TitleButton(int index) const { return items_.value(index).title; }
  // The panel of an item; nullptr until the item was first opened.
  QWidget* Frame(int index) const { return items_.value(index).frame; }

 signals:
  void ItemOpened(int index);

 private:
  void titleClicked(int index);
  struct Item {
    QToolButton* title = nullptr;
    QWidget* frame = nullptr;
    CreateFrame create;
  };
  QList<Item> items_;
  QVBoxLayout* layout_;
  QWidget* filler_;
  int open_ = -1;
};
