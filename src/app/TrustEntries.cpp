/*
 * Handles a database-panel entry: a non-administrator only gets the rights hint; an administrator
 * opens the log or deleted-receipts window, or runs the log check, whose message shows as done or
 * error.
 */
#include "TrustEntries.h"

#include "AuditLog.h"
#include "FormRegistry.h"
#include "LoginState.h"
#include "UiHandler.h"

void TrustEntryClick(const QString& entry) {
  if (!LoginState::IsAdmin()) {
    ShowHintMsg(LoginState::TipsText());
    return;
  }
  if (entry == QStringLiteral("操作日志")) {
    FormRegistry::Show(WorkWindow::AuditLog);
  } else if (entry == QStringLiteral("已删除收据")) {
    FormRegistry::Show(WorkWindow::RecycleBin);
  } else if (entry == QStringLiteral("检查操作日志")) {
    const AuditLog::Check c = AuditLog::Verify();
    if (c.ok)
      ShowDoneMsg(c.message);
    else
      ShowErrorMsg(c.message);
  }
}
