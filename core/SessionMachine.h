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

#include "Frame.h"
#include "ModuleDataSource.h"
#include "ModuleEntry.h"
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

// Where the scanner refused a block or its read-back differed, for the line
// under the failure message.
struct FailurePlace {
  std::uint32_t moduleIndex = 0;
  std::uint32_t block = 0;                        // counted from 0 within the module
  std::uint32_t blocks = 1;                       // of the module; a module without data has one
  std::uint32_t address = 0;                      // scanner address of the block
  std::optional<std::uint32_t> differingAddress;  // the first byte that differed
  bool closingFrame = false;                      // the closing frame after the last module, not a block
};

// Which run of a Start this is (`phase`); the numbers are the unit's own.
enum class RunPhase : std::uint8_t {
  First = 0,         // of "Upgrade" or "Upgrade+Verify": identify, select, erase target 2 before writing it
  Resumed = 1,       // "Verify", or any run after the erase: straight to the modules, nothing erased
  Verification = 2,  // the read-back run of "Upgrade+Verify" after the writing
};

// The module-selection hand-off between the monitor and the front end (`selectionReply`).
enum class SelectionReply : std::uint8_t {
  Asked = 0,  // no request pending, or the front end is asking the operator
  Ask = 1,    // the monitor wants the operator's selection
  Done = 2,   // the front end has answered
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
  // "Verify" and First otherwise, selectionPos 0, the information block reset.
  void HandOver(SessionSetup setup);
  // Every (re)start of the handshake: protocolState 0; all else survives.
  void BeginHandshake();

  // Runs the step of the current protocolState for one complete reply.
  Step HandleReply(std::span<const std::uint8_t> reply);
  // The frame the last sending step prepared; a repeat sends it unchanged.
  const Frame& Outgoing() const { return sendBuffer_; }

  // The front end's answers. SetPhase only while no monitor runs (the restart after an erase).
  void SetPhase(RunPhase phase) { phase_.store(phase); }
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
  // Of the last Failed notification of this Start; read once the monitor is halted.
  const std::optional<FailurePlace>& LastFailure() const { return failure_; }

 private:
  // Steps within identification and within the closing write-back
  // (`subStep`), named after the reply they wait for.
  enum class SubStep : std::uint8_t {
    None = 0,
    HostTargetSelected = 1,  // identification
    HostAddressSet = 2,
    HostSectorRead = 3,
    ApplicationAddressSet = 4,
    ApplicationSectorRead = 5,
    WriteBackTargetSelected = 1,  // closing write-back
    WriteBackAddressSet = 2,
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
  void SetState(int state) { protocolState_.store(state, std::memory_order_release); }

  SessionSetup setup_;
  std::atomic<int> protocolState_{0};
  SubStep subStep_ = SubStep::None;
  std::atomic<RunPhase> phase_{RunPhase::First};  // the front end reads it while the monitor runs
  std::atomic<SelectionReply> selectionReply_{SelectionReply::Asked};
  bool switchPending_ = true;
  std::size_t selectionPos_ = 0;
  std::uint32_t moduleBytesDone_ = 0;
  std::uint32_t blockStart_ = 0;  // of the block last sent for writing
  std::optional<FailurePlace> failure_;
  Frame sendBuffer_;
  ScannerInfoBlock infoBlock_;
};

}  // namespace velmo
