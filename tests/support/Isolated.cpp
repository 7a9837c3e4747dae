/*
 * Runs a test body in a forked child process and reports back over a pipe. The child writes one
 * status letter followed by UTF-8 text, and the parent reads until end of file, reaps the child
 * and turns the letter into a Result. AsPlainUser, when running as root, hands the tree to uid and
 * gid 65534 and drops groups, gid and uid before running the body. OnSmallDisk gives the child its
 * own private mount namespace and mounts a tmpfs of the given size over the directory. When an
 * isolation step cannot be done, the child reports S and the Result is marked skipped.
 */
#include "Isolated.h"

#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QByteArray>
#include <QDirIterator>

namespace Isolated {
namespace {

constexpr uid_t kNobody = 65534;

void say(int fd, char kind, const QString& text) {
  // Loops because write may take only part of the buffer; it stops on an error or a zero write, so
  // the text can arrive cut short.
  const QByteArray bytes = kind + text.toUtf8();
  qsizetype done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
    if (n <= 0) break;
    done += n;
  }
}

// The child answers with one letter (P passed, F failed, S skipped) and a text.
Result run(const std::function<QString(int fd)>& child) {
  int fds[2];
  if (::pipe(fds) != 0) return {false, QStringLiteral("pipe() failed")};
  const pid_t pid = ::fork();
  if (pid < 0) return {false, QStringLiteral("fork() failed")};
  if (pid == 0) {
    ::close(fds[0]);
    // A null return means the child has already reported; any non-null text is sent as an F
    // failure.
    const QString failed = child(fds[1]);
    if (!failed.isNull()) say(fds[1], 'F', failed);
    ::close(fds[1]);
    ::_exit(0);  // no destructors of the parent's test objects
  }
  ::close(fds[1]);
  // The parent closed its own write end just before this, so read sees end of file once the
  // child's end is closed; without that close the loop would never end.
  QByteArray answer;
  char buf[4096];
  for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) answer.append(buf, n);
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A child killed by a signal counts as a failure whatever it wrote.
  if (WIFSIGNALED(status))
    return {false, QStringLiteral("the child died of signal %1").arg(WTERMSIG(status))};
  // The first byte is the letter and the rest is the text; S gives skipped, P gives a null text (a
  // pass for VERIFY_ISOLATED), and any other letter is a failure.
  if (answer.isEmpty()) return {false, QStringLiteral("the child said nothing")};
  const QString text = QString::fromUtf8(answer.mid(1));
  if (answer[0] == 'S') return {true, text};
  if (answer[0] == 'P') return {false, QString()};
  return {false, text};
}

QString passed(int fd, const QString& failure) {
  // An empty failure, null or not, reports P.
  if (failure.isEmpty()) {
    say(fd, 'P', QString());
    return QString();
  }
  return failure;
}

}  // namespace

Result AsPlainUser(const QString& root, const std::function<QString()>& body) {
  return run([&](int fd) -> QString {
    // Without root the body simply runs as the current user.
    if (::geteuid() == 0) {
      const QByteArray top = root.toLocal8Bit();
      // Chowns the root itself and then every entry beneath it, hidden ones included; lchown
      // changes symlinks rather than their targets. A failure here is a test failure, not a skip.
      if (::chown(top.constData(), kNobody, kNobody) != 0)
        return QStringLiteral("chown %1 failed").arg(root);
      QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                      QDirIterator::Subdirectories);
      while (it.hasNext())
        if (::lchown(it.next().toLocal8Bit().constData(), kNobody, kNobody) != 0)
          return QStringLiteral("chown %1 failed").arg(it.filePath());
      // Groups and gid must be dropped before the uid, because once the uid is dropped the process
      // may no longer change them.
      if (::setgroups(0, nullptr) != 0 || ::setresgid(kNobody, kNobody, kNobody) != 0 ||
          ::setresuid(kNobody, kNobody, kNobody) != 0) {
        say(fd, 'S', QStringLiteral("cannot become an unprivileged user here"));
        return QString();
      }
    }
    return passed(fd, body());
  });
}

Result OnSmallDisk(const QString& dir, qint64 bytes, const std::function<QString()>& body) {
  return run([&](int fd) -> QString {
    // Making every mount recursively private keeps the tmpfs mounted next from spreading to the
    // parent's namespace.
    if (::unshare(CLONE_NEWNS) != 0 ||
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
      say(fd, 'S', QStringLiteral("no mount namespace here (needs root with CAP_SYS_ADMIN)"));
      return QString();
    }
    // The size is given in bytes; for example, 65536 gives "size=65536".
    const QByteArray options = "size=" + QByteArray::number(bytes);
    if (::mount("vesmor-test", dir.toLocal8Bit().constData(), "tmpfs", 0, options.constData()) !=
        0) {
      say(fd, 'S', QStringLiteral("cannot mount a small file system here"));
      return QString();
    }
    return passed(fd, body());
  });
}

}  // namespace Isolated
