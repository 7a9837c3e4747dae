/*
 * Hosts the receipt template designer: a dialog with a canvas that draws the template's bands and
 * objects at a zoom, a property panel and a toolbar. The dialog keeps the working template in tpl_
 * and the last state recorded on the undo stack in committed_. Every edit changes tpl_ in place
 * and then calls changed(), which pushes a TemplateEdit holding both copies; runs of the same kind
 * on the same object within one edit session merge into one step. Undo and redo call restore(),
 * which replaces both copies and reselects. Saving writes tpl_ through WriteTemplate and marks the
 * stack clean, and closing asks to save while it is not clean.
 */
#include "ReportDesigner.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSpinBox>
#include <QStyle>
#include <QToolBar>
#include <QUndoStack>
#include <QVBoxLayout>
#include <cmath>

#include "AppPaths.h"
#include "ReportIO.h"
#include "ReportPreview.h"
#include "ReportRender.h"
#include "UiHandler.h"
#include "ui_DesignerPanel.h"

namespace Report {

// One edit of the template: the whole template before and after, with the
// object it was about. Templates are small, so a copy is the simplest truth.
class TemplateEdit : public QUndoCommand {
 public:
  // before and after are taken by value and moved in. session ties the step to the editSession_
  // count that was current when it was pushed.
  TemplateEdit(ReportDesigner* d, const QString& text, ReportTemplate before, ReportTemplate after,
               int band, int object, int mergeId, int session)
      : QUndoCommand(text),
        d_(d),
        before_(std::move(before)),
        after_(std::move(after)),
        band_(band),
        object_(object),
        mergeId_(mergeId),
        session_(session) {}
  // Undo reselects the band and object the step was about; restore checks both indexes against the
  // restored template.
  void undo() override { d_->restore(before_, band_, object_); }
  // QUndoStack::push calls redo at once. That first call is skipped because changed() has already
  // put tpl_ in the after state.
  void redo() override {
    if (first_) {  // the designer already shows this state
      first_ = false;
      return;
    }
    d_->restore(after_, band_, object_);
  }
  // QUndoStack offers a merge only when id() is not -1 and equals the top command's id.
  int id() const override { return mergeId_; }
  bool mergeWith(const QUndoCommand* other) override {
    // The cast holds because a merge is offered only between commands of equal id, and in this
    // file only TemplateEdit is pushed.
    const auto* o = static_cast<const TemplateEdit*>(other);
    // Merging needs the same band, object and session. A drag spread over ten mouse events gives
    // one undo step, while a new mouse press bumps the session and starts another.
    if (o->band_ != band_ || o->object_ != object_ || o->session_ != session_) return false;
    // before_ stays the state from before the first edit of the run and after_ takes the latest,
    // so one undo returns to the start of the whole run.
    after_ = o->after_;
    setText(o->text());
    return true;
  }

