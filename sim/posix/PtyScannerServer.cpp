#include "PtyScannerServer.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "PseudoTerminal.h"
#include "SimError.h"

namespace velmo {
namespace {

constexpr std::size_t kReadChunk = 4096;
// The hang-up fault waits for the tool to read the last answer: at least the
// settle time (the bytes reach the tool's queue), at most the grace on top.
constexpr auto kHangUpSettle = std::chrono::milliseconds(20);
constexpr auto kHangUpGrace = std::chrono::seconds(1);
constexpr auto kHangUpCheck = std::chrono::milliseconds(10);

// Milliseconds until `at`, rounded up so the wait never ends before the event is due.
int PollTimeout(std::optional<SimTime> at) {
  if (!at) return -1;
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(*at - SimClock::now()).count();
  return left <= 0 ? 0 : static_cast<int>(std::min<long long>(left, 24LL * 3600 * 1000));
}

void SetNonBlocking(int fd) {
  const int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0 || fcntl(fd, F_SETFD, FD_CLOEXEC) != 0) {
    throw SimError(std::string("self-pipe: fcntl() failed: ") + std::strerror(errno));
  }
}

}  // namespace

struct PtyScannerServer::Impl {
  Impl(ScannerOptions options, ServerHooks serverHooks) : model(std::move(options)), hooks(std::move(serverHooks)) {}

  void Run();
  bool ReadFromTool();  // false when the line failed
  bool WriteToTool();   // false when the line failed
  void Fail(const std::string& cause);

  mutable std::mutex mutex;
  mutable std::condition_variable changed;
  ScannerModel model;    // guarded by mutex
  std::string failure;   // guarded by mutex
  bool running = false;  // guarded by mutex: the serving thread is at work

  ServerHooks hooks;
  PseudoTerminal pty;
  std::string devicePath;
  int wakeRead = -1;
  int wakeWrite = -1;
  std::atomic<bool> stopRequested{false};
  std::thread thread;

  // Used by the serving thread only.
  std::vector<std::uint8_t> outgoing;
  std::size_t framesReported = 0;
  std::uint64_t sessionsReported = 0;
};

void PtyScannerServer::Impl::Fail(const std::string& cause) {
  std::lock_guard lock(mutex);
  failure = cause;
}

