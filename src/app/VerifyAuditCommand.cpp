#include "VerifyAuditCommand.h"

#include <QTextStream>
#include <cstdio>

#include "ADOHelper.h"
#include "AuditLog.h"
#include "ServerConnection.h"

int VerifyAuditCommand() {
  QTextStream out(stdout), err(stderr);
  if (!ADOHelper::OpenConnection(5, QString())) {
    err << ADOHelper::DescribeConnectionProblem() << "\n";
    return 2;
  }
  const AuditLog::Check c = AuditLog::Verify();
  (c.ok ? out : err) << c.message << "\n";
  out.flush();
  err.flush();
  return c.ok ? 0 : 1;
}