 private:
  ReportDesigner* d_;
  ReportTemplate before_, after_;
  int band_, object_, mergeId_, session_;
  bool first_ = true;
};

namespace {

// Undo steps of one kind on one object that run together.
enum MergeId { kMergeMove = 1, kMergeResize, kMergePanel, kMergeBand };

constexpr double kStep = 0.5;  // mm per Ctrl + arrow key and snap of the mouse

// Rounds to the nearest multiple of kStep: 12.26 mm gives 24.52 steps, rounded to 25, so 12.5 mm;
// 12.24 mm gives 24.48, so 12.0 mm.
double snap(double mm) {
  return std::round(mm / kStep) * kStep;
}

// Builds the caption drawn above a band and shown in the status line: kind, name and height, then
// dataset and a positive rowsPerPage for master data bands, and a hidden mark. For example,
// MasterData1 at 8 mm over Detail with 0 rows per page gets no rows part.
QString bandCaption(const ReportBand& b) {
  QString kind;
  switch (b.kind) {
    case BandKind::ReportTitle:
      kind = QStringLiteral("报表标题");
      break;
    case BandKind::PageHeader:
      kind = QStringLiteral("页眉");
      break;
    case BandKind::MasterData:
      kind = QStringLiteral("主数据");
      break;
    case BandKind::Child:
      kind = QStringLiteral("子区域（补空行）");
      break;
    case BandKind::Footer:
      kind = QStringLiteral("表尾");
      break;
    case BandKind::PageFooter:
      kind = QStringLiteral("页脚");
      break;
  }
  QString text = QStringLiteral("%1: %2  高 %3 mm").arg(kind, b.name).arg(b.height);
  if (b.kind == BandKind::MasterData) {
    text += QStringLiteral("  数据集 %1").arg(b.dataset);
    if (b.rowsPerPage > 0) text += QStringLiteral("  每页 %1 行").arg(b.rowsPerPage);
  }
  if (!b.visible) text += QStringLiteral("  (隐藏)");
  return text;
}

// Fields as the designer shows them: [Main."StudentName"] as [StudentName].
QString shortFields(const QString& text) {
  // The pattern is built once. A bracket without a dot, such as [Page], does not match and stays
  // as written.
  static const QRegularExpression field(
      QStringLiteral("\\[\\s*\\w+\\s*\\.\\s*\"?([^\\[\\]\"]+)\"?\\s*\\]"));
  QString out = text;
  out.replace(field, QStringLiteral("[\\1]"));
  return out;
}

// Built once and returned by reference; these are the entries of the panel's font box.
const QStringList& fontFamilies() {
  static const QStringList f{QStringLiteral("宋体"),  QStringLiteral("新宋体"),
                             QStringLiteral("黑体"),  QStringLiteral("楷体"),
                             QStringLiteral("Arial"), QStringLiteral("Tahoma")};
  return f;
}

}  // namespace

// A new template is A4 portrait (210 × 297 mm) with 10 mm margins and three visible bands: a 30 mm
// title, an 8 mm master data band over the Detail dataset, and a 20 mm footer.
ReportTemplate NewReportTemplate() {
  ReportTemplate t;
  t.page.paper = QSizeF(210, 297);
  t.page.margins = QMarginsF(10, 10, 10, 10);
  t.page.font = FontSpec{QStringLiteral("Arial"), 10, false, false, false, Qt::black};
  t.bands
      << ReportBand{BandKind::ReportTitle, QStringLiteral("ReportTitle1"), 30, {}, 0, {}, true, {}}
      << ReportBand{BandKind::MasterData,
                    QStringLiteral("MasterData1"),
                    8,
                    QStringLiteral("Detail"),
                    0,
                    {},
                    true,
                    {}}
      << ReportBand{BandKind::Footer, QStringLiteral("Footer1"), 20, {}, 0, {}, true, {}};
  return t;
}

// An empty name, or a path that is not an existing file, opens a new unnamed template, so its
// first save goes through saveAs. A file that fails to read shows the error and returns false
// without opening the designer. True only means the designer ran, saved or not.
bool DesignTemplateFile(const QString& fileName, const DesignSample& sample, QWidget* parent) {
  ReportTemplate t = NewReportTemplate();
  QString file;
  if (!fileName.isEmpty() && QFileInfo(fileName).isFile()) {
    QString error;
    if (!ReadTemplate(fileName, &t, &error)) {
      ShowErrorMsg(error);
      return false;
    }
    file = fileName;
  }
  // exec blocks until the dialog closes, and the designer lives in this stack frame.
  ReportDesigner designer(t, file, sample, parent);
  designer.exec();
  return true;
}

// ---------------------------------------------------------------- canvas

DesignCanvas::DesignCanvas(ReportDesigner* designer) : d_(designer) {
  setObjectName(QStringLiteral("designCanvas"));
  setFocusPolicy(Qt::StrongFocus);
  setMouseTracking(false);
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, QColor(0x9a, 0x9a, 0x9a));
  setPalette(pal);
}

// Pixels per mm are the logical DPI over 25.4 mm per inch, times zoom; at 96 DPI and zoom 1 that
// is about 3.78.
double DesignCanvas::pxPerMm() const {
  return logicalDpiX() / 25.4 * zoom_;
}

void DesignCanvas::setZoom(double zoom) {
  // The zoom is held between 0.3 and 6.0, so repeated zoom steps stop at these limits.
  zoom_ = qBound(0.3, zoom, 6.0);
  relayout();
}

void DesignCanvas::relayout() {
  // Resizing to the size hint lets the scroll area follow a change of zoom or of band heights.
  resize(sizeHint());
  update();
}

// The page is drawn 20 px in from the canvas corner on both axes.
QPointF DesignCanvas::pageOrigin() const {
  return QPointF(20, 20);
}

// Returns the pixel y where a band's body begins: the page top margin, then each earlier band's
// caption strip and height, then this band's own caption. At 4 px/mm with a 10 mm top margin, band
// 1 after a 30 mm band starts at 20 + 40 + 120 + 2 × kCaption px. Passing bands.size() gives the
// point just below the last band plus one caption, which sizeHint and paintEvent subtract back.
int DesignCanvas::bandTop(int band) const {
  const ReportTemplate& t = d_->tpl_;
  double y = pageOrigin().y() + t.page.margins.top() * pxPerMm();
  for (int i = 0; i < band && i < t.bands.size(); ++i)
    y += kCaption + t.bands[i].height * pxPerMm();
  return int(std::lround(y + kCaption));
}

// Converts an object's mm rectangle, measured from the left margin and from its band's top, into
// canvas pixels. Sizes under 3 px are raised to 3, so a zero-height line still has an area to draw
// and hit. Out-of-range indexes give a null rect, which select and paintEvent treat as nothing to
// show.
QRect DesignCanvas::objectRect(int band, int object) const {
  const ReportTemplate& t = d_->tpl_;
  if (band < 0 || band >= t.bands.size() || object < 0 || object >= t.bands[band].objects.size())
    return QRect();
  // normalized turns a negative width or height positive, so the pixel rect starts at the visual
  // top-left corner.
  const QRectF r = t.bands[band].objects[object].rect.normalized();
  const double s = pxPerMm();
  return QRectF(pageOrigin().x() + (t.page.margins.left() + r.x()) * s, bandTop(band) + r.y() * s,
                qMax(3.0, r.width() * s), qMax(3.0, r.height() * s))
      .toAlignedRect();
}

QSize DesignCanvas::sizeHint() const {
  const ReportTemplate& t = d_->tpl_;
  const double s = pxPerMm();
  // bottom is where the last band ends plus the bottom margin. The canvas is tall enough for that
  // or for the paper, whichever is greater, plus 20 px below.
  const int bottom = bandTop(t.bands.size()) - kCaption + int(t.page.margins.bottom() * s);
  const double pageH = t.page.size().height() * s + pageOrigin().y();
  return QSize(int(t.page.size().width() * s + 2 * pageOrigin().x()),
               int(qMax<double>(bottom, pageH) + pageOrigin().y()));
}

