#pragma once
#include <QSet>
#include <QString>

#include "NameListStore.h"

#include "GridExport.h"
#include "StatConditions.h"
#include "StatRun.h"
#include "WorkWindowBase.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QToolButton;
class StatChartPanel;
class StringGrid;

// What the receipt and sales statistics windows share: the condition panel
// with its remembered switches, the name lists and their refresh buttons, the
// display style, the chart and the export of the list grid. Each window holds
// its own controls under the same names; the base finds them by name.
class StatWindowBase : public WorkWindowBase {
  Q_OBJECT
 public:
  explicit StatWindowBase(QWidget* parent = nullptr);

  // The condition values as the controls stand (only the check boxes count).
  StatConditions::Values ConditionValues() const;
  // True while a run fills the grid or the chart.
  bool Running() const { return running_; }

  // Handlers of the condition panel.
  void toggleReceiptDate();
  void toggleReceiptNO();
  void toggleAccountant();
  void toggleRecheck();
  void toggleCashier();
  void togglePayType();
  void refreshAccountants();
  void refreshRechecks();
  void refreshCashiers();
  void refreshPayTypes();
  void changeChartStyle();
  void exportXlsx();
  void exportDocx();
  void exportHtml();

 protected:
  // Called by the window after setupUi: finds the shared controls and wires them.
  // numericCols are exported as numbers, dateCols as date cells.
  void BindStatControls(StringGrid* listGrid, QGroupBox* resultGroup, StatChartPanel* chart,
                        QSet<int> numericCols, QSet<int> dateCols = {});
  // Step of FormShow: the remembered display style (does not touch the export buttons).
  void RestoreShowStyle();
  void LoadStatConditions();
  // True when the style shown asks for the grid of numbers.
  bool NumbersStyle() const;
  // Draws the chart for the style shown (a style naming no kind keeps the
  // kind drawn last), hides the grid and shows the chart.
  void ShowChart(const QStringList& labels, const QVector<double>& values);
  void ShowGrid();
  // One run of a statistics query: its rows into the list grid with the result
  // caption ("<countLabel>: n    销售总额: …"), or its points into the chart.
  // A chart with an axis draws its points in the order the clerk sorted the
  // grid to by a title click: the rows go into the (hidden) grid, are sorted
  // the same way, and the chart takes its labels and values from the grid
  // columns `chart` names. Without such a sort, and for a pie, the chart
  // takes the query's points.
  using StatQuery = StatRun::Result (*)(const StatConditions::Values&, StatRun::Want,
                                        const StatRun::Tick&);
  struct ChartColumns {
    int label;
    int value;
  };
  void RunStat(StatQuery query, const QString& countLabel, ChartColumns chart);
  // Brackets a run: buttons off, busy cursor; Tick() lets events through now and then.
  void BeginRun();
  void EndRun();
  void Tick();
  // Cell alignment of the statistics grids: column 0 centred, every cell centred vertically.
  static void SetStatGridLook(StringGrid* grid, bool verticalLines);
  // The conditions box's 统计 button (each window runs its own statistics).
  QPushButton* StatButton() const { return btnStat_; }

 private:
  enum class ExportKind { Excel, Word, Html };
  void exportGrid(ExportKind kind);
  void bindName(NameList list, QComboBox* box);

  QCheckBox* chkReceiptDate_ = nullptr;
  QCheckBox* chkReceiptNO_ = nullptr;
  QCheckBox* chkAccountant_ = nullptr;
  QCheckBox* chkRecheck_ = nullptr;
  QCheckBox* chkCashier_ = nullptr;
  QCheckBox* chkPayType_ = nullptr;
  QDateEdit* deBegein_ = nullptr;
  QDateEdit* deEnd_ = nullptr;
  QLineEdit* edtReceiptNO_ = nullptr;
  QComboBox* cbAccountant_ = nullptr;
  QComboBox* cbRecheck_ = nullptr;
  QComboBox* cbCashier_ = nullptr;
  QComboBox* cbPayType_ = nullptr;
  QComboBox* cbShowStyle_ = nullptr;
  QPushButton* btnStat_ = nullptr;
  QPushButton* btnExportExcel_ = nullptr;
  QPushButton* btnExportDoc_ = nullptr;
  QPushButton* btnExportHtml_ = nullptr;
  StringGrid* listGrid_ = nullptr;
  QGroupBox* resultGroup_ = nullptr;
  StatChartPanel* chart_ = nullptr;
  QSet<int> numericCols_;
  QSet<int> dateCols_;
  QString lastExportDir_;
  bool running_ = false;
  bool exportsWereEnabled_ = true;
  bool statDone_ = false;      // a statistics run finished: there is something to export
  bool exportsWanted_ = true;  // the display style allows exports
  int ticks_ = 0;
};
