#pragma once
// A simulated scanner behind a pseudo-terminal, served on a thread of its own.
// The tool opens DevicePath() as it would open a serial port. Every accessor is
// thread-safe: it takes a snapshot of the model under the server's lock.
//
//   PtyScannerServer server(options);
//   server.Start();
//   ... the tool opens server.DevicePath() ...
//   server.WaitForFrames(5, 5s);
//   server.Received(); server.ReadMemory(1, 0x3FE00, 256);
//   server.Stop();
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "ScannerModel.h"
#include "ScannerOptions.h"

namespace velmo {

struct ServerHooks {
  // All run on the server thread without its lock held; they may call the
  // accessors of the server but not Stop().
  std::function<void(const ReceivedFrame&)> onFrame;  // every frame and handshake word received
  std::function<void()> onSessionEnded;               // a session that changed a memory has ended
  std::function<void()> onStopped;                    // the server stopped by itself: hang-up fault or failure
  // A long-running unit forgets each frame once the hooks have seen it, so
  // its memory does not grow with every upgrade; tests keep the whole log.
  bool keepFrameLog = true;
};

class PtyScannerServer {
 public:
  explicit PtyScannerServer(ScannerOptions options = {}, ServerHooks hooks = {});
  ~PtyScannerServer();  // stops
  PtyScannerServer(const PtyScannerServer&) = delete;
  PtyScannerServer& operator=(const PtyScannerServer&) = delete;

  // Opens the pseudo-terminal and starts serving; SimError names the step that failed.
  void Start();
  // Stops serving at once and closes the pseudo-terminal (the tool sees a
  // hang-up). Safe to call twice; the frames and memories stay readable.
  void Stop();
  // The path the tool opens, e.g. /dev/pts/3; empty before Start.
  const std::string& DevicePath() const;
  // False once stopped, hung up by the fault, or failed.
  bool Serving() const;
  // Why the server stopped by itself on an error; empty otherwise.
  std::string Failure() const;

  std::vector<ReceivedFrame> Received() const;
  std::vector<std::uint8_t> ReadMemory(int target, std::uint32_t address, std::size_t length) const;
  // Puts bytes into a memory as they are, e.g. to prepare a rehearsal.
  void WriteMemory(int target, std::uint32_t address, std::span<const std::uint8_t> bytes);
  TargetMemories MemorySnapshot() const;
  void LoadMemory(TargetMemories memories);

  // Waits until `condition` holds for the model, re-testing it whenever the
  // model changes; false when the timeout passes first or the server stopped
  // without it holding.
  bool WaitFor(const std::function<bool(const ScannerModel&)>& condition, std::chrono::milliseconds timeout) const;
  bool WaitForFrames(std::size_t count, std::chrono::milliseconds timeout) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace velmo
