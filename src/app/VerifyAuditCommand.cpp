#include "VerifyAuditCommand.h"

#include <QTextStream>
#include <cstdio>

#include "AuditLog.h"
#include "Database.h"
#include "ServerConnection.h"

int VerifyAuditCommand() {
  QTextStream out(stdout), err(stderr);
  if (!Database::OpenConnection(5, QString())) {
    err << Database::DescribeConnectionProblem() << "\n";
    return 2;
  }
  const AuditLog::Check c = AuditLog::Verify();
  (c.ok ? out : err) << c.message << "\n";
  out.flush();
  err.flush();
  return c.ok ? 0 : 1;
}
