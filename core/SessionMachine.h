#pragma once
// The scanner-facing logic of one exchange as a pure step: a complete reply
// in; the notifications to post, the pause and the next frame out. It never
// sleeps, reads no clock and touches no port: the link does all of that.
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "FailurePlace.h"
#include "Frame.h"
#include "ModuleDataSource.h"
#include "ModuleEntry.h"
#include "ModuleTransfer.h"
#include "Notification.h"
#include "Operation.h"
#include "ScannerInfoBlock.h"

namespace velmo {

// What a successful document load hands to the session at Start. The
// session shares the document: a load or close in the front end while a
// monitor still runs leaves the old one alive until the session lets go.
struct SessionSetup {
  std::shared_ptr<const std::vector<ModuleEntry>> modules;
  std::shared_ptr<ModuleDataSource> document;  // read while the exchange runs
  DocumentKind documentKind = DocumentKind::Application;
  Operation operation = Operation::Upgrade;
  std::array<char, 20> date{};          // raw date field of the document
  std::array<char, 20> version{};       // raw version field
  std::vector<std::uint8_t> selection;  // module indices, ascending, at most 255
  // Only read the information sectors as a writing run does, then close with
  // EndVerify: no switch, no selection, nothing written. No document needed.
  bool identifyOnly = false;
};

// Which run of a Start this is (`phase`); the numbers are the unit's own.
enum class RunPhase : std::uint8_t {
  First = 0,         // of "Upgrade" or "Upgrade+Verify": identify, select, erase target 2 before writing it
  Resumed = 1,       // "Verify", or any run after the erase: straight to the modules, nothing erased
  Verification = 2,  // the read-back run of "Upgrade+Verify" after the writing
};

// The module-selection hand-off between the monitor and the front end (`selectionReply`).
enum class SelectionReply : std::uint8_t {
  Idle = 0,  // no request pending, or the front end is asking the operator
  Ask = 1,   // the monitor wants the operator's selection
  Done = 2,  // the front end has answered
};

enum class Pause : std::uint8_t {
  None,
  Call,   // callSpeedFactor
  Frame,  // frameSpeedFactor
};

// One step's output, in the order the link carries it out: post `before`,
// sleep `pause`, send Outgoing() when `send`, then post `after`.
struct Step {
  NoteList before;
  Pause pause = Pause::None;
  bool send = false;
  NoteList after;
};

class SessionMachine {
 public:
  // Start: takes over a loaded document. switchPending 1, phase Resumed for
  // "Verify" and First otherwise, selectionPos 0, the information block and
  // the facts below reset.
  void HandOver(SessionSetup setup);
  // Every (re)start of the handshake: protocolState 0; all else survives,
  // the facts below included.
  void BeginHandshake();

  // Runs the step of the current protocolState for one complete reply.
  Step HandleReply(std::span<const std::uint8_t> reply);
  // The frame the last sending step prepared; a repeat sends it unchanged.
  const Frame& Outgoing() const { return sendBuffer_; }

  // The operator answered the module list: a confirmed choice becomes the
  // selection, then the monitor may go on. Without one (cancelled: the
  // session is halted by then) the selection stays and the hand-off ends.
  void DeliverSelection(std::optional<std::vector<std::uint8_t>> chosen);
  SelectionReply SelectionState() const { return selectionReply_.load(std::memory_order_acquire); }
  // Lets go of the document; only while no monitor runs.
  void ReleaseDocument();

  // The number the unit's traces show.
  int ProtocolState() const { return protocolState_.load(std::memory_order_acquire); }
  // Still offering the handshake word: the scanner has not answered yet.
  bool AwaitingHandshake() const;
  RunPhase Phase() const { return phase_.load(); }
  Operation GetOperation() const { return setup_.operation; }
  const SessionSetup& Setup() const { return setup_; }
  const ScannerInfoBlock& InfoBlock() const { return infoBlock_; }
  ScannerInfoBlock& InfoBlock() { return infoBlock_; }

