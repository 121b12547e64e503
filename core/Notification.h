#pragma once
// What the exchange tells the front end. The values of the original window
// messages are kept so that traces read the same; the link adds its own.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "Operation.h"

namespace velmo {

enum class Note : std::uint16_t {
  Module = 0x416,    // a module's transfer begins
  Progress = 0x417,  // bytes of a module done
  Done = 0x418,      // the closing frame was accepted
  Failed = 0x419,    // the scanner refused a block or its read-back differed
  Phase = 0x41a,     // what the next frames do: write, read back, erase
  Linked = 0x41b,    // a module is about to be transferred, perhaps after an erase
  Erased = 0x41c,    // the erase command went out; the unit restarts
  Version = 0x41e,   // identification refused the scanner
  Select = 0x41f,    // the operator's module selection is needed
  OldBoard = 0x420,  // main-board notice
  Restart = 0x421,   // the switch command went out; the unit restarts
  // Beyond the original set:
  DocumentUnreadable = 0x440,  // module data ran out: the document changed under the tool
  WriteError = 0x441,          // a frame could not be written to the port
  ReadError = 0x442,           // a reply could not be read from the port
  LinkLost = 0x443,            // the port hung up or failed
  Identified = 0x444,          // a read-only identification ended: the information block holds what was read
};

enum class FailKind : std::uint32_t { WriteRefused = 0, ReadRefused = 1, DataDiffers = 2 };

// What the frames after a Phase notification do. Backup and Restore are
// names the phase field knows; the exchange never raises them.
enum class PhaseCode : std::uint32_t { Write = 1, ReadBack = 2, Backup = 3, Restore = 4, Erase = 255 };

// A phase's stable name, for scripts: "write", "verify", "backup", "restore", "erase"; empty for others.
constexpr std::string_view PhaseKey(PhaseCode code) {
  switch (code) {
    case PhaseCode::Write: return "write";
    case PhaseCode::ReadBack: return "verify";
    case PhaseCode::Backup: return "backup";
    case PhaseCode::Restore: return "restore";
    case PhaseCode::Erase: return "erase";
  }
  return {};
}

// One notification: the note and the two numbers it carries, kept as the
// message table has them so that traces and tests read the same. Build one
// with the named constructor of its note and read it with the accessors.
struct Notification {
  Note note{};
  std::uint32_t first = 0;
  std::uint32_t second = 0;

  static constexpr Notification Module(std::uint32_t moduleIndex) { return {Note::Module, moduleIndex, 0}; }
  static constexpr Notification Progress(std::uint32_t moduleIndex, std::uint32_t bytesDone) {
    return {Note::Progress, moduleIndex, bytesDone};
  }
  static constexpr Notification Done(Operation operation) {
    return {Note::Done, static_cast<std::uint32_t>(operation), 0};
  }
  static constexpr Notification Failed(FailKind kind) { return {Note::Failed, static_cast<std::uint32_t>(kind), 0}; }
  static constexpr Notification Phase(PhaseCode code) { return {Note::Phase, static_cast<std::uint32_t>(code), 0}; }
  static constexpr Notification Linked(bool erasing) { return {Note::Linked, erasing ? kErasingFirst : kNow, 0}; }
  static constexpr Notification Erased() { return {Note::Erased, kUnitRestarts, 0}; }
  static constexpr Notification Version() { return {Note::Version, 0, 0}; }
  static constexpr Notification Select() { return {Note::Select, kSelectModules, 0}; }
  static constexpr Notification OldBoard() { return {Note::OldBoard, 0, 0}; }
  static constexpr Notification Restart() { return {Note::Restart, kUnitRestarts, 0}; }
  static constexpr Notification Identified() { return {Note::Identified, 0, 0}; }
  static constexpr Notification DocumentUnreadable(std::uint32_t moduleIndex) {
    return {Note::DocumentUnreadable, moduleIndex, 0};
  }
  // WriteError, ReadError, LinkLost: the system's error number, 0 for a hang-up.
  static constexpr Notification PortFailure(Note note, std::uint32_t systemError) { return {note, systemError, 0}; }

  std::uint32_t ModuleIndex() const { return first; }  // Module, Progress, DocumentUnreadable
  std::uint32_t BytesDone() const { return second; }   // Progress
  Operation CompletedOperation() const { return static_cast<Operation>(first); }  // Done
  FailKind Kind() const { return static_cast<FailKind>(first); }                  // Failed
  PhaseCode Code() const { return static_cast<PhaseCode>(first); }                // Phase
  bool Erasing() const { return first == kErasingFirst; }                         // Linked
  std::uint32_t SystemError() const { return first; }                             // WriteError, ReadError, LinkLost

  bool operator==(const Notification&) const = default;

 private:
  static constexpr std::uint32_t kNow = 0, kErasingFirst = 1;  // Linked
  static constexpr std::uint32_t kUnitRestarts = 9;            // Erased and Restart
  static constexpr std::uint32_t kSelectModules = 2;           // Select
};

// A notification together with the session it belongs to; a front end drops
// those of a session it has already halted.
struct SessionNotification {
  std::uint64_t session = 0;
  Notification notification;
};

// A few notifications without allocating: a step posts at most four.
class NoteList {
 public:
  static constexpr std::size_t kCapacity = 4;
  void Add(const Notification& notification) {
    if (count_ < kCapacity) items_[count_++] = notification;
  }
  const Notification* begin() const { return items_.data(); }
  const Notification* end() const { return items_.data() + count_; }
  std::size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  const Notification& operator[](std::size_t i) const { return items_[i]; }

 private:
  std::array<Notification, kCapacity> items_{};
  std::size_t count_ = 0;
};

}  // namespace velmo
