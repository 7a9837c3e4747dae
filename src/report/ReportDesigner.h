#pragma once
#include <QDialog>
#include <memory>

#include "ReportEngine.h"
#include "ReportModel.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QScrollArea;
class QUndoStack;
namespace Ui {
class DesignerPanel;
}

namespace Report {

class ReportDesigner;

// The page at scale: bands one under the other, each under a caption strip,
// with their objects; the selected object is outlined.
class DesignCanvas : public QWidget {
  Q_OBJECT
 public:
  explicit DesignCanvas(ReportDesigner* designer);
  double pxPerMm() const;
  void setZoom(double zoom);
  // Where a band's body starts, in widget pixels.
  int bandTop(int band) const;
  // An object's box in widget pixels.
  QRect objectRect(int band, int object) const;
  QSize sizeHint() const override;
  void relayout();

  static constexpr int kCaption = 18;  // caption strip above each band, pixels

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  QPointF pageOrigin() const;  // top left corner of the paper in pixels
  ReportDesigner* d_;
  double zoom_ = 1.0;
  QPoint dragStart_;
  QRectF dragRect_;
  bool dragging_ = false;
  bool moved_ = false;
};

// What the designer offers a template: the fields to insert ("Main.ReceiptNO"
// style) and the data its preview runs on. The engine itself knows no fields.
struct DesignSample {
  ReportData data;
  QStringList fields;
};

// The report designer: edits a template and saves it to its file.
class ReportDesigner : public QDialog {
  Q_OBJECT
 public:
  // `fileName` empty: a new, empty report without a file name (asked on save).
  ReportDesigner(const ReportTemplate& tpl, const QString& fileName,
                 const DesignSample& sample = {}, QWidget* parent = nullptr);
  ~ReportDesigner() override;

  ReportTemplate& report() { return tpl_; }
  QString fileName() const { return fileName_; }
  // Unsaved edits: the undo stack is away from the state last saved.
  bool isModified() const;
  QUndoStack* undoStack() const { return undo_; }
  DesignCanvas* canvas() const { return canvas_; }
  // Data for the preview (default: the sample's).
  void setPreviewData(const ReportData& data) { previewData_ = data; }

  // Selection: -1 for none.
  int selectedBand() const { return band_; }
  int selectedObject() const { return object_; }
  void select(int band, int object);
  ReportObject* selected();

  // Editing commands, as the toolbar, the keys and the mouse run them.
  void moveSelected(double dxMm, double dyMm);
  void setSelectedRect(const QRectF& rectMm);
  void setSelectedText(const QString& text);
  bool editSelectedText();  // the edit box (modal); true when changed
  void addObject(ObjectKind kind, bool field = false);
  void deleteSelected();
  void setBandHeight(int band, double heightMm);
  void setSelectedFont(const QString& family, double size, bool bold);
  void setSelectedAlign(HAlign align);
  void setSelectedFrame(bool all);
  bool save();  // to the file name; asks for one when there is none
  bool saveAs();
  void preview();

 protected:
  void closeEvent(QCloseEvent* e) override;
  void reject() override;

 private:
  // Records the edit made to the template since the last one as one step of
  // the undo stack. Consecutive steps with the same `mergeId` (>= 0) on the
  // same object become one (a drag, arrow keys, a spin box).
  void changed(const QString& what, int mergeId = -1);
  // The template as an undo step left it.
  void restore(const ReportTemplate& tpl, int band, int object);
  void updateTitle();
  void updatePanel();
  void applyPanel();
  bool writeTo(const QString& file);
  bool confirmClose();

  ReportTemplate tpl_;
  QString fileName_;
  // The template as the top of the undo stack holds it.
  ReportTemplate committed_;
  QUndoStack* undo_;
  bool closeConfirmed_ = false;
  int editSession_ = 0;  // edits merge only within one drag or one selection
  bool updating_ = false;
  int band_ = -1;
  int object_ = -1;
  ReportData previewData_;
  QStringList fields_;
  DesignCanvas* canvas_;
  QScrollArea* scroll_;
  QLabel* status_;
  // Property panel (a form of its own); the pointers name its boxes.
  std::unique_ptr<Ui::DesignerPanel> panel_;
  QLineEdit* edName_;
  QDoubleSpinBox *edLeft_, *edTop_, *edWidth_, *edHeight_;
  QComboBox* edFont_;
  QDoubleSpinBox* edSize_;
  QCheckBox* edBold_;
  QComboBox* edAlign_;
  QComboBox* edVAlign_;
  QCheckBox *edFrameL_, *edFrameT_, *edFrameR_, *edFrameB_;
  QLineEdit* edFormat_;
  QDoubleSpinBox* edBandHeight_;
  QSpinBox* edRowsPerPage_;
  friend class DesignCanvas;
  friend class TemplateEdit;
};

// A new report: A4 upright, 10 mm margins, Arial 10 pt, an empty title,
// master data (Detail) and footer band.
ReportTemplate NewReportTemplate();
// Opens the designer modally on a template file. A missing file opens a new,
// empty report without a file name; a broken file is reported and not opened.
bool DesignTemplateFile(const QString& fileName, const DesignSample& sample, QWidget* parent);

}  // namespace Report
