/*
 * Runs the delaying PostgreSQL proxy. Start opens a listener on a free loopback port and starts an
 * acceptor thread. Each accepted client gets its own connection to the target and a Link served by
 * two pump threads, one per direction. Each pump queues what it reads with a due time of now plus
 * the current delay and writes pieces out as they fall due, so the delay applies per piece read.
 * The client-side pump parses message headers to count round trips, and the server-side pump marks
 * each server answer, which is how TLS and flights are seen. Stop shuts the sockets down so
 * blocked threads wake, then joins them and closes the sockets.
 */
#include "DelayProxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <deque>

namespace {

using Clock = std::chrono::steady_clock;

bool isLoopback(const std::string& host, in_addr* addr) {
  const std::string h = host == "localhost" ? "127.0.0.1" : host;
  if (inet_pton(AF_INET, h.c_str(), addr) != 1) return false;
  return (ntohl(addr->s_addr) >> 24) == 127;
}

void noDelay(int fd) {
  int one = 1;
  // Turning off Nagle's algorithm sends small protocol messages at once, so kernel batching adds
  // no wait on top of the set delay.
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

bool writeAll(int fd, const char* p, size_t n) {
  while (n > 0) {
    // MSG_NOSIGNAL turns a closed peer into an EPIPE error instead of a SIGPIPE that ends the
    // process; the loop carries on after partial sends.
    const ssize_t w = ::send(fd, p, n, MSG_NOSIGNAL);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    p += w;
    n -= size_t(w);
  }
  return true;
}

uint32_t be32(const unsigned char* p) {
  // Lengths and codes in the protocol are big-endian 32-bit values.
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

// These are request codes the PostgreSQL protocol puts where an untyped start-up message would
// carry its protocol version.
constexpr uint32_t kSslRequest = 80877103;
constexpr uint32_t kGssRequest = 80877104;
constexpr uint32_t kCancelRequest = 80877102;

}  // namespace

// One proxied connection. The parse state (typed, header, have, skip) is touched only by the
// client-side pump; the atomics are shared by both pumps.
struct DelayProxy::Link {
  int client = -1;
  int server = -1;
  std::thread up, down;
  // The client's protocol: the untyped start-up messages first, then typed ones.
  bool typed = false;
  // Eight bytes hold an untyped header (length and code); a typed header uses five (type byte and
  // length).
  unsigned char header[8] = {};
  size_t have = 0;    // header bytes collected
  uint64_t skip = 0;  // body bytes of the current message still to pass
  // An SSL request waits for the server's one-byte answer; after an 'S' the
  // link is TLS and its messages cannot be read.
  std::atomic<bool> sslAsked{false};
  std::atomic<bool> tls{false};
  // Under TLS: the server sent something since the client's last data, so the
  // client's next data starts a new flight (a round trip).
  std::atomic<bool> serverSpoke{false};
};

DelayProxy::DelayProxy() = default;

DelayProxy::~DelayProxy() {
  // Stop returns at once when there is no listener, so destroying a stopped or never-started proxy
  // is harmless.
  Stop();
}

bool DelayProxy::Start(const std::string& targetHost, int targetPort, std::string* error) {
  in_addr target{};
  // Checked before any socket is made, so a refusal leaves nothing open.
  if (!isLoopback(targetHost, &target)) {
    *error = "the proxy forwards to loopback addresses only";
    return false;
  }
  targetHost_ = targetHost == "localhost" ? "127.0.0.1" : targetHost;
  targetPort_ = targetPort;
  listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  int one = 1;
  setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the kernel choose a free port, read back through getsockname below.
  a.sin_port = 0;
  socklen_t len = sizeof a;
  // Short-circuit order: the first failing step skips the rest, so errno belongs to that step.
  if (listenFd_ < 0 || ::bind(listenFd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
      ::listen(listenFd_, 64) != 0 ||
      ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
    *error = std::string("cannot listen on loopback: ") + std::strerror(errno);
    if (listenFd_ >= 0) ::close(listenFd_);
    listenFd_ = -1;
    return false;
  }
  port_ = ntohs(a.sin_port);
  // acceptLoop ends when this flag is set, so it is cleared before the thread starts.
  stopping_ = false;
  acceptor_ = std::thread([this] { acceptLoop(); });
  return true;
}

void DelayProxy::Stop() {
  if (listenFd_ < 0) return;
  stopping_ = true;
  ::shutdown(listenFd_, SHUT_RDWR);
  if (acceptor_.joinable()) acceptor_.join();
  ::close(listenFd_);
  listenFd_ = -1;
  std::vector<std::shared_ptr<Link>> links;
  {
    std::lock_guard<std::mutex> lock(linksMutex_);
    // The links are swapped out under the lock and joined outside it.
    links.swap(links_);
  }
  for (auto& l : links) {
    ::shutdown(l->client, SHUT_RDWR);
    ::shutdown(l->server, SHUT_RDWR);
    if (l->up.joinable()) l->up.join();
    if (l->down.joinable()) l->down.join();
    ::close(l->client);
    ::close(l->server);
  }
}

std::string DelayProxy::Captured() const {
  std::lock_guard<std::mutex> lock(capturedMutex_);
  return captured_;
}

// Clears the captured bytes and the three counters; the delay, the capture switch and open links
// stay as they are.
void DelayProxy::Reset() {
  {
    std::lock_guard<std::mutex> lock(capturedMutex_);
    captured_.clear();
  }
  statements_ = 0;
  connects_ = 0;
  connections_ = 0;
}

void DelayProxy::acceptLoop() {
  while (!stopping_) {
    const int c = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (c < 0) {
      if (errno == EINTR) continue;
      // Any error other than EINTR ends the loop, the one caused by Stop's shutdown included.
      return;  // shut down
    }
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    inet_pton(AF_INET, targetHost_.c_str(), &a.sin_addr);
    a.sin_port = htons(uint16_t(targetPort_));
    // If the target refuses, the client is closed at once and no Link is made.
    if (s < 0 || ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
      if (s >= 0) ::close(s);
      ::close(c);
      continue;
    }
    noDelay(c);
    noDelay(s);
    // Counts only connections that reached the server.
    ++connections_;
    auto link = std::make_shared<Link>();
    link->client = c;
    link->server = s;
    // Each thread holds its own shared_ptr, so the Link lives as long as either pump runs, even
    // after Stop swaps links_ away.
    link->up = std::thread([this, link] { pump(link, true); });
    link->down = std::thread([this, link] { pump(link, false); });
    std::lock_guard<std::mutex> lock(linksMutex_);
    links_.push_back(link);
  }
}

// One direction: what is read waits its delay in a queue, then goes on.
void DelayProxy::pump(std::shared_ptr<Link> link, bool fromClient) {
  const int in = fromClient ? link->client : link->server;
  const int out = fromClient ? link->server : link->client;
  struct Piece {
    Clock::time_point due;
    std::string bytes;
  };
  std::deque<Piece> queue;
  bool eof = false;
  char buf[65536];
  for (;;) {
    // With nothing queued, poll blocks until data arrives; otherwise it waits at most until the
    // front piece is due, never less than 0 ms.
    int timeout = -1;
    if (!queue.empty()) {
      const auto wait =
          std::chrono::duration_cast<std::chrono::milliseconds>(queue.front().due - Clock::now());
      timeout = int(std::max<int64_t>(0, wait.count()));
    }
    // The pump ends only when its input is closed and every queued piece has been written.
    if (eof && queue.empty()) break;
    if (!eof) {
      pollfd p{in, POLLIN, 0};
      const int r = ::poll(&p, 1, timeout);
      if (r < 0 && errno != EINTR) break;
      if (r > 0) {
        const ssize_t n = ::recv(in, buf, sizeof buf, 0);
        // End of stream and errors alike stop reading; pieces already queued are still delivered.
        if (n <= 0) {
          eof = true;
        } else {
          // Counting happens on read, when the client sent the bytes, not when they are passed on.
          if (fromClient) countClientBytes(*link, buf, size_t(n));
          if (capture_) {
            std::lock_guard<std::mutex> lock(capturedMutex_);
            captured_.append(buf, size_t(n));
          }
          // The delay is read for each piece, so SetDelay affects only later data. The queue is
          // first in, first out, so a lowered delay never reorders bytes.
          queue.push_back({Clock::now() + std::chrono::microseconds(delayUs_.load()),
                           std::string(buf, size_t(n))});
        }
      }
    } else if (timeout > 0) {
      // After end of input there is no poll to wait in, so the thread sleeps until the front piece
      // is due.
      std::this_thread::sleep_for(std::chrono::milliseconds(timeout));
    }
    // Sub-millisecond remainders: wait them out exactly.
    while (!queue.empty() && queue.front().due <= Clock::now() + std::chrono::milliseconds(1)) {
      std::this_thread::sleep_until(queue.front().due);
      const std::string& bytes = queue.front().bytes;
      // Server bytes are noted when forwarded, the moment the client can see them.
      if (!fromClient) noteServerBytes(*link, bytes);
      if (!writeAll(out, bytes.data(), bytes.size())) {
        // A failed write drops the queue and stops reading, so the loop ends.
        queue.clear();
        eof = true;
        break;
      }
      queue.pop_front();
    }
  }
  ::shutdown(out, SHUT_WR);
}

void DelayProxy::noteServerBytes(Link& l, const std::string& bytes) {
  if (bytes.empty()) return;
  // Only the first server piece after an SSL request is its answer; exchange clears the flag, so
  // later bytes starting with 'S' are not taken for it. 'S' means TLS follows, and anything else
  // leaves the link plain.
  if (l.sslAsked.exchange(false) && bytes[0] == 'S') l.tls = true;
  // Every server piece marks that the client's next data starts a new flight.
  l.serverSpoke = true;
}

void DelayProxy::countClientBytes(Link& l, const char* data, size_t n) {
  const auto* p = reinterpret_cast<const unsigned char*>(data);
  if (l.tls) {
    // Only flights can be seen: the hello (a handshake record) is part of
    // connecting; every later flight counts as a statement, the start-up and
    // password messages included.
    if (n > 0 && l.serverSpoke.exchange(false)) {
      // 0x16 is the TLS handshake record type. The client hello follows the server's 'S', which
      // set serverSpoke, so it counts as a connect round trip.
      if (p[0] == 0x16)
        ++connects_;
      else
        ++statements_;
    }
    return;
  }
  // Headers may be split across reads; `have` keeps a partial header until the next piece
  // completes it.
  while (n > 0) {
    if (l.skip > 0) {
      // skip is 64-bit because a 32-bit length less its header must fit in it.
      const size_t k = size_t(std::min<uint64_t>(l.skip, n));
      l.skip -= k;
      p += k;
      n -= k;
      continue;
    }
    const size_t headerSize = l.typed ? 5 : 8;
    const size_t k = std::min(headerSize - l.have, n);
    std::memcpy(l.header + l.have, p, k);
    l.have += k;
    p += k;
    n -= k;
    if (l.have < headerSize) return;
    l.have = 0;
    if (l.typed) {
      const unsigned char type = l.header[0];
      const uint32_t len = be32(l.header + 1);
      // A typed length counts itself but not the type byte: 'Q' with length 20 has 16 body bytes
      // to skip. Lengths below 4 skip nothing.
      l.skip = len >= 4 ? len - 4 : 0;
      if (type == 'Q' || type == 'S') ++statements_;
      // 'p' is the client's password or authentication response.
      if (type == 'p') ++connects_;
    } else {
      const uint32_t len = be32(l.header);
      const uint32_t code = be32(l.header + 4);
      // An untyped length counts the whole message, its 8 header bytes included.
      l.skip = len >= 8 ? len - 8 : 0;
      // A cancel request is sent on a connection of its own, and that connection is not counted.
      if (code == kCancelRequest) continue;
      ++connects_;
      // After the start-up message itself the messages carry their type.
      if (code != kSslRequest && code != kGssRequest) l.typed = true;
      if (code == kSslRequest) l.sslAsked = true;
    }
  }
}