void DesignCanvas::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const ReportTemplate& t = d_->tpl_;
  const double s = pxPerMm();
  const QPointF o = pageOrigin();
  const double pageW = t.page.size().width() * s;
  // The white page grows past the paper height when the bands need more room, so objects beyond
  // the paper still show on white.
  const double pageH = qMax(t.page.size().height() * s, double(bandTop(t.bands.size()) - kCaption) -
                                                            o.y() + t.page.margins.bottom() * s);
  // A translucent copy offset 3 px is drawn first as the page shadow.
  p.fillRect(QRectF(o.x() + 3, o.y() + 3, pageW, pageH), QColor(0, 0, 0, 80));
  p.fillRect(QRectF(o.x(), o.y(), pageW, pageH), Qt::white);
  // Margins.
  QPen marginPen(QColor(0x70, 0x90, 0xc0));
  marginPen.setStyle(Qt::DotLine);
  p.setPen(marginPen);
  const double left = o.x() + t.page.margins.left() * s;
  const double right = o.x() + pageW - t.page.margins.right() * s;
  p.drawLine(QPointF(left, o.y()), QPointF(left, o.y() + pageH));
  p.drawLine(QPointF(right, o.y()), QPointF(right, o.y() + pageH));

  QFont captionFont = font();
  captionFont.setPixelSize(11);
  for (int b = 0; b < t.bands.size(); ++b) {
    const ReportBand& band = t.bands[b];
    const int top = bandTop(b);
    const QRectF caption(left, top - kCaption, right - left, kCaption);
    // A band is highlighted as selected only when no object in it is selected.
    const bool bandSelected = d_->band_ == b && d_->object_ < 0;
    p.fillRect(caption, bandSelected ? QColor(0x2e, 0x8b, 0x57) : QColor(0x3c, 0xa0, 0x96));
    p.setPen(Qt::white);
    p.setFont(captionFont);
    p.drawText(caption.adjusted(4, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft, bandCaption(band));
    const QRectF body(left, top, right - left, band.height * s);
    p.fillRect(body, band.visible ? QColor(0xf4, 0xfb, 0xfa) : QColor(0xee, 0xee, 0xee));
    QPen bandPen(QColor(0x3c, 0xa0, 0x96));
    bandPen.setStyle(Qt::DashLine);
    p.setPen(bandPen);
    p.drawLine(body.bottomLeft(), body.bottomRight());

    // The objects as they print, with their fields written out.
    p.save();
    // Only x is moved to the page origin, so the left margin is added to each item's rect in mm
    // below; y starts at the band body's top.
    p.translate(o.x(), top);
    p.scale(s / 100.0, s / 100.0);
    p.setRenderHint(QPainter::Antialiasing, true);
    for (const ReportObject& obj : band.objects) {
      PreparedItem it;
      it.object = obj;
      it.rect = obj.rect.translated(t.page.margins.left(), 0);
      // Field references are shortened for display only; obj.text keeps the stored form.
      it.text = shortFields(obj.text);
      // Hidden objects still draw, in grey.
      if (!obj.visible) it.object.font.color = Qt::gray;
      PaintItem(p, it);
    }
    p.restore();
    // Outlines are drawn on top in pixels: a dashed box with the name for pictures, and a dotted
    // box for text with no frame, so both can be found on the page.
    for (int i = 0; i < band.objects.size(); ++i) {
      const ReportObject& obj = band.objects[i];
      const QRect r = objectRect(b, i);
      if (obj.kind == ObjectKind::Picture) {
        p.setPen(QPen(QColor(0x99, 0x99, 0x99), 1, Qt::DashLine));
        p.drawRect(r);
        p.setFont(captionFont);
        p.drawText(r, Qt::AlignCenter, QStringLiteral("图片 %1").arg(obj.name));
      } else if (obj.kind == ObjectKind::Text && !obj.frame.any()) {
        p.setPen(QPen(QColor(0xc0, 0xc0, 0xc0), 1, Qt::DotLine));
        p.drawRect(r);
      }
    }
  }
  // The selected object.
  const QRect sel = objectRect(d_->band_, d_->object_);
  // Selection handles are 6 px squares centred on the four corners.
  if (!sel.isNull()) {
    p.setPen(QPen(QColor(0x10, 0x60, 0xe0), 2, Qt::DashLine));
    p.setBrush(Qt::NoBrush);
    p.drawRect(sel.adjusted(-1, -1, 1, 1));
    p.setBrush(QColor(0x10, 0x60, 0xe0));
    for (const QPoint c : {sel.topLeft(), sel.topRight(), sel.bottomLeft(), sel.bottomRight()})
      p.drawRect(QRect(c - QPoint(3, 3), QSize(6, 6)));
  }
}

