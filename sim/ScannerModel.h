#pragma once
// The scanner's end of the serial protocol, as a function of the bytes it
// hears and the time they are heard. It answers the handshake word, serves the
// request frames on its two target memories, restarts after the switch command
// and after the erase, and injects the faults its options name. It never
// sleeps: what it sends, and when, comes out as line events for a server to
// carry out.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "InboundStream.h"
#include "ReplySchedule.h"
#include "ScannerOptions.h"
#include "SimClock.h"
#include "SparseMemory.h"

namespace velmo {

struct ReceivedFrame {
  SimTime at;  // when its last byte arrived
  std::vector<std::uint8_t> bytes;
  bool handshake = false;  // the handshake word rather than a request frame
};

enum class UnitState { AwaitingHandshake, Serving, Restarting, Silent, HungUp };

class ScannerModel {
 public:
  explicit ScannerModel(ScannerOptions options = {});

  // Bytes the tool sent, read at `now`.
  void Receive(std::span<const std::uint8_t> bytes, SimTime now);
  // When the next line event falls due; nothing to wait for when empty.
  std::optional<SimTime> NextEventTime() const { return schedule_.NextTime(); }
  std::vector<LineEvent> TakeDue(SimTime now) { return schedule_.TakeDue(now); }

  UnitState State(SimTime now) const;
  const std::vector<ReceivedFrame>& Received() const { return received_; }
  void ForgetReceived() { received_.clear(); }
  // Sessions that changed a memory and have ended, by EndWrite, EndVerify or
  // a restart: the moments a rehearsal saves the memories.
  std::uint64_t ChangingSessionsEnded() const { return changingSessionsEnded_; }
  std::uint8_t SelectedTarget() const { return selected_; }  // 0 until one is selected

  // Target 1 or 2; anything else is a SimError.
  const SparseMemory& Memory(int target) const;
  SparseMemory& Memory(int target);
  std::vector<std::uint8_t> ReadMemory(int target, std::uint32_t address, std::size_t length) const {
    return Memory(target).Read(address, length);
  }
  const TargetMemories& Memories() const { return memory_; }
  void LoadMemories(TargetMemories memories) { memory_ = std::move(memories); }
  const ScannerOptions& Options() const { return options_; }

 private:
  enum class Restart { None, Switch, Erase };
  struct Outcome {
    std::uint8_t status = kAccepted;
    bool answer = true;
    Restart restart = Restart::None;
    std::optional<Block> data{};  // the block a ReadBlock reply carries
  };
  using Handler = Outcome (ScannerModel::*)(std::span<const std::uint8_t>, unsigned);
  struct CommandHandler {
    Command command;
    std::size_t length;
    Handler handler;
  };
  static const std::vector<CommandHandler>& Commands();

  void OnHandshake(const InboundItem& item);
  void OnFrame(const InboundItem& item);
  Outcome Execute(std::span<const std::uint8_t> frame, unsigned nth);
  const RefuseFault* RefusalFor(std::uint8_t code, unsigned nth) const;
  SimTime Send(std::vector<std::uint8_t> reply, SimTime at, unsigned frameNumber);
  void BeginRestart(Restart restart, SimTime from);
  void EndSession();
  bool Silent() const;
  std::uint32_t& CurrentAddress() { return address_[selected_ - 1]; }

  Outcome SelectTarget(std::span<const std::uint8_t> frame, unsigned nth);
  Outcome SetAddress(std::span<const std::uint8_t> frame, unsigned nth);
  Outcome WriteBlock(std::span<const std::uint8_t> frame, unsigned nth);
  Outcome ReadBlock(std::span<const std::uint8_t> frame, unsigned nth);
  Outcome CloseSession(std::span<const std::uint8_t> frame, unsigned nth);
  Outcome Control(std::span<const std::uint8_t> frame, unsigned nth);

  ScannerOptions options_;
  InboundStream inbound_;
  ReplySchedule schedule_;
  TargetMemories memory_;

  bool awaitingHandshake_ = true;
  SimTime quietUntil_{};
  bool hungUp_ = false;
  std::uint8_t selected_ = 0;
  std::array<std::uint32_t, 2> address_{};

  std::vector<ReceivedFrame> received_;
  unsigned frames_ = 0;
  unsigned handshakes_ = 0;
  std::array<unsigned, 256> commandCounts_{};
  std::uint64_t memoryGeneration_ = 0;
  std::uint64_t generationAtClose_ = 0;
  std::uint64_t changingSessionsEnded_ = 0;
};

}  // namespace velmo
