// What a refusing or unsuitable unit makes of the exchange.
#include <functional>
#include <string>
#include <vector>

#include "MachineRig.h"

namespace velmo::test {
namespace {

// Stops the drive when the machine is in `state` and has just prepared a frame starting with `prefix`.
std::function<bool(const MachineRig&)> At(int state, std::string prefix) {
  // The lambda captures state and prefix by value, so the predicate outlives the call to At. The
  // match uses starts_with on the hex text, so "00 07 02" matches any longer address frame. An
  // empty prefix matches every frame, which makes At(15, "") a check of the state alone.
  return [state, prefix](const MachineRig& rig) {
    return rig.machine.ProtocolState() == state && HexOf(rig.machine.Outgoing()).starts_with(prefix);
  };
}

// For each case the rig is driven until the machine prepares the named frame in the named state,
// and then it is fed one reply. An ending case must stop sending and post its notes. A repeating
// case must keep the same outgoing frame and the same state.
TEST(Refusal, EndsTheExchangeOrRepeatsTheFrame) {
  Block zeros{};
  struct Case {
    const char* name;
    Operation operation;
    int state;
    std::string frame;
    Bytes reply;
    std::vector<Notification> notes;  // of an ending; none for a repeat
    bool repeats;
    // Pause defaults to Frame; only "module start refused" expects Pause::Call.
    Pause pause = Pause::Frame;
  };
  // Some cases share a frame prefix and differ only in state. For example, "00 03 05" in state 5
  // ends the exchange, while in state 11 it is repeated. So the state given to At is what tells
  // these cases apart.
  const Case cases[] = {
      {"block refused", Operation::Upgrade, 3, "01 03 03", Refused(), {N(Note::Failed, 0)}, false},
      {"EndWrite refused", Operation::Upgrade, 4, "00 03 04", Refused(), {N(Note::Failed, 0)}, false},
      {"EndVerify refused", Operation::Verify, 6, "00 03 06", Refused(), {N(Note::Failed, 0)}, false},
      {"read-back refused", Operation::Verify, 5, "00 03 05", DataReply(zeros, 1), {N(Note::Failed, 1)}, false},
      {"read-back without its data", Operation::Verify, 5, "00 03 05", Accepted(), {N(Note::Failed, 1)}, false},
      {"read-back differs",
       Operation::Verify,
       5,
       "00 03 05",
       DataReply(zeros),
       {N(Note::Progress, 0, 0), N(Note::Failed, 2)},
       false},
      {"sector read refused", Operation::Upgrade, 11, "00 03 05", DataReply(zeros, 1), {}, true},
      {"selection poll refused", Operation::Upgrade, 15, "00 04 01 01", Refused(), {}, true},
      {"module start refused", Operation::Upgrade, 17, "00 04 01 01", Refused(), {}, true, Pause::Call},
      {"SelectTarget refused", Operation::Upgrade, 1, "00 04 01 01", Refused(), {}, true},
      {"SetAddress refused", Operation::Upgrade, 2, "00 07 02 00 01 00 00", Refused(), {}, true},
      {"write-back address refused", Operation::Upgrade, 19, "00 07 02", Refused(), {}, true},
      {"write-back refused", Operation::Upgrade, 19, "01 03 03", Refused(), {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MachineRig rig;
    rig.Install(MachineRig::kA);
    rig.Start(c.operation, DocumentKind::Host, {MachineRig::kA});
    // The ASSERT after Drive checks the predicate again. A drive that finished without reaching
    // the frame then fails here, instead of feeding a reply to the wrong state.
    rig.Drive(At(c.state, c.frame));
    ASSERT_TRUE(At(c.state, c.frame)(rig)) << "never reached";
    // This copy is taken before Feed, so a repeat can be compared with the frame the machine
    // prepares after the reply.
    const Frame before = rig.machine.Outgoing();

    const Step step = rig.Feed(c.reply);
    EXPECT_EQ(step.send, c.repeats);
    EXPECT_EQ(List(step.before), c.notes);
    // In every case, whether it ends or repeats, no notification may follow the step.
    EXPECT_TRUE(step.after.empty());
    // Only repeating cases check the pause, the frame and the state; an ending leaves them
    // unchecked.
    if (c.repeats) {
      EXPECT_EQ(step.pause, c.pause);
      EXPECT_EQ(HexOf(rig.machine.Outgoing()), HexOf(before));
      EXPECT_EQ(rig.machine.ProtocolState(), c.state);
    }
  }
}

// The first half uses the same drive-and-feed pattern, and then LastFailure must name where the
// failure happened. The second half runs a full verify against a unit with one changed byte and
// checks the differing address it reports.
TEST(Refusal, FailuresKnowTheirModuleBlockAndAddress) {
  // Module A: 300 bytes at 0x00010000, two blocks.
  struct Case {
    const char* name;
    Operation operation;
    int state;
    std::string frame;
    int time;  // reaching that frame for the time-th time
    Bytes reply;
    FailurePlace place;
  };
  Block zeros{};
  const Case cases[] = {
      {"first block refused", Operation::Upgrade, 3, "01 03 03", 1, Refused(),
       FailurePlace::OfBlock(MachineRig::kA, 0, 2, 0x00010000)},
      {"second block refused", Operation::Upgrade, 3, "01 03 03", 2, Refused(),
       FailurePlace::OfBlock(MachineRig::kA, 1, 2, 0x00010100)},
      {"second read-back refused", Operation::Verify, 5, "00 03 05", 2, DataReply(zeros, 1),
       FailurePlace::OfBlock(MachineRig::kA, 1, 2, 0x00010100)},
      {"EndWrite refused", Operation::Upgrade, 4, "00 03 04", 1, Refused(),
       FailurePlace::At(ExchangePoint::ClosingFrame)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MachineRig rig;
    rig.Install(MachineRig::kA);
    rig.Start(c.operation, DocumentKind::Host, {MachineRig::kA});
    int seen = 0;
    // The && short-circuits, so seen counts only the records where At holds, and the drive stops
    // at the time-th matching frame. seen is captured by reference so the check after the drive
    // sees the final count.
    rig.Drive([&](const MachineRig& r) { return At(c.state, c.frame)(r) && ++seen == c.time; });
    ASSERT_EQ(seen, c.time) << "never reached";
    rig.Feed(c.reply);
    // This is a reference into the machine's own optional, so it stays valid only while rig lives.
    const std::optional<FailurePlace>& place = rig.machine.LastFailure();
    ASSERT_TRUE(place);
    EXPECT_EQ(*place, c.place);
  }

  // Read-back data that differ at the 18th byte of the second block.
  MachineRig rig;
  rig.Install(MachineRig::kA);
  // This reads the second block of module A from target 1. XOR with 0xFF flips every bit of index
  // 17, so that byte differs whatever it held.
  Block changed = rig.unit.Get(1, 0x00010100);
  changed[17] ^= 0xFF;
  rig.unit.Put(1, 0x00010100, changed);
  rig.Start(Operation::Verify, DocumentKind::Host, {MachineRig::kA});
  // Drive with no predicate runs the exchange to its end.
  rig.Drive();
  const std::optional<FailurePlace>& place = rig.machine.LastFailure();
  ASSERT_TRUE(place);
  EXPECT_EQ(place->block, 1u);
  EXPECT_EQ(place->address, 0x00010100u);
  // The differing address is the block address plus the byte index: 0x00010100 + 17 = 0x00010111.
  EXPECT_EQ(place->differingAddress, 0x00010111u);
}

// The unit's host and application sectors are replaced before the start, and the machine is driven
// until state 15. A rejected unit ends with a silent EndWrite and a Version note. An accepted one
// reaches state 15 with no Version note.
TEST(Refusal, IdentificationRejectsForeignOrBlankUnits) {
  struct Case {
    const char* name;
    DocumentKind kind;
    Block host, application;
    bool rejected;
  };
  // "blank identity" differs from the last two cases in just one argument each: the second
  // argument of HostSector in one, the flag of ApplicationSector in the other. So changing either
  // one alone turns a rejection into an acceptance.
  const Case cases[] = {
      {"series 27", DocumentKind::Host, HostSector(27), ApplicationSector(), true},
      {"series 8 of an old main board", DocumentKind::Application, HostSector(8), ApplicationSector(), true},
      {"blank identity", DocumentKind::Host, HostSector(28, 0xFFFF), ApplicationSector(true), true},
      {"identity zero, host number set", DocumentKind::Host, HostSector(28, 0x0001), ApplicationSector(true), false},
      {"host number unset, identity set", DocumentKind::Host, HostSector(28, 0xFFFF), ApplicationSector(false), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MachineRig rig;
    // Both sectors are written in encoded form into target 1 at their fixed addresses, replacing
    // the rig's defaults.
    rig.unit.Put(1, kHostSectorAddress, Encoded(c.host));
    rig.unit.Put(1, kApplicationSectorAddress, Encoded(c.application));
    rig.Start(Operation::Upgrade, c.kind, {MachineRig::kA});
    // A rejected unit never reaches state 15, so this drive runs to the end of the exchange.
    rig.Drive(At(15, ""));
    if (!c.rejected) {
      EXPECT_EQ(rig.machine.ProtocolState(), 15);
      EXPECT_TRUE(rig.Notes(Note::Version).empty());
      continue;
    }
    // EndWrite goes out silently; Version follows its answer, and nothing else.
    ASSERT_GE(rig.records.size(), 2u);
    // This is the second-to-last record; the last record is the answer that follows it.
    const Record& endWrite = rig.records[rig.records.size() - 2];
    EXPECT_EQ(HexOf(*endWrite.sent), "00 03 04");
    EXPECT_EQ(endWrite.stateAfter, 18);
    EXPECT_TRUE(endWrite.step.before.empty() && endWrite.step.after.empty());
    EXPECT_EQ(List(rig.Last().step.before), std::vector{N(Note::Version, 0)});
    EXPECT_FALSE(rig.Last().step.send);
    EXPECT_TRUE(rig.Notes(Note::OldBoard).empty());
    // The series byte must equal byte 59 of the host sector set up for the case, so the series is
    // read even from a unit that is rejected.
    EXPECT_EQ(rig.machine.InfoBlock().SeriesByte(), c.host[59]);
  }
}

// The unit may answer a Control frame with three bytes before the front end
// has halted the monitor: the same state runs again.
TEST(Refusal, AnswerToControlFrameRunsTheStateAgain) {
  struct Case {
    const char* name;
    DocumentKind kind;
    std::uint8_t module;
    Bytes reply;
    std::vector<Notification> before, after;
  };
  // An application document expects switchCommand, in state 22. A host document whose module is kB
  // expects the erase frame, in state 2.
  const std::string switchCommand = "00 05 09 02 80", erase = "00 05 09 08 00";
  const Case cases[] = {
      {"switch, accepted", DocumentKind::Application, MachineRig::kA, Accepted(), {}, {N(Note::Restart, 9)}},
      {"switch, refused", DocumentKind::Application, MachineRig::kA, Refused(), {}, {N(Note::Restart, 9)}},
      {"erase, accepted", DocumentKind::Host, MachineRig::kB, Accepted(), {N(Note::Phase, 255)}, {N(Note::Erased, 9)}},
      {"erase, refused", DocumentKind::Host, MachineRig::kB, Refused(), {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string& control = c.kind == DocumentKind::Application ? switchCommand : erase;
    MachineRig rig;
    rig.Start(Operation::Upgrade, c.kind, {c.module});
    // The frame must equal the control frame exactly; a prefix match is not enough here.
    rig.Drive([&](const MachineRig& r) { return HexOf(r.machine.Outgoing()) == control; });
    const int state = rig.machine.ProtocolState();
    EXPECT_EQ(state, c.kind == DocumentKind::Application ? 22 : 2);

    // Whether the reply is accepted or refused, the same frame goes out again with Pause::Frame
    // and the state is unchanged. Only the notes differ, and a refused erase posts none.
    const Step step = rig.Feed(c.reply);
    EXPECT_TRUE(step.send);
    EXPECT_EQ(step.pause, Pause::Frame);
    EXPECT_EQ(HexOf(rig.machine.Outgoing()), control);
    EXPECT_EQ(List(step.before), c.before);
    EXPECT_EQ(List(step.after), c.after);
    EXPECT_EQ(rig.machine.ProtocolState(), state);
  }
}

}  // namespace
}  // namespace velmo::test
