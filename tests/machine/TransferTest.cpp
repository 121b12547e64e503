// Writing and reading back modules: the blocks on the wire, the runs of the
// three operations, the erase of target 2 and the end of unreadable data.
#include <algorithm>
#include <string>
#include <vector>

#include "MachineRig.h"

namespace velmo::test {
namespace {

bool Has(const std::vector<std::string>& frames, const std::string& frame) {
  return std::ranges::find(frames, frame) != frames.end();
}

// The write frames of the module itself, the closing write-back left out.
std::vector<std::string> ModuleWrites(const MachineRig& rig) {
  std::vector<std::string> out;
  for (const Record& r : rig.records) {
    if (r.sent && r.stateAfter == 3) out.push_back(HexOf(*r.sent));
  }
  return out;
}

std::vector<std::string> Blocks(const Bytes& data) {
  std::vector<std::string> out;
  for (std::size_t done = 0; done == 0 || done < data.size(); done += kBlockSize) {
    const std::size_t n = std::min(kBlockSize, data.size() - done);
    out.push_back(WriteFrame(std::span(data).subspan(done, n)));
  }
  return out;
}

TEST(Transfer, ModuleGoesOutInWholeBlocksFilledWithFF) {
  struct Case {
    std::uint8_t index;
    std::vector<std::uint32_t> progress;  // bytes done of every Progress of the module
  };
  const Case cases[] = {
      {MachineRig::kA, {0, 256, 300}},          // 300 bytes: the second block ends in 212 x FF
      {MachineRig::kTwoBlocks, {0, 256, 512}},  // a multiple of 256: no filling
      {MachineRig::kEmpty, {0, 0}},             // length 0: still one block of FF
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.index));
    MachineRig rig;
    rig.Start(Operation::Upgrade, DocumentKind::Host, {c.index});
    rig.Drive();
    EXPECT_EQ(ModuleWrites(rig), Blocks(rig.ModuleData(c.index)));
    std::vector<std::uint32_t> progress;
    for (const Notification& n : rig.Notes(Note::Progress)) progress.push_back(n.second);
    EXPECT_EQ(progress, c.progress);
    EXPECT_EQ(rig.Notes().back(), N(Note::Done, 1));
  }
}

TEST(Transfer, VerifyReadsBackWithoutTouchingTheSectors) {
  MachineRig rig;
  rig.Install(MachineRig::kA);
  rig.Start(Operation::Verify, DocumentKind::Application, {MachineRig::kA});
  rig.Drive();
  // An application document switches first; the switch frames are not of interest here.
  std::vector<std::string> sent = rig.Sent();
  sent.erase(sent.begin(), std::ranges::find(sent, "00 05 09 02 80") + 1);
  const std::vector<std::string> expected = {
      "00 04 01 01",           // state 15: the module list is asked for
      "00 04 01 01",           // polled until the confirmation is seen
      "00 04 01 01",           // the confirmation seen: module start on its answer
      "00 04 01 01",           // SelectTarget of the module
      "00 07 02 00 01 00 00",  // its address
      "00 03 05",
      "00 03 05",
      "00 03 06",
  };
  EXPECT_EQ(sent, expected);
  EXPECT_EQ(rig.Notes(Note::Select), std::vector{N(Note::Select, 2)});
  EXPECT_EQ(rig.Notes().back(), N(Note::Done, 2));
}

TEST(Transfer, UpgradeVerifyWritesThenVerifiesEveryModule) {
  MachineRig rig;
  rig.Start(Operation::UpgradeVerify, DocumentKind::Host, {MachineRig::kA, MachineRig::kTwoBlocks, MachineRig::kEmpty});
  rig.Drive();
  const std::vector<Notification> twice = {N(Note::Module, 0), N(Note::Module, 3), N(Note::Module, 4),
                                           N(Note::Module, 0), N(Note::Module, 3), N(Note::Module, 4)};
  EXPECT_EQ(rig.Notes(Note::Module), twice);
  EXPECT_TRUE(rig.Notes(Note::Failed).empty());
  EXPECT_EQ(rig.Sent().back(), "00 03 06");
  EXPECT_EQ(rig.Notes().back(), N(Note::Done, 0));
  EXPECT_EQ(rig.machine.Phase(), RunPhase::Verification);
}