  // The facts of this Start, across its restarts. The monitor writes them, so
  // the front end reads them only once the monitor is halted: the record's
  // UnitRecordCollector::End and the JSON ended event run after HaltExchange.
  //
  // Of the last Failed notification of this Start: a refused or differing block, or the closing frame.
  const std::optional<FailurePlace>& LastFailure() const { return failure_; }
  // Where the exchange stands now: for a session stopped or cut off in the middle.
  FailurePlace WhereItStands() const;
  // One entry per selected module, in the order of the transfer.
  const std::vector<ModuleTransfer>& Transfers() const { return transfers_; }
  // The information block as the identification of a writing run read it; none before that.
  const std::optional<ScannerInfoBlock>& IdentityRead() const { return identityRead_; }
  // The information block as the scanner holds it once it accepted the
  // closing write-back (the document's texts in the sector of its kind); none before.
  const std::optional<ScannerInfoBlock>& WrittenBack() const { return writtenBack_; }

 private:
  // Steps within identification and within the closing write-back, named
  // after the reply they wait for. The unit keeps both in one `subStep`; the
  // numbers are its own.
  enum class IdentifyStep : std::uint8_t {
    None = 0,
    HostTargetSelected = 1,
    HostAddressSet = 2,
    HostSectorRead = 3,
    ApplicationAddressSet = 4,
    ApplicationSectorRead = 5,
  };
  enum class WriteBackStep : std::uint8_t {
    None = 0,
    TargetSelected = 1,
    AddressSet = 2,
    SectorWritten = 3,
  };

  // One step per protocolState; see SessionMachine.cpp.
  Step Handshake(std::span<const std::uint8_t> reply);
  Step Switch();
  Step Identification(std::span<const std::uint8_t> reply, bool accepted);
  Step ScannerRefused();
  Step CloseIdentification();
  Step ModuleSelection(bool accepted);
  Step ModuleStartAfterSelection(bool accepted);
  Step TargetSelected(bool accepted);
  Step AddressSet(bool accepted);
  Step BlockWritten(bool accepted);
  Step ClosingWriteBack(bool accepted);
  Step BlockReadBack(std::span<const std::uint8_t> reply, bool accepted);
  Step Closing(bool accepted);

  // Monitor: true once for each request, which it turns into "asked".
  bool TakeSelectionRequest();
  Step Repeat(Pause pause = Pause::Frame);
  Step Send(Step step, Pause pause, const Frame& frame, int nextState);
  Step ModuleStart(Step step);
  Step NextBlockToWrite(Step step);
  Step NextBlockToReadBack(Step step);
  Step EndUnreadable(Step step) const;
  Step Fail(Step step, FailKind kind, FailurePlace place);
  // The current module's block that starts at byte `blockStart`.
  FailurePlace BlockPlace(std::uint32_t blockStart) const;
  // Zeroes the byte count and positions the document at the current module.
  bool PositionAtModule();
  bool ReadDocument(std::span<std::uint8_t> out);
  std::uint32_t BlockBytes(const ModuleEntry& module) const;
  bool ErasedFirst(const ModuleEntry& module) const;
  // Null when the selection position or the index it names is out of range.
  const ModuleEntry* CurrentModule() const;
  std::uint32_t CurrentIndex() const;
  // One untouched entry per selected module.
  void ResetTransfers();
  // The current module's facts; null out of range, as CurrentModule.
  ModuleTransfer* CurrentTransfer();
  void NoteIdentity() {
    if (!setup_.identifyOnly) identityRead_ = infoBlock_;
  }
  void SetState(int state) { protocolState_.store(state, std::memory_order_release); }

  SessionSetup setup_;
  std::atomic<int> protocolState_{0};
  IdentifyStep identifyStep_ = IdentifyStep::None;
  WriteBackStep writeBackStep_ = WriteBackStep::None;
  std::atomic<RunPhase> phase_{RunPhase::First};  // the front end reads it while the monitor runs
  std::atomic<SelectionReply> selectionReply_{SelectionReply::Idle};
  bool switchPending_ = true;
  // The erase went out in this run: an answer that comes before the restart
  // sends it again rather than writing into the chip being erased.
  bool eraseAnnounced_ = false;
  std::size_t selectionPos_ = 0;
  std::uint32_t moduleBytesDone_ = 0;
  std::uint32_t blockStart_ = 0;  // of the block last sent for writing
  std::optional<FailurePlace> failure_;
  std::vector<ModuleTransfer> transfers_;
  std::optional<ScannerInfoBlock> identityRead_;
  std::optional<ScannerInfoBlock> writtenBack_;
  Frame sendBuffer_;
  ScannerInfoBlock infoBlock_;
};

}  // namespace velmo
