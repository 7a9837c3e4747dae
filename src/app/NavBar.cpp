#include "NavBar.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Enter and Return on a focused title open it, as Space and a click do.
class TitleKeys : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() != QEvent::KeyPress) return false;
    const int key = static_cast<QKeyEvent*>(e)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
    static_cast<QToolButton*>(watched)->click();
    return true;
  }
};
}  // namespace

NavBar::NavBar(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_StyledBackground, true);
  layout_ = new QVBoxLayout(this);
  layout_->setContentsMargins(0, 0, 0, 0);
  layout_->setSpacing(0);
  filler_ = new QWidget(this);
  filler_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
  layout_->addWidget(filler_, 1);
}

int NavBar::AddItem(const QString& caption, const QIcon& icon, CreateFrame createFrame) {
  const int index = items_.size();
  auto* title = new QToolButton(this);
  title->setText(caption);
  title->setIcon(icon);
  title->setIconSize(QSize(32, 32));
  title->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  title->setCheckable(true);
  title->setFixedHeight(40);
  title->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  title->setProperty("navTitle", true);
  title->setObjectName(QStringLiteral("sfrmbr1Item%1").arg(index));
  title->setFocusPolicy(Qt::StrongFocus);
  title->installEventFilter(new TitleKeys(title));
  // Insert before the filler, after the panel slot of the previous item.
  layout_->insertWidget(layout_->indexOf(filler_), title);
  items_.append({title, nullptr, std::move(createFrame)});
  connect(title, &QToolButton::clicked, this, [this, index] { titleClicked(index); });
  return index;
}

void NavBar::titleClicked(int index) {
  OpenItem(open_ == index ? -1 : index);
  // The keyboard goes on in the opened panel's entries.
  if (open_ == index && items_[index].frame) {
    if (auto* view = items_[index].frame->findChild<QAbstractItemView*>()) view->setFocus();
  }
}

void NavBar::OpenItem(int index) {
  if (index < -1 || index >= items_.size()) return;
  if (open_ >= 0 && items_[open_].frame) items_[open_].frame->hide();
  open_ = index;
  if (index >= 0) {
    Item& item = items_[index];
    if (!item.frame && item.create) {
      item.frame = item.create();
      if (item.frame) {
        item.frame->setParent(this);
        item.frame->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
        layout_->insertWidget(layout_->indexOf(item.title) + 1, item.frame, 1);
        // A screen reader names the panel's entry list after its title.
        for (QAbstractItemView* view : item.frame->findChildren<QAbstractItemView*>())
          if (view->accessibleName().isEmpty()) view->setAccessibleName(item.title->text());
      }
    }
    if (item.frame) item.frame->show();
  }
  for (int i = 0; i < items_.size(); ++i) items_[i].title->setChecked(i == open_);
  filler_->setVisible(open_ < 0 || !items_[open_].frame);
  if (index >= 0) emit ItemOpened(index);
}
