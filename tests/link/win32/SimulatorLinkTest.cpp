// The Windows link against the simulated scanner, reached through a COM port
// that Wine maps onto the simulator's line. The port's name comes from the
// variable VELMO_SIM_PORT; without it there is no line and the suite is skipped.
#include <gtest/gtest.h>

#include <cstdlib>

#include "Frame.h"
#include "Recorder.h"
#include "RQSerialPort.h"

namespace velmo::test {
namespace {

std::size_t Count(const std::vector<TracedFrame>& frames, TraceDirection direction) {
  std::size_t count = 0;
  for (const TracedFrame& frame : frames) count += frame.direction == direction;
  return count;
}

std::size_t Count(const std::vector<SessionNotification>& notes, Note note) {
  std::size_t count = 0;
  for (const SessionNotification& n : notes) count += n.notification.note == note;
  return count;
}

class SimulatorLinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* port = std::getenv("VELMO_SIM_PORT");
    if (!port || !*port) GTEST_SKIP() << "VELMO_SIM_PORT names no simulator's port";
    port_ = port;
    speeds.callSpeedFactor = 0;
    speeds.frameSpeedFactor = 0;
    setup_.modules = &modules_;
    setup_.documentKind = DocumentKind::Host;
    setup_.operation = Operation::Upgrade;
    machine.HandOver(setup_);
  }

  std::string port_;
  std::vector<ModuleEntry> modules_;
  SessionSetup setup_;
  SpeedFactors speeds;
  SessionMachine machine;
  Recorder recorder;
  RQSerialPort link{machine, speeds, recorder.Sink(), recorder.Trace()};
};

TEST_F(SimulatorLinkTest, HandshakeIsAnsweredAndTheExchangeGoesOn) {
  const OpenResult open = link.OpenPort(port_, kNormalBaud);
  ASSERT_TRUE(open.ok) << open.reason;
  machine.BeginHandshake();
  ASSERT_TRUE(link.StartMonitor(1));
  link.RequestSend(frames::Handshake());
  ASSERT_TRUE(recorder.WaitFor([](const Recorder& r) { return Count(r.frames(), TraceDirection::Received) >= 3; }));
  link.HaltMonitor();
  EXPECT_EQ(Count(recorder.Notes(), Note::LinkLost), 0u);
}

}  // namespace
}  // namespace velmo::test
