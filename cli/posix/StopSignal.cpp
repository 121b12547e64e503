// POSIX: the handler only writes to a self-pipe; a watcher thread reads it.
#include "StopSignal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <time.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <stdexcept>
#include <thread>

#include "ExitStatus.h"

namespace velmo::cli {
namespace {

// A hang-up is the terminal or the ssh connection going away mid-transfer.
constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr char kSignalled = 's';
constexpr char kQuit = 'q';

constexpr std::int64_t kNoStopYet = -1;

// The handler can reach only plain globals.
// Lock-free atomics are safe to touch from a handler.
std::atomic<int> gPipeWrite{-1};
std::atomic<std::int64_t> gFirstStopAt{kNoStopYet};  // monotonic nanoseconds

// clock_gettime may be called from a handler; the standard clocks make no such promise.
std::int64_t MonotonicNanoseconds() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return std::int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
}

void OnSignal(int) {
  const int saved = errno;
  const std::int64_t now = MonotonicNanoseconds();
  std::int64_t first = kNoStopYet;
  if (gFirstStopAt.compare_exchange_strong(first, now)) {
    [[maybe_unused]] const ssize_t n = ::write(gPipeWrite.load(), &kSignalled, 1);
  } else if (std::chrono::nanoseconds(now - first) >= kSameStopWithin) {
    ::_exit(kExitStopped);  // the orderly stop is taking too long for the operator
  }
  errno = saved;
}

sigset_t StopSet() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal : kStopSignals) sigaddset(&set, signal);
  return set;
}

}  // namespace

struct StopSignal::Watcher {
  int pipe[2] = {-1, -1};
  sigset_t previousMask{};
  struct sigaction previous[std::size(kStopSignals)]{};
  std::thread thread;
};

StopSignal::StopSignal(std::function<void()> onStop) : onStop_(std::move(onStop)), watcher_(new Watcher) {
  Watcher& w = *watcher_;
  if (::pipe2(w.pipe, O_CLOEXEC) != 0) throw std::runtime_error("cannot create the signal pipe");
  gPipeWrite = w.pipe[1];
  gFirstStopAt = kNoStopYet;

  const sigset_t set = StopSet();
  ::pthread_sigmask(SIG_BLOCK, &set, &w.previousMask);
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  for (std::size_t i = 0; i < std::size(kStopSignals); ++i) ::sigaction(kStopSignals[i], &action, &w.previous[i]);

  w.thread = std::thread([this] {
    const sigset_t stopSet = StopSet();
    ::pthread_sigmask(SIG_UNBLOCK, &stopSet, nullptr);
    pollfd fd{watcher_->pipe[0], POLLIN, 0};
    for (;;) {
      if (::poll(&fd, 1, -1) < 0) {
        if (errno == EINTR) continue;
        return;
      }
      char byte = 0;
      const ssize_t n = ::read(watcher_->pipe[0], &byte, 1);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0 || byte == kQuit) return;
      raised_.store(true);
      onStop_();
    }
  });
}

StopSignal::~StopSignal() {
  Watcher& w = *watcher_;
  [[maybe_unused]] const ssize_t n = ::write(w.pipe[1], &kQuit, 1);
  w.thread.join();
  // The repeat of a stop (`timeout` sends two) can arrive while the program
  // winds up after the first; it must not turn the status 130 into a death by signal.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  for (std::size_t i = 0; i < std::size(kStopSignals); ++i) {
    ::sigaction(kStopSignals[i], raised_.load() ? &ignore : &w.previous[i], nullptr);
  }
  ::pthread_sigmask(SIG_SETMASK, &w.previousMask, nullptr);
  gPipeWrite = -1;
  ::close(w.pipe[0]);
  ::close(w.pipe[1]);
}

}  // namespace velmo::cli
