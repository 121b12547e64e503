/*
 * Builds the headless end-to-end fixture: the session's timer runs on the test's SessionLoop,
 * short pauses keep runs quick, and each Serve adds a pseudo-terminal scanner that the next run
 * addresses. SentFrames gathers, under a mutex, the frames the link's trace reports from the
 * monitor thread, so a test thread can wait until a frame has gone out a given number of times.
 * Run and StartAndRunUntil start a session and drive the loop until a condition holds or a
 * 60-second deadline passes. ExpectUnitHoldsDocument rebuilds from the document what each module's
 * memory should hold and compares it with the scanner's memory.
 */
#include "EndToEndRig.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "PatternBytes.h"
#include "SampleDocuments.h"
#include "ScannerInfoBlock.h"
#include "UpgradeDocument.h"

namespace velmo::test {
namespace {

// Pauses short enough for a quick suite, a watchdog long enough (ten ticks)
// for a loaded machine or a sanitizer build.
constexpr int kCallPauseMs = 40;
constexpr int kFramePauseMs = 0;
constexpr auto kSessionDeadline = 60s;

// Copies a sector block into module data for a DocumentBuilder.
std::vector<std::uint8_t> Bytes(const Block& block) { return {block.begin(), block.end()}; }

// Takes at most block.size() bytes: a shorter input leaves the rest zero, and a longer one is cut.
Block ToBlock(const std::vector<std::uint8_t>& bytes) {
  Block block{};
  std::copy_n(bytes.begin(), std::min(bytes.size(), block.size()), block.begin());
  return block;
}

// Where the document's date and version go, and the sector they go to.
struct Record {
  Sector sector;
  // Byte offsets into the plain sector, where kDateBytes and kVersionBytes bytes of the document's
  // fields are copied.
  std::size_t dateAt, versionAt;
};
Record RecordOf(DocumentKind kind) {
  return kind == DocumentKind::Host ? Record{Sector::Host, 17, 7} : Record{Sector::Application, 110, 90};
}
constexpr std::size_t kDateBytes = 11, kVersionBytes = 10;

}  // namespace

// The lock is released before notify_all, so woken waiters can take it at once; Add runs on the
// monitor thread through the link's trace.
void SentFrames::Add(std::span<const std::uint8_t> bytes) {
  {
    std::lock_guard lock(mutex_);
    frames_.emplace_back(bytes.begin(), bytes.end());
  }
  added_.notify_all();
}

// Returns a copy, since frames_ may grow on the monitor thread; the result is empty when nothing
// has been sent.
std::vector<std::uint8_t> SentFrames::Last() const {
  std::lock_guard lock(mutex_);
  return frames_.empty() ? std::vector<std::uint8_t>{} : frames_.back();
}

// wait_for checks the predicate before waiting, so frames sent earlier count; each wake-up
// recounts every frame equal to `frame`, e.g. count 2 holds once the same EraseChip frame has gone
// out twice.
bool SentFrames::WaitFor(const Frame& frame, std::size_t count, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  return added_.wait_for(lock, timeout, [&] {
    return static_cast<std::size_t>(std::ranges::count_if(frames_, [&](const std::vector<std::uint8_t>& sent) {
             return std::ranges::equal(sent, frame.View());
           })) >= count;
  });
}

ScannerOptions QuickScanner() {
  ScannerOptions options;
  // Short restart delays after a switch and after an erase keep sessions fast.
  options.switchRestart = 20ms;
  options.eraseRestart = 50ms;
  return options;
}

DocumentBuilder SmallApplicationDocument() {
  DocumentBuilder builder;
  builder.SetKind(DocumentKind::Application).SetDate("2025.01.31").SetVersion("V3.40");
  builder.Add({255, "MAIN PROGRAM", PatternBytes(600, 255)});
  builder.Add({17, "ENGINE SYSTEMS", PatternBytes(700, 17)});
  builder.Add({1025, "BODY SYSTEMS", PatternBytes(300, 1025)});
  return builder;
}

DocumentBuilder SmallHostDocument() {
  DocumentBuilder builder;
  builder.SetKind(DocumentKind::Host).SetDate("2025.02.28").SetVersion("H2.55");
  builder.Add({1, "HOST PROGRAM", PatternBytes(500, 1)});
  builder.Add({2, "APPLICATION SECTOR", Bytes(EncodeSector(samples::ApplicationSector()))});
  builder.Add({3, "HOST SECTOR", Bytes(EncodeSector(samples::HostSector()))});
  builder.Add({4, "HOST FONTS", PatternBytes(300, 4)});
  return builder;
}

Block PlainSector(const PtyScannerServer& server, std::uint32_t address) {
  // Reads the block from target 1 and inverts it into the plain form the tests compare.
  Block sector = ToBlock(server.ReadMemory(1, address, kBlockSize));
  InvertBlock(sector);
  return sector;
}

void EndToEnd::SetUp() {
  view.loop = &loop;
  // Each tick of the loop drives the session's timer, so the session advances only while the test
  // runs the loop.
  loop.SetTickHandler([this] { session.OnTimer(); });
  session.Speeds().callSpeedFactor = kCallPauseMs;
  session.Speeds().frameSpeedFactor = kFramePauseMs;
}

void EndToEnd::TearDown() {
  view.onCall = nullptr;  // it may refer to the test's locals
  session.Close();        // no monitor runs and no port is open before a scanner goes away
  servers.clear();
}

// Earlier servers stay alive and serving until TearDown, and unique_ptr keeps the returned
// reference valid as the vector grows.
PtyScannerServer& EndToEnd::Serve(ScannerOptions options) {
  servers.push_back(std::make_unique<PtyScannerServer>(std::move(options)));
  servers.back()->Start();
  return *servers.back();
}

std::string EndToEnd::Write(const DocumentBuilder& builder, const std::string& name) {
  const std::filesystem::path path = dir / name;
  EXPECT_TRUE(builder.WriteTo(path));
  return path.string();
}

bool EndToEnd::StartAndRunUntil(const std::string& document, Operation operation,
                                const std::function<bool()>& condition) {
  // Cleared so that endings and messages from an earlier run in the same test cannot satisfy the
  // condition.
  view.endings.clear();
  view.messages.clear();
  StartRequest request;
  request.documentPath = document;
  request.portPath = servers.back()->DevicePath();
  request.operation = operation;
  request.baud = 115200;
  // A refused start runs no loop: the condition is checked once, so it holds only if Start itself
  // posted what it waits for.
  if (!session.Start(request)) return condition();
  return loop.RunUntil(condition, SessionLoop::Clock::now() + kSessionDeadline);
}

Ending EndToEnd::Run(const std::string& document, Operation operation) {
  const bool ended = StartAndRunUntil(document, operation, [this] { return !view.endings.empty(); });
  EXPECT_TRUE(ended) << "no ending before the deadline";
  if (!ended) {
    // Stopped so that the next case, or TearDown, begins with an idle session.
    session.Stop();
    return Ending::Stopped;
  }
  return view.endings.back();
}

void EndToEnd::ExpectUnitHoldsDocument(const std::string& path, const Block& applicationBefore,
                                       const Block& hostBefore) {
  std::unique_ptr<UpgradeDocument> document;
  ASSERT_TRUE(UpgradeDocument::Open(path, document).Loaded());
  const PtyScannerServer& server = *servers.back();
  const Record record = RecordOf(document->Kind());

  for (std::size_t index = 0; index < document->Modules().size(); ++index) {
    const ModuleEntry& module = document->Modules()[index];
    SCOPED_TRACE(module.name);
    std::vector<std::uint8_t> data(module.length);
    ASSERT_TRUE(document->Seek(module.offset));
    ASSERT_EQ(document->Read(data), data.size());
    const std::optional<Sector> sector = ScannerInfoBlock::SectorOfModule(index, module.target);
    // Modules outside the information sectors must appear byte for byte at their address in their
    // target.
    if (!sector) {
      EXPECT_EQ(server.ReadMemory(module.target, module.address, module.length), data);
      continue;
    }
    // The document's sector with the unit's own fields in place.
    Block expected = ToBlock(data);
    // Inverted like PlainSector's read, so both sides are in plain form; kept positions then take
    // the unit's bytes from before the run.
    InvertBlock(expected);
    const Block& before = *sector == Sector::Host ? hostBefore : applicationBefore;
    for (std::size_t p = 0; p < kBlockSize; ++p) {
      if (ScannerInfoBlock::IsKeptPosition(*sector, p)) expected[p] = before[p];
    }
    // Only the sector of the document's own kind takes its date and version.
    if (*sector == record.sector) {
      std::copy_n(document->DateField().begin(), kDateBytes, expected.begin() + record.dateAt);
      std::copy_n(document->VersionField().begin(), kVersionBytes, expected.begin() + record.versionAt);
    }
    EXPECT_EQ(PlainSector(server, module.address), expected);
  }

  // A document without sector modules changes only the date and version of its own sector.
  const bool carriesSectors = std::ranges::any_of(document->Modules(), [&](const ModuleEntry& m) {
    // any_of gives no index, so it is taken from the element's distance to the start of Modules(),
    // as SectorOfModule needs it.
    return ScannerInfoBlock::SectorOfModule(&m - document->Modules().data(), m.target).has_value();
  });
  if (!carriesSectors) {
    // Without sector modules, the record sector is its earlier content plus the date and version.
    Block expected = record.sector == Sector::Host ? hostBefore : applicationBefore;
    std::copy_n(document->DateField().begin(), kDateBytes, expected.begin() + record.dateAt);
    std::copy_n(document->VersionField().begin(), kVersionBytes, expected.begin() + record.versionAt);
    const bool host = record.sector == Sector::Host;
    EXPECT_EQ(PlainSector(server, host ? kHostSectorAddress : kApplicationSectorAddress), expected);
    EXPECT_EQ(PlainSector(server, host ? kApplicationSectorAddress : kHostSectorAddress),
              host ? applicationBefore : hostBefore)
        << "the other sector is unchanged";
  }
}

std::size_t EndToEnd::Count(const std::string& logEntry) const {
  // Counts only entries equal to logEntry in full, not entries that begin with it.
  return static_cast<std::size_t>(std::ranges::count(log, logEntry));
}

void EndToEnd::ExpectIdle() const {
  EXPECT_FALSE(session.Control().Running());
  EXPECT_FALSE(loop.TimerRunning());
  EXPECT_TRUE(view.enabled.at(ViewControl::Start));
  EXPECT_FALSE(view.enabled.at(ViewControl::Stop));
}

}  // namespace velmo::test
