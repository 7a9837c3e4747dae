#pragma once
// A TCP proxy on loopback that puts a network's distance between the program
// and a PostgreSQL server: every piece of data waits `delay` before it is
// passed on, in each direction. It reads the client's side of the PostgreSQL
// protocol and counts the round trips, the client messages after which the
// client waits for the server's answer: a simple query ('Q'), the end of an
// extended-protocol batch ('S', Sync), and during the connect the start-up,
// SSL request and password messages. On a TLS link the messages cannot be
// read: there it counts flights, the client's data after an answer of the
// server, the TLS hello among the connect's round trips and the rest (the
// start-up and password messages too) among the statements'.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class DelayProxy {
 public:
  DelayProxy();
  ~DelayProxy();
  DelayProxy(const DelayProxy&) = delete;
  DelayProxy& operator=(const DelayProxy&) = delete;

  // Listens on 127.0.0.1 (a free port) and forwards to targetHost:targetPort,
  // which must be a loopback address. False with `error` set when it cannot.
  bool Start(const std::string& targetHost, int targetPort, std::string* error);
  void Stop();
  int Port() const { return port_; }

  // The delay each way; applies to data read from now on.
  void SetDelay(std::chrono::microseconds delay) { delayUs_ = delay.count(); }
  std::chrono::microseconds Delay() const { return std::chrono::microseconds(delayUs_.load()); }

  // Round trips of statements ('Q' and 'S') and of connecting (start-up,
  // SSL/GSS requests, password messages) since the start or the last Reset.
  int64_t RoundTrips() const { return statements_ + connects_; }
  int64_t StatementRoundTrips() const { return statements_; }
  int64_t ConnectRoundTrips() const { return connects_; }
  int64_t Connections() const { return connections_; }
  void Reset();

  // Keeps a copy of every byte passed either way from now on (what someone
  // listening on the network would see); Reset forgets it.
  void SetCapture(bool on) { capture_ = on; }
  std::string Captured() const;

 private:
  struct Link;
  void acceptLoop();
  void pump(std::shared_ptr<Link> link, bool fromClient);
  void countClientBytes(Link& link, const char* data, size_t n);
  void noteServerBytes(Link& link, const std::string& bytes);

  std::string targetHost_;
  int targetPort_ = 0;
  int listenFd_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<int64_t> delayUs_{0};
  std::atomic<int64_t> statements_{0};
  std::atomic<int64_t> connects_{0};
  std::atomic<int64_t> connections_{0};
  std::thread acceptor_;
  std::mutex linksMutex_;
  std::vector<std::shared_ptr<Link>> links_;
  std::atomic<bool> capture_{false};
  mutable std::mutex capturedMutex_;
  std::string captured_;
};
