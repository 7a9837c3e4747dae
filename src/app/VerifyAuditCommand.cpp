#include "VerifyAuditCommand.h"

#include <QFileInfo>
#include <QTextStream>
#include <cstdio>

#include "AuditAnchor.h"
#include "AuditLog.h"
#include "Database.h"
#include "DbMaintenance.h"
#include "ServerConnection.h"

int VerifyAuditCommand() {
  QTextStream out(stdout), err(stderr);
  if (!Database::OpenConnection(5, QString())) {
    err << Database::DescribeConnectionProblem() << "\n";
    return 2;
  }
  const AuditLog::Check c = AuditLog::Verify();
  (c.ok ? out : err) << c.message << "\n";
  // The chain shows a row changed or taken out in the middle; the anchor
  // beside the newest automatic backup shows the end cut off or the whole
  // chain computed anew since then.
  const AuditAnchor::Anchor anchor = AuditAnchor::Newest(DbMaintenance::BackupDir());
  QString anchorProblem;
  if (anchor.file.isEmpty()) {
    out << "没有找到操作日志锚点（每次自动备份时写在备份旁），无法核对日志的结尾\n";
  } else {
    anchorProblem = AuditAnchor::Check(anchor);
    if (anchorProblem.isEmpty())
      out << "操作日志与锚点 " << QFileInfo(anchor.file).fileName() << "（" << anchor.time
          << "，第 " << anchor.seq << " 条）相符\n";
    else
      err << anchorProblem << "\n";
  }
  out.flush();
  err.flush();
  return c.ok && anchorProblem.isEmpty() ? 0 : 1;
}
