// delay-proxy: the benchmarks' delaying proxy as a program of its own, to put
// a distance between any client (psql, the program) and a loopback server.
//
//   delay-proxy --target HOST:PORT [--delay MS]
//
// Prints "port N" once it listens on 127.0.0.1:N. SIGUSR1 prints the round
// trips counted so far; SIGINT or SIGTERM prints them and ends it.
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "DelayProxy.h"

namespace {

volatile sig_atomic_t report = 0;
volatile sig_atomic_t quit = 0;

void onSignal(int sig) {
  if (sig == SIGUSR1)
    report = 1;
  else
    quit = 1;
}

void print(const DelayProxy& p) {
  std::printf(
      "round_trips %lld statements %lld connects %lld connections %lld\n",
      static_cast<long long>(p.RoundTrips()), static_cast<long long>(p.StatementRoundTrips()),
      static_cast<long long>(p.ConnectRoundTrips()), static_cast<long long>(p.Connections()));
  std::fflush(stdout);
}

int usage() {
  std::fprintf(stderr, "usage: delay-proxy --target HOST:PORT [--delay MS]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string target;
  double delayMs = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--target" && i + 1 < argc)
      target = argv[++i];
    else if (a == "--delay" && i + 1 < argc)
      delayMs = std::atof(argv[++i]);
    else
      return usage();
  }
  const auto colon = target.rfind(':');
  if (colon == std::string::npos) return usage();
  DelayProxy proxy;
  std::string error;
  if (!proxy.Start(target.substr(0, colon), std::atoi(target.c_str() + colon + 1), &error)) {
    std::fprintf(stderr, "delay-proxy: %s\n", error.c_str());
    return 1;
  }
  proxy.SetDelay(std::chrono::microseconds(static_cast<long long>(delayMs * 1000)));
  struct sigaction sa {};
  sa.sa_handler = onSignal;
  sigaction(SIGUSR1, &sa, nullptr);
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
  std::printf("port %d\n", proxy.Port());
  std::fflush(stdout);
  while (!quit) {
    pause();
    if (report) {
      report = 0;
      print(proxy);
    }
  }
  print(proxy);
  proxy.Stop();
  return 0;
}
