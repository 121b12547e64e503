// The two information-sector modules keep the unit's own fields, and an
// upgrade ends by recording the document's date and version in one sector.
#include <algorithm>
#include <string>
#include <vector>

#include "MachineRig.h"

namespace velmo::test {
namespace {

// ranges::copy does not grow the document, so the document must already reach past the module's
// offset plus the size of the block.
void PutDocumentBlock(MachineRig& rig, std::size_t index, const Block& bytes) {
  std::ranges::copy(bytes, rig.document.data.begin() + rig.modules[index].offset);
}

// Collects the hex of each sent frame whose record leaves the machine in state 3.
std::vector<std::string> ModuleWrites(const MachineRig& rig) {
  std::vector<std::string> out;
  for (const Record& r : rig.records) {
    if (r.sent && r.stateAfter == 3) out.push_back(HexOf(*r.sent));
  }
  return out;
}

// The document's sector differs from the unit's at bytes 48, 49 and 137. After UpgradeVerify, only
// byte 49 takes the document's value. Verification still passes, even though the unit keeps its
// own bytes at 48 and 137.
TEST(SectorModule, WritingKeepsTheUnitsFieldsAndVerifyingExemptsThem) {
  const Block unitSector = ApplicationSector();
  Block document = unitSector;
  document[48] ^= 0x11;   // kept: the unit's value goes out
  document[49] ^= 0x22;   // not kept: the document's value goes out
  document[137] ^= 0x33;  // kept
  // merged is the block expected on the wire: the unit's sector with only byte 49 taken from the
  // document.
  Block merged = unitSector;
  merged[49] = document[49];

  MachineRig rig;
  PutDocumentBlock(rig, MachineRig::kAppSector, Encoded(document));
  rig.Start(Operation::UpgradeVerify, DocumentKind::Host, {MachineRig::kAppSector});
  rig.Drive();

  EXPECT_EQ(ModuleWrites(rig), std::vector{WriteFrame(Encoded(merged))});
  const auto& info = rig.machine.InfoBlock().Bytes();
  // Only the first merged.size() bytes of the info block are compared.
  EXPECT_TRUE(std::equal(merged.begin(), merged.end(), info.begin())) << "the block holds what the unit stores";
  EXPECT_TRUE(rig.Notes(Note::Failed).empty());
  EXPECT_EQ(rig.Notes().back(), N(Note::Done, 0));
}

// The document changes byte 48 as in the previous test. With the module moved to target 2, the
// write carries the document unchanged, so the kept positions apply only in target 1.
TEST(SectorModule, WritingIndexOneInTargetTwoMergesNothing) {
  MachineRig rig;
  rig.modules[MachineRig::kAppSector].target = 2;
  Block document = ApplicationSector();
  document[48] ^= 0x11;
  PutDocumentBlock(rig, MachineRig::kAppSector, Encoded(document));
  rig.Start(Operation::Upgrade, DocumentKind::Host, {MachineRig::kAppSector});
  rig.Drive();
  EXPECT_EQ(ModuleWrites(rig), std::vector{WriteFrame(Encoded(document))});
}

// The unit holds the document's bytes except at `positions` of block `block`.
TEST(SectorModule, ReadBackDifferencesPassOnlyAtKeptPositions) {
  struct Case {
    const char* name;
    std::uint8_t index;
    std::uint8_t target;
    std::size_t block;
    std::vector<std::size_t> positions;
    bool passes;
  };
  // Module A holds 300 bytes, so its second block has 44 data bytes at 0..43. Position 44 is
  // therefore the first filler byte and 255 the last, and both must fail, so the filling is
  // compared too.
  const Case cases[] = {
      {"application sector, kept", MachineRig::kAppSector, 1, 0, {48, 90, 99, 110, 120, 125, 137, 255}, true},
      {"application sector, 49", MachineRig::kAppSector, 1, 0, {49}, false},
      {"application sector, identity", MachineRig::kAppSector, 1, 0, {40}, false},
      {"application sector in target 2", MachineRig::kAppSector, 2, 0, {48}, false},
      {"host sector, kept", MachineRig::kHostSector, 1, 0, {0, 1, 2, 7, 16, 17, 27}, true},
      {"host sector, 3", MachineRig::kHostSector, 1, 0, {3}, false},
      {"ordinary module", MachineRig::kA, 1, 0, {48}, false},
      {"filling after the data", MachineRig::kA, 1, 1, {44}, false},
      {"last filler byte", MachineRig::kA, 1, 1, {255}, false},
      {"unchanged", MachineRig::kA, 1, 1, {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MachineRig rig;
    // The target is set before Install, so the module's blocks are stored in the chosen target.
    rig.modules[c.index].target = c.target;
    rig.Install(c.index);
    const ModuleEntry& m = rig.modules[c.index];
    // For example, block 1 of a module at 0x00010000 is at 0x00010000 + 1 * 256 = 0x00010100.
    const std::uint32_t address = m.address + static_cast<std::uint32_t>(c.block * kBlockSize);
    Block held = rig.unit.Get(m.target, address);
    // XOR with 0x5A changes each listed byte whatever it held; an empty list leaves the block as
    // installed.
    for (std::size_t p : c.positions) held[p] ^= 0x5A;
    rig.unit.Put(m.target, address, held);

    rig.Start(Operation::Verify, DocumentKind::Host, {c.index});
    rig.Drive();
    EXPECT_EQ(rig.Notes().back(), c.passes ? N(Note::Done, 2) : N(Note::Failed, 2));
  }
}

// An upgrade of kA must rewrite only the sector that matches the document's kind, with the date
// and version at that case's offsets; the other sector must stay as it was.
TEST(SectorModule, UpgradeRecordsDateAndVersionInTheSectorOfTheDocumentsKind) {
  struct Case {
    DocumentKind kind;
    std::uint32_t written, untouched;
    Block before;
    std::size_t dateAt, versionAt;
  };
  const Case cases[] = {
      {DocumentKind::Application, kApplicationSectorAddress, kHostSectorAddress, ApplicationSector(), 110, 90},
      {DocumentKind::Host, kHostSectorAddress, kApplicationSectorAddress, HostSector(), 17, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    MachineRig rig;
    // This is read before Start, so the check on the untouched sector compares against the unit's
    // contents from before the run.
    const Block other = rig.unit.Get(1, c.untouched);
    rig.Start(Operation::Upgrade, c.kind, {MachineRig::kA});
    rig.Drive();
    ASSERT_EQ(rig.Notes().back(), N(Note::Done, 1));

    Block expected = c.before;
    std::copy_n("2026-12-12 ", 11, expected.begin() + c.dateAt);    // first 11 bytes of the date
    std::copy_n("V2.70 buil", 10, expected.begin() + c.versionAt);  // first 10 of the version
    // The expected sector is compared in encoded form, since the unit holds the bytes as they were
    // sent.
    EXPECT_EQ(HexOf(rig.unit.Get(1, c.written)), HexOf(Encoded(expected))) << "encoded on the wire";
    EXPECT_EQ(HexOf(rig.unit.Get(1, c.untouched)), HexOf(other));
  }
}

}  // namespace
}  // namespace velmo::test
