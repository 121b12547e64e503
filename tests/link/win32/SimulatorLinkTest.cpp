// The Windows link against the simulated scanner, which Wine shows as the COM
// port named by VELMO_SIM_PORT. Each suite needs the simulator started with its
// own faults (tests/link/CMakeLists.txt); the Wine-specific part is that the
// comm event keeps firing while bytes are queued.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "Frame.h"
#include "Recorder.h"
#include "RQSerialPort.h"

namespace velmo::test {
namespace {

std::size_t Count(const std::vector<TracedFrame>& frames, TraceDirection direction) {
  return static_cast<std::size_t>(
      std::ranges::count_if(frames, [&](const TracedFrame& frame) { return frame.direction == direction; }));
}

std::size_t Count(const std::vector<SessionNotification>& notes, Note note) {
  return static_cast<std::size_t>(
      std::ranges::count_if(notes, [&](const SessionNotification& n) { return n.notification.note == note; }));
}

bool HasLine(const std::vector<std::string>& lines, std::string_view text) {
  return std::ranges::any_of(lines, [&](const std::string& line) { return line.find(text) != std::string::npos; });
}

class SimulatorLink : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* port = std::getenv("VELMO_SIM_PORT");
    ASSERT_TRUE(port && *port) << "VELMO_SIM_PORT names no simulator's port";
    speeds.callSpeedFactor = 0;
    speeds.frameSpeedFactor = 0;
    setup_.modules = std::make_shared<const std::vector<ModuleEntry>>();
    setup_.documentKind = DocumentKind::Host;
    setup_.operation = Operation::Upgrade;
    machine.HandOver(setup_);
    SetDebugLog(recorder.Log());
    const OpenResult open = link.OpenPort(port, kNormalBaud);
    ASSERT_TRUE(open.ok) << open.reason;
    machine.BeginHandshake();
    ASSERT_TRUE(link.StartMonitor(1));
  }
  void TearDown() override {
    link.HaltMonitor();
    if (HasFailure())
      for (const std::string& line : recorder.LogLines()) std::printf("log: %s", line.c_str());
    SetDebugLog({});
  }

  // Offers the handshake as the window's timer does, until a reply is handled:
  // the simulator drops what a halted session left half sent only after a while.
  bool Handshake() {
    for (int tick = 0; tick < 50; ++tick) {
      link.RequestSend(frames::Handshake());
      if (recorder.WaitFor([](const Recorder& r) { return Count(r.frames(), TraceDirection::Received) > 0; },
                           std::chrono::milliseconds(200)))
        return true;
    }
    return false;
  }

  bool WaitForReplies(std::size_t count) {
    return recorder.WaitFor([&](const Recorder& r) { return Count(r.frames(), TraceDirection::Received) >= count; });
  }

  SessionSetup setup_;
  SpeedFactors speeds;
  SessionMachine machine;
  Recorder recorder;
  RQSerialPort link{machine, speeds, recorder.Sink(), recorder.Trace()};
};

// Simulator: every reply in pieces of one byte.
using RepliesInPieces = SimulatorLink;

TEST_F(RepliesInPieces, EachIsHandledOnceWhenWhole) {
  ASSERT_TRUE(Handshake());
  ASSERT_TRUE(WaitForReplies(3));
  link.HaltMonitor();
  EXPECT_TRUE(HasLine(recorder.LogLines(), "Reply 1 of "));
  for (const TracedFrame& frame : recorder.Frames()) EXPECT_FALSE(frame.bytes.empty());
  const std::vector<TracedFrame> frames = recorder.Frames();
  const auto answer = std::ranges::find(frames, TraceDirection::Received, &TracedFrame::direction);
  EXPECT_EQ(answer->bytes, (std::vector<std::uint8_t>{'O', 'K'}));
  EXPECT_EQ(Count(recorder.Notes(), Note::LinkLost) + Count(recorder.Notes(), Note::ReadError), 0u);
}

TEST_F(RepliesInPieces, HaltEndsAPauseAndNothingFollows) {
  speeds.callSpeedFactor = 600'000;  // the pause after the handshake's answer would last ten minutes
  ASSERT_TRUE(Handshake());
  link.HaltMonitor();
  const std::size_t frames = recorder.Frames().size();
  const std::size_t notes = recorder.Notes().size();
  link.RequestSend(frames::Handshake());  // no monitor is left to take it
  EXPECT_EQ(recorder.Frames().size(), frames);
  EXPECT_EQ(recorder.Notes().size(), notes);
}

TEST_F(RepliesInPieces, AFailedOpenSaysWhyAndLeavesTheLinkReadyForTheNext) {
  link.HaltMonitor();
  const std::string simulator = std::getenv("VELMO_SIM_PORT");
  struct Case {
    std::string port;
    int baud;
    std::string reason;  // how it begins
  };
  const Case cases[] = {
      {"COM42", kNormalBaud, "No such port: COM42. "},
      {"NUL", kNormalBaud, "Not a serial port: NUL. "},
      {simulator, 12345, "The bit rate 12345 is not supported by this port"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.port);
    const OpenResult failed = link.OpenPort(c.port, c.baud);
    EXPECT_FALSE(failed.ok);
    EXPECT_EQ(failed.reason.rfind(c.reason, 0), 0u) << failed.reason;
  }
  const OpenResult open = link.OpenPort(simulator, kQuickBaud);
  ASSERT_TRUE(open.ok) << open.reason;
  machine.BeginHandshake();
  ASSERT_TRUE(link.StartMonitor(2));
  ASSERT_TRUE(Handshake());
}

// Simulator: one byte more than asked for in the reply to the first frame after the handshake.
using OverLongReply = SimulatorLink;

TEST_F(OverLongReply, IsNeverHandledAndANewSessionStartsAfresh) {
  ASSERT_TRUE(Handshake());
  ASSERT_TRUE(recorder.WaitFor([](const Recorder& r) { return HasLine(r.log(), "Over-long reply ignored"); }));
  EXPECT_EQ(Count(recorder.Frames(), TraceDirection::Received), 1u);  // the handshake's answer alone
  link.HaltMonitor();
  machine.BeginHandshake();
  ASSERT_TRUE(link.StartMonitor(2));
  recorder.Clear();
  ASSERT_TRUE(Handshake());
  const std::vector<SessionNotification> notes = recorder.Notes();
  EXPECT_EQ(Count(notes, Note::LinkLost) + Count(notes, Note::ReadError), 0u);
}

// Simulator: closes the line for good after answering the handshake.
using HungUpLine = SimulatorLink;

TEST_F(HungUpLine, EndsTheLinkOnceLikeAnUnpluggedAdapter) {
  ASSERT_TRUE(Handshake());
  ASSERT_TRUE(recorder.WaitFor([](const Recorder& r) { return Count(r.notes(), Note::LinkLost) == 1; }));
  link.HaltMonitor();
  const std::vector<SessionNotification> notes = recorder.Notes();
  EXPECT_EQ(Count(notes, Note::LinkLost), 1u);
  EXPECT_EQ(Count(notes, Note::ReadError) + Count(notes, Note::WriteError), 0u);
  EXPECT_EQ(notes.back().notification.SystemError(), 0u);  // no system error: the line ended
}

}  // namespace
}  // namespace velmo::test