// A in target 1, B in target 2: B's chip is erased, the unit restarts, B is written.
TEST(Transfer, FirstModuleInTargetTwoErasesItsChipThenGoesToItsAddress) {
  for (const DocumentKind kind : {DocumentKind::Host, DocumentKind::Application}) {
    SCOPED_TRACE(static_cast<int>(kind));
    MachineRig rig;
    rig.Start(Operation::Upgrade, kind, {MachineRig::kA, MachineRig::kB});
    rig.Drive();

    const auto erase =
        std::ranges::find_if(rig.records, [](const Record& r) { return r.sent && HexOf(*r.sent) == "00 05 09 08 00"; });
    ASSERT_NE(erase, rig.records.end());
    ASSERT_GE(erase - rig.records.begin(), 2);
    EXPECT_EQ(List(erase->step.before), std::vector{N(Note::Phase, 255)});
    EXPECT_EQ(List(erase->step.after), std::vector{N(Note::Erased, 9)});
    // The machine itself goes on in the run after the erase: nothing is erased again.
    EXPECT_EQ(rig.machine.Phase(), RunPhase::Resumed);
    EXPECT_EQ(HexOf(*(erase - 1)->sent), "00 07 02 00 00 00 00");
    // B's module start, on the answer to A's last block, posts B and selects its target.
    EXPECT_EQ(HexOf(*(erase - 2)->sent), "00 04 01 02");
    EXPECT_EQ(List((erase - 2)->step.before),
              (std::vector{N(Note::Progress, 0, 300), N(Note::Module, 5), N(Note::Progress, 5, 0)}));

    // After the new handshake the machine goes straight to the module start of B.
    const auto restartB = std::find_if(erase + 1, rig.records.end(),
                                       [](const Record& r) { return r.stateBefore == 17 && r.stateAfter == 1; });
    ASSERT_NE(restartB, rig.records.end());
    EXPECT_EQ(List(restartB->step.before),
              (std::vector{N(Note::Linked, 0), N(Note::Module, 5), N(Note::Progress, 5, 0)}));
    std::vector<std::string> after;
    for (auto r = restartB; r != rig.records.end(); ++r) {
      if (r->sent) after.push_back(HexOf(*r->sent));
    }
    EXPECT_EQ(after[0], "00 04 01 02");
    EXPECT_EQ(after[1], "00 07 02 00 00 10 00");
    EXPECT_FALSE(Has(after, "00 07 02 00 01 00 00")) << "A is not written again";
    EXPECT_FALSE(Has(after, "00 05 09 08 00")) << "no second erase";

    const Bytes b = rig.ModuleData(MachineRig::kB);
    for (std::size_t done = 0; done < b.size(); done += kBlockSize) {
      const Block held = rig.unit.Get(2, 0x1000 + static_cast<std::uint32_t>(done));
      const std::size_t n = std::min(kBlockSize, b.size() - done);
      EXPECT_TRUE(std::equal(b.begin() + done, b.begin() + done + n, held.begin())) << "block at " << done;
    }
    EXPECT_EQ(rig.Sent().back(), "00 03 04");
    EXPECT_EQ(rig.Notes().back(), N(Note::Done, 1));
  }
}

TEST(Transfer, FirstSelectedModuleInTargetTwoIsOnlyLinkedBeforeTheErase) {
  MachineRig rig;
  rig.Start(Operation::Upgrade, DocumentKind::Host, {MachineRig::kB});
  rig.Drive();
  const auto start = std::ranges::find_if(rig.records, [](const Record& r) { return r.stateBefore == 17 && r.sent; });
  ASSERT_NE(start, rig.records.end());
  EXPECT_EQ(List(start->step.before), std::vector{N(Note::Linked, 1)});
  EXPECT_EQ(HexOf(*start->sent), "00 04 01 02");
  EXPECT_EQ(start->step.pause, Pause::Call);
  EXPECT_EQ(HexOf(*(start + 1)->sent), "00 07 02 00 00 00 00");
  EXPECT_EQ(HexOf(*(start + 2)->sent), "00 05 09 08 00");
  EXPECT_EQ(rig.Notes().back(), N(Note::Done, 1));
}

