#pragma once
#include <QUrl>
#include <functional>
#include <memory>

#include "WorkWindowBase.h"

namespace Ui {
class TemplateManagerWindow;
}
class StringGrid;

// 修改收据模板: lists the receipt templates and opens the designer on the one
// double-clicked; opens the template folder in the file browser.
class TemplateManagerWindow : public WorkWindowBase {
  Q_OBJECT
 public:
  explicit TemplateManagerWindow(QWidget* parent = nullptr);
  ~TemplateManagerWindow() override;

  StringGrid* sg() const;
  // Handlers, public so that tests drive them as the controls do.
  void openTemplateFolder();
  void refreshList();
  void editTemplate();
  void FormResize();

  // How a folder is opened in the desktop's file browser (tests record it).
  std::function<bool(const QUrl&)> openUrl;

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  void FormCreate();
  void SetGridTitles();
  std::unique_ptr<Ui::TemplateManagerWindow> ui;
};
