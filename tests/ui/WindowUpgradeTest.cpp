// Whole operations driven by clicks against the simulated scanner: the
// module list answered as an operator would, the scanner's memory checked
// afterwards, and the watchdog when the unit falls silent.
#include <memory>
#include <set>
#include <utility>

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

#include "Protocol.h"
#include "RecordFile.h"
#include "ScannerWindowFixture.h"
#include "Texts.h"
#include "UpgradeDocument.h"

namespace velmo::test {
namespace {

// Main program in target 1, two modules in target 2 (the first of them erases the chip).
const std::vector<std::pair<std::uint16_t, std::size_t>> kModules = {{255, 1024}, {17, 768}, {1025, 512}};

// Holds the reopened document and each module's bytes, in the order of Modules(), so data[i]
// always belongs to Modules()[i].
struct Loaded {
  std::unique_ptr<UpgradeDocument> document;
  std::vector<std::vector<std::uint8_t>> data;  // of each module
};

// Opens the file and reads each module in full by seeking to its offset and reading its length; a
// failed open is a test failure but still returns with a null document, so callers must ASSERT on
// it first.
Loaded LoadDocument(const std::string& path) {
  Loaded loaded;
  const LoadResult result = UpgradeDocument::Open(path, loaded.document);
  EXPECT_TRUE(result.Loaded()) << result.message;
  if (!loaded.document) return loaded;
  for (const ModuleEntry& module : loaded.document->Modules()) {
    // The buffer is sized to the module's length, so Read returns bytes.size() only when the whole
    // module was read; a short read still pushes the buffer, keeping the indexes aligned.
    std::vector<std::uint8_t> bytes(module.length);
    EXPECT_TRUE(loaded.document->Seek(module.offset));
    EXPECT_EQ(loaded.document->Read(bytes), bytes.size());
    loaded.data.push_back(std::move(bytes));
  }
  return loaded;
}

// Reads each row's check state in row order, so the result compares directly with one expected
// state per module.
std::vector<Qt::CheckState> CheckStates(CModuleListDlg& list) {
  std::vector<Qt::CheckState> states;
  for (int i = 0; i < list.ModuleList()->count(); ++i) states.push_back(list.ModuleList()->item(i)->checkState());
  return states;
}

// Its signature fits AnswerModuleList, so it can be passed as the whole answer, as the
// refused-block test does.
void ClickOk(CModuleListDlg& list) { QTest::mouseClick(list.Item(ids::kOk), Qt::LeftButton); }

class WindowUpgradeTest : public ScannerWindowFixture {
 protected:
  // Clearing first keeps an earlier path from being prefixed to this one when a test types twice;
  // keyClicks then enters the path as typed input.
  void TypeDocument(const std::string& path) {
    W<QLineEdit>(ids::kPathBox)->clear();
    QTest::keyClicks(W(ids::kPathBox), QString::fromStdString(path));
  }