void DesignCanvas::mousePressEvent(QMouseEvent* e) {
  setFocus();
  // The session is bumped for a press of any button, before the button is checked.
  ++d_->editSession_;  // a new drag is a step of its own
  if (e->button() != Qt::LeftButton) return;
  const ReportTemplate& t = d_->tpl_;
  // Hit testing runs from the last band and last object backwards, so where objects overlap the
  // one painted last wins. The test rect is widened 2 px on each side.
  for (int b = t.bands.size() - 1; b >= 0; --b)
    for (int i = t.bands[b].objects.size() - 1; i >= 0; --i)
      if (objectRect(b, i).adjusted(-2, -2, 2, 2).contains(e->pos())) {
        d_->select(b, i);
        dragStart_ = e->pos();
        dragRect_ = t.bands[b].objects[i].rect;
        dragging_ = true;
        moved_ = false;
        return;
      }
  // When the click hits no object, a click in a band's caption or body selects the band; anywhere
  // else clears the selection.
  for (int b = 0; b < t.bands.size(); ++b)
    if (e->pos().y() >= bandTop(b) - kCaption &&
        e->pos().y() < bandTop(b) + t.bands[b].height * pxPerMm()) {
      d_->select(b, -1);
      return;
    }
  d_->select(-1, -1);
}

void DesignCanvas::mouseMoveEvent(QMouseEvent* e) {
  if (!dragging_ || !(e->buttons() & Qt::LeftButton)) return;
  // Movement under 3 px (Manhattan) from the press is ignored until first exceeded, so a plain
  // click does not nudge the object.
  const QPointF delta = QPointF(e->pos() - dragStart_) / pxPerMm();
  if (!moved_ && (e->pos() - dragStart_).manhattanLength() < 3) return;
  moved_ = true;
  QRectF r = dragRect_;
  // The new corner is the rect at the press plus the mouse offset in mm, snapped; the size stays,
  // so setSelectedRect records a move. At 4 px/mm a 10 px drag adds 2.5 mm.
  r.moveTopLeft(QPointF(snap(dragRect_.x() + delta.x()), snap(dragRect_.y() + delta.y())));
  d_->setSelectedRect(r);
}

void DesignCanvas::mouseReleaseEvent(QMouseEvent*) {
  dragging_ = false;
}

void DesignCanvas::mouseDoubleClickEvent(QMouseEvent* e) {
  // The press handler selects first, then the drag it started is ended before the text editor
  // opens.
  mousePressEvent(e);
  dragging_ = false;
  if (d_->selected() && d_->selected()->kind == ObjectKind::Text) d_->editSelectedText();
}

void DesignCanvas::keyPressEvent(QKeyEvent* e) {
  // Ctrl with an arrow moves by kStep, and Shift with an arrow resizes by kStep with width and
  // height held at 0 or more. A bare arrow goes to QWidget, which leaves it for the parent, such
  // as the scroll area.
  const bool ctrl = e->modifiers() & Qt::ControlModifier;
  const bool shift = e->modifiers() & Qt::ShiftModifier;
  double dx = 0, dy = 0;
  switch (e->key()) {
    case Qt::Key_Left:
      dx = -kStep;
      break;
    case Qt::Key_Right:
      dx = kStep;
      break;
    case Qt::Key_Up:
      dy = -kStep;
      break;
    case Qt::Key_Down:
      dy = kStep;
      break;
    // Delete and Enter act whatever the modifiers.
    case Qt::Key_Delete:
      d_->deleteSelected();
      return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (d_->selected() && d_->selected()->kind == ObjectKind::Text) d_->editSelectedText();
      return;
    default:
      QWidget::keyPressEvent(e);
      return;
  }
  if (ctrl && d_->selected()) {
    d_->moveSelected(dx, dy);
  } else if (shift && d_->selected()) {
    QRectF r = d_->selected()->rect;
    r.setWidth(qMax(0.0, r.width() + dx));
    r.setHeight(qMax(0.0, r.height() + dy));
    d_->setSelectedRect(r);
  } else {
    QWidget::keyPressEvent(e);
  }
}

// ---------------------------------------------------------------- designer

ReportDesigner::~ReportDesigner() {
  // The children are deleted after this, and some signal as they go (the undo
  // stack says "clean", a box loses the focus): the designer is gone by then.
  for (QObject* child : findChildren<QObject*>()) child->disconnect(this);
}

