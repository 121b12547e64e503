// The unit's restarts after the switch command and after the erase, and the
// moments it marks for a rehearsal to save its memories.
#include <gtest/gtest.h>

#include "ModelRig.h"

namespace velmo::test {
namespace {

// Each case pairs a command that restarts the unit with how long that restart lasts under
// Options().
struct RestartCase {
  const char* name;
  Frame command;
  SimDuration quiet;
};

class ScannerModelRestart : public testing::TestWithParam<RestartCase> {
 protected:
  // These two times match the quiet values in the case table: 500 ms for the switch and 2000 ms
  // for the erase.
  static ScannerOptions Options() {
    ScannerOptions options;
    options.switchRestart = 500ms;
    options.eraseRestart = 2000ms;
    return options;
  }
};

TEST_P(ScannerModelRestart, IgnoresTheLineThenAwaitsTheHandshake) {
  const RestartCase& c = GetParam();
  ModelRig rig(Options());
  rig.Connect(2);
  rig.Send(frames::SetAddress(kSwitchAddress));
  // Without answerControl, the command gets no reply at all.
  EXPECT_EQ(rig.Send(c.command), Bytes{});
  EXPECT_EQ(rig.model.State(rig.now), UnitState::Restarting);

  // This stops 100 ms before the restart ends, 400 ms in for the switch, so the handshake falls
  // into the restart and is lost.
  rig.Wait(c.quiet - 100ms);
  EXPECT_EQ(rig.Send(ToBytes("ZADUDUD")), Bytes{}) << "answered while restarting";
  // The clock is now 100 ms past the end (600 ms for the switch, 2100 ms for the erase), and the
  // unit waits for a handshake again.
  rig.Wait(200ms);
  EXPECT_EQ(rig.model.State(rig.now), UnitState::AwaitingHandshake);
  EXPECT_EQ(rig.Send(frames::SelectTarget(1)), Bytes{}) << "served a frame before the handshake";
  EXPECT_EQ(rig.Send(ToBytes("ZADUDUD")), ToBytes("OK"));
  // The restart forgot the selected target.
  EXPECT_EQ(rig.Send(frames::SetAddress(0)), Refused());
}

TEST_P(ScannerModelRestart, AnswersControlWhenAsked) {
  const RestartCase& c = GetParam();
  ScannerOptions options = Options();
  options.answerControl = true;
  ModelRig rig(options);
  rig.Connect(2);
  // With answerControl, the command is accepted before the restart begins.
  EXPECT_EQ(rig.Send(c.command), Accepted());
  EXPECT_EQ(rig.model.State(rig.now), UnitState::Restarting);
  // Exactly the restart's length later, the handshake is already answered, so the quiet time ends
  // at that moment.
  rig.Wait(c.quiet);
  EXPECT_EQ(rig.Send(ToBytes("ZADUDUD")), ToBytes("OK"));
}

INSTANTIATE_TEST_SUITE_P(Both, ScannerModelRestart,
                         testing::Values(RestartCase{"Switch", frames::SwitchCommand(), 500ms},
                                         RestartCase{"Erase", frames::EraseChip(), 2000ms}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(ScannerModelRestart, BytesQueuedBehindTheCommandAreIgnored) {
  ModelRig rig;
  rig.Connect(2);
  Bytes burst = ToBytes(frames::SwitchCommand());
  const Bytes handshake = ToBytes("ZADUDUD");
  burst.insert(burst.end(), handshake.begin(), handshake.end());
  // The handshake came in the same burst as the command, after the restart had begun, so it is
  // dropped and nothing is answered.
  EXPECT_EQ(rig.Send(burst), Bytes{});
}

TEST(ScannerModelSessions, EndedSessionsThatChangedMemory) {
  ScannerOptions options;
  // A zero erase restart lets the erase's count be checked at once; EndVerify without a write and
  // a second EndWrite add nothing, and a write counts only once EndWrite closes it.
  options.eraseRestart = 0ms;
  ModelRig rig(options);
  rig.Connect(1);
  rig.Send(frames::EndVerify());
  EXPECT_EQ(rig.model.ChangingSessionsEnded(), 0u) << "nothing was written";
  rig.Send(frames::SetAddress(0));
  rig.Send(frames::WriteBlock(Pattern(1)));
  EXPECT_EQ(rig.model.ChangingSessionsEnded(), 0u) << "still open";
  rig.Send(frames::EndWrite());
  EXPECT_EQ(rig.model.ChangingSessionsEnded(), 1u);
  rig.Send(frames::EndWrite());
  EXPECT_EQ(rig.model.ChangingSessionsEnded(), 1u);
  rig.Send(frames::SelectTarget(2));
  rig.Send(frames::EraseChip());
  EXPECT_EQ(rig.model.ChangingSessionsEnded(), 2u) << "the erase changed target 2";
}

class ScannerModelLineRate : public testing::TestWithParam<int> {};

TEST_P(ScannerModelLineRate, EveryByteTakesItsTimeBothWays) {
  const int rate = GetParam();
  ScannerOptions options;
  options.lineRate = rate;
  ModelRig rig(options);
  // Each byte takes 10 bit times; at a rate of 10000, the 7-byte handshake takes 7 * 10 * 10^9 /
  // 10000 ns = 7 ms.
  const auto bytesTime = [rate](std::size_t bytes) {
    return std::chrono::nanoseconds(static_cast<std::int64_t>(bytes) * 10 * 1'000'000'000 / rate);
  };
  const SimTime start = rig.now;
  EXPECT_EQ(rig.Send(ToBytes("ZADUDUD")), ToBytes("OK"));
  // The clock moves by the 7 bytes in and the 2 bytes of OK out.
  EXPECT_EQ(rig.now - start, bytesTime(7) + bytesTime(2));

  const SimTime before = rig.now;
  rig.Send(frames::SelectTarget(1));
  rig.Send(frames::SetAddress(0));
  const Bytes reply = rig.Send(frames::ReadBlock());
  ASSERT_EQ(reply.size(), kDataReply);
  // The sum is select (4 bytes) and its 3-byte reply, set address (7) and its 3-byte reply, then
  // the 3-byte read, whose last byte is when the model logged it.
  const auto frameArrived = bytesTime(4) + bytesTime(3) + bytesTime(7) + bytesTime(3) + bytesTime(3);
  EXPECT_EQ(rig.model.Received().back().at - before, frameArrived);
  // The kDataReply bytes of the data reply add their own time after the read arrived.
  EXPECT_EQ(rig.now - before, frameArrived + bytesTime(kDataReply));
}

INSTANTIATE_TEST_SUITE_P(ToolRates, ScannerModelLineRate, testing::Values(kNormalBaud, kQuickBaud));

TEST(ScannerModelLineRate, InstantByDefault) {
  ModelRig rig;
  const SimTime start = rig.now;
  rig.Connect();
  rig.Read(0);
  // With no line rate set, bytes take no time, so a handshake, a select and a read leave the clock
  // where it was.
  EXPECT_EQ(rig.now, start);
}

}  // namespace
}  // namespace velmo::test
