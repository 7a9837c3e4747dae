/*
 * Holds one process-wide handler in a function-local static; Show() calls it, or returns false
 * when none is installed.
 */
#include "StudentPaymentsLink.h"

namespace StudentPaymentsLink {
namespace {
Handler& handler() {
  static Handler h;
  return h;
}
}  // namespace

void SetHandler(Handler h) {
  handler() = std::move(h);
}

bool Show(QWidget* parent, const QString& cardNo) {
  if (!handler()) return false;
  handler()(parent, cardNo);
  return true;
}
}  // namespace StudentPaymentsLink
