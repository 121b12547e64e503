#include "RQSerialPort.h"

#include <algorithm>
#include <chrono>
#include <system_error>
#include <utility>

#include "DebugLog.h"

namespace velmo {

// How the monitor meets the exact-length rule without spinning: poll reports
// input for as long as bytes sit in the queue, so the monitor never leaves them
// there. It reads whatever is queued into its reply buffer and handles the
// reply once exactly replyLength bytes have arrived since the last send. Bytes
// beyond that mark the reply over-long: they and everything after them are read
// and dropped, and nothing is handled until the next send purges the line.

RQSerialPort::RQSerialPort(SessionMachine& machine, const SpeedFactors& speeds, NotificationSink sink, TraceSink trace)
    : machine_(machine), speeds_(speeds), sink_(std::move(sink)), trace_(std::move(trace)) {}

RQSerialPort::~RQSerialPort() {
  HaltMonitor();
  ClosePort();
  DebugLog("Thread ended\n");
}

OpenResult RQSerialPort::OpenPort(const std::string& devicePath, int baud) {
  HaltMonitor();
  return device_.Open(devicePath, baud);
}

void RQSerialPort::ClosePort() {
  HaltMonitor();
  device_.Close();
}

bool RQSerialPort::StartMonitor(std::uint64_t session) {
  if (monitor_.joinable()) HaltMonitor();
  stop_.store(false, std::memory_order_release);
  session_ = session;
  replyLength_ = 0;
  received_ = 0;
  overLong_ = false;
  linkLost_ = false;
  watchInput_ = true;
  wakePending_ = false;
  {
    // An offer meant for the previous session must not reach the new one.
    std::lock_guard guard(requestLock_);
    requestPending_ = false;
  }
  device_.ClearWake();
  try {
    monitor_ = std::thread(&RQSerialPort::MonitorThread, this, session);
  } catch (const std::system_error&) {
    return false;
  }
  DebugLog("Thread started\n");
  return true;
}

void RQSerialPort::HaltMonitor() {
  DebugLog("Thread suspended\n");
  if (!monitor_.joinable()) return;
  stop_.store(true, std::memory_order_release);
  if (monitor_.get_id() == std::this_thread::get_id()) return;  // a sink halting its own thread: it ends by itself
  device_.Wake();
  monitor_.join();
}

void RQSerialPort::RequestSend(const Frame& frame) {
  {
    std::lock_guard guard(requestLock_);
    requestFrame_ = frame;
    requestPending_ = true;
  }
  device_.Wake();
}

std::uint32_t RQSerialPort::AddTick() { return tickCount_.fetch_add(1, std::memory_order_relaxed) + 1; }

void RQSerialPort::ResetTicks() { tickCount_.store(0, std::memory_order_relaxed); }

void RQSerialPort::MonitorThread(std::uint64_t session) {
  DebugLog("Monitor of session %llu running\n", static_cast<unsigned long long>(session));
  if (device_.IsOpen()) device_.Purge();
  while (!Stopping()) {
    if (wakePending_) {
      wakePending_ = false;
      TakeSendRequest();
      continue;
    }
    const bool watchPort = device_.IsOpen() && !linkLost_ && watchInput_;
    WaitResult event = device_.Wait({.input = watchPort}, kWaitForever);
    if (Stopping()) break;
    if (event.error) {
      LinkLost(event.error);
      break;
    }
    NoteWake(event);
    if (event.input) ReceiveInput();
    if (event.hangUp) LinkLost(0);
  }
}

void RQSerialPort::ReceiveInput() {
  IoResult queued = device_.QueuedInput();
  if (queued.error || queued.hangUp) return ReadFailed(queued);
  // Input reported with nothing queued is an end of file; Discard's read shows it.
  if (overLong_ || queued.count == 0 || queued.count > replyLength_ - received_) {
    if (!overLong_ && queued.count != 0) DebugLog("Over-long reply ignored until the next send\n");
    overLong_ = overLong_ || queued.count != 0;
    return Discard();
  }
  IoResult read = device_.Read({replyBuffer_.data() + received_, queued.count});
  if (read.count == 0) {
    if (!read.wouldBlock) ReadFailed(read);
    return;
  }
  received_ += read.count;
  if (received_ < replyLength_) {
    DebugLog("Reply %zu of %zu bytes\n", received_, replyLength_);
    return;
  }
  HandleCompleteReply();
}

void RQSerialPort::Discard() {
  while (!Stopping()) {
    IoResult read = device_.Read(discardBuffer_);
    if (read.count != 0) continue;
    if (!read.wouldBlock) ReadFailed(read);
    return;
  }
}

void RQSerialPort::ReadFailed(const IoResult& result) {
  if (result.hangUp) return LinkLost(0);  // the device is gone: the front end says unplugged
  // Polling on would report the same failure at once; the next send starts afresh.
  watchInput_ = false;
  Post(Notification::PortFailure(Note::ReadError, static_cast<std::uint32_t>(result.error)));
}

void RQSerialPort::HandleCompleteReply() {
  ResetTicks();
  received_ = 0;
  const std::span<const std::uint8_t> reply(replyBuffer_.data(), replyLength_);
  if (trace_) trace_(TraceDirection::Received, reply, machine_.ProtocolState());
  if (Stopping()) return;
  const Step step = machine_.HandleReply(reply);
  Post(step.before);
  if (!Sleep(step.pause)) return;
  if (step.send) SendFrame(machine_.Outgoing());
  Post(step.after);
}

void RQSerialPort::NoteWake(const WaitResult& event) {
  if (!event.wake) return;
  device_.ClearWake();
  wakePending_ = true;
}

void RQSerialPort::TakeSendRequest() {
  Frame frame;
  {
    std::lock_guard guard(requestLock_);
    if (!requestPending_) return;
    requestPending_ = false;
    frame = requestFrame_;
  }
  // Only the handshake comes from outside. An offer made just before its answer
  // arrived would purge the machine's next frame, so it is dropped.
  if (machine_.AwaitingHandshake()) SendFrame(frame);
}

bool RQSerialPort::Sleep(Pause pause) {
  int milliseconds = 0;
  if (pause == Pause::Call) milliseconds = speeds_.callSpeedFactor.load(std::memory_order_relaxed);
  if (pause == Pause::Frame) milliseconds = speeds_.frameSpeedFactor.load(std::memory_order_relaxed);
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
  while (!Stopping()) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return true;
    // A wait on the wake channel alone: a stop ends the pause at once.
    WaitResult event = device_.Wait({}, static_cast<int>(left.count()));
    if (event.error) return true;
    NoteWake(event);
  }
  return false;
}

