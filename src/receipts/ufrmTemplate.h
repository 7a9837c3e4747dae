#pragma once
#include <QUrl>
#include <functional>
#include <memory>

#include "WorkForm.h"

namespace Ui {
class TfrmTemplate;
}
class StringGrid;

// 修改收据模板: lists the receipt templates and opens the designer on the one
// double-clicked; opens the template folder in the file browser.
class TfrmTemplate : public TWorkForm {
  Q_OBJECT
 public:
  explicit TfrmTemplate(QWidget* parent = nullptr);
  ~TfrmTemplate() override;

  StringGrid* sg() const;
  // Handlers, public so that tests drive them as the controls do.
  void btnOpenFolderClick();
  void btnRefreshClick();
  void sgDblClick();
  void FormResize();

  // How a folder is opened in the desktop's file browser (tests record it).
  std::function<bool(const QUrl&)> openUrl;

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  void FormCreate();
  void SetGridTitles();
  std::unique_ptr<Ui::TfrmTemplate> ui;
};