// Only the first run of a Start erases: the restart after it (phase 1) and the
// verification run (phase 2) go to every target-2 module's own address.
TEST(Transfer, TargetTwoIsErasedOncePerStart) {
  struct Case {
    const char* name;
    Operation operation;
    std::vector<std::uint8_t> selection;
    std::size_t erases;
    std::vector<std::uint8_t> verified;  // modules read back, in order
  };
  const Case cases[] = {
      {"two modules in target 2", Operation::Upgrade, {MachineRig::kB, MachineRig::kC}, 1, {}},
      {"upgrade and verify",
       Operation::UpgradeVerify,
       {MachineRig::kA, MachineRig::kB, MachineRig::kC},
       1,
       {MachineRig::kA, MachineRig::kB, MachineRig::kC}},
      {"verify alone", Operation::Verify, {MachineRig::kB, MachineRig::kC}, 0, {MachineRig::kB, MachineRig::kC}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MachineRig rig;
    if (c.operation == Operation::Verify) {
      for (std::uint8_t index : c.selection) rig.Install(index);
    }
    rig.Start(c.operation, DocumentKind::Host, c.selection);
    rig.Drive();

    EXPECT_EQ(static_cast<std::size_t>(std::ranges::count(rig.Sent(), std::string("00 05 09 08 00"))), c.erases);
    EXPECT_EQ(rig.Notes(Note::Erased).size(), c.erases);
    for (std::uint8_t index : c.selection) {
      const ModuleEntry& m = rig.modules[index];
      const Bytes data = rig.ModuleData(index);
      const Block held = rig.unit.Get(m.target, m.address);
      EXPECT_TRUE(std::equal(data.begin(), data.begin() + std::min(data.size(), kBlockSize), held.begin()))
          << m.name << " at its address";
    }
    // Every read-back starts at the module's own address, never at the erase address.
    std::vector<std::uint8_t> verified;
    std::uint8_t current = 0;
    for (std::size_t i = 1; i < rig.records.size(); ++i) {
      const Record& r = rig.records[i];
      for (const Notification& n : r.step.before) {
        if (n.note == Note::Module) current = static_cast<std::uint8_t>(n.first);
      }
      if (r.stateBefore == 2 && r.stateAfter == 5) {
        verified.push_back(current);
        EXPECT_EQ(HexOf(*rig.records[i - 1].sent), HexOf(frames::SetAddress(rig.modules[current].address)));
      }
    }
    EXPECT_EQ(verified, c.verified);
    EXPECT_TRUE(rig.Notes(Note::Failed).empty());
    EXPECT_EQ(rig.Notes().back(), N(Note::Done, static_cast<std::uint32_t>(c.operation)));
  }
}

// Module data that ran out since the load: nothing unread is sent or compared.
TEST(Transfer, DocumentCutShortEndsTheExchange) {
  struct Case {
    const char* name;
    Operation operation;
    std::size_t documentSize;
    std::vector<Notification> lastNotes;
    std::size_t blocksSent;  // write frames of A that went out, all with read bytes
  };
  const std::uint32_t at = 0x040;  // offset of A
  const Notification unreadable = N(Note::DocumentUnreadable, 0);
  const Case cases[] = {
      {"first block short", Operation::Upgrade, at + 100, {unreadable}, 0},
      {"second block short", Operation::Upgrade, at + 280, {N(Note::Progress, 0, 256), unreadable}, 1},
      {"module starts past the end", Operation::Upgrade, at - 10, {unreadable}, 0},
      {"read-back short", Operation::Verify, at + 280, {N(Note::Progress, 0, 256), unreadable}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MachineRig rig;
    rig.Install(MachineRig::kA);
    const Bytes a = rig.ModuleData(MachineRig::kA);
    rig.document.data.resize(c.documentSize);
    rig.Start(c.operation, DocumentKind::Host, {MachineRig::kA});
    rig.Drive();
    EXPECT_FALSE(rig.Last().step.send);
    EXPECT_EQ(List(rig.Last().step.before), c.lastNotes);
    EXPECT_TRUE(rig.Notes(Note::Failed).empty());
    const std::vector<std::string> writes = ModuleWrites(rig);
    ASSERT_EQ(writes.size(), c.blocksSent);
    for (std::size_t i = 0; i < writes.size(); ++i) {
      EXPECT_EQ(writes[i], WriteFrame(std::span(a).subspan(i * kBlockSize, kBlockSize)));
    }
  }
}

}  // namespace
}  // namespace velmo::test