// committed_ starts equal to tpl_, so nothing counts as changed until an edit. previewData_ and
// fields_ come from the sample and feed the preview and the field picker.
ReportDesigner::ReportDesigner(const ReportTemplate& tpl, const QString& fileName,
                               const DesignSample& sample, QWidget* parent)
    : QDialog(parent),
      tpl_(tpl),
      fileName_(fileName),
      committed_(tpl),
      undo_(new QUndoStack(this)),
      previewData_(sample.data),
      fields_(sample.fields),
      panel_(std::make_unique<Ui::DesignerPanel>()) {
  setObjectName(QStringLiteral("frmDesigner"));
  // The title's modified mark follows the undo stack's clean state, so undoing back to the saved
  // state drops it.
  connect(undo_, &QUndoStack::cleanChanged, this, [this] { updateTitle(); });
  setWindowFlag(Qt::WindowMaximizeButtonHint, true);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto* bar = new QToolBar(this);
  bar->setObjectName(QStringLiteral("tbDesigner"));
  bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
  // add creates a named toolbar action connected to the lambda and returns it, so a caller can add
  // a shortcut.
  const auto add = [&](const char* name, const QString& text, auto slot) {
    QAction* a = bar->addAction(text);
    a->setObjectName(QLatin1String(name));
    connect(a, &QAction::triggered, this, slot);
    return a;
  };
  add("actSave", QStringLiteral("保存"), [this] { save(); })->setShortcut(QKeySequence::Save);
  add("actSaveAs", QStringLiteral("另存为"), [this] { saveAs(); });
  bar->addSeparator();
  // The undo and redo actions come from the stack, so their enabled state and text follow it.
  QAction* undo = undo_->createUndoAction(this, QStringLiteral("撤销"));
  undo->setObjectName(QStringLiteral("actUndo"));
  undo->setShortcut(QKeySequence::Undo);
  QAction* redo = undo_->createRedoAction(this, QStringLiteral("重做"));
  redo->setObjectName(QStringLiteral("actRedo"));
  // Ctrl+Y everywhere, with the platform's own keys (some have it already).
  QList<QKeySequence> redoKeys{QKeySequence(Qt::CTRL | Qt::Key_Y)};
  // The platform's redo keys are appended after Ctrl+Y without duplicates, leaving Ctrl+Y first.
  for (const QKeySequence& k : QKeySequence::keyBindings(QKeySequence::Redo))
    if (!redoKeys.contains(k)) redoKeys << k;
  redo->setShortcuts(redoKeys);
  bar->addAction(undo);
  bar->addAction(redo);
  bar->addSeparator();
  add("actAddText", QStringLiteral("添加文本"), [this] { addObject(ObjectKind::Text); });
  add("actAddField", QStringLiteral("添加字段"), [this] { addObject(ObjectKind::Text, true); });
  add("actAddPicture", QStringLiteral("添加图片"), [this] { addObject(ObjectKind::Picture); });
  add("actAddLine", QStringLiteral("添加线条"), [this] { addObject(ObjectKind::Line); });
  add("actDelete", QStringLiteral("删除"), [this] { deleteSelected(); });
  bar->addSeparator();
  add("actAlignLeft", QStringLiteral("左对齐"), [this] { setSelectedAlign(HAlign::Left); });
  add("actAlignCenter", QStringLiteral("居中"), [this] { setSelectedAlign(HAlign::Center); });
  add("actAlignRight", QStringLiteral("右对齐"), [this] { setSelectedAlign(HAlign::Right); });
  add("actFrameAll", QStringLiteral("加边框"), [this] { setSelectedFrame(true); });
  add("actFrameNone", QStringLiteral("去边框"), [this] { setSelectedFrame(false); });
  bar->addSeparator();
  // The current zoom is recovered as pxPerMm over the pixels per mm at zoom 1, then stepped by
  // 1.25. From 1.0, one zoom in gives 1.25, and a zoom out from there returns to 1.0.
  add("actZoomIn", QStringLiteral("放大"),
      [this] { canvas_->setZoom(canvas_->pxPerMm() / (logicalDpiX() / 25.4) * 1.25); });
  add("actZoomOut", QStringLiteral("缩小"),
      [this] { canvas_->setZoom(canvas_->pxPerMm() / (logicalDpiX() / 25.4) / 1.25); });
  add("actPreview", QStringLiteral("预览"), [this] { preview(); });
  add("actClose", QStringLiteral("关闭"), [this] { close(); });
  layout->addWidget(bar);

  auto* body = new QHBoxLayout;
  body->setContentsMargins(0, 0, 0, 0);
  scroll_ = new QScrollArea(this);
  canvas_ = new DesignCanvas(this);
  scroll_->setWidget(canvas_);
  scroll_->setBackgroundRole(QPalette::Dark);
  body->addWidget(scroll_, 1);

  // Properties of the selected object and band.
  auto* panel = new QWidget(this);
  panel_->setupUi(panel);
  edName_ = panel_->edName;
  edLeft_ = panel_->edLeft;
  edTop_ = panel_->edTop;
  edWidth_ = panel_->edWidth;
  edHeight_ = panel_->edHeight;
  edFont_ = panel_->edFont;
  edSize_ = panel_->edSize;
  edBold_ = panel_->edBold;
  edAlign_ = panel_->edAlign;
  edVAlign_ = panel_->edVAlign;
  edFrameL_ = panel_->edFrameLeft;
  edFrameT_ = panel_->edFrameTop;
  edFrameR_ = panel_->edFrameRight;
  edFrameB_ = panel_->edFrameBottom;
  edFormat_ = panel_->edFormat;
  edBandHeight_ = panel_->edBandHeight;
  edRowsPerPage_ = panel_->edRowsPerPage;
  edFont_->addItems(fontFamilies());
  // Every object field of the panel funnels into applyPanel, which ignores the calls that
  // updatePanel causes while updating_ is set.
  const auto apply = [this] { applyPanel(); };
  for (QDoubleSpinBox* s : {edLeft_, edTop_, edWidth_, edHeight_, edSize_})
    connect(s, &QDoubleSpinBox::valueChanged, this, apply);
  for (QLineEdit* e : {edName_, edFormat_}) connect(e, &QLineEdit::editingFinished, this, apply);
  for (QCheckBox* c : {edBold_, edFrameL_, edFrameT_, edFrameR_, edFrameB_})
    connect(c, &QCheckBox::toggled, this, apply);
  for (QComboBox* c : {edAlign_, edVAlign_})
    connect(c, &QComboBox::currentIndexChanged, this, apply);
  connect(edFont_, &QComboBox::currentTextChanged, this, apply);
  // Band height and rows per page bypass applyPanel because they belong to the band, so they apply
  // with no object selected.
  connect(edBandHeight_, &QDoubleSpinBox::valueChanged, this, [this](double v) {
    if (!updating_ && band_ >= 0) setBandHeight(band_, v);
  });
  connect(edRowsPerPage_, &QSpinBox::valueChanged, this, [this](int v) {
    // Rows per page is taken only for master data bands.
    if (updating_ || band_ < 0 || tpl_.bands[band_].kind != BandKind::MasterData) return;
    tpl_.bands[band_].rowsPerPage = v;
    changed(QStringLiteral("每页行数"), kMergeBand);
  });
  body->addWidget(panel);
  layout->addLayout(body, 1);

  status_ = new QLabel(this);
  status_->setObjectName(QStringLiteral("lblStatus"));
  status_->setContentsMargins(8, 3, 8, 3);
  layout->addWidget(status_);
  resize(1200, 800);
  canvas_->relayout();
  // The first band starts selected, so added objects have a band to go into.
  select(tpl_.bands.isEmpty() ? -1 : 0, -1);
  updateTitle();
}

