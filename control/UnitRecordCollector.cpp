#include "UnitRecordCollector.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <memory>

#include "BlockCodec.h"
#include "BuildVersion.h"
#include "DisplayText.h"
#include "Sha256.h"
#include "UnitRecordJson.h"
#include "UpgradeDocument.h"
#include "WallClock.h"

namespace velmo {
namespace {

// What the closing write-back records of the document's texts (first bytes of each field).
constexpr std::size_t kRecordedDate = 11, kRecordedVersion = 10;

struct EndingRow {
  Ending ending;
  std::string_view name;
};
constexpr std::array<EndingRow, 11> kEndingNames = {{
    {Ending::Completed, kCompletedEnding},
    {Ending::DocumentRefused, "document-refused"},
    {Ending::PortUnavailable, "port-unavailable"},
    {Ending::ScannerRefused, "scanner-refused"},
    {Ending::WriteError, "write-error"},
    {Ending::ReadError, "read-error"},
    {Ending::DataIncorrect, "data-incorrect"},
    {Ending::Interrupted, "interrupted"},
    {Ending::Cancelled, "cancelled"},
    {Ending::Stopped, "stopped"},
    {Ending::DocumentUnreadable, "document-unreadable"},
}};

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::string FieldText(const std::array<char, 20>& field, std::size_t count) {
  const auto end = std::find(field.begin(), field.begin() + static_cast<std::ptrdiff_t>(count), '\0');
  return DisplayText(std::string(field.begin(), end), TextEnd::MayBeCut);
}

SectorTexts TextsOf(const ScannerInfoBlock& block, Sector sector) {
  return {DisplayText(block.VersionText(sector), TextEnd::MayBeCut),
          DisplayText(block.DateText(sector), TextEnd::MayBeCut)};
}

bool IsFailure(Ending ending) {
  return ending != Ending::Completed && ending != Ending::Stopped && ending != Ending::Cancelled;
}

}  // namespace

std::string_view UnitRecordCollector::EndingName(Ending ending) {
  const auto row = std::ranges::find_if(kEndingNames, [ending](const EndingRow& r) { return r.ending == ending; });
  return row != kEndingNames.end() ? row->name : "unknown";
}

void UnitRecordCollector::Begin(const RecordStart& start) {
  g_ = {};
  g_.started = std::chrono::steady_clock::now();
  g_.record.startTime = UtcNow();
  g_.record.program = start.program;
  g_.record.programVersion = ReleaseText();
  g_.record.port = start.port;
  g_.record.adapter = start.adapter;
  g_.record.usbSerial = start.usbSerial;
  g_.record.operation = start.operation;
  g_.record.baud = start.baud;
  g_.record.document.path = start.documentPath;

  std::unique_ptr<UpgradeDocument> document;
  if (!UpgradeDocument::Open(start.documentPath, document).Loaded()) return;  // the session refuses it in its words
  std::error_code error;
  g_.record.document.size = std::filesystem::file_size(start.documentPath, error);
  g_.record.document.sha256 = Sha256::HexOfFile(start.documentPath).value_or("");
  g_.record.document.kind = document->Kind();
  g_.record.document.date = DisplayText(document->Date());
  g_.record.document.version = DisplayText(document->Version());
  g_.date = document->DateField();
  g_.version = document->VersionField();
  g_.modules = document->Modules();
  g_.states.assign(g_.modules.size(), {});
}

void UnitRecordCollector::OnNotification(const Notification& notification) {
  const std::uint32_t index = notification.ModuleIndex();
  const bool known = index < g_.states.size();
  switch (notification.note) {
    case Note::Phase:
      g_.moduleStarting = false;
      if (notification.Code() == PhaseCode::Write) g_.direction = Direction::Write;
      if (notification.Code() == PhaseCode::ReadBack) {
        if (g_.direction != Direction::Read && g_.record.operation == Operation::UpgradeVerify)
          g_.verificationStarted = true;
        g_.direction = Direction::Read;
      }
      break;
    case Note::Module:
      FinishReadBack();
      if (!g_.transferStarted) g_.transferStarted = std::chrono::steady_clock::now();
      if (known) g_.current = index;
      g_.moduleStarting = true;
      break;
    case Note::Progress: {
      if (!known || g_.moduleStarting) break;  // the module start's own report of 0
      g_.current = index;
      ModuleState& state = g_.states[index];
      // A written block is reported once accepted; a read-back before it is compared.
      if (g_.direction == Direction::Write) {
        state.written = notification.BytesDone();
        state.writeDone = notification.BytesDone() >= g_.modules[index].length;
      } else if (g_.direction == Direction::Read) {
        state.read = notification.BytesDone();
      }
      break;
    }
    case Note::Done: FinishReadBack(); break;
    case Note::Select:
    case Note::Version:
      // The sectors are read only by the first run of a writing operation.
      if (!g_.record.identity && g_.record.operation != Operation::Verify) g_.record.identity = IdentityNow();
      break;
    default: break;
  }
}

// The read-back posts no progress after its last block: the next module start,
// or the end, says the module passed.
void UnitRecordCollector::FinishReadBack() {
  if (g_.direction != Direction::Read || !g_.current) return;
  ModuleState& state = g_.states[*g_.current];
  state.read = g_.modules[*g_.current].length;
  state.readDone = true;
}

RecordedIdentity UnitRecordCollector::IdentityNow() const { return IdentityOf(machine_.InfoBlock()); }

RecordedIdentity UnitRecordCollector::IdentityOf(const ScannerInfoBlock& block) {
  RecordedIdentity identity;
  identity.seriesCode = block.SeriesByte();
  identity.seriesAccepted = block.SeriesAccepted();
  identity.hostNumber = block.HostNumber();
  identity.identityBytes = block.IdentityBytes();
  identity.blank = block.IdentityBlank();
  identity.texts = {TextsOf(block, Sector::Application), TextsOf(block, Sector::Host)};
  return identity;
}

std::optional<FailureLocation> UnitRecordCollector::Location() const {
  if (!g_.current || g_.direction == Direction::None) return std::nullopt;
  const ModuleState& state = g_.states[*g_.current];
  const bool reading = g_.direction == Direction::Read;
  if (reading ? state.readDone : state.writeDone) return std::nullopt;  // stopped between modules
  const std::uint32_t block = (reading ? state.read : state.written) / kBlockSize;
  return FailureLocation{*g_.current, block,
                         g_.modules[*g_.current].address + block * static_cast<std::uint32_t>(kBlockSize)};
}

ModuleOutcome UnitRecordCollector::OutcomeOf(std::size_t index, Ending ending) const {
  const ModuleState& state = g_.states[index];
  const bool writing = g_.record.operation != Operation::Verify;
  const bool reading = g_.record.operation != Operation::Upgrade;
  if (reading && state.readDone) return ModuleOutcome::Verified;
  if (ending != Ending::Completed && g_.current == index && Location()) {
    return IsFailure(ending) ? ModuleOutcome::Failed : ModuleOutcome::NotReached;
  }
  if (writing && state.writeDone) return ModuleOutcome::Written;
  return ModuleOutcome::NotReached;
}

std::optional<ScannerTexts> UnitRecordCollector::TextsAtEnd(Ending ending) const {
  if (!g_.record.identity) return std::nullopt;
  ScannerTexts texts = g_.record.identity->texts;
  const bool recorded =
      g_.verificationStarted || (g_.record.operation == Operation::Upgrade && ending == Ending::Completed);
  if (recorded) {
    SectorTexts& sector = g_.record.document.kind == DocumentKind::Host ? texts.host : texts.application;
    sector = {FieldText(g_.version, kRecordedVersion), FieldText(g_.date, kRecordedDate)};
  }
  return texts;
}

std::optional<UnitRecord> UnitRecordCollector::End(Ending ending, const std::string& message) {
  if (ending == Ending::DocumentRefused || ending == Ending::PortUnavailable) return std::nullopt;
  if (ending == Ending::Completed) FinishReadBack();
  UnitRecord record = g_.record;
  record.endTime = UtcNow();
  record.durationSeconds = SecondsSince(g_.started);
  record.transferSeconds = g_.transferStarted ? SecondsSince(*g_.transferStarted) : 0.0;
  record.ending = std::string(EndingName(ending));
  record.message = message;
  if (ending != Ending::Completed) record.failure = Location();
  record.textsAtEnd = TextsAtEnd(ending);
  for (const std::uint8_t index : machine_.Setup().selection) {
    if (index >= g_.modules.size()) continue;
    const ModuleEntry& module = g_.modules[index];
    record.modules.push_back({index, module.id, DisplayText(module.name), module.target, module.address, module.length,
                              OutcomeOf(index, ending)});
    record.bytesWritten += g_.states[index].written;
    record.bytesRead += g_.states[index].read;
  }
  return record;
}

}  // namespace velmo
