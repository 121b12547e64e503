// POSIX: the handler only writes to a self-pipe; a watcher thread reads it.
#include "StopSignal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <stdexcept>
#include <thread>

#include "ExitStatus.h"

namespace velmo::cli {
namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM};
constexpr char kSignalled = 's';
constexpr char kQuit = 'q';

// The handler can reach only plain globals.
// Lock-free atomics are safe to touch from a handler.
std::atomic<int> gPipeWrite{-1};
std::atomic<int> gSignals{0};

void OnSignal(int) {
  const int saved = errno;
  if (gSignals.fetch_add(1) > 0) ::_exit(kExitStopped);  // a second Ctrl-C while the first is handled
  [[maybe_unused]] const ssize_t n = ::write(gPipeWrite.load(), &kSignalled, 1);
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
  struct sigaction previous[2]{};
  std::thread thread;
};

StopSignal::StopSignal(std::function<void()> onStop) : onStop_(std::move(onStop)), watcher_(new Watcher) {
  Watcher& w = *watcher_;
  if (::pipe2(w.pipe, O_CLOEXEC) != 0) throw std::runtime_error("cannot create the signal pipe");
  gPipeWrite = w.pipe[1];
  gSignals = 0;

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
  for (std::size_t i = 0; i < std::size(kStopSignals); ++i) ::sigaction(kStopSignals[i], &w.previous[i], nullptr);
  ::pthread_sigmask(SIG_SETMASK, &w.previousMask, nullptr);
  gPipeWrite = -1;
  ::close(w.pipe[0]);
  ::close(w.pipe[1]);
}

}  // namespace velmo::cli
