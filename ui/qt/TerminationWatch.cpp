/*
 * Turns termination signals into a call on the Qt thread through a self-pipe. The handler only
 * writes one byte to the pipe's write end; a socket notifier on the read end wakes the event loop,
 * which drains the pipe and calls the callback. The constructor installs the handlers and keeps
 * the previous ones, and the destructor puts them back before closing the pipe, so only one watch
 * may exist at a time.
 */
#include "TerminationWatch.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>

#include <QSocketNotifier>

namespace velmo {
namespace {

constexpr std::array kTerminationSignals = {SIGTERM, SIGINT, SIGHUP};

// The handler can reach only plain globals; a lock-free atomic is safe there.
std::atomic<int> gWakeWrite{-1};
// The handlers replaced by the constructor, one per entry of kTerminationSignals, restored in the
// destructor.
std::array<struct sigaction, kTerminationSignals.size()> gPrevious{};

void OnSignal(int) {
  // write may change errno, and the interrupted code must find it as it was.
  const int saved = errno;
  const char byte = 't';
  // The pipe is non-blocking, so a full pipe makes this write fail instead of blocking inside the
  // handler; a full pipe already holds a pending wake-up.
  [[maybe_unused]] const ssize_t n = ::write(gWakeWrite.load(), &byte, 1);
  errno = saved;
}

}  // namespace

TerminationWatch::TerminationWatch(std::function<void()> onTerminate) : onTerminate_(std::move(onTerminate)) {
  // Without its pipe the window still works; it only ends as the system ends it.
  if (::pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0) return;
  // The write end is published before any handler is installed, so a signal never finds the
  // descriptor still unset.
  gWakeWrite.store(pipe_[1]);
  notifier_ = new QSocketNotifier(pipe_[0], QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, [this] { OnReadable(); });
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  // SA_RESTART makes system calls interrupted by these signals resume instead of failing with
  // EINTR.
  action.sa_flags = SA_RESTART;
  for (std::size_t i = 0; i < kTerminationSignals.size(); ++i) {
    ::sigaction(kTerminationSignals[i], &action, &gPrevious[i]);
  }
}

TerminationWatch::~TerminationWatch() {
  // A failed pipe2 installed nothing, so there is nothing to restore.
  if (notifier_ == nullptr) return;
  for (std::size_t i = 0; i < kTerminationSignals.size(); ++i) {
    ::sigaction(kTerminationSignals[i], &gPrevious[i], nullptr);
  }
  // Handlers are restored first and the descriptor cleared next, so no handler of this watch
  // writes to a pipe that is being closed.
  gWakeWrite.store(-1);
  ::close(pipe_[0]);
  ::close(pipe_[1]);
}

void TerminationWatch::OnReadable() {
  char bytes[16];
  // Reads until the non-blocking pipe is empty, so several signals that arrive before the event
  // loop wakes lead to a single callback.
  while (::read(pipe_[0], bytes, sizeof bytes) > 0) {
  }
  if (onTerminate_) onTerminate_();
}

}  // namespace velmo