// Compares tpl_ with committed_, so a call after no real change pushes nothing. Otherwise it
// records committed_ → tpl_ with the current selection and session and makes tpl_ the new
// committed state. Every edit must change tpl_ before calling this; an edit left uncalled would be
// folded into the next step.
void ReportDesigner::changed(const QString& what, int mergeId) {
  if (tpl_ == committed_) return;
  undo_->push(
      new TemplateEdit(this, what, committed_, tpl_, band_, object_, mergeId, editSession_));
  committed_ = tpl_;
  updateTitle();
  canvas_->relayout();
}

// Selection indexes out of range of the restored template fall back to -1. Undoing an add, for
// example, keeps the band selected but not the removed object.
void ReportDesigner::restore(const ReportTemplate& tpl, int band, int object) {
  tpl_ = tpl;
  committed_ = tpl;
  canvas_->relayout();
  const bool bandOk = band >= 0 && band < tpl_.bands.size();
  select(bandOk ? band : -1,
         bandOk && object >= 0 && object < tpl_.bands[band].objects.size() ? object : -1);
  updateTitle();
}

// Modified means the undo stack is away from the clean index that writeTo sets.
bool ReportDesigner::isModified() const {
  return !undo_->isClean();
}

void ReportDesigner::updateTitle() {
  setWindowTitle(QStringLiteral("收据模板设计器 - %1%2")
                     .arg(fileName_.isEmpty() ? QStringLiteral("(未命名)")
                                              : QDir::toNativeSeparators(fileName_),
                          isModified() ? QStringLiteral(" *") : QString()));
}

// Returns null when there is no selection or an index is past its end. The pointer is into tpl_
// and is invalidated by any change to the band or object lists.
ReportObject* ReportDesigner::selected() {
  if (band_ < 0 || band_ >= tpl_.bands.size()) return nullptr;
  if (object_ < 0 || object_ >= tpl_.bands[band_].objects.size()) return nullptr;
  return &tpl_.bands[band_].objects[object_];
}

void ReportDesigner::select(int band, int object) {
  // A change of selection bumps editSession_, so edits to different objects never merge into one
  // step.
  if (band != band_ || object != object_) ++editSession_;
  band_ = band;
  // With no band selected, object is forced to -1.
  object_ = band >= 0 ? object : -1;
  updatePanel();
  canvas_->update();
  const QRect r = canvas_->objectRect(band_, object_);
  if (!r.isNull())
    scroll_->ensureVisible(r.center().x(), r.center().y(), r.width() / 2 + 20, r.height() / 2 + 20);
}

void ReportDesigner::updatePanel() {
  // updating_ keeps the setValue calls below from feeding back through applyPanel and the band
  // handlers.
  updating_ = true;
  const ReportObject* o = selected();
  // Object fields are enabled only while an object is selected; with none they keep the last
  // object's values.
  for (QWidget* w : std::initializer_list<QWidget*>{
           edName_, edLeft_, edTop_, edWidth_, edHeight_, edFont_, edSize_, edBold_, edAlign_,
           edVAlign_, edFrameL_, edFrameT_, edFrameR_, edFrameB_, edFormat_})
    w->setEnabled(o != nullptr);
  if (o) {
    edName_->setText(o->name);
    edLeft_->setValue(o->rect.x());
    edTop_->setValue(o->rect.y());
    edWidth_->setValue(o->rect.width());
    edHeight_->setValue(o->rect.height());
    edFont_->setCurrentText(o->font.family);
    edSize_->setValue(o->font.size);
    edBold_->setChecked(o->font.bold);
    edAlign_->setCurrentIndex(int(o->hAlign));
    edVAlign_->setCurrentIndex(int(o->vAlign));
    edFrameL_->setChecked(o->frame.left);
    edFrameT_->setChecked(o->frame.top);
    edFrameR_->setChecked(o->frame.right);
    edFrameB_->setChecked(o->frame.bottom);
    edFormat_->setText(o->format);
  }
  const bool hasBand = band_ >= 0 && band_ < tpl_.bands.size();
  edBandHeight_->setEnabled(hasBand);
  edRowsPerPage_->setEnabled(hasBand && tpl_.bands[band_].kind == BandKind::MasterData);
  if (hasBand) {
    edBandHeight_->setValue(tpl_.bands[band_].height);
    edRowsPerPage_->setValue(tpl_.bands[band_].rowsPerPage);
  }
  QString where;
  if (hasBand) where = bandCaption(tpl_.bands[band_]);
  // The status line gives the band caption, then the object by name, or by kind name when unnamed,
  // with its position and size in mm.
  if (o)
    where += QStringLiteral("    对象 %1 (%2, %3) %4 × %5 mm")
                 .arg(o->name.isEmpty() ? ObjectKindName(o->kind) : o->name)
                 .arg(o->rect.x())
                 .arg(o->rect.y())
                 .arg(o->rect.width())
                 .arg(o->rect.height());
  status_->setText(where);
  updating_ = false;
}

