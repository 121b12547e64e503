// Reading a unit's identity alone: the reads of a writing run, then EndVerify,
// and nothing written whatever the unit turns out to be.
#include <string>
#include <vector>

#include "MachineRig.h"

namespace velmo::test {
namespace {

void StartIdentify(MachineRig& rig) {
  SessionSetup setup;
  setup.identifyOnly = true;
  setup.documentKind = DocumentKind::Application;  // no document: whatever the kind, no switch
  rig.machine.HandOver(std::move(setup));
  rig.machine.BeginHandshake();
}

TEST(Identify, ReadsBothSectorsAsAWritingRunThenClosesWithEndVerify) {
  struct Case {
    const char* name;
    Block host, application;
    std::vector<std::string> frames;
    bool accepted, blank;
  };
  const std::vector<std::string> both = {
      "00 04 01 01", "00 07 02 00 03 FF 00", "00 03 05", "00 07 02 00 03 FE 00", "00 03 05", "00 03 06"};
  const std::vector<std::string> hostOnly = {"00 04 01 01", "00 07 02 00 03 FF 00", "00 03 05", "00 03 06"};
  const Case cases[] = {
      {"series 28", HostSector(28), ApplicationSector(), both, true, false},
      // A writing run stops reading at the series: so does the identification.
      {"series 27", HostSector(27), ApplicationSector(), hostOnly, false, false},
      {"blank identity", HostSector(28, 0xFFFF), ApplicationSector(true), both, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MachineRig rig;
    rig.unit.Put(1, kHostSectorAddress, Encoded(c.host));
    rig.unit.Put(1, kApplicationSectorAddress, Encoded(c.application));
    StartIdentify(rig);
    rig.Drive();
    EXPECT_EQ(rig.Sent(), c.frames);
    EXPECT_EQ(rig.Notes(), std::vector{N(Note::Identified)});
    EXPECT_FALSE(rig.Last().step.send);
    const ScannerInfoBlock& block = rig.machine.InfoBlock();
    EXPECT_EQ(block.SeriesByte(), c.host[59]);
    EXPECT_EQ(block.SeriesAccepted(), c.accepted);
    EXPECT_EQ(block.IdentityBlank(), c.blank);
  }
}

TEST(Identify, RefusedReadsAreRepeatedAndAnEndVerifyRefusalStillEndsIt) {
  MachineRig rig;
  StartIdentify(rig);
  rig.Feed(HandshakeOk());
  rig.Feed(Refused());
  EXPECT_EQ(HexOf(*rig.Last().sent), "00 04 01 01");
  rig.Drive([](const MachineRig& r) { return r.machine.ProtocolState() == 12; });
  rig.Feed(Refused());
  EXPECT_EQ(List(rig.Last().step.before), std::vector{N(Note::Identified)});
  EXPECT_FALSE(rig.Last().step.send);
}

}  // namespace
}  // namespace velmo::test