  // The (target, address) pairs the tool set, from `first` on in the frame log.
  std::set<std::pair<int, std::uint32_t>> AddressesSet(std::size_t first) const {
    std::set<std::pair<int, std::uint32_t>> addresses;
    // target keeps the last SelectTarget value, so each SetAddress is paired with the target
    // chosen before it; an address set before any selection is recorded under target 0.
    int target = 0;
    const std::vector<ReceivedFrame> frames = server->Received();
    for (std::size_t i = first; i < frames.size(); ++i) {
      const std::vector<std::uint8_t>& bytes = frames[i].bytes;
      // Handshake frames and frames under 4 bytes are skipped because the command is read from
      // byte 2 and its argument from byte 3.
      if (frames[i].handshake || bytes.size() < 4) continue;
      const auto command = static_cast<Command>(bytes[2]);
      if (command == Command::SelectTarget) target = bytes[3];
      if (command == Command::SetAddress && bytes.size() >= 7) {
        // The address is big-endian in bytes 3 to 6: bytes 00 01 02 00 give 0x00010200; the set
        // keeps one entry however often the same place is set.
        addresses.insert({target, std::uint32_t{bytes[3]} << 24 | std::uint32_t{bytes[4]} << 16 |
                                      std::uint32_t{bytes[5]} << 8 | bytes[6]});
      }
    }
    return addresses;
  }
};

TEST_F(WindowUpgradeTest, UpgradeVerifyByClicksLeavesEveryModuleInTheScanner) {
  StartScanner();
  OpenOnScanner(Operation::UpgradeVerify);
  const std::string path = WriteDocument("SAMPLE.BIN", DocumentKind::Application, kModules);
  TypeDocument(path);
  std::vector<Qt::CheckState> shown;
  bool allEnabled = true;
  // The callback records what the list showed and whether All was enabled before clicking OK,
  // since the dialog is gone afterwards.
  AnswerModuleList([&](CModuleListDlg& list) {
    shown = CheckStates(list);
    allEnabled = list.Item(ids::kAll)->isEnabled();
    ClickOk(list);
  });
  Click(ids::kStart);
  // The first presenter message marks the end of the operation.
  WAIT_UNTIL(!presenter.messages.empty());

  EXPECT_EQ(presenter.Texts(), QStringList{"Upgrade+Verifyoperation complete!"});
  EXPECT_EQ(moduleListsAnswered, 1);
  // An application document upgrades whole: every module checked, nothing to change.
  EXPECT_EQ(shown, std::vector<Qt::CheckState>(3, Qt::Checked));
  EXPECT_FALSE(allEnabled);
  EXPECT_EQ(Controls(), kIdle);
  EXPECT_EQ(Text(ids::kPercentField), "");

  // The document is reopened from disk so each module's bytes can be compared with scanner memory
  // at that module's target and address.
  const Loaded loaded = LoadDocument(path);
  ASSERT_TRUE(loaded.document);
  for (std::size_t i = 0; i < loaded.data.size(); ++i) {
    const ModuleEntry& module = loaded.document->Modules()[i];
    EXPECT_EQ(server->ReadMemory(module.target, module.address, module.length), loaded.data[i]) << module.name;
  }

  // The unit's record, beside CONFIG.INI, with the identity the scanner gave.
  const RecordReading records = ReadRecordFile(dir / "UPGRADES.JSONL");
  // Streaming the reader's error shows why the count differs when the file is missing or
  // malformed.
  ASSERT_EQ(records.records.size(), 1u) << records.error;
  const nlohmann::json& record = records.records[0].object;
  EXPECT_EQ(record["program"], "velmo");
  EXPECT_EQ(record["ending"], "completed");
  EXPECT_EQ(record["identity"]["identity_bytes"], "53494d3030303031");  // "SIM00001"
  EXPECT_EQ(record["modules"].size(), 3u);
}

TEST_F(WindowUpgradeTest, VerifyWithAChangedSelectionReadsOnlyTheChosenModule) {
  StartScanner();
  const std::string path = WriteDocument("SAMPLE.BIN", DocumentKind::Application, kModules);
  const Loaded loaded = LoadDocument(path);
  ASSERT_TRUE(loaded.document);
  const std::vector<ModuleEntry>& modules = loaded.document->Modules();
  // Every module is preloaded into the scanner so Verify succeeds for whichever module it reads.
  for (std::size_t i = 0; i < modules.size(); ++i)
    server->WriteMemory(modules[i].target, modules[i].address, loaded.data[i]);

  OpenOnScanner(Operation::Verify);
  TypeDocument(path);
  std::vector<Qt::CheckState> firstShown;
  AnswerModuleList([&](CModuleListDlg& list) {
    firstShown = CheckStates(list);
    // With no row checked, OK is refused with a message; the next callback then checks only the
    // second module.
    for (int i = 0; i < list.ModuleList()->count(); ++i) list.ModuleList()->item(i)->setCheckState(Qt::Unchecked);
    ClickOk(list);  // refused: nothing checked
  });
  AnswerModuleList([](CModuleListDlg& list) {
    list.ModuleList()->item(1)->setCheckState(Qt::Checked);
    ClickOk(list);
  });
  // Frames are counted before Start so AddressesSet looks only at this Verify, not at the frames
  // of the startup and handshake.
  const std::size_t framesBefore = server->Received().size();
  Click(ids::kStart);
  WAIT_UNTIL(presenter.messages.size() >= 2);

  EXPECT_EQ(presenter.Texts(), (QStringList{"Select at least one module to upgrade!", "Verifyoperation complete!"}));
  // "Verify" lets the operator choose; the first list shows the whole document.
  EXPECT_EQ(firstShown, std::vector<Qt::CheckState>(3, Qt::Checked));
  const auto addresses = AddressesSet(framesBefore);
  for (std::size_t i = 0; i < modules.size(); ++i) {
    // A module counts as read when its (target, address) pair was set; only index 1 may be.
    const bool read = addresses.count({modules[i].target, modules[i].address}) != 0;
    EXPECT_EQ(read, i == 1) << modules[i].name;
  }
  EXPECT_EQ(Controls(), kIdle);

  // The next Start with the same document shows that choice; Cancel ends the session.
  presenter.messages.clear();
  std::vector<Qt::CheckState> secondShown;
  QString count;
  // The third answer records the checks and the count label, then cancels.
  AnswerModuleList([&](CModuleListDlg& list) {
    secondShown = CheckStates(list);
    count = qobject_cast<QLabel*>(list.Item(ids::kSelectedCount))->text();
    QTest::mouseClick(list.Item(ids::kCancel), Qt::LeftButton);
  });
  Click(ids::kStart);
  // Cancel shows no message to wait for, so the wait is on the third answer and on the session
  // having stopped.
  WAIT_UNTIL(moduleListsAnswered == 3 && !window->Control().Running());
  EXPECT_EQ(secondShown, (std::vector<Qt::CheckState>{Qt::Unchecked, Qt::Checked, Qt::Unchecked}));
  EXPECT_EQ(count, "1");
  EXPECT_EQ(Controls(), kIdle);
  EXPECT_TRUE(presenter.messages.empty());
}

TEST_F(WindowUpgradeTest, WatchdogEndsTheSessionWhenTheScannerFallsSilent) {
  ScannerOptions options = QuickScanner();
  options.faults.silentAfterFrames = 3;  // the handshake and two frames are answered
  StartScanner(options);
  OpenOnScanner(Operation::Upgrade);
  // A host document needs no switch, so the exchange goes on past the handshake.
  TypeDocument(WriteDocument("HOST.BIN", DocumentKind::Host, {{1, 1024}}));
  Click(ids::kStart);
  WAIT_UNTIL(!presenter.messages.empty());
  EXPECT_EQ(presenter.Texts(), QStringList{"COM interrupted!"});
  EXPECT_EQ(Controls(), kIdle);
  // No module list was answered: the session ended before one was shown.
  EXPECT_EQ(moduleListsAnswered, 0);
  // The record file is still written, with the interrupted ending and the shown message.
  const RecordReading records = ReadRecordFile(dir / "UPGRADES.JSONL");
  ASSERT_EQ(records.records.size(), 1u) << records.error;
  EXPECT_EQ(records.records[0].object["ending"], "interrupted");
  EXPECT_EQ(records.records[0].object["message"], "COM interrupted!");
}

TEST_F(WindowUpgradeTest, RefusedBlockIsNamedUnderTheMessage) {
  ScannerOptions options = QuickScanner();
  // The scanner refuses block 2 of WriteBlock; the expected message puts the 1024-byte module at
  // four blocks.
  options.faults.refuse.push_back({Command::WriteBlock, 2});
  StartScanner(options);
  OpenOnScanner(Operation::Upgrade);
  TypeDocument(WriteDocument("HOST.BIN", DocumentKind::Host, {{1, 1024}}));
  AnswerModuleList(ClickOk);
  Click(ids::kStart);
  WAIT_UNTIL(!presenter.messages.empty());
  ASSERT_EQ(presenter.messages.size(), 1u);
  // Only the prefix is checked; the scanner address follows it in the message.
  EXPECT_TRUE(
      presenter.messages[0].text.startsWith("Scanner write error!\nModule MODULE 1, block 2 of 4, scanner address "))
      << presenter.messages[0].text.toStdString();
  EXPECT_EQ(Controls(), kIdle);
}

}  // namespace
}  // namespace velmo::test
