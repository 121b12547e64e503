#pragma once
// The scanner-facing logic of one exchange as a pure step: a complete reply
// in; the notifications to post, the pause and the next frame out. It never
// sleeps, reads no clock and touches no port: the link does all of that.
#include <array>
#include <atomic>
#include <cstdint>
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

// What a successful document load hands to the session at Start.
struct SessionSetup {
  const std::vector<ModuleEntry>* modules = nullptr;  // owned by the document, outlives the session
  ModuleDataSource* document = nullptr;               // the open document, read while the exchange runs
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
  // Selection word shared with the front end during module selection.
  static constexpr int kSelectionAsk = 1, kSelectionAsked = 0, kSelectionDone = 2;

  // Start: takes over a loaded document. switchPending 1, phase 1 for
  // "Verify" and 0 otherwise, selectionPos 0, the information block reset.
  void HandOver(SessionSetup setup);
  // Every (re)start of the handshake: protocolState 0; all else survives.
  void BeginHandshake();

  // Runs the step of the current protocolState for one complete reply.
  Step HandleReply(std::span<const std::uint8_t> reply);
  // The frame the last sending step prepared; a repeat sends it unchanged.
  const Frame& Outgoing() const { return sendBuffer_; }

  // The front end's answers. SetPhase only while no monitor runs (the restart
  // after an erase); SetSelection before selectionReply becomes 2.
  void SetPhase(unsigned phase) { phase_ = phase; }
  void SetSelection(std::span<const std::uint8_t> selection);

  int ProtocolState() const { return protocolState_.load(std::memory_order_acquire); }
  unsigned Phase() const { return phase_; }
  Operation GetOperation() const { return setup_.operation; }
  const SessionSetup& Setup() const { return setup_; }
  const ScannerInfoBlock& InfoBlock() const { return infoBlock_; }
  ScannerInfoBlock& InfoBlock() { return infoBlock_; }
  // Of the last Failed notification of this Start; read once the monitor is halted.
  const std::optional<FailurePlace>& LastFailure() const { return failure_; }

  std::atomic<int> selectionReply{kSelectionAsked};

 private:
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
  int subStep_ = 0;
  std::atomic<unsigned> phase_{0};  // the front end reads it while the monitor runs
  bool switchPending_ = true;
  std::size_t selectionPos_ = 0;
  std::uint32_t moduleBytesDone_ = 0;
  std::uint32_t blockStart_ = 0;  // of the block last sent for writing
  std::optional<FailurePlace> failure_;
  Frame sendBuffer_;
  ScannerInfoBlock infoBlock_;
};

}  // namespace velmo