std::size_t RQSerialPort::SendFrame(const Frame& frame) {
  if (Stopping() || linkLost_ || !device_.IsOpen()) return 0;
  device_.Purge();
  replyLength_ = std::min(frame.replyLength, replyBuffer_.size());
  received_ = 0;
  overLong_ = false;
  watchInput_ = true;
  const std::span<const std::uint8_t> bytes = frame.View();
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    IoResult write = device_.Write(bytes.subspan(sent));
    if (write.count != 0) {
      sent += write.count;
      continue;
    }
    if (!write.wouldBlock) {
      if (write.hangUp) {
        LinkLost(0);
      } else {
        Post(Notification::PortFailure(Note::WriteError, static_cast<std::uint32_t>(write.error)));
      }
      return sent;
    }
    WaitResult event = device_.Wait({.output = true}, kWaitForever);
    NoteWake(event);
    if (Stopping()) return sent;
    if (event.hangUp) {
      LinkLost(0);
      return sent;
    }
    if (event.error) {
      Post(Notification::PortFailure(Note::WriteError, static_cast<std::uint32_t>(event.error)));
      return sent;
    }
  }
  if (trace_) trace_(TraceDirection::Sent, bytes, machine_.ProtocolState());
  return sent;
}

void RQSerialPort::LinkLost(int error) {
  if (linkLost_) return;
  linkLost_ = true;
  DebugLog("Link lost (error %d)\n", error);
  Post(Notification::PortFailure(Note::LinkLost, static_cast<std::uint32_t>(error)));
}

void RQSerialPort::Post(const NoteList& notes) {
  for (const Notification& note : notes) {
    if (Stopping() || !sink_) return;
    sink_(SessionNotification{session_, note});
  }
}

void RQSerialPort::Post(const Notification& notification) {
  if (Stopping() || !sink_) return;
  sink_(SessionNotification{session_, notification});
}

}  // namespace velmo
