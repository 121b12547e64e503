// The unit behind a real pseudo-terminal, talked to as the tool talks to it.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "ModelRig.h"
#include "PtyScannerServer.h"
#include "ScannerInfoBlock.h"
#include "ToolPort.h"

namespace velmo::test {
namespace {

class PtyAtToolRates : public testing::TestWithParam<int> {};

// The model's line rate is set to the port's baud, so bytes cross the pseudo-terminal at the rate
// the tool uses.
TEST_P(PtyAtToolRates, HandshakeAndFrames) {
  const int baud = GetParam();
  ScannerOptions options;
  options.lineRate = baud;
  PtyScannerServer server(options);
  server.Start();
  ToolPort port(server.DevicePath(), baud);

  // Exchange writes the bytes, then waits for exactly the given count: 2 for the handshake's OK, 3
  // for a short reply, and kDataReply for a block read.
  EXPECT_EQ(port.Exchange(ToBytes("ZADUDUD"), 2), ToBytes("OK"));
  EXPECT_EQ(port.Exchange(ToBytes(frames::SelectTarget(1)), 3), Accepted());
  EXPECT_EQ(port.Exchange(ToBytes(frames::SetAddress(kHostSectorAddress)), 3), Accepted());
  const Bytes host = port.Exchange(ToBytes(frames::ReadBlock()), kDataReply);
  ASSERT_EQ(host.size(), kDataReply);
  EXPECT_EQ(host[kStatusOffset], kAccepted);
  ScannerInfoBlock block;
  // The sector starts after the kShortReply header bytes of the data reply.
  block.StoreSector(Sector::Host, std::span<const std::uint8_t, kBlockSize>(host.data() + kShortReply, kBlockSize));
  EXPECT_TRUE(block.SeriesAccepted());

  EXPECT_EQ(port.Exchange(ToBytes(frames::SetAddress(0x20000)), 3), Accepted());
  EXPECT_EQ(port.Exchange(ToBytes(frames::WriteBlock(Pattern(1))), 3), Accepted());
  EXPECT_EQ(port.Exchange(ToBytes(frames::EndWrite()), 3), Accepted());
  // The server's own read confirms the write reached target 1 at 0x20000.
  EXPECT_EQ(server.ReadMemory(1, 0x20000, kBlockSize), PatternBytes(1));

  const std::vector<ReceivedFrame> received = server.Received();
  // There are seven frames: handshake, select, set address, read, set address, write and end
  // write, with the handshake logged as a frame of its own.
  ASSERT_EQ(received.size(), 7u);
  EXPECT_TRUE(received[0].handshake);
  EXPECT_EQ(received[6].bytes, ToBytes(frames::EndWrite()));
  server.Stop();
}

INSTANTIATE_TEST_SUITE_P(LineSettings, PtyAtToolRates, testing::Values(kNormalBaud, kQuickBaud));

TEST(PtyScannerServer, AnswersTheHandshakeAgainAfterTheSwitchRestart) {
  ScannerOptions options;
  options.switchRestart = 100ms;
  PtyScannerServer server(options);
  server.Start();
  ToolPort port(server.DevicePath(), kQuickBaud);
  port.Exchange(ToBytes("ZADUDUD"), 2);
  port.Exchange(ToBytes(frames::SelectTarget(2)), 3);
  port.Exchange(ToBytes(frames::SetAddress(kSwitchAddress)), 3);
  // The switch command gets no answer, so it is only written, not exchanged.
  port.Write(ToBytes(frames::SwitchCommand()));
  // As the tool's timer does: offer the word until it is answered.
  Bytes answer;
  int offers = 0;
  // Each offer waits 180 ms, longer than the 100 ms restart, so an answer should come within a few
  // offers; the limit of 50 bounds the loop at about 9 s.
  while (offers < 50 && answer != ToBytes("OK")) {
    port.Write(ToBytes("ZADUDUD"));
    ++offers;
    answer = port.Read(2, 180ms);
  }
  EXPECT_EQ(answer, ToBytes("OK"));
  EXPECT_GT(offers, 1) << "the first offer falls into the restart and is not heard";
}

TEST(PtyScannerServer, ToolCanReopenThePortBetweenSessions) {
  PtyScannerServer server;
  server.Start();
  // Each port closes at the end of its loop pass, and the next session opens the same device path
  // again.
  for (int session = 0; session < 3; ++session) {
    ToolPort port(server.DevicePath(), kNormalBaud);
    EXPECT_EQ(port.Exchange(ToBytes("ZADUDUD"), 2), ToBytes("OK")) << "session " << session;
  }
  EXPECT_TRUE(server.Serving());
}

TEST(PtyScannerServer, RepliesInPiecesArriveWhole) {
  ScannerOptions options;
  // A 259-byte data reply leaves in 37 pieces of 7 bytes with 1 ms pauses, and Exchange must
  // gather them all.
  options.faults.splitPieceBytes = 7;
  options.faults.splitPause = 1ms;
  PtyScannerServer server(options);
  server.Start();
  ToolPort port(server.DevicePath(), kQuickBaud);
  port.Exchange(ToBytes("ZADUDUD"), 2);
  port.Exchange(ToBytes(frames::SelectTarget(1)), 3);
  EXPECT_EQ(port.Exchange(ToBytes(frames::ReadBlock()), kDataReply).size(), kDataReply);
}

TEST(PtyScannerServer, HangUpFaultClosesTheLine) {
  ScannerOptions options;
  options.faults.hangUpAfterFrames = 1;
  std::atomic<bool> stoppedByItself{false};
  ServerHooks hooks;
  hooks.onStopped = [&] { stoppedByItself = true; };
  PtyScannerServer server(options, hooks);
  server.Start();
  ToolPort port(server.DevicePath(), kQuickBaud);
  port.Exchange(ToBytes("ZADUDUD"), 2);
  EXPECT_EQ(port.Exchange(ToBytes(frames::SelectTarget(1)), 3), Accepted()) << "the answer goes out before the hang-up";
  EXPECT_TRUE(port.HungUp());
  // A condition that never holds: the wait ends when the server stops.
  server.WaitFor([](const ScannerModel&) { return false; }, 10s);
  EXPECT_FALSE(server.Serving());
  // Stopping because of the hang-up fault is an expected end, so no failure is recorded.
  EXPECT_TRUE(server.Failure().empty()) << server.Failure();
  server.Stop();
  EXPECT_TRUE(stoppedByItself);
}

TEST(PtyScannerServer, StopEndsTheLineForAConnectedTool) {
  PtyScannerServer server;
  server.Start();
  ToolPort port(server.DevicePath(), kQuickBaud);
  port.Exchange(ToBytes("ZADUDUD"), 2);
  // Stop hangs up the line the tool still holds open.
  server.Stop();
  EXPECT_FALSE(server.Serving());
  EXPECT_TRUE(port.HungUp());
  server.Stop();  // twice is harmless
  // What was recorded stays readable.
  EXPECT_EQ(server.Received().size(), 1u);
}

// Stop must be callable on a server that was never started, and on one that was started but never
// had a tool open its device.
TEST(PtyScannerServer, StopWithoutStartOrTool) {
  PtyScannerServer never;
  never.Stop();
  PtyScannerServer idle;
  idle.Start();
  // The device path exists from Start on, before any tool connects.
  EXPECT_FALSE(idle.DevicePath().empty());
  idle.Stop();
}

TEST(PtyScannerServer, HooksSeeFramesAndEndedSessions) {
  std::atomic<int> frames{0};
  std::atomic<int> sessions{0};
  ServerHooks hooks;
  hooks.onFrame = [&](const ReceivedFrame&) { ++frames; };
  hooks.onSessionEnded = [&] { ++sessions; };
  PtyScannerServer server({}, hooks);
  server.Start();
  ToolPort port(server.DevicePath(), kQuickBaud);
  port.Exchange(ToBytes("ZADUDUD"), 2);
  port.Exchange(ToBytes(frames::SelectTarget(2)), 3);
  port.Exchange(ToBytes(frames::SetAddress(0)), 3);
  port.Exchange(ToBytes(frames::WriteBlock(Pattern(2))), 3);
  port.Exchange(ToBytes(frames::EndWrite()), 3);
  // The five frames are the handshake, select, set address, write and end write. The hooks run on
  // the server's side, so the test waits for them to be handled before Stop.
  ASSERT_TRUE(server.WaitForFrames(5, 10s));
  server.Stop();  // after Stop no hook runs any more, so the counts are final
  EXPECT_EQ(frames, 5);
  // The port is still open when Stop runs, and exactly one ended session is reported.
  EXPECT_EQ(sessions, 1);
}

TEST(PtyScannerServer, ForgetsFramesTheHooksHaveSeenWhenAskedTo) {
  std::atomic<int> frames{0};
  ServerHooks hooks;
  hooks.onFrame = [&](const ReceivedFrame&) { ++frames; };
  // With keepFrameLog off, the hooks still see each frame, but none is kept for Received().
  hooks.keepFrameLog = false;
  PtyScannerServer server({}, hooks);
  server.Start();
  ToolPort port(server.DevicePath(), kQuickBaud);
  port.Exchange(ToBytes("ZADUDUD"), 2);
  port.Exchange(ToBytes(frames::SelectTarget(1)), 3);
  port.Exchange(ToBytes(frames::SelectTarget(2)), 3);
  // The three frames are the handshake and two selects; the hook's counter is polled every 1 ms
  // for up to 10 s.
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (frames < 3 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
  server.Stop();
  EXPECT_EQ(frames, 3);
  EXPECT_TRUE(server.Received().empty());
}

TEST(PtyScannerServer, MemoryPreparedBeforeAndReadAfter) {
  PtyScannerServer server;
  const Bytes data = PatternBytes(3);
  // Memory written before Start is what the tool reads through the line, here in target 2.
  server.WriteMemory(2, 0x1000, data);
  server.Start();
  ToolPort port(server.DevicePath(), kQuickBaud);
  port.Exchange(ToBytes("ZADUDUD"), 2);
  port.Exchange(ToBytes(frames::SelectTarget(2)), 3);
  port.Exchange(ToBytes(frames::SetAddress(0x1000)), 3);
  const Bytes reply = port.Exchange(ToBytes(frames::ReadBlock()), kDataReply);
  EXPECT_EQ(Bytes(reply.begin() + kShortReply, reply.end()), data);
  server.Stop();
  // The snapshot is indexed from zero, so [1] is target 2.
  EXPECT_EQ(server.MemorySnapshot()[1].Read(0x1000, kBlockSize), data);
}

}  // namespace
}  // namespace velmo::test