bool PtyScannerServer::Impl::ReadFromTool() {
  std::vector<std::uint8_t> bytes;
  std::uint8_t chunk[kReadChunk];
  for (;;) {
    const ssize_t n = read(pty.Master(), chunk, sizeof chunk);
    if (n > 0) {
      bytes.insert(bytes.end(), chunk, chunk + n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    Fail(n == 0 ? "the pseudo-terminal was closed" : std::string("read() failed: ") + std::strerror(errno));
    return false;
  }
  if (bytes.empty()) return true;
  pty.ClearExclusiveUse();

  std::vector<ReceivedFrame> fresh;
  bool sessionClosed = false;
  {
    std::lock_guard lock(mutex);
    model.Receive(bytes, SimClock::now());
    const auto& received = model.Received();
    if (hooks.onFrame) fresh.assign(received.begin() + static_cast<std::ptrdiff_t>(framesReported), received.end());
    framesReported = received.size();
    if (!hooks.keepFrameLog) {
      model.ForgetReceived();
      framesReported = 0;
    }
    sessionClosed = model.ChangingSessionsEnded() != sessionsReported;
    sessionsReported = model.ChangingSessionsEnded();
  }
  changed.notify_all();
  for (const ReceivedFrame& frame : fresh) hooks.onFrame(frame);
  if (sessionClosed && hooks.onSessionEnded) hooks.onSessionEnded();
  return true;
}

bool PtyScannerServer::Impl::WriteToTool() {
  while (!outgoing.empty()) {
    const ssize_t n = write(pty.Master(), outgoing.data(), outgoing.size());
    if (n > 0) {
      outgoing.erase(outgoing.begin(), outgoing.begin() + n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;  // the rest when poll says there is room
    Fail(std::string("write() failed: ") + std::strerror(errno));
    return false;
  }
  return true;
}

void PtyScannerServer::Impl::Run() {
  bool hangUpDue = false;
  std::optional<SimTime> hangUpFrom;
  bool asked = false;  // the loop ends on a stop request rather than by itself
  for (;;) {
    std::optional<SimTime> next;
    {
      std::lock_guard lock(mutex);
      for (LineEvent& event : model.TakeDue(SimClock::now())) {
        if (event.hangUp) hangUpDue = true;
        outgoing.insert(outgoing.end(), event.bytes.begin(), event.bytes.end());
      }
      next = model.NextEventTime();
    }
    if (!WriteToTool()) break;
    if (hangUpDue && outgoing.empty()) {
      // Closing the line discards what the tool has not read yet, so the last
      // answer is left time to be read, as it would be on a real cable.
      const SimTime now = SimClock::now();
      if (!hangUpFrom) hangUpFrom = now + kHangUpSettle;
      if (now >= *hangUpFrom && (pty.UnreadByTool() == 0 || now >= *hangUpFrom + kHangUpGrace)) {
        pty.Close();
        break;
      }
      next = now + kHangUpCheck;
    }

    pollfd fds[2] = {{wakeRead, POLLIN, 0},
                     {pty.Master(), static_cast<short>(POLLIN | (outgoing.empty() ? 0 : POLLOUT)), 0}};
    const int ready = poll(fds, 2, PollTimeout(next));
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) {
      Fail(std::string("poll() failed: ") + std::strerror(errno));
      break;
    }
    if (stopRequested.load()) {
      asked = true;
      break;
    }
    if ((fds[1].revents & POLLIN) != 0) {
      if (!ReadFromTool()) break;
    } else if ((fds[1].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
      // Cannot happen while the server holds the other end; stop rather than spin on it.
      Fail("the pseudo-terminal reported a hang-up");
      break;
    }
  }
  // Before Serving() turns false, so a caller that saw it false has seen the hook run.
  if (!asked && hooks.onStopped) hooks.onStopped();
  {
    std::lock_guard lock(mutex);
    running = false;
  }
  changed.notify_all();
}

PtyScannerServer::PtyScannerServer(ScannerOptions options, ServerHooks hooks)
    : impl_(std::make_unique<Impl>(std::move(options), std::move(hooks))) {}

PtyScannerServer::~PtyScannerServer() { Stop(); }

void PtyScannerServer::Start() {
  if (impl_->thread.joinable() || impl_->wakeRead >= 0) throw SimError("the server was started already");
  impl_->pty = PseudoTerminal::Open();
  impl_->devicePath = impl_->pty.DevicePath();
  int wake[2];
  if (pipe(wake) != 0) throw SimError(std::string("self-pipe: pipe() failed: ") + std::strerror(errno));
  impl_->wakeRead = wake[0];
  impl_->wakeWrite = wake[1];
  SetNonBlocking(impl_->wakeRead);
  SetNonBlocking(impl_->wakeWrite);
  {
    std::lock_guard lock(impl_->mutex);
    impl_->running = true;
  }
  impl_->thread = std::thread([impl = impl_.get()] { impl->Run(); });
}

void PtyScannerServer::Stop() {
  if (impl_->thread.joinable()) {
    impl_->stopRequested.store(true);
    const std::uint8_t wake = 1;
    // A full pipe already holds a wake-up.
    [[maybe_unused]] const ssize_t ignored = write(impl_->wakeWrite, &wake, 1);
    impl_->thread.join();
  }
  impl_->pty.Close();
  for (int* fd : {&impl_->wakeRead, &impl_->wakeWrite}) {
    if (*fd >= 0) close(std::exchange(*fd, -1));
  }
}

const std::string& PtyScannerServer::DevicePath() const { return impl_->devicePath; }

bool PtyScannerServer::Serving() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->running;
}

std::string PtyScannerServer::Failure() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->failure;
}

std::vector<ReceivedFrame> PtyScannerServer::Received() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->model.Received();
}

std::vector<std::uint8_t> PtyScannerServer::ReadMemory(int target, std::uint32_t address, std::size_t length) const {
  std::lock_guard lock(impl_->mutex);
  return impl_->model.ReadMemory(target, address, length);
}

void PtyScannerServer::WriteMemory(int target, std::uint32_t address, std::span<const std::uint8_t> bytes) {
  std::lock_guard lock(impl_->mutex);
  impl_->model.Memory(target).Store(address, bytes);
}

TargetMemories PtyScannerServer::MemorySnapshot() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->model.Memories();
}

void PtyScannerServer::LoadMemory(TargetMemories memories) {
  std::lock_guard lock(impl_->mutex);
  impl_->model.LoadMemories(std::move(memories));
}

bool PtyScannerServer::WaitFor(const std::function<bool(const ScannerModel&)>& condition,
                               std::chrono::milliseconds timeout) const {
  std::unique_lock lock(impl_->mutex);
  impl_->changed.wait_for(lock, timeout, [&] { return condition(impl_->model) || !impl_->running; });
  return condition(impl_->model);
}

bool PtyScannerServer::WaitForFrames(std::size_t count, std::chrono::milliseconds timeout) const {
  return WaitFor([count](const ScannerModel& model) { return model.Received().size() >= count; }, timeout);
}

}  // namespace velmo
