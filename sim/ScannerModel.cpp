/*
 * Receive feeds bytes to the inbound stream, which yields handshakes and complete frames. Each
 * frame is counted and checked against the refusal faults, then dispatched by its code byte and
 * length through the command table. The answer goes through Send, which applies the reply faults
 * and queues the bytes on the schedule. Restarts and hang-ups take the end time of the reply just
 * queued, so they begin only after the answer has left. A generation counter marks memory changes
 * so that closing a session can tell whether it changed anything.
 */
#include "ScannerModel.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "BigEndian.h"
#include "Frame.h"
#include "InfoSectors.h"
#include "SimError.h"

namespace velmo {
namespace {

constexpr std::size_t kParameters = 3;  // offset of the first parameter byte in a frame
// Targets are numbered 1 and 2; memory_ and address_ are indexed by target - 1.
constexpr std::uint8_t kTargets = 2;

// Replies are laid out like requests: the total length first, then the status.
std::vector<std::uint8_t> Reply(std::uint8_t status, const std::optional<Block>& data) {
  // The total length is written big-endian over the first two bytes, and the block follows right
  // after the short reply's bytes.
  const std::size_t length = data ? kDataReply : kShortReply;
  std::vector<std::uint8_t> reply(length);
  reply[0] = static_cast<std::uint8_t>(length >> 8);
  reply[1] = static_cast<std::uint8_t>(length);
  reply[kStatusOffset] = status;
  if (data) std::ranges::copy(*data, reply.begin() + kShortReply);
  return reply;
}

bool IsControl(std::span<const std::uint8_t> frame, const std::uint8_t (&parameters)[2]) {
  return frame[kParameters] == parameters[0] && frame[kParameters + 1] == parameters[1];
}

}  // namespace

ScannerModel::ScannerModel(ScannerOptions options)
    : options_(std::move(options)),
      inbound_(LineRate(options_.lineRate), options_.frameTimeout),
      schedule_(LineRate(options_.lineRate), options_.faults.splitPieceBytes, options_.faults.splitPause) {
  // The information sectors go into target 1 at construction; a later LoadMemories replaces them
  // along with everything else.
  const InfoSectors::Encoded sectors = InfoSectors::Build(options_.identity);
  memory_[0].Store(kApplicationSectorAddress, sectors.application);
  memory_[0].Store(kHostSectorAddress, sectors.host);
}

const std::vector<ScannerModel::CommandHandler>& ScannerModel::Commands() {
  // Frame lengths come from the tool's own frame builders.
  static const std::vector<CommandHandler> commands = {
      {Command::SelectTarget, frames::SelectTarget(1).length, &ScannerModel::SelectTarget},
      {Command::SetAddress, frames::SetAddress(0).length, &ScannerModel::SetAddress},
      {Command::WriteBlock, frames::WriteBlock({}).length, &ScannerModel::WriteBlock},
      {Command::EndWrite, frames::EndWrite().length, &ScannerModel::CloseSession},
      {Command::ReadBlock, frames::ReadBlock().length, &ScannerModel::ReadBlock},
      {Command::EndVerify, frames::EndVerify().length, &ScannerModel::CloseSession},
      {Command::Control, frames::SwitchCommand().length, &ScannerModel::Control},
  };
  return commands;
}

const SparseMemory& ScannerModel::Memory(int target) const {
  if (target < 1 || target > kTargets) throw SimError("the scanner has no target memory " + std::to_string(target));
  return memory_[static_cast<std::size_t>(target - 1)];
}

SparseMemory& ScannerModel::Memory(int target) {
  return const_cast<SparseMemory&>(static_cast<const ScannerModel&>(*this).Memory(target));
}

// The checks run in priority order: a hang-up outranks silence, and silence outranks a restart
// still in its quiet period.
UnitState ScannerModel::State(SimTime now) const {
  if (hungUp_) return UnitState::HungUp;
  if (Silent()) return UnitState::Silent;
  if (now < quietUntil_) return UnitState::Restarting;
  return awaitingHandshake_ ? UnitState::AwaitingHandshake : UnitState::Serving;
}

bool ScannerModel::Silent() const {
  // Silence counts frames, not handshakes: with silentAfterFrames 3, the fourth frame and every
  // item after it go unanswered.
  return options_.faults.silentAfterFrames && frames_ >= *options_.faults.silentAfterFrames;
}

void ScannerModel::Receive(std::span<const std::uint8_t> bytes, SimTime now) {
  if (hungUp_) return;
  inbound_.Feed(bytes, now);
  // hungUp_ is re-checked each turn so that items queued behind a hang-up are dropped.
  // awaitingHandshake_ and quietUntil_ are passed anew because a frame handled in this loop may
  // have changed them.
  while (!hungUp_) {
    const std::optional<InboundItem> item = inbound_.Next(awaitingHandshake_, quietUntil_);
    if (!item) break;
    if (item->kind == InboundItem::Kind::Handshake) {
      OnHandshake(*item);
    } else {
      OnFrame(*item);
    }
  }
}

void ScannerModel::OnHandshake(const InboundItem& item) {
  // The handshake is logged before the silence check, so the log holds everything the tool sent.
  received_.push_back({item.at, item.bytes, true});
  if (Silent()) return;
  ++handshakes_;
  awaitingHandshake_ = false;
  const ScannerFaults& faults = options_.faults;
  // With badHandshakes 0, every handshake gets the fault answer; with 2, the first two do and the
  // third gets kHandshakeAnswer.
  const bool bad = faults.handshakeAnswer && (faults.badHandshakes == 0 || handshakes_ <= faults.badHandshakes);
  const std::string answer = bad ? *faults.handshakeAnswer : std::string(kHandshakeAnswer);
  // Frame number 0 keeps the extra-byte fault off handshake answers, while a replyDelayFrame of 0
  // still delays them.
  Send({answer.begin(), answer.end()}, item.at, 0);
}

void ScannerModel::OnFrame(const InboundItem& item) {
  received_.push_back({item.at, item.bytes, false});
  // Silence is judged before counting, yet a silent frame still counts, so frame numbers keep
  // running.
  const bool silent = Silent();
  ++frames_;
  if (silent) return;

  // commandCounts_ numbers each command's frames separately; the refusal and corruption faults
  // match on that count.
  const std::uint8_t code = item.bytes[2];
  const unsigned nth = ++commandCounts_[code];
  Outcome outcome;
  // A refusal skips the handler, so the frame changes no state, but it is still answered with the
  // fault's status.
  if (const RefuseFault* refusal = RefusalFor(code, nth)) {
    outcome.status = refusal->status;
  } else {
    outcome = Execute(item.bytes, nth);
  }
  // A read is answered with a block whatever its status, as the tool awaits 259 bytes.
  if (code == static_cast<std::uint8_t>(Command::ReadBlock) && !outcome.data) {
    outcome.data.emplace();
    outcome.data->fill(SparseMemory::kErased);
  }

  // Without an answer, a restart or hang-up times from the frame's arrival; otherwise it times
  // from when the reply's last byte is out.
  SimTime end = item.at;
  if (outcome.answer) end = Send(Reply(outcome.status, outcome.data), item.at, frames_);
  if (outcome.restart != Restart::None) BeginRestart(outcome.restart, end);
  // Equality makes the hang-up come once, after exactly that frame; a silent frame returns earlier
  // and cannot trigger it.
  if (options_.faults.hangUpAfterFrames && frames_ == *options_.faults.hangUpAfterFrames) {
    schedule_.QueueHangUp(end);
    hungUp_ = true;
  }
}

const RefuseFault* ScannerModel::RefusalFor(std::uint8_t code, unsigned nth) const {
  for (const RefuseFault& fault : options_.faults.refuse) {
    // With nth 3 and count 2, the 3rd and 4th frames of the command are refused; count 0 refuses
    // from the 3rd on. The first matching fault wins.
    if (static_cast<std::uint8_t>(fault.command) != code || nth < fault.nth) continue;
    if (fault.count == 0 || nth < fault.nth + fault.count) return &fault;
  }
  return nullptr;
}

ScannerModel::Outcome ScannerModel::Execute(std::span<const std::uint8_t> frame, unsigned nth) {
  const auto& commands = Commands();
  const auto entry = std::ranges::find_if(
      commands, [&](const CommandHandler& c) { return static_cast<std::uint8_t>(c.command) == frame[2]; });
  // An unknown code, or a length that differs from the table's, is refused without running a
  // handler.
  if (entry == commands.end() || frame.size() != entry->length) return {.status = kRefusedStatus};
  return (this->*entry->handler)(frame, nth);
}

SimTime ScannerModel::Send(std::vector<std::uint8_t> reply, SimTime at, unsigned frameNumber) {
  const ScannerFaults& faults = options_.faults;
  if (frameNumber != 0 && faults.extraByteFrame == frameNumber) reply.push_back(faults.extraByteValue);
  SimTime ready = at;
  if (faults.replyDelayFrame == 0 || faults.replyDelayFrame == frameNumber) ready += faults.replyDelay;
  return schedule_.Queue(reply, ready);
}

void ScannerModel::BeginRestart(Restart restart, SimTime from) {
  // A restart clears the selection, closes any open session and resets both addresses, and the
  // unit again awaits a handshake.
  quietUntil_ = from + (restart == Restart::Erase ? options_.eraseRestart : options_.switchRestart);
  awaitingHandshake_ = true;
  selected_ = 0;
  EndSession();
  address_ = {};
}

ScannerModel::Outcome ScannerModel::SelectTarget(std::span<const std::uint8_t> frame, unsigned) {
  const std::uint8_t target = frame[kParameters];
  if (target < 1 || target > kTargets) return {.status = kRefusedStatus};
  selected_ = target;
  return {};
}

ScannerModel::Outcome ScannerModel::SetAddress(std::span<const std::uint8_t> frame, unsigned) {
  if (selected_ == 0) return {.status = kRefusedStatus};
  CurrentAddress() = BigEndian32(frame.subspan<kParameters, 4>());
  return {};
}

ScannerModel::Outcome ScannerModel::WriteBlock(std::span<const std::uint8_t> frame, unsigned) {
  if (selected_ == 0) return {.status = kRefusedStatus};
  const auto data = frame.subspan(kParameters, kBlockSize);
  // Target 2 is flash: bits only go from 1 to 0 until the chip is erased.
  if (selected_ == 2) {
    memory_[1].Program(CurrentAddress(), data);
  } else {
    memory_[0].Store(CurrentAddress(), data);
  }
  // The address moves one block per write, so successive WriteBlocks fill successive blocks; every
  // write bumps the generation, even one storing unchanged bytes.
  CurrentAddress() += kBlockSize;
  ++memoryGeneration_;
  return {};
}

ScannerModel::Outcome ScannerModel::ReadBlock(std::span<const std::uint8_t>, unsigned nth) {
  if (selected_ == 0) return {.status = kRefusedStatus};
  Outcome outcome;
  outcome.data.emplace();
  // The corruption touches only this reply, never the stored memory, and a position beyond the
  // block is ignored.
  memory_[selected_ - 1].Read(CurrentAddress(), *outcome.data);
  CurrentAddress() += kBlockSize;
  for (const CorruptReadFault& fault : options_.faults.corruptRead) {
    if (fault.nth == nth && fault.position < kBlockSize) (*outcome.data)[fault.position] ^= fault.mask;
  }
  return outcome;
}

ScannerModel::Outcome ScannerModel::CloseSession(std::span<const std::uint8_t>, unsigned) {
  EndSession();
  return {};
}

void ScannerModel::EndSession() {
  // A session counts as changing only when the generation moved since the last close, so a
  // read-only session or a repeated EndWrite adds nothing.
  if (memoryGeneration_ != generationAtClose_) {
    generationAtClose_ = memoryGeneration_;
    ++changingSessionsEnded_;
  }
}

ScannerModel::Outcome ScannerModel::Control(std::span<const std::uint8_t> frame, unsigned) {
  // The tool awaits no answer to Control, so by default none comes, not even a refusal.
  const bool answer = options_.answerControl;
  if (IsControl(frame, kSwitchCommand)) return {.answer = answer, .restart = Restart::Switch};
  // With target 1 selected, the erase word falls through to a refusal that starts no restart.
  if (IsControl(frame, kEraseChip) && selected_ == 2) {
    memory_[1].Erase();
    ++memoryGeneration_;
    return {.answer = answer, .restart = Restart::Erase};
  }
  // Only target 2 has a chip to erase; anything else is not a command of the unit.
  return {.status = kRefusedStatus, .answer = answer};
}

}  // namespace velmo
