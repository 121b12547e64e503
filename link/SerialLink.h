#pragma once
// What session control needs of the link. RQSerialPort is the real one; tests
// of the control may stand in a fake.
#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "Frame.h"
#include "Notification.h"

namespace velmo {

struct OpenResult {
  bool ok = false;
  std::string reason;  // the system's reason in words when the port did not open
};

// Called on the monitor thread; the front end queues it onto its own thread.
using NotificationSink = std::function<void(const SessionNotification&)>;

enum class TraceDirection { Sent, Received };
// Called on the monitor thread for every frame sent and every reply read, with the protocol state.
using TraceSink = std::function<void(TraceDirection, std::span<const std::uint8_t>, int protocolState)>;

class SerialLink {
 public:
  virtual ~SerialLink() = default;
  // Opens the device exclusively, raw 8N1 at `baud`; closes the previous port first.
  virtual OpenResult OpenPort(const std::string& devicePath, int baud) = 0;
  // A new monitor thread whose notifications carry `session`.
  virtual bool StartMonitor(std::uint64_t session) = 0;
  // Stop, wake, join: afterwards the thread posts, sends and reads nothing.
  virtual void HaltMonitor() = 0;
  // The monitor sends `frame` (the handshake word, offered by the timer) and awaits its reply.
  virtual void RequestSend(const Frame& frame) = 0;
  virtual void ClosePort() = 0;
  // Ticks of the handshake timer since the last complete reply.
  virtual std::uint32_t AddTick() = 0;  // returns the new count
  virtual void ResetTicks() = 0;
};

}  // namespace velmo
