/*
 * Builds one UnitRecord per session. Begin clears the previous facts, stamps the start times and
 * reads the document's size, digest, texts and module table; MarkTransferStart fixes the transfer
 * clock once. End copies those start facts and adds the end time, durations, ending name, failure
 * place, the identity the machine read, the texts at the end and one entry per module transfer the
 * machine lists. Module names and lengths come from the table copied at Begin or ChangeDocument,
 * so End does not need the document to be open.
 */
#include "UnitRecordCollector.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <memory>

#include "BuildVersion.h"
#include "DisplayText.h"
#include "Sha256.h"
#include "UnitRecordJson.h"
#include "UpgradeDocument.h"
#include "WallClock.h"

namespace velmo {
namespace {

struct EndingRow {
  Ending ending;
  std::string_view name;
};
// One row per Ending value; EndingName searches it linearly and answers "unknown" for a value
// without a row.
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
  // Measured on the steady clock, so wall-clock changes during a session do not alter durations.
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

SectorTexts TextsOf(const ScannerInfoBlock& block, Sector sector) {
  return {DisplayText(block.VersionText(sector), TextEnd::MayBeCut),
          DisplayText(block.DateText(sector), TextEnd::MayBeCut)};
}

// The document was refused or the port could not be opened: no unit to speak of.
bool ReachedUnit(Ending ending) { return ending != Ending::DocumentRefused && ending != Ending::PortUnavailable; }

// Stopped and cancelled sessions do not count as failures, so End keeps their module outcomes as
// the machine recorded them.
bool IsFailure(Ending ending) {
  return ending != Ending::Completed && ending != Ending::Stopped && ending != Ending::Cancelled;
}

}  // namespace

std::string_view UnitRecordCollector::EndingName(Ending ending) {
  const auto row = std::ranges::find_if(kEndingNames, [ending](const EndingRow& r) { return r.ending == ending; });
  return row != kEndingNames.end() ? row->name : "unknown";
}

void UnitRecordCollector::Begin(const RecordStart& start) {
  // Resetting the start facts and the transfer clock keeps nothing of an earlier session when the
  // collector is reused.
  started_ = {};
  transferStartTime_.reset();
  startTime_ = std::chrono::steady_clock::now();
  started_.startTime = UtcNow();
  started_.program = start.program;
  started_.programVersion = ReleaseText();
  started_.port = start.port;
  started_.adapter = start.adapter;
  started_.usbSerial = start.usbSerial;
  started_.operation = start.operation;
  started_.baud = start.baud;
  ChangeDocument(start.documentPath);
}

void UnitRecordCollector::ChangeDocument(const std::string& path) {
  started_.document = {};
  started_.document.path = path;
  modules_.clear();
  std::unique_ptr<UpgradeDocument> document;
  // A document that does not load leaves only its path and an empty table; End then skips every
  // transfer, as each module index is out of range.
  if (!UpgradeDocument::Open(path, document).Loaded()) return;  // the session refuses it in its words
  std::error_code error;
  started_.document.size = std::filesystem::file_size(path, error);
  // A digest that cannot be computed is stored as an empty string.
  started_.document.sha256 = Sha256::HexOfFile(path).value_or("");
  started_.document.kind = document->Kind();
  started_.document.date = DisplayText(document->Date());
  started_.document.version = DisplayText(document->Version());
  modules_ = document->Modules();
}

void UnitRecordCollector::MarkTransferStart() {
  // Only the first call sets the clock; a second module or a restart keeps the earlier start.
  if (!transferStartTime_) transferStartTime_ = std::chrono::steady_clock::now();
}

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

std::optional<FailurePlace> UnitRecordCollector::FailureOf(Ending ending, const SessionMachine& machine) {
  // Completed, cancelled and never-reached sessions have no place; otherwise the machine's last
  // failure wins, and without one (stopped or cut off) the point where the exchange stood.
  if (ending == Ending::Completed || ending == Ending::Cancelled || !ReachedUnit(ending)) return std::nullopt;
  if (machine.LastFailure()) return machine.LastFailure();
  return machine.WhereItStands();
}

// The identity's texts, with the document's in its sector once the closing write-back was accepted.
std::optional<ScannerTexts> UnitRecordCollector::TextsAtEnd() const {
  const std::optional<ScannerInfoBlock>& identity = machine_.IdentityRead();
  if (!identity) return std::nullopt;
  ScannerTexts texts = IdentityOf(*identity).texts;
  if (const std::optional<ScannerInfoBlock>& written = machine_.WrittenBack()) {
    // Example: for a host document whose write-back was accepted, the host texts come from the
    // written block while the application texts stay as read.
    const bool host = started_.document.kind == DocumentKind::Host;
    (host ? texts.host : texts.application) = TextsOf(*written, host ? Sector::Host : Sector::Application);
  }
  return texts;
}

std::optional<UnitRecord> UnitRecordCollector::End(Ending ending, const std::string& message) {
  // A refused document or unavailable port yields no record at all.
  if (!ReachedUnit(ending)) return std::nullopt;
  UnitRecord record = started_;
  record.endTime = UtcNow();
  record.durationSeconds = SecondsSince(startTime_);
  // Stays 0 when no module transfer was marked as begun.
  record.transferSeconds = transferStartTime_ ? SecondsSince(*transferStartTime_) : 0.0;
  record.ending = std::string(EndingName(ending));
  record.message = message;
  record.failure = FailureOf(ending, machine_);
  if (const auto& identity = machine_.IdentityRead()) record.identity = IdentityOf(*identity);
  record.textsAtEnd = TextsAtEnd();
  // A session cut off in the middle of a module (the link lost, the document
  // unreadable) leaves that module failed; a stopped one leaves it as it was.
  const bool cutOff = IsFailure(ending) && record.failure && record.failure->point == ExchangePoint::ModuleBlock;
  for (const ModuleTransfer& transfer : machine_.Transfers()) {
    // Transfers whose index falls outside the copied table are dropped, and their bytes are left
    // out of the totals below.
    if (transfer.moduleIndex >= modules_.size()) continue;
    const ModuleEntry& module = modules_[transfer.moduleIndex];
    // Example: the link is lost during module 2's blocks, so the failure point is ModuleBlock with
    // moduleIndex 2 and that entry reads Failed whatever its transfer says; a Stop at the same
    // place keeps the transfer's outcome, as IsFailure is false for it.
    const bool failedHere = cutOff && record.failure->moduleIndex == transfer.moduleIndex;
    record.modules.push_back({transfer.moduleIndex, module.id, DisplayText(module.name), module.target, module.address,
                              module.length, failedHere ? ModuleOutcome::Failed : transfer.outcome});
    record.bytesWritten += transfer.bytesWritten;
    record.bytesRead += transfer.bytesRead;
  }
  return record;
}

}  // namespace velmo