// Builds a copy from every panel field and compares it with the object, so a signal that changes
// nothing pushes no step.
void ReportDesigner::applyPanel() {
  if (updating_) return;
  ReportObject* o = selected();
  if (!o) return;
  ReportObject n = *o;
  n.name = edName_->text().trimmed();
  n.rect = QRectF(edLeft_->value(), edTop_->value(), edWidth_->value(), edHeight_->value());
  // A blank font box keeps the object's family.
  n.font.family = edFont_->currentText().trimmed().isEmpty() ? o->font.family
                                                             : edFont_->currentText().trimmed();
  n.font.size = edSize_->value();
  n.font.bold = edBold_->isChecked();
  // The align boxes map by index onto HAlign and VAlign, so their item order must follow the
  // enums.
  n.hAlign = HAlign(edAlign_->currentIndex());
  n.vAlign = VAlign(edVAlign_->currentIndex());
  n.frame.left = edFrameL_->isChecked();
  n.frame.top = edFrameT_->isChecked();
  n.frame.right = edFrameR_->isChecked();
  n.frame.bottom = edFrameB_->isChecked();
  n.format = edFormat_->text().trimmed();
  if (n == *o) return;
  *o = n;
  changed(QStringLiteral("属性"), kMergePanel);
  // updatePanel after the change shows the stored values again and refreshes the status line.
  updatePanel();
}

void ReportDesigner::moveSelected(double dxMm, double dyMm) {
  ReportObject* o = selected();
  if (!o) return;
  o->rect.translate(dxMm, dyMm);
  changed(QStringLiteral("移动"), kMergeMove);
  updatePanel();
}

void ReportDesigner::setSelectedRect(const QRectF& rectMm) {
  ReportObject* o = selected();
  if (!o || o->rect == rectMm) return;
  // An unchanged size means only the corner moved: the step is a move and merges with other moves,
  // and any change of size is a resize.
  const bool moved = o->rect.size() == rectMm.size();
  o->rect = rectMm;
  changed(moved ? QStringLiteral("移动") : QStringLiteral("改变大小"),
          moved ? kMergeMove : kMergeResize);
  updatePanel();
}

void ReportDesigner::setSelectedText(const QString& text) {
  ReportObject* o = selected();
  // Non-text objects and unchanged text push nothing.
  if (!o || o->kind != ObjectKind::Text || o->text == text) return;
  o->text = text;
  changed(QStringLiteral("编辑文本"));
}

bool ReportDesigner::editSelectedText() {
  ReportObject* o = selected();
  if (!o || o->kind != ObjectKind::Text) return false;
  QDialog dlg(this);
  dlg.setObjectName(QStringLiteral("dlgEditText"));
  dlg.setWindowTitle(QStringLiteral("编辑文本"));
  auto* l = new QVBoxLayout(&dlg);
  auto* edit = new QPlainTextEdit(&dlg);
  edit->setObjectName(QStringLiteral("mmText"));
  edit->setPlainText(o->text);
  auto* row = new QHBoxLayout;
  auto* fields = new QComboBox(&dlg);
  fields->setObjectName(QStringLiteral("cbField"));
  fields->addItems(fields_);
  auto* insert = new QPushButton(QStringLiteral("插入字段"), &dlg);
  insert->setObjectName(QStringLiteral("btnInsertField"));
  // The button inserts the chosen field name in brackets at the cursor.
  connect(insert, &QPushButton::clicked, &dlg, [edit, fields] {
    edit->insertPlainText(QLatin1Char('[') + fields->currentText() + QLatin1Char(']'));
    edit->setFocus();
  });
  row->addWidget(fields, 1);
  row->addWidget(insert);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
  buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
  buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
  connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
  l->addWidget(edit, 1);
  l->addLayout(row);
  l->addWidget(buttons);
  dlg.resize(460, 260);
  if (dlg.exec() != QDialog::Accepted) return false;
  // Returns whether the text changed; setSelectedText pushes no step when it did not.
  const QString before = o->text;
  setSelectedText(edit->toPlainText());
  return before != edit->toPlainText();
}

