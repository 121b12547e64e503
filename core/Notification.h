#pragma once
// What the exchange tells the front end. The values of the original window
// messages are kept so that traces read the same; the link adds its own.
#include <array>
#include <cstddef>
#include <cstdint>

namespace velmo {

enum class Note : std::uint16_t {
  Module = 0x416,    // wParam module index
  Progress = 0x417,  // wParam module index, lParam bytes of the module done
  Done = 0x418,      // wParam operation
  Failed = 0x419,    // wParam FailKind
  Phase = 0x41a,     // wParam 1 write, 2 read back, 255 erase
  Linked = 0x41b,    // wParam 1 when the module's memory is erased first
  Erased = 0x41c,    // the erase command went out; the unit restarts
  Version = 0x41e,   // identification refused the scanner
  Select = 0x41f,    // the operator's module selection is needed
  OldBoard = 0x420,  // main-board notice
  Restart = 0x421,   // the switch command went out; the unit restarts
  // Beyond the original set:
  DocumentUnreadable = 0x440,  // module data ran out: the document changed under the tool
  WriteError = 0x441,          // a frame could not be written to the port
  ReadError = 0x442,           // a reply could not be read from the port
  LinkLost = 0x443,            // the port hung up or failed; wParam the system error number (0 for a hang-up)
  Identified = 0x444,          // a read-only identification ended: the information block holds what was read
};

enum class FailKind : std::uint32_t { WriteRefused = 0, ReadRefused = 1, DataDiffers = 2 };

struct Notification {
  Note note{};
  std::uint32_t wParam = 0;
  std::uint32_t lParam = 0;
  bool operator==(const Notification&) const = default;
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
  void Add(Note note, std::uint32_t wParam = 0, std::uint32_t lParam = 0) {
    if (count_ < kCapacity) items_[count_++] = Notification{note, wParam, lParam};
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
