#pragma once
// A link on one end of a pseudo-terminal and the test as the scanner on the
// other, with what the monitor hands out recorded.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Frame.h"
#include "PtyPeer.h"
#include "RQSerialPort.h"
#include "Recorder.h"

namespace velmo::test {

inline Bytes FrameBytes(const Frame& frame) { return {frame.View().begin(), frame.View().end()}; }

inline const Bytes kAcceptedReply = {0, 0, velmo::kAccepted};

inline std::size_t Count(const std::vector<TracedFrame>& frames, TraceDirection direction) {
  return static_cast<std::size_t>(
      std::ranges::count_if(frames, [&](const TracedFrame& frame) { return frame.direction == direction; }));
}

inline std::size_t Count(const std::vector<SessionNotification>& notes, Note note) {
  return static_cast<std::size_t>(
      std::ranges::count_if(notes, [&](const SessionNotification& n) { return n.notification.note == note; }));
}

inline bool HasLine(const std::vector<std::string>& lines, std::string_view text) {
  return std::ranges::any_of(lines, [&](const std::string& line) { return line.find(text) != std::string::npos; });
}

class MonitorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    speeds.callSpeedFactor = 0;
    speeds.frameSpeedFactor = 0;
    machine.HandOver(SetupFor(DocumentKind::Host));
    SetDebugLog(recorder.Log());
  }
  void TearDown() override {
    link.reset();
    SetDebugLog({});
  }

  static SessionSetup SetupFor(DocumentKind kind) {
    SessionSetup setup;
    setup.modules = std::make_shared<const std::vector<ModuleEntry>>();
    setup.documentKind = kind;
    setup.operation = Operation::Upgrade;
    return setup;
  }

  void StartSession(std::uint64_t session) {
    OpenResult open = link->OpenPort(peer.Path(), kNormalBaud);
    ASSERT_TRUE(open.ok) << open.reason;
    ASSERT_TRUE(link->StartMonitor(session));
  }
  void OfferHandshake() {
    link->RequestSend(frames::Handshake());
    ASSERT_EQ(peer.Read(7), ToBytes("ZADUDUD"));
  }
  // Answers the handshake so that the machine enters a call pause it will not leave by itself.
  void EnterLongPause() {
    speeds.callSpeedFactor = 600'000;
    StartSession(1);
    OfferHandshake();
    peer.Write("OK");
    ASSERT_TRUE(recorder.WaitFor([](const Recorder& r) { return Count(r.frames(), TraceDirection::Received) == 1; }));
  }
  // Runs `halt` on another thread and tells whether it came back in good time.
  static bool ReturnsPromptly(std::function<void()> halt) {
    auto done = std::async(std::launch::async, std::move(halt));
    return done.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
  }

  SpeedFactors speeds;
  SessionMachine machine;
  Recorder recorder;
  PtyPeer peer;
  // Runs on the monitor thread right after each traced frame; set before StartSession.
  std::function<void(TraceDirection)> traceHook;
  std::unique_ptr<RQSerialPort> link = std::make_unique<RQSerialPort>(
      machine, speeds, recorder.Sink(),
      [this, record = recorder.Trace()](TraceDirection direction, std::span<const std::uint8_t> bytes, int state) {
        record(direction, bytes, state);
        if (traceHook) traceHook(direction);
      });
};

}  // namespace velmo::test
