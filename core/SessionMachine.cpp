/*
 * Drives the scanner exchange one reply at a time: HandleReply dispatches on the protocol state
 * and returns a Step that says whether to send sendBuffer_, which pause to take and which
 * notifications to raise before and after. A run goes handshake, the switch sequence for
 * application documents, host then application sector identification, the operator's selection
 * through the atomic selectionReply_, then target, address and blocks written or read back per
 * module, the date and version write-back, and an end frame. An erase of target 2 restarts the
 * unit; the next handshake resumes with phase_ Resumed and the module position kept.
 */
#include "SessionMachine.h"

#include <algorithm>
#include <string_view>

namespace velmo {
namespace {

// protocolState values. The numbers are the unit's own and show up in traces.
enum State : int {
  kHandshake = 0,
  kTargetSelected = 1,
  kAddressSet = 2,
  kBlockWritten = 3,
  kWriteClosed = 4,
  kBlockReadBack = 5,
  kVerifyClosed = 6,
  kIdentification = 11,
  kIdentifyClosed = 12,  // our own: the EndVerify of a read-only identification
  kModuleSelection = 15,
  kModuleStart = 17,
  kScannerRefused = 18,
  kClosingWriteBack = 19,
  kSwitchAddressing = 21,
  kSwitchSending = 22,
};

constexpr std::size_t kDataOffset = 3;  // block data follows the length and command (frame) or the status (reply)
constexpr std::uint8_t kFiller = 0xFF;  // pads a module's last block
constexpr std::uint8_t kSwitchTarget = 2;
constexpr std::uint8_t kSectorTarget = 1;  // both information sectors live in target 1

// std::ranges::equal also compares lengths, so only a reply of exactly the two bytes "OK" counts;
// "OK" followed by any further byte does not.
bool IsHandshakeAnswer(std::span<const std::uint8_t> reply) {
  constexpr std::string_view answer = kHandshakeAnswer;
  return std::ranges::equal(reply, answer, [](std::uint8_t b, char c) { return b == static_cast<std::uint8_t>(c); });
}

// A data reply counts only when it carries its whole block.
bool DataAccepted(std::span<const std::uint8_t> reply, bool accepted) { return accepted && reply.size() >= kDataReply; }

// Requires at least kDataReply bytes; callers make sure of that through DataAccepted first.
std::span<const std::uint8_t, kBlockSize> ReplyData(std::span<const std::uint8_t> reply) {
  return reply.subspan(kDataOffset).first<kBlockSize>();
}

Sector SectorOfKind(DocumentKind kind) { return kind == DocumentKind::Host ? Sector::Host : Sector::Application; }

std::uint32_t SectorAddress(Sector sector) {
  return sector == Sector::Host ? kHostSectorAddress : kApplicationSectorAddress;
}

}  // namespace

void SessionMachine::HandOver(SessionSetup setup) {
  setup_ = std::move(setup);
  // Identification alone reads target 1 as the unit comes up: no switch is due.
  switchPending_ = !setup_.identifyOnly;
  // A plain Verify starts as Resumed, so its handshake skips identification and asks for the
  // selection straight away.
  phase_ = setup_.operation == Operation::Verify && !setup_.identifyOnly ? RunPhase::Resumed : RunPhase::First;
  selectionPos_ = 0;
  identifyStep_ = IdentifyStep::None;
  writeBackStep_ = WriteBackStep::None;
  moduleBytesDone_ = 0;
  failure_.reset();
  ResetTransfers();
  identityRead_.reset();
  writtenBack_.reset();
  eraseAnnounced_ = false;
  selectionReply_ = SelectionReply::Idle;
  sendBuffer_ = Frame{};
  // Fills the image with kResetByte so no bytes of an earlier unit can be merged into this run's
  // frames.
  infoBlock_.Reset();
  SetState(kHandshake);
}

// Leaves phase_, switchPending_ and the module position as they are, so the handshake after an
// erase restart resumes the run; clearing eraseAnnounced_ lets the next address reply start block
// writes instead of another erase.
void SessionMachine::BeginHandshake() {
  eraseAnnounced_ = false;
  SetState(kHandshake);
}

bool SessionMachine::AwaitingHandshake() const { return ProtocolState() == kHandshake; }

// A null choice keeps the earlier selection and its transfer records; a new one rebuilds
// transfers_ to match it.
void SessionMachine::DeliverSelection(std::optional<std::vector<std::uint8_t>> chosen) {
  if (chosen) {
    setup_.selection = std::move(*chosen);
    ResetTransfers();
  }
  // Release: the monitor that sees Done sees the selection written before it.
  selectionReply_.store(SelectionReply::Done, std::memory_order_release);
}

// Turns Ask into Idle atomically, so only the first call after each Ask returns true and Select is
// raised once.
bool SessionMachine::TakeSelectionRequest() {
  SelectionReply ask = SelectionReply::Ask;
  return selectionReply_.compare_exchange_strong(ask, SelectionReply::Idle, std::memory_order_acq_rel);
}

void SessionMachine::ReleaseDocument() {
  setup_.modules.reset();
  setup_.document.reset();
}

Step SessionMachine::HandleReply(std::span<const std::uint8_t> reply) {
  // The status must equal kAccepted; replies of two bytes or fewer, such as the handshake answer,
  // are never accepted.
  const bool accepted = reply.size() > kStatusOffset && reply[kStatusOffset] == kAccepted;
  switch (ProtocolState()) {
    case kHandshake: return Handshake(reply);
    case kSwitchAddressing:
    case kSwitchSending: return Switch();
    case kIdentification: return Identification(reply, accepted);
    case kScannerRefused: return ScannerRefused();
    case kIdentifyClosed: {
      Step step;
      step.before.Add(Notification::Identified());
      return step;
    }
    case kModuleSelection: return ModuleSelection(accepted);
    case kModuleStart: return ModuleStartAfterSelection(accepted);
    case kTargetSelected: return TargetSelected(accepted);
    case kAddressSet: return AddressSet(accepted);
    case kBlockWritten: return BlockWritten(accepted);
    case kClosingWriteBack: return ClosingWriteBack(accepted);
    case kBlockReadBack: return BlockReadBack(reply, accepted);
    case kWriteClosed:
    case kVerifyClosed: return Closing(accepted);
    default: return Repeat();
  }
}

// ---- handshake, switch sequence, identification, selection ----

Step SessionMachine::Handshake(std::span<const std::uint8_t> reply) {
  // An application document first switches the unit over, whatever it answered.
  if (switchPending_ && setup_.documentKind == DocumentKind::Application) {
    // The switch goes out as SelectTarget(2), SetAddress(kSwitchAddress), then the switch command;
    // switchPending_ stays set until that last frame, so a handshake before then starts the
    // sequence over.
    return Send({}, Pause::Call, frames::SelectTarget(kSwitchTarget), kSwitchAddressing);
  }
  if (!IsHandshakeAnswer(reply)) return {};  // the timer offers the word again
  // Example: an Upgrade whose erase restarted the unit comes back with phase_ Resumed and the
  // selection already taken, so it selects target 1 and goes on at the module it stopped in.
  int next = kModuleStart;                   // a run after an erase goes straight to its module
  if (phase_ == RunPhase::First) {
    identifyStep_ = IdentifyStep::HostTargetSelected;
    next = kIdentification;
  } else if (setup_.operation == Operation::Verify) {
    selectionReply_ = SelectionReply::Ask;
    next = kModuleSelection;
  }
  return Send({}, Pause::Call, frames::SelectTarget(kSectorTarget), next);
}

// The unit's answers during the switch are not examined.
Step SessionMachine::Switch() {
  if (ProtocolState() == kSwitchAddressing) {
    return Send({}, Pause::Call, frames::SetAddress(kSwitchAddress), kSwitchSending);
  }
  switchPending_ = false;
  // The unit restarts after this frame; Restart is raised after the send, and the handshake that
  // follows finds no switch due.
  Step step = Send({}, Pause::Frame, frames::SwitchCommand(), kSwitchSending);
  step.after.Add(Notification::Restart());
  return step;
}

// Reads the host sector, checks its series byte, then reads the application sector; identifyStep_
// names the frame whose reply is awaited, and any unaccepted reply resends that frame.
Step SessionMachine::Identification(std::span<const std::uint8_t> reply, bool accepted) {
  if (!accepted) return Repeat();
  switch (identifyStep_) {
    case IdentifyStep::HostTargetSelected:
      identifyStep_ = IdentifyStep::HostAddressSet;
      return Send({}, Pause::Frame, frames::SetAddress(kHostSectorAddress), kIdentification);
    case IdentifyStep::HostAddressSet:
      identifyStep_ = IdentifyStep::HostSectorRead;
      return Send({}, Pause::Frame, frames::ReadBlock(), kIdentification);
    case IdentifyStep::HostSectorRead:
      if (!DataAccepted(reply, accepted)) return Repeat();
      infoBlock_.StoreSector(Sector::Host, ReplyData(reply));
      if (!infoBlock_.SeriesAccepted()) {
        // Identification alone ends here with EndVerify even for a unit of another series, keeping
        // whatever was read.
        if (setup_.identifyOnly) return CloseIdentification();
        NoteIdentity();
        return Send({}, Pause::Frame, frames::EndWrite(), kScannerRefused);
      }
      identifyStep_ = IdentifyStep::ApplicationAddressSet;
      return Send({}, Pause::Frame, frames::SetAddress(kApplicationSectorAddress), kIdentification);
    case IdentifyStep::ApplicationAddressSet:
      identifyStep_ = IdentifyStep::ApplicationSectorRead;
      return Send({}, Pause::Frame, frames::ReadBlock(), kIdentification);
    case IdentifyStep::ApplicationSectorRead:
      if (!DataAccepted(reply, accepted)) return Repeat();
      infoBlock_.StoreSector(Sector::Application, ReplyData(reply));
      if (setup_.identifyOnly) return CloseIdentification();
      NoteIdentity();
      // A blank identity is all-zero identity bytes with host number 0xFFFF; such a unit is
      // refused like one of a wrong series, and the EndWrite reply then raises Version.
      if (infoBlock_.IdentityBlank()) return Send({}, Pause::Frame, frames::EndWrite(), kScannerRefused);
      // Ask is set before SelectTarget goes out, so the first accepted reply in kModuleSelection
      // raises Select.
      selectionReply_ = SelectionReply::Ask;
      return Send({}, Pause::Frame, frames::SelectTarget(kSectorTarget), kModuleSelection);
    default: return Repeat();
  }
}

Step SessionMachine::ScannerRefused() {
  Step step;
  step.before.Add(Notification::Version());
  return step;
}

// Whatever the unit answers, the reading is done: nothing was written to close.
Step SessionMachine::CloseIdentification() { return Send({}, Pause::Frame, frames::EndVerify(), kIdentifyClosed); }

// Keeps the unit answering while the operator chooses.
Step SessionMachine::ModuleSelection(bool accepted) {
  // Every reply is answered by resending the buffered SelectTarget(1); once the selection is Done
  // the state moves on within this step, so the reply to the frame resent here starts the first
  // module.
  Step step = Repeat();
  if (!accepted) return step;
  if (TakeSelectionRequest()) {
    step.before.Add(Notification::Select());
  } else if (SelectionState() == SelectionReply::Done) {
    SetState(kModuleStart);
  }
  return step;
}

// ---- transfer ----

Step SessionMachine::ModuleStartAfterSelection(bool accepted) {
  if (!accepted) return Repeat(Pause::Call);
  Step step;
  // Fails when the selection is empty or used up, the document was released, or the seek to the
  // module's offset fails.
  if (!PositionAtModule()) return EndUnreadable(step);
  const ModuleEntry& module = *CurrentModule();
  // When the module is to be erased first, Module and Progress wait for the run after the restart,
  // where this is false.
  const bool erasing = ErasedFirst(module);
  step.before.Add(Notification::Linked(erasing));
  if (!erasing) {
    step.before.Add(Notification::Module(CurrentIndex()));
    step.before.Add(Notification::Progress(CurrentIndex(), 0));
  }
  return Send(step, Pause::Call, frames::SelectTarget(module.target), kTargetSelected);
}

Step SessionMachine::TargetSelected(bool accepted) {
  if (!accepted) return Repeat();
  const ModuleEntry* module = CurrentModule();
  if (module == nullptr) return EndUnreadable({});
  // The chip of target 2 is erased from its start before the first module there is written.
  const std::uint32_t address = ErasedFirst(*module) ? 0 : module->address;
  return Send({}, Pause::Frame, frames::SetAddress(address), kAddressSet);
}

Step SessionMachine::AddressSet(bool accepted) {
  if (!accepted) return Repeat();
  const ModuleEntry* module = CurrentModule();
  if (module == nullptr) return EndUnreadable({});
  if (setup_.operation == Operation::Verify || phase_ == RunPhase::Verification) return NextBlockToReadBack({});
  if (!ErasedFirst(*module) && !eraseAnnounced_) return NextBlockToWrite({});
  // The unit erases and restarts; the front end begins a new handshake, and
  // that run goes straight to the modules without erasing again.
  Step step;
  step.before.Add(Notification::Phase(PhaseCode::Erase));
  // The erase frame leaves the state at kAddressSet; eraseAnnounced_ sends a reply to it down this
  // branch again rather than into block writes.
  step = Send(step, Pause::Frame, frames::EraseChip(), kAddressSet);
  switchPending_ = true;
  phase_ = RunPhase::Resumed;
  eraseAnnounced_ = true;
  step.after.Add(Notification::Erased());
  return step;
}

Step SessionMachine::BlockWritten(bool accepted) {
  Step step;
  // A refusal is placed at the block that began at blockStart_, the one just sent.
  if (!accepted) return Fail(step, FailKind::WriteRefused, BlockPlace(blockStart_));
  const ModuleEntry* module = CurrentModule();
  if (module == nullptr) return EndUnreadable(step);
  step.before.Add(Notification::Progress(CurrentIndex(), moduleBytesDone_));
  ModuleTransfer& transfer = *CurrentTransfer();
  transfer.bytesWritten = moduleBytesDone_;
  // Example: length 600 goes out as 256, 256 and 88 bytes; after the third acceptance
  // moduleBytesDone_ is 600 and the module counts as Written.
  if (moduleBytesDone_ < module->length) return NextBlockToWrite(step);
  transfer.outcome = ModuleOutcome::Written;
  if (++selectionPos_ < setup_.selection.size()) return ModuleStart(step);
  writeBackStep_ = WriteBackStep::TargetSelected;
  // After the last module the write-back begins; the reply to this SelectTarget(1) is handled at
  // WriteBackStep::TargetSelected.
  return Send(step, Pause::Frame, frames::SelectTarget(kSectorTarget), kClosingWriteBack);
}

// Records the document's date and version in the sector of its kind.
Step SessionMachine::ClosingWriteBack(bool accepted) {
  if (!accepted) return Repeat();
  const Sector sector = SectorOfKind(setup_.documentKind);
  switch (writeBackStep_) {
    case WriteBackStep::TargetSelected:
      writeBackStep_ = WriteBackStep::AddressSet;
      return Send({}, Pause::Frame, frames::SetAddress(SectorAddress(sector)), kClosingWriteBack);
    case WriteBackStep::AddressSet: {
      writeBackStep_ = WriteBackStep::SectorWritten;
      // infoBlock_ still holds the sectors read during identification, merged with each sector
      // module written, so the unit's kept fields go back with the new date and version.
      const Block data = infoBlock_.RecordDocument(sector, setup_.date, setup_.version);
      return Send({}, Pause::Frame, frames::WriteBlock(data), kClosingWriteBack);
    }
    case WriteBackStep::SectorWritten:
      writeBackStep_ = WriteBackStep::None;
      // The half went out encoded and stays so; the plain form is kept aside.
      writtenBack_ = infoBlock_;
      // StoreSector decodes the encoded half into the copy, so writtenBack_ is wholly plain while
      // infoBlock_'s half stays encoded.
      writtenBack_->StoreSector(sector, infoBlock_.Half(sector));
      // UpgradeVerify reads every selected module back from the first, with no EndWrite in
      // between; its run ends with EndVerify instead.
      if (setup_.operation == Operation::UpgradeVerify) {
        selectionPos_ = 0;
        phase_ = RunPhase::Verification;
        return ModuleStart({});
      }
      return Send({}, Pause::Frame, frames::EndWrite(), kWriteClosed);
    default: return Repeat();
  }
}

Step SessionMachine::BlockReadBack(std::span<const std::uint8_t> reply, bool accepted) {
  Step step;
  if (!DataAccepted(reply, accepted)) return Fail(step, FailKind::ReadRefused, BlockPlace(moduleBytesDone_));
  const ModuleEntry* module = CurrentModule();
  if (module == nullptr) return EndUnreadable(step);
  step.before.Add(Notification::Progress(CurrentIndex(), moduleBytesDone_));

  // Bytes past the module's end are expected as kFiller: a last block of 88 bytes compares
  // positions 88..255 with 0xFF.
  Block expected;
  expected.fill(kFiller);
  const std::uint32_t n = BlockBytes(*module);
  if (!ReadDocument(std::span(expected).first(n))) return EndUnreadable(step);
  FailurePlace place = BlockPlace(moduleBytesDone_);
  moduleBytesDone_ += n;
  ModuleTransfer& transfer = *CurrentTransfer();

  // Only modules 1 and 2 of target 1 carry a sector, and only their kept positions may differ,
  // since those bytes came from the unit rather than the document.
  const auto sector = ScannerInfoBlock::SectorOfModule(CurrentIndex(), module->target);
  const auto data = ReplyData(reply);
  for (std::size_t p = 0; p < kBlockSize; ++p) {
    if (expected[p] != data[p] && !(sector && ScannerInfoBlock::IsExempt(*sector, p))) {
      // Example: a module at 0x1000, block 2, position 5 gives 0x1205.
      place.differingAddress = place.address + static_cast<std::uint32_t>(p);
      return Fail(step, FailKind::DataDiffers, place);
    }
  }
  transfer.bytesRead = moduleBytesDone_;
  if (moduleBytesDone_ < module->length) return NextBlockToReadBack(step);
  transfer.outcome = ModuleOutcome::Verified;
  if (++selectionPos_ < setup_.selection.size()) return ModuleStart(step);
  return Send(step, Pause::Frame, frames::EndVerify(), kVerifyClosed);
}

// The reply to EndWrite or EndVerify ends the run: accepted raises Done, refused fails at the
// closing frame.
Step SessionMachine::Closing(bool accepted) {
  Step step;
  if (accepted) {
    step.before.Add(Notification::Done(setup_.operation));
    return step;
  }
  return Fail(step, FailKind::WriteRefused, FailurePlace::At(ExchangePoint::ClosingFrame));
}

// ---- shared sequences ----

Step SessionMachine::Repeat(Pause pause) {
  Step step;
  step.pause = pause;
  step.send = true;
  return step;
}

Step SessionMachine::Send(Step step, Pause pause, const Frame& frame, int nextState) {
  // The state changes before the pause so that a timer tick inside it sees the new one.
  SetState(nextState);
  // A later Repeat resends this copy as it stands.
  sendBuffer_ = frame;
  step.pause = pause;
  step.send = true;
  return step;
}

Step SessionMachine::ModuleStart(Step step) {
  if (!PositionAtModule()) return EndUnreadable(step);
  const ModuleEntry& module = *CurrentModule();
  step.before.Add(Notification::Module(CurrentIndex()));
  step.before.Add(Notification::Progress(CurrentIndex(), 0));
  return Send(step, Pause::Call, frames::SelectTarget(module.target), kTargetSelected);
}

// The data area gets the block's n bytes from the document, then a sector module's kept positions
// are overwritten with the unit's bytes.
Step SessionMachine::NextBlockToWrite(Step step) {
  const ModuleEntry& module = *CurrentModule();
  // Built aside so that a short read leaves nothing half-filled to send or repeat.
  Frame frame = frames::WriteBlock({});
  const auto data = std::span<std::uint8_t, kBlockSize>(frame.bytes.data() + kDataOffset, kBlockSize);
  const std::uint32_t n = BlockBytes(module);
  if (!ReadDocument(data.first(n))) return EndUnreadable(step);
  // blockStart_ keeps where this block began, so a refusal or WhereItStands reports the block sent
  // rather than the next one.
  blockStart_ = moduleBytesDone_;
  moduleBytesDone_ += n;
  if (const auto sector = ScannerInfoBlock::SectorOfModule(CurrentIndex(), module.target)) {
    infoBlock_.MergeIntoFrame(*sector, data);
  }
  step.before.Add(Notification::Phase(PhaseCode::Write));
  return Send(step, Pause::Frame, frame, kBlockWritten);
}

Step SessionMachine::NextBlockToReadBack(Step step) {
  step.before.Add(Notification::Phase(PhaseCode::ReadBack));
  return Send(step, Pause::Frame, frames::ReadBlock(), kBlockReadBack);
}

Step SessionMachine::Fail(Step step, FailKind kind, FailurePlace place) {
  failure_ = place;
  if (place.point == ExchangePoint::ModuleBlock) {
    if (ModuleTransfer* transfer = CurrentTransfer()) transfer->outcome = ModuleOutcome::Failed;
  }
  step.before.Add(Notification::Failed(kind));
  return step;
}

FailurePlace SessionMachine::BlockPlace(std::uint32_t blockStart) const {
  FailurePlace place;
  place.moduleIndex = CurrentIndex();
  constexpr auto kBlock = static_cast<std::uint32_t>(kBlockSize);
  // Example: a 600-byte module has 3 blocks, and blockStart 300 gives block 1 at the module
  // address plus 256; a zero-length module still counts one block.
  place.block = blockStart / kBlock;
  if (const ModuleEntry* module = CurrentModule()) {
    place.blocks = std::max<std::uint32_t>(1, module->length / kBlock + (module->length % kBlock != 0 ? 1 : 0));
    place.address = module->address + place.block * kBlock;
  }
  return place;
}

// The module data ran out (the document changed under the tool): nothing
// that was not read may go out or be compared, so the exchange ends here.
Step SessionMachine::EndUnreadable(Step step) const {
  step.before.Add(Notification::DocumentUnreadable(CurrentModule() != nullptr ? CurrentIndex() : 0));
  step.pause = Pause::None;
  step.send = false;
  return step;
}

bool SessionMachine::PositionAtModule() {
  const ModuleEntry* module = CurrentModule();
  moduleBytesDone_ = 0;
  return module != nullptr && setup_.document != nullptr && setup_.document->Seek(module->offset);
}

bool SessionMachine::ReadDocument(std::span<std::uint8_t> out) {
  if (out.empty()) return true;
  return setup_.document != nullptr && setup_.document->Read(out) == out.size();
}

std::uint32_t SessionMachine::BlockBytes(const ModuleEntry& module) const {
  // The min keeps the subtraction from wrapping; e.g. length 600 with 512 done leaves 88.
  const std::uint32_t left = module.length - std::min(moduleBytesDone_, module.length);
  return std::min<std::uint32_t>(left, kBlockSize);
}

// Only the first run erases: after the erase and in the verification run a
// target-2 module goes to its own address.
bool SessionMachine::ErasedFirst(const ModuleEntry& module) const {
  return phase_ == RunPhase::First && module.target == 2;
}

const ModuleEntry* SessionMachine::CurrentModule() const {
  // Null past the end of the selection, without a module table, or for an index outside it.
  if (setup_.modules == nullptr || selectionPos_ >= setup_.selection.size()) return nullptr;
  const std::size_t index = setup_.selection[selectionPos_];
  return index < setup_.modules->size() ? &(*setup_.modules)[index] : nullptr;
}

// Indexes the selection unchecked: callers need selectionPos_ inside it.
std::uint32_t SessionMachine::CurrentIndex() const { return setup_.selection[selectionPos_]; }

void SessionMachine::ResetTransfers() {
  transfers_.clear();
  // One record per selected index in selection order, so transfers_[selectionPos_] belongs to the
  // current module.
  for (const std::uint8_t index : setup_.selection) transfers_.push_back({index});
}

ModuleTransfer* SessionMachine::CurrentTransfer() {
  return selectionPos_ < transfers_.size() ? &transfers_[selectionPos_] : nullptr;
}

// Maps the current state to the stage the exchange had reached; module states fall through to the
// block place.
FailurePlace SessionMachine::WhereItStands() const {
  switch (ProtocolState()) {
    case kHandshake:
    case kSwitchAddressing:
    case kSwitchSending: return FailurePlace::At(ExchangePoint::Handshake);
    case kModuleSelection:
      // "Verify" asks for the modules straight after the handshake.
      return FailurePlace::At(phase_ == RunPhase::First ? ExchangePoint::Identification : ExchangePoint::Handshake);
    case kIdentification:
    case kIdentifyClosed:
    case kScannerRefused: return FailurePlace::At(ExchangePoint::Identification);
    case kClosingWriteBack:
    case kWriteClosed:
    case kVerifyClosed: return FailurePlace::At(ExchangePoint::ClosingFrame);
    default: break;
  }
  // With no current module, as past the last one, the place is the closing frame.
  if (CurrentModule() == nullptr) return FailurePlace::At(ExchangePoint::ClosingFrame);
  // A written block counts once accepted, a read-back one once compared.
  return BlockPlace(ProtocolState() == kBlockWritten ? blockStart_ : moduleBytesDone_);
}

}  // namespace velmo
