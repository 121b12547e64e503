#pragma once
// The link to the scanner: the port and the monitor thread that waits for a
// complete reply, hands it to the session machine, sleeps the pause the machine
// chose, sends its next frame and posts its notifications. It decides nothing
// about the protocol.
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <span>
#include <string>
#include <thread>

#include "PortDevice.h"
#include "SerialLink.h"
#include "SessionMachine.h"
#include "SpeedFactors.h"

namespace velmo {

class RQSerialPort final : public SerialLink {
 public:
  RQSerialPort(SessionMachine& machine, const SpeedFactors& speeds, NotificationSink sink, TraceSink trace = {});
  ~RQSerialPort() override;
  RQSerialPort(const RQSerialPort&) = delete;
  RQSerialPort& operator=(const RQSerialPort&) = delete;

  // Halts a running monitor first: the port is never touched by two threads.
  OpenResult OpenPort(const std::string& devicePath, int baud) override;
  bool StartMonitor(std::uint64_t session) override;
  void HaltMonitor() override;
  void RequestSend(const Frame& frame) override;
  void ClosePort() override;
  std::uint32_t AddTick() override;
  void ResetTicks() override;

 private:
  // Everything below runs on the monitor thread only.
  void MonitorThread(std::uint64_t session);
  void ReceiveInput();
  void Discard();
  void ReadFailed(const IoResult& result);
  void HandleCompleteReply();
  // A wake-up seen by any wait is left for the monitor loop to serve.
  void NoteWake(const WaitResult& event);
  void TakeSendRequest();
  bool Sleep(Pause pause);
  std::size_t SendFrame(const Frame& frame);
  void LinkLost(int error);
  void Post(const NoteList& notes);
  void Post(const Notification& notification);
  bool Stopping() const { return stop_.load(std::memory_order_acquire); }

  SessionMachine& machine_;
  const SpeedFactors& speeds_;
  NotificationSink sink_;
  TraceSink trace_;
  PortDevice device_;
  std::thread monitor_;
  std::atomic<bool> stop_{false};
  std::atomic<std::uint32_t> tickCount_{0};

  // The front end's send request: one slot, the frame travels with it.
  std::mutex requestLock_;
  bool requestPending_ = false;
  Frame requestFrame_;

  // State of the running monitor thread.
  std::uint64_t session_ = 0;
  std::size_t replyLength_ = 0;  // of the last frame sent
  std::size_t received_ = 0;     // reply bytes read since that send
  bool overLong_ = false;        // more bytes came than the reply holds: ignore input until the next send
  bool linkLost_ = false;
  bool watchInput_ = true;    // false after a failed read, until the next send
  bool wakePending_ = false;  // a wake-up consumed inside a pause or a write, not yet served
  std::array<std::uint8_t, 2 * kMaxFrame> replyBuffer_{};
  std::array<std::uint8_t, kMaxFrame> discardBuffer_{};
};

}  // namespace velmo
