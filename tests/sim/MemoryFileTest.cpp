// The memories on disk: a later run goes on where this one stopped, and a
// damaged file is named, never half loaded.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "MemoryFile.h"
#include "ModelRig.h"
#include "SimError.h"
#include "TempDir.h"

namespace velmo::test {
namespace {

class MemoryFileTest : public testing::Test {
 protected:
  std::filesystem::path File() const { return dir_ / "scanner.mem"; }
  // The stream is a temporary, so it is closed and flushed at the end of the statement, before any
  // Load opens the file.
  void WriteRaw(const std::string& bytes) const { std::ofstream(File(), std::ios::binary) << bytes; }

  // temp_ must stay declared above dir_: members are built in declaration order, so dir_ reads the
  // path of a folder that already exists.
  TempDir temp_;
  const std::filesystem::path dir_ = temp_.Path();
};

TEST_F(MemoryFileTest, RoundTripKeepsBothTargets) {
  // Index 0 holds target 1 and index 1 holds target 2, the same target-minus-one order the
  // server's memory snapshot uses.
  TargetMemories memories;
  memories[0].Store(kApplicationSectorAddress, Pattern(1));
  // 0xFFFFFF00 starts the last 256 bytes of the 32-bit address space.
  memories[1].Store(0xFFFFFF00, Pattern(2));
  memories[1].Store(0x00200080, Pattern(3));  // across two pages
  MemoryFile::Save(File(), memories);
  EXPECT_EQ(MemoryFile::Load(File()), memories);
  // Exactly one entry means only the memory file remains, so any second file Save wrote along the
  // way must be gone.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), std::filesystem::directory_iterator()), 1)
      << "a temporary file was left behind";
}

TEST_F(MemoryFileTest, ModelGoesOnInASecondRun) {
  ModelRig first;
  first.Connect(2);
  first.Send(frames::SetAddress(0x400000));
  first.Send(frames::WriteBlock(Pattern(4)));
  MemoryFile::Save(File(), first.model.Memories());

  ModelRig second;
  // The memories are loaded before the second rig connects, so the read sees what the first run
  // wrote through the line.
  second.model.LoadMemories(MemoryFile::Load(File()));
  second.Connect(2);
  EXPECT_EQ(second.Read(0x400000), PatternBytes(4));
}

TEST_F(MemoryFileTest, SaveReplacesTheOldFile) {
  TargetMemories memories;
  memories[0].Store(0, Pattern(1));
  MemoryFile::Save(File(), memories);
  // Erase leaves target 1 without pages, so the load can only find none if the second Save
  // replaced the file rather than adding to it.
  memories[0].Erase();
  MemoryFile::Save(File(), memories);
  EXPECT_TRUE(MemoryFile::Load(File())[0].Pages().empty());
}

TEST_F(MemoryFileTest, UnwritablePlaceIsAnError) {
  // The parent folder does not exist, and Save does not create it.
  EXPECT_THROW(MemoryFile::Save(dir_ / "missing-folder" / "scanner.mem", {}), SimError);
}

// One raw record holds the target byte, then the page number as four bytes with the most
// significant first, then 256 bytes of 0x11; Record(2, 7) gives 02 00 00 00 07 and 261 bytes in
// all.
std::string Record(char target, std::uint32_t page) {
  std::string record{target, static_cast<char>(page >> 24), static_cast<char>(page >> 16), static_cast<char>(page >> 8),
                     static_cast<char>(page)};
  return record + std::string(256, '\x11');
}

struct DamagedCase {
  const char* name;
  std::string bytes;
  const char* cause;
};

class MemoryFileDamaged : public MemoryFileTest, public testing::WithParamInterface<DamagedCase> {};

TEST_P(MemoryFileDamaged, NamesTheCause) {
  WriteRaw(GetParam().bytes);
  try {
    MemoryFile::Load(File());
    FAIL() << "loaded";
  } catch (const SimError& error) {
    // Each message must carry both the cause and the file's path, so the reader learns what is
    // wrong and where.
    EXPECT_NE(std::string(error.what()).find(GetParam().cause), std::string::npos) << error.what();
    EXPECT_NE(std::string(error.what()).find(File().string()), std::string::npos) << error.what();
  }
}

// After the header, each case damages one thing: a record cut to 100 of its 261 bytes, a target
// byte of 3, page 0x01000000 (one past 0x00FFFFFF), or page 7 of target 2 given twice.
INSTANTIATE_TEST_SUITE_P(
    Table, MemoryFileDamaged,
    testing::Values(DamagedCase{"Empty", "", "not a memory file"},
                    DamagedCase{"OtherFile", "PK\x03\x04 something else", "not a memory file"},
                    DamagedCase{"Truncated", "VSIMMEM1" + Record(1, 0).substr(0, 100), "truncated"},
                    DamagedCase{"NoSuchTarget", "VSIMMEM1" + Record(3, 0), "target 3"},
                    DamagedCase{"PageBeyondAddressSpace", "VSIMMEM1" + Record(1, 0x01000000), "beyond"},
                    DamagedCase{"RepeatedPage", "VSIMMEM1" + Record(2, 7) + Record(2, 7), "repeats"}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(MemoryFileTest, MissingFileIsAnError) { EXPECT_THROW(MemoryFile::Load(File()), SimError); }

}  // namespace
}  // namespace velmo::test
