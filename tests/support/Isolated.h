#pragma once

#include <QString>
#include <functional>

// Runs a piece of a test in a child process that sees the files as a user
// would: tests run as root here, which may write any file, and a full disk
// cannot be made on the machine's own. The body returns what went wrong, or an
// empty text when all held; it must not use the test macros.
namespace Isolated {

struct Result {
  bool skipped = false;  // the isolation itself was not available; text says why
  QString text;          // what went wrong; empty when the body passed
};

// The body runs as an unprivileged user that owns everything under root.
Result AsPlainUser(const QString& root, const std::function<QString()>& body);

// The body runs with a file system of `bytes` bytes mounted over dir (in a
// mount namespace of its own, so nothing outside the child sees it).
Result OnSmallDisk(const QString& dir, qint64 bytes, const std::function<QString()>& body);

}  // namespace Isolated

// Fails or skips the running test as the child said.
#define VERIFY_ISOLATED(call)                         \
  do {                                                \
    const Isolated::Result r_ = (call);               \
    if (r_.skipped) QSKIP(qPrintable(r_.text));       \
    QVERIFY2(r_.text.isEmpty(), qPrintable(r_.text)); \
  } while (false)
