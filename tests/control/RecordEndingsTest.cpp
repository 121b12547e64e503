// Every way a session ends, played on the session machine, and the record
// each leaves: what the machine states is what the record says.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

#include "PatternBytes.h"
#include "RecordRig.h"

namespace velmo::test {
namespace {

// An application document: both modules in target 2, so a writing run
// switches the unit, erases, and restarts in the middle of the record.
constexpr std::uint32_t kMain = 0x180000, kSecond = 0x188000;  // slots of ids 0 and 1
// State numbers paired with the hex prefix of the frame sent in that state; NthFrame matches a
// record whose stateAfter equals the number and whose sent bytes, as hex, start with the prefix.
constexpr int kBlockWritten = 3, kBlockReadBack = 5, kVerifyClosed = 6;
const std::string kWriteBlock = "01 03 03", kReadBlock = "00 03 05", kEndVerify = "00 03 06";

// Blocks are 256 bytes, so MAIN's 700 bytes make three blocks (256 + 256 + 188) and SECOND's 300
// make two (256 + 44). The 1000 bytes in all are the written and read totals of a full run.
DocumentBuilder TwoModules() {
  DocumentBuilder builder;
  builder.SetKind(DocumentKind::Application).SetDate("2026-12-01").SetVersion("V3.00");
  builder.Add({0, "MAIN", PatternBytes(700, 1)});    // three blocks
  builder.Add({1, "SECOND", PatternBytes(300, 2)});  // two
  return builder;
}

using Play = std::function<void(RecordRig&)>;

// Drives with no stop condition, so the session runs on until it ends by itself.
void Whole(RecordRig& r) { r.rig.Drive(); }

// The unit answers `reply` to the n-th such frame.
Play AnswerAt(int state, const std::string& frame, int n, Bytes reply) {
  // Captures by value because the returned Play is called after this function has returned. The
  // reply is fed only once the n-th matching frame has been prepared.
  return [=](RecordRig& r) {
    r.rig.Drive(RecordRig::NthFrame(state, frame, n));
    r.rig.Feed(reply);
  };
}

// The session ends while the n-th such frame is unanswered.
Play EndBefore(int state, const std::string& frame, int n) {
  // Nothing is fed, so the frame is still unanswered when the test ends the record.
  return [=](RecordRig& r) { r.rig.Drive(RecordRig::NthFrame(state, frame, n)); };
}

// Puts both modules into the unit before the session, so a Verify run without a write finds
// matching data.
void InstallBoth(RecordRig& r) {
  r.rig.Install(0);
  r.rig.Install(1);
}

// What the record says of a session.
struct Recorded {
  Ending ending;
  std::vector<ModuleOutcome> outcomes;
  // Byte counts the record reports; they are compared with the record's bytesWritten and
  // bytesRead.
  std::uint64_t written, read;
  std::optional<FailurePlace> failure;
  // Whether the record carries the unit's identity at all, compared with identity.has_value().
  bool identity;
};

struct EndingCase {
  const char* name;
  Operation operation;
  Play prepare;  // the unit before the session
  Play play;
  std::optional<Notification> last;  // the machine's last word, when it had one
  Recorded expected;
};

void Nothing(RecordRig& /*r*/) {}

// SECOND's last block starts at kSecond + 256. Flipping its byte 5 makes the unit differ first at
// kSecond + 256 + 5, which is the differing address the data case expects.
void ChangeSecondsLastBlock(RecordRig& r) {
  InstallBoth(r);
  Block changed = r.rig.unit.Get(2, kSecond + 256);
  changed[5] ^= 0xFF;
  r.rig.unit.Put(2, kSecond + 256, changed);
}

// Replaces the unit's host sector with one built from 27, so identification refuses the unit.
void ForeignSeries(RecordRig& r) { r.rig.unit.Put(1, kHostSectorAddress, Encoded(HostSector(27))); }

// Stops at the first step whose notes include Select, that is while the module list is asked for
// and before any answer.
void UntilTheModuleList(RecordRig& r) {
  r.rig.Drive([](const MachineRig& rig) {
    const NoteList& notes = rig.records.back().step.before;
    return std::any_of(notes.begin(), notes.end(), [](const Notification& n) { return n.note == Note::Select; });
  });
}

TEST(RecordEndings, EachEndingRecordsTheMachinesFacts) {
  using enum ModuleOutcome;
  using enum Operation;
  const Block zeros{};
  // Every Failed case expects exactly this notification as the machine's last word.
  const auto failed = [](FailKind kind) { return Notification::Failed(kind); };
  const auto block = [](std::uint32_t module, std::uint32_t index, std::uint32_t address,
                        std::optional<std::uint32_t> differing = std::nullopt) {
    // The block count comes from TwoModules: three for MAIN (id 0) and two for SECOND.
    return FailurePlace::OfBlock(module, index, module == 0 ? 3 : 2, address, differing);
  };
  // Worked counts. Write frames go MAIN 1–3 then SECOND 4–5, so the 5th is SECOND's block 1, with
  // 700 + 256 bytes already written. Read frames follow the same order, so the 4th is SECOND's
  // block 0, after 700 bytes were read. The 2nd write or read frame is MAIN's block 1, after 256
  // bytes.
  const EndingCase cases[] = {
      {"upgrade completed",
       Upgrade,
       Nothing,
       Whole,
       Notification::Done(Upgrade),
       {Ending::Completed, {Written, Written}, 1000, 0, std::nullopt, true}},
      {"verify completed",
       Verify,
       InstallBoth,
       Whole,
       Notification::Done(Verify),
       {Ending::Completed, {Verified, Verified}, 0, 1000, std::nullopt, false}},
      {"upgrade+verify completed",
       UpgradeVerify,
       Nothing,
       Whole,
       Notification::Done(UpgradeVerify),
       {Ending::Completed, {Verified, Verified}, 1000, 1000, std::nullopt, true}},
      {"second block of SECOND refused",
       Upgrade,
       Nothing,
       AnswerAt(kBlockWritten, kWriteBlock, 5, Refused()),
       failed(FailKind::WriteRefused),
       {Ending::WriteError, {Written, Failed}, 700 + 256, 0, block(1, 1, kSecond + 256), true}},
      {"read-back of SECOND refused",
       UpgradeVerify,
       Nothing,
       AnswerAt(kBlockReadBack, kReadBlock, 4, DataReply(zeros, 1)),
       failed(FailKind::ReadRefused),
       {Ending::ReadError, {Verified, Failed}, 1000, 700, block(1, 0, kSecond), true}},
      {"data of SECOND differ",
       Verify,
       ChangeSecondsLastBlock,
       Whole,
       failed(FailKind::DataDiffers),
       {Ending::DataIncorrect, {Verified, Failed}, 0, 700 + 256, block(1, 1, kSecond + 256, kSecond + 256 + 5), false}},
      // Everything written and verified, then the closing frame refused: no module is to blame.
      {"closing frame refused",
       UpgradeVerify,
       Nothing,
       AnswerAt(kVerifyClosed, kEndVerify, 1, Refused()),
       failed(FailKind::WriteRefused),
       {Ending::WriteError, {Verified, Verified}, 1000, 1000, FailurePlace::At(ExchangePoint::ClosingFrame), true}},
      {"scanner refused",
       Upgrade,
       ForeignSeries,
       Whole,
       Notification::Version(),
       {Ending::ScannerRefused, {NotReached, NotReached}, 0, 0, FailurePlace::At(ExchangePoint::Identification), true}},
      {"cancelled at the module list",
       Upgrade,
       Nothing,
       UntilTheModuleList,
       Notification::Select(),
       {Ending::Cancelled, {NotReached, NotReached}, 0, 0, std::nullopt, true}},
      {"stopped while a block of MAIN is written",
       Upgrade,
       Nothing,
       EndBefore(kBlockWritten, kWriteBlock, 2),
       std::nullopt,
       {Ending::Stopped, {NotReached, NotReached}, 256, 0, block(0, 1, kMain + 256), true}},
      {"interrupted while MAIN is read back",
       UpgradeVerify,
       Nothing,
       EndBefore(kBlockReadBack, kReadBlock, 2),
       std::nullopt,
       {Ending::Interrupted, {Failed, Written}, 1000, 256, block(0, 1, kMain + 256), true}},
  };
  for (const EndingCase& c : cases) {
    SCOPED_TRACE(c.name);
    RecordRig r;
    // Load begins the collector's record, so it must come before prepare and Start.
    r.Load(TwoModules(), c.operation);
    // The unit is prepared before Start, so the machine meets it as it already is.
    c.prepare(r);
    // Both modules are selected for every case.
    r.Start({0, 1});
    c.play(r);
    // Cases that end while a frame is unanswered have no last notification to check.
    if (c.last) {
      const std::vector<Notification> notes = r.rig.Notes();
      ASSERT_FALSE(notes.empty());
      EXPECT_EQ(notes.back(), *c.last);
    }

    const Recorded& expected = c.expected;
    // The ending and its message come from the case; everything else in the record comes from what
    // the collector saw of the machine.
    const std::optional<UnitRecord> record = r.collector.End(expected.ending, "the ending's message");
    ASSERT_TRUE(record);
    EXPECT_EQ(record->ending, UnitRecordCollector::EndingName(expected.ending));
    EXPECT_EQ(record->message, "the ending's message");
    std::vector<ModuleOutcome> outcomes;
    // Only each module's outcome is compared, in the order the record lists the modules.
    for (const RecordedModule& module : record->modules) outcomes.push_back(module.outcome);
    EXPECT_EQ(outcomes, expected.outcomes);
    EXPECT_EQ(record->bytesWritten, expected.written);
    EXPECT_EQ(record->bytesRead, expected.read);
    EXPECT_EQ(record->failure, expected.failure);
    EXPECT_EQ(record->identity.has_value(), expected.identity);
  }
}

}  // namespace
}  // namespace velmo::test
