// Each injected fault: what the tool sees on the line, frame by frame.
#include <gtest/gtest.h>

#include <functional>

#include "ModelRig.h"

namespace velmo::test {
namespace {

// One step of a script: what the tool sends and what it must get back.
struct Step {
  Bytes sent;
  Bytes answer;
};

struct FaultCase {
  const char* name;
  // The lambda sets faults on the options before ModelRig is built from them.
  std::function<void(ScannerFaults&)> inject;
  std::vector<Step> script;
};

const Bytes kHandshake = ToBytes("ZADUDUD");
const Bytes kOk = ToBytes("OK");
const Bytes kSelect1 = ToBytes(frames::SelectTarget(1));
const Bytes kAddress0 = ToBytes(frames::SetAddress(0));
const Bytes kEndWrite = ToBytes(frames::EndWrite());

// The reply is taken by value, so the caller's bytes stay unchanged.
Bytes WithExtra(Bytes reply, std::uint8_t extra) {
  reply.push_back(extra);
  return reply;
}

class ScannerFaultScript : public testing::TestWithParam<FaultCase> {};

// Each case gets a fresh rig, and every step compares the whole reply. The step number in the
// message counts from 1.
TEST_P(ScannerFaultScript, LineSeesExactly) {
  const FaultCase& c = GetParam();
  ScannerOptions options;
  c.inject(options.faults);
  ModelRig rig(options);
  for (std::size_t i = 0; i < c.script.size(); ++i) {
    EXPECT_EQ(rig.Send(c.script[i].sent), c.script[i].answer) << "step " << i + 1;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, ScannerFaultScript,
    testing::Values(
        FaultCase{"RefuseOneFrame",
                  [](ScannerFaults& f) {
                    // The script shows the second SetAddress refused and the third accepted again.
                    // The handshake and SelectTarget are not counted as SetAddress frames.
                    f.refuse.push_back({Command::SetAddress, 2, 1, kRefusedStatus});
                  },
                  {{kHandshake, kOk},
                   {kSelect1, Accepted()},
                   {kAddress0, Accepted()},
                   {kAddress0, Refused()},
                   {kAddress0, Accepted()}}},
        FaultCase{"RefuseFromNthOn",
                  [](ScannerFaults& f) {
                    // With 0 in place of 1, every SetAddress from the second on is refused, while
                    // a SelectTarget afterwards is still accepted.
                    f.refuse.push_back({Command::SetAddress, 2, 0, kRefusedStatus});
                  },
                  {{kHandshake, kOk},
                   {kSelect1, Accepted()},
                   {kAddress0, Accepted()},
                   {kAddress0, Refused()},
                   {kAddress0, Refused()},
                   {kSelect1, Accepted()}}},
        FaultCase{"RefuseWithStatus",
                  [](ScannerFaults& f) {
                    // Refused(0x06) expects the given status in the reply instead of the default
                    // one. The first EndWrite is refused and the second is accepted.
                    f.refuse.push_back({Command::EndWrite, 1, 1, 0x06});
                  },
                  {{kHandshake, kOk}, {kEndWrite, Refused(0x06)}, {kEndWrite, Accepted()}}},
        FaultCase{"HandshakeAnswerAlways",
                  [](ScannerFaults& f) { f.handshakeAnswer = "NO"; },
                  {{kHandshake, ToBytes("NO")}, {kHandshake, ToBytes("NO")}, {kHandshake, ToBytes("NO")}}},
        FaultCase{"HandshakeAnswerFirstTwo",
                  [](ScannerFaults& f) {
                    f.handshakeAnswer = "O";
                    // Only the first two handshakes get "O", and the third gets the normal "OK".
                    f.badHandshakes = 2;
                  },
                  {{kHandshake, ToBytes("O")}, {kHandshake, ToBytes("O")}, {kHandshake, kOk}}},
        FaultCase{
            "SilentAfterTwoFrames",
            [](ScannerFaults& f) { f.silentAfterFrames = 2; },
            {{kHandshake, kOk}, {kSelect1, Accepted()}, {kAddress0, Accepted()}, {kAddress0, {}}, {kHandshake, {}}}},
        FaultCase{"ExtraByteOnSecondFrame",
                  [](ScannerFaults& f) {
                    // Frame 2 is the SetAddress after the handshake and SelectTarget, so only that
                    // reply carries the extra 0xEE. The next reply is normal.
                    f.extraByteFrame = 2;
                    f.extraByteValue = 0xEE;
                  },
                  {{kHandshake, kOk},
                   {kSelect1, Accepted()},
                   {kAddress0, WithExtra(Accepted(), 0xEE)},
                   {kAddress0, Accepted()}}},
        FaultCase{"HangUpAfterTwoFrames",
                  [](ScannerFaults& f) { f.hangUpAfterFrames = 2; },
                  {{kHandshake, kOk}, {kSelect1, Accepted()}, {kAddress0, Accepted()}, {kHandshake, {}}}}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// The refused write leaves only the two information-sector pages. The next WriteBlock is accepted
// and its data is read back at 0x800, so the address did not advance.
TEST(ScannerFaults, RefusedWriteStoresNothing) {
  ScannerOptions options;
  options.faults.refuse.push_back({Command::WriteBlock, 1, 1, kRefusedStatus});
  ModelRig rig(options);
  rig.Connect(1);
  rig.Send(frames::SetAddress(0x800));
  EXPECT_EQ(rig.Send(frames::WriteBlock(Pattern(1))), Refused());
  EXPECT_TRUE(rig.model.Memory(1).Pages().size() == 2u) << "only the two information sectors";
  // Nor did the address advance.
  EXPECT_EQ(rig.Send(frames::WriteBlock(Pattern(1))), Accepted());
  EXPECT_EQ(rig.model.ReadMemory(1, 0x800, 256), PatternBytes(1));
}

// All three blocks hold Pattern(9), so the first and third replies match. The loop shows that only
// data byte 5 of the second reply is flipped by 0x80, with data starting at kShortReply. Memory at
// 0x100 is unchanged.
TEST(ScannerFaults, CorruptReadChangesOneReplyNotTheMemory) {
  ScannerOptions options;
  options.faults.corruptRead.push_back({2, 5, 0x80});
  ModelRig rig(options);
  rig.model.Memory(1).Store(0, Pattern(9));
  rig.model.Memory(1).Store(0x100, Pattern(9));
  rig.model.Memory(1).Store(0x200, Pattern(9));
  rig.Connect(1);
  rig.Send(frames::SetAddress(0));
  const Bytes first = rig.Send(frames::ReadBlock());
  const Bytes second = rig.Send(frames::ReadBlock());
  const Bytes third = rig.Send(frames::ReadBlock());
  EXPECT_EQ(first, third);
  ASSERT_EQ(second.size(), kDataReply);
  for (std::size_t p = 0; p < kBlockSize; ++p) {
    EXPECT_EQ(second[kShortReply + p], first[kShortReply + p] ^ (p == 5 ? 0x80 : 0)) << "position " << p;
  }
  EXPECT_EQ(rig.model.ReadMemory(1, 0x100, 256), PatternBytes(9));
}

TEST(ScannerFaults, SilentUnitStillRecordsFrames) {
  ScannerOptions options;
  // With 0, even the handshake gets no answer, yet it is still recorded as received.
  options.faults.silentAfterFrames = 0;
  ModelRig rig(options);
  EXPECT_EQ(rig.Send(ToBytes("ZADUDUD")), Bytes{});
  EXPECT_EQ(rig.model.State(rig.now), UnitState::Silent);
  EXPECT_EQ(rig.model.Received().size(), 1u);
}

// The select's reply arrives as its own event, and the hang-up follows as a separate second event,
// after which the unit reports HungUp.
TEST(ScannerFaults, HangUpComesAfterTheLastAnswer) {
  ScannerOptions options;
  options.faults.hangUpAfterFrames = 1;
  ModelRig rig(options);
  rig.Send(ToBytes("ZADUDUD"));
  EXPECT_EQ(rig.Send(frames::SelectTarget(1)), Accepted());
  ASSERT_EQ(rig.lastEvents.size(), 2u);
  EXPECT_FALSE(rig.lastEvents[0].hangUp);
  EXPECT_TRUE(rig.lastEvents[1].hangUp);
  EXPECT_EQ(rig.model.State(rig.now), UnitState::HungUp);
}

// A data reply of kDataReply bytes is cut into 100-byte pieces, which the event sizes show as 100,
// 100 and 59. The pieces arrive at the time of asking, then 30 ms and 60 ms later.
TEST(ScannerFaults, SplitRepliesComeInPiecesWithPauses) {
  ScannerOptions options;
  options.faults.splitPieceBytes = 100;
  options.faults.splitPause = 30ms;
  ModelRig rig(options);
  rig.Connect(1);
  rig.Send(frames::SetAddress(0));
  const SimTime asked = rig.now;
  EXPECT_EQ(rig.Send(frames::ReadBlock()).size(), kDataReply);
  ASSERT_EQ(rig.lastEvents.size(), 3u);  // 100, 100 and 59 bytes
  EXPECT_EQ(rig.lastEvents[0].bytes.size(), 100u);
  EXPECT_EQ(rig.lastEvents[2].bytes.size(), 59u);
  EXPECT_EQ(rig.lastEvents[0].at, asked);
  EXPECT_EQ(rig.lastEvents[1].at, asked + 30ms);
  EXPECT_EQ(rig.lastEvents[2].at, asked + 60ms);
}

struct DelayCase {
  const char* name;
  // Frames count after the handshake, so 2 is the SetAddress in sends.
  unsigned delayedFrame;              // 0: every reply
  std::vector<SimDuration> expected;  // for the handshake, frame 1, frame 2
};

class ScannerFaultDelay : public testing::TestWithParam<DelayCase> {};

// Send advances rig.now by any delay on the reply, so the difference from the time of sending is
// the delay alone.
TEST_P(ScannerFaultDelay, RepliesHeldBack) {
  const DelayCase& c = GetParam();
  ScannerOptions options;
  options.faults.replyDelay = 250ms;
  options.faults.replyDelayFrame = c.delayedFrame;
  ModelRig rig(options);
  const Bytes sends[] = {kHandshake, kSelect1, kAddress0};
  for (std::size_t i = 0; i < std::size(sends); ++i) {
    const SimTime sent = rig.now;
    rig.Send(sends[i]);
    EXPECT_EQ(rig.now - sent, c.expected[i]) << "send " << i + 1;
  }
}

INSTANTIATE_TEST_SUITE_P(Table, ScannerFaultDelay,
                         testing::Values(DelayCase{"Every", 0, {250ms, 250ms, 250ms}},
                                         DelayCase{"SecondFrameOnly", 2, {0ms, 0ms, 250ms}}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

}  // namespace
}  // namespace velmo::test