// With no band selected, the object goes into the first band. object_ is set before changed(), so
// the step records the new object, and select() then sees no change and does not bump the session.
void ReportDesigner::addObject(ObjectKind kind, bool field) {
  if (tpl_.bands.isEmpty()) return;
  if (band_ < 0) band_ = 0;
  ReportObject o;
  o.kind = kind;
  o.font = tpl_.page.font;
  switch (kind) {
    case ObjectKind::Text:
      o.rect = QRectF(2, 1, 40, 6);
      o.text = field ? QStringLiteral("[Main.\"ReceiptNO\"]") : QStringLiteral("文本");
      o.vAlign = VAlign::Center;
      break;
    case ObjectKind::Picture:
      o.rect = QRectF(2, 1, 30, 12);
      o.name = QStringLiteral("picLogo");
      break;
    case ObjectKind::Line:
      // A line is an object of zero height.
      o.rect = QRectF(2, 1, 40, 0);
      break;
    case ObjectKind::Rect:
      o.rect = QRectF(2, 1, 30, 10);
      break;
  }
  tpl_.bands[band_].objects << o;
  object_ = tpl_.bands[band_].objects.size() - 1;
  changed(QStringLiteral("添加对象"));
  select(band_, tpl_.bands[band_].objects.size() - 1);
}

void ReportDesigner::deleteSelected() {
  if (!selected()) return;
  // The step records the removed object's index, so undo restores the object and selects it again.
  tpl_.bands[band_].objects.removeAt(object_);
  changed(QStringLiteral("删除对象"));
  select(band_, -1);
}

void ReportDesigner::setBandHeight(int band, double heightMm) {
  // Negative heights and unchanged heights are ignored.
  if (band < 0 || band >= tpl_.bands.size() || heightMm < 0) return;
  if (tpl_.bands[band].height == heightMm) return;
  tpl_.bands[band].height = heightMm;
  changed(QStringLiteral("区域高度"), kMergeBand);
  updatePanel();
}

void ReportDesigner::setSelectedFont(const QString& family, double size, bool bold) {
  ReportObject* o = selected();
  if (!o) return;
  // changed() pushes nothing when the font already had these values.
  o->font.family = family;
  o->font.size = size;
  o->font.bold = bold;
  changed(QStringLiteral("字体"));
  updatePanel();
}

void ReportDesigner::setSelectedAlign(HAlign align) {
  ReportObject* o = selected();
  if (!o) return;
  o->hAlign = align;
  changed(QStringLiteral("对齐"));
  updatePanel();
}

void ReportDesigner::setSelectedFrame(bool all) {
  ReportObject* o = selected();
  if (!o) return;
  // Sets all four sides together, on or off.
  o->frame.left = o->frame.top = o->frame.right = o->frame.bottom = all;
  changed(QStringLiteral("边框"));
  updatePanel();
}

// On success the file becomes fileName_ and the stack is marked clean, which clears the title's
// mark through cleanChanged. On failure the error is shown and nothing else changes.
bool ReportDesigner::writeTo(const QString& file) {
  QString error;
  if (!WriteTemplate(file, tpl_, &error)) {
    ShowErrorMsg(error);
    return false;
  }
  fileName_ = file;
  undo_->setClean();
  updateTitle();
  status_->setText(QStringLiteral("已保存：%1").arg(QDir::toNativeSeparators(file)));
  return true;
}

bool ReportDesigner::save() {
  // A template opened unnamed is saved through saveAs.
  if (fileName_.isEmpty()) return saveAs();
  return writeTo(fileName_);
}

bool ReportDesigner::saveAs() {
  // A new template starts in the template folder; otherwise the dialog starts beside the current
  // file.
  const QString dir = fileName_.isEmpty() ? AppPaths::templateDir() : QFileInfo(fileName_).path();
  QString file = GetSaveFileName(this, QStringLiteral("保存收据模板"), dir,
                                 QStringLiteral("收据模板 (*.fr3)"));
  if (file.isEmpty()) return false;
  // .fr3 is added when the chosen name lacks it; the comparison is case-sensitive.
  if (!file.endsWith(QLatin1String(".fr3"))) file += QLatin1String(".fr3");
  // The template name is set from the file's base name when it has none or has never been saved.
  // Save As of a named, saved template keeps its old name.
  if (tpl_.name.isEmpty() || fileName_.isEmpty()) tpl_.name = QFileInfo(file).completeBaseName();
  return writeTo(file);
}

void ReportDesigner::preview() {
  // Previews the working template, saved or not, with the sample data. A result with no pages
  // means there is nothing to show.
  PreparedReport r = Prepare(tpl_, previewData_);
  if (r.pages.isEmpty()) {
    ShowHintMsg(QStringLiteral("没有可预览的内容。"));
    return;
  }
  r.name = tpl_.name;
  ReportPreview dlg(r, this);
  dlg.exec();
}

bool ReportDesigner::confirmClose() {
  // Declining to save lets the close go on; agreeing returns save()'s result, so a failed or
  // cancelled save keeps the dialog open.
  if (closeConfirmed_ || !isModified()) return true;
  if (!AskConfirm(QStringLiteral("收据模板已修改，是否保存？"))) return true;
  return save();
}

void ReportDesigner::closeEvent(QCloseEvent* e) {
  if (!confirmClose()) {
    e->ignore();
    return;
  }
  closeConfirmed_ = true;  // QDialog's close runs reject(), which must not ask again
  QDialog::closeEvent(e);
}

// Esc and other reject paths ask as well, unless closeEvent has already asked.
void ReportDesigner::reject() {
  if (!confirmClose()) return;
  closeConfirmed_ = true;
  QDialog::reject();
}

}  // namespace Report
