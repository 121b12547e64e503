#pragma once
// The operating system's side of the port: open and configure, wait, and the
// plain byte operations. One implementation per OS (posix/, win32/), chosen by
// CMake; RQSerialPort holds the protocol-neutral logic on top of it.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "SerialLink.h"

namespace velmo {

struct WaitResult {
  bool wake = false;    // the wake channel was signalled
  bool input = false;   // the port has input to read (or an end of file)
  bool output = false;  // the port takes more output
  bool hangUp = false;  // the device hung up or reports an error
  int error = 0;        // the wait itself failed: the system error number
};

// What a wait watches on the port besides the wake channel.
struct WaitFor {
  bool input = false;   // input to read
  bool output = false;  // room for more output
};
inline constexpr int kWaitForever = -1;

struct IoResult {
  std::size_t count = 0;    // bytes moved, or queued for QueuedInput
  bool wouldBlock = false;  // nothing can move now; wait and try again
  bool hangUp = false;      // end of file, or the device is gone
  int error = 0;            // any other failure: the system error number
};

class PortDevice {
 public:
  PortDevice();
  ~PortDevice();
  PortDevice(const PortDevice&) = delete;
  PortDevice& operator=(const PortDevice&) = delete;

  // Opens `path` for exclusive use, raw 8N1 at `baud` with no flow control,
  // and purges it. Closes the previous device first.
  OpenResult Open(const std::string& path, int baud);
  void Close();
  bool IsOpen() const;

  // Blocks until the wake channel is signalled, or the port has what `watch`
  // asks for, or `timeoutMs` passes (kWaitForever: never).
  WaitResult Wait(WaitFor watch, int timeoutMs);
  // Signals the wake channel; safe from any thread.
  void Wake();
  // Empties the wake channel after a wait reported it.
  void ClearWake();

  IoResult QueuedInput();
  IoResult Read(std::span<std::uint8_t> out);
  IoResult Write(std::span<const std::uint8_t> data);
  // Discards unread input; output already written still goes out.
  bool Purge();

 private:
  struct Native;
  std::unique_ptr<Native> native_;
};

}  // namespace velmo
