#pragma once
// A session machine on an in-memory document, fed with plain byte arrays,
// plus a willing unit that stores what is written and returns it when read.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "BlockCodec.h"
#include "Frame.h"
#include "ModuleDataSource.h"
#include "SessionMachine.h"

namespace velmo {

inline void PrintTo(const Notification& n, std::ostream* os) {
  *os << "{0x" << std::hex << static_cast<unsigned>(n.note) << std::dec << ", " << n.first << ", " << n.second << "}";
}

namespace test {

using Bytes = std::vector<std::uint8_t>;

// "00 04 01 01" -> bytes; the way frames are written in traces.
inline Bytes Hex(std::string_view text) {
  Bytes out;
  for (std::size_t i = 0;; i += 2) {
    while (i < text.size() && text[i] == ' ') ++i;
    if (i + 2 > text.size()) return out;
    out.push_back(static_cast<std::uint8_t>(std::stoi(std::string(text.substr(i, 2)), nullptr, 16)));
  }
}

inline std::string HexOf(std::span<const std::uint8_t> bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (std::uint8_t b : bytes) {
    if (!out.empty()) out += ' ';
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
  }
  return out;
}
inline std::string HexOf(const Frame& frame) { return HexOf(frame.View()); }

inline Bytes Accepted() { return {0, 0, kAccepted}; }
inline Bytes Refused() { return {0, 0, 1}; }
inline Bytes HandshakeOk() { return {'O', 'K'}; }
inline Bytes DataReply(const Block& data, std::uint8_t status = kAccepted) {
  Bytes reply(3 + data.size());
  reply[2] = status;
  std::ranges::copy(data, reply.begin() + 3);
  return reply;
}

inline Block Encoded(Block plain) {
  InvertBlock(plain);
  return plain;
}

// Sectors of a sound <128> unit, in plain form.
inline Block HostSector(std::uint8_t series = 28, std::uint16_t hostNumber = 0x0102) {
  Block s;
  for (std::size_t p = 0; p < s.size(); ++p) s[p] = static_cast<std::uint8_t>(0x30 + p % 40);
  s[0] = static_cast<std::uint8_t>(hostNumber >> 8);
  s[1] = static_cast<std::uint8_t>(hostNumber);
  s[59] = series;
  return s;
}
inline Block ApplicationSector(bool identityZero = false) {
  Block s;
  for (std::size_t p = 0; p < s.size(); ++p) s[p] = static_cast<std::uint8_t>(0x90 + p % 50);
  if (identityZero) std::fill(s.begin() + 40, s.begin() + 48, 0);
  return s;
}

class MemoryDocument : public ModuleDataSource {
 public:
  Bytes data;
  bool Seek(std::uint32_t offset) override {
    if (offset > data.size()) return false;
    pos_ = offset;
    return true;
  }
  std::size_t Read(std::span<std::uint8_t> out) override {
    const std::size_t n = std::min(out.size(), data.size() - pos_);
    std::copy_n(data.begin() + static_cast<std::ptrdiff_t>(pos_), n, out.begin());
    pos_ += n;
    return n;
  }

 private:
  std::size_t pos_ = 0;
};

// Answers like a unit that accepts everything: two target memories in blocks.
class WillingUnit {
 public:
  std::map<std::pair<std::uint8_t, std::uint32_t>, Block> memory;

  WillingUnit() {
    Put(1, kHostSectorAddress, Encoded(HostSector()));
    Put(1, kApplicationSectorAddress, Encoded(ApplicationSector()));
  }
  void Put(std::uint8_t target, std::uint32_t address, const Block& block) { memory[{target, address}] = block; }
  Block Get(std::uint8_t target, std::uint32_t address) const {
    auto it = memory.find({target, address});
    if (it != memory.end()) return it->second;
    Block erased;
    erased.fill(0xFF);
    return erased;
  }

  // No answer to a Control frame: the unit restarts.
  std::optional<Bytes> Answer(const Frame& frame) {
    const auto& b = frame.bytes;
    if (frame.View().size() == 7 && b[0] == 'Z') return HandshakeOk();
    switch (static_cast<Command>(b[2])) {
      case Command::SelectTarget: target_ = b[3]; break;
      case Command::SetAddress:
        address_ = std::uint32_t{b[3]} << 24 | std::uint32_t{b[4]} << 16 | std::uint32_t{b[5]} << 8 | b[6];
        break;
      case Command::WriteBlock: {
        Block data;
        std::copy_n(b.begin() + 3, kBlockSize, data.begin());
        Put(target_, address_, data);
        address_ += kBlockSize;
        break;
      }
      case Command::ReadBlock: {
        const Block data = Get(target_, address_);
        address_ += kBlockSize;
        return DataReply(data);
      }
      case Command::Control:
        if (b[3] == kEraseChip[0]) std::erase_if(memory, [&](const auto& e) { return e.first.first == target_; });
        return std::nullopt;
      default: break;
    }
    return Accepted();
  }

 private:
  std::uint8_t target_ = 1;
  std::uint32_t address_ = 0;
};

// One handled reply.
struct Record {
  int stateBefore = 0;
  Step step;
  std::optional<Frame> sent;
  int stateAfter = 0;
};

class MachineRig {
 public:
  // Indices into the module table below; 1 and 2 are the information-sector modules.
  static constexpr std::uint8_t kA = 0, kAppSector = 1, kHostSector = 2, kTwoBlocks = 3, kEmpty = 4, kB = 5, kC = 6;
  std::vector<ModuleEntry> modules{
      {1, 100, 0x040, 300, 0x00010000, "A"},
      {1, 101, 0x200, 256, kApplicationSectorAddress, "application sector"},
      {1, 102, 0x300, 256, kHostSectorAddress, "host sector"},
      {1, 103, 0x400, 512, 0x00020000, "two blocks"},
      {1, 104, 0x600, 0, 0x00030000, "empty"},
      {2, 105, 0x600, 700, 0x00001000, "B"},
      {2, 106, 0x100, 200, 0x00003000, "C"},
  };
  MemoryDocument document;
  SessionMachine machine;
  WillingUnit unit;
  std::vector<Record> records;

  static constexpr char kDate[20] = "2026-12-12 10:30:45";
  static constexpr char kVersion[21] = "V2.70 build 12345678";
  // The document's raw texts that the closing write-back records.
  std::array<char, 20> date{}, version{};

  MachineRig() {
    std::copy_n(kDate, 20, date.begin());
    std::copy_n(kVersion, 20, version.begin());
    document.data.resize(0x600 + 700);
    for (std::size_t i = 0; i < document.data.size(); ++i) document.data[i] = static_cast<std::uint8_t>(i * 7 + 3);
  }

  Bytes ModuleData(std::size_t index) const {
    const ModuleEntry& m = modules[index];
    return Bytes(document.data.begin() + m.offset, document.data.begin() + m.offset + m.length);
  }

  void Start(Operation operation, DocumentKind kind, std::vector<std::uint8_t> selection) {
    SessionSetup setup;
    // The rig outlives its machine: the machine borrows them without owning.
    setup.modules = std::shared_ptr<const std::vector<ModuleEntry>>(std::shared_ptr<void>(), &modules);
    setup.document = std::shared_ptr<ModuleDataSource>(std::shared_ptr<void>(), &document);
    setup.documentKind = kind;
    setup.operation = operation;
    setup.date = date;
    setup.version = version;
    setup.selection = std::move(selection);
    machine.HandOver(std::move(setup));
    machine.BeginHandshake();
  }

  // Puts a module's data (filled up to whole blocks) into the unit as if written earlier.
  void Install(std::size_t index) {
    const ModuleEntry& m = modules[index];
    const Bytes data = ModuleData(index);
    for (std::size_t done = 0; done < data.size(); done += kBlockSize) {
      Block block;
      block.fill(0xFF);
      std::copy(data.begin() + done, data.begin() + std::min(data.size(), done + kBlockSize), block.begin());
      unit.Put(m.target, m.address + static_cast<std::uint32_t>(done), block);
    }
  }

  Step Feed(const Bytes& reply) {
    Record r;
    r.stateBefore = machine.ProtocolState();
    r.step = machine.HandleReply(reply);
    if (r.step.send) r.sent = machine.Outgoing();
    r.stateAfter = machine.ProtocolState();
    records.push_back(r);
    return r.step;
  }

  // Plays the unit and the front end from a handshake answer on: confirms the
  // module list when asked, begins a new handshake after a switch or an erase
  // (the machine goes on in phase 1 after an erase). Ends when the machine
  // sends nothing, or just before a frame goes out for which `stop` holds.
  void Drive(const std::function<bool(const MachineRig&)>& stop = {}) {
    Bytes reply = HandshakeOk();
    for (int guard = 0; guard < 10000; ++guard) {
      const Step step = Feed(reply);
      bool restart = false;
      for (const auto* list : {&step.before, &step.after}) {
        for (const Notification& n : *list) {
          if (n.note == Note::Select) machine.DeliverSelection(std::nullopt);
          restart |= n.note == Note::Restart || n.note == Note::Erased;
        }
      }
      if (!step.send || (stop && stop(*this))) return;
      const std::optional<Bytes> answer = unit.Answer(machine.Outgoing());
      if (restart) {
        machine.BeginHandshake();
        reply = HandshakeOk();
      } else {
        ASSERT_TRUE(answer.has_value()) << "no answer to " << HexOf(machine.Outgoing());
        reply = *answer;
      }
    }
    FAIL() << "the exchange did not end";
  }

  std::vector<Notification> Notes() const {
    std::vector<Notification> out;
    for (const Record& r : records) {
      out.insert(out.end(), r.step.before.begin(), r.step.before.end());
      out.insert(out.end(), r.step.after.begin(), r.step.after.end());
    }
    return out;
  }
  std::vector<Notification> Notes(Note which) const {
    std::vector<Notification> out;
    for (const Notification& n : Notes()) {
      if (n.note == which) out.push_back(n);
    }
    return out;
  }
  std::vector<std::string> Sent() const {
    std::vector<std::string> out;
    for (const Record& r : records) {
      if (r.sent) out.push_back(HexOf(*r.sent));
    }
    return out;
  }
  const Record& Last() const { return records.back(); }
};

inline Notification N(Note note, std::uint32_t w = 0, std::uint32_t l = 0) { return {note, w, l}; }
inline std::vector<Notification> List(const NoteList& list) { return {list.begin(), list.end()}; }

// The WriteBlock frame a block of module data goes out as.
inline std::string WriteFrame(std::span<const std::uint8_t> data) {
  Bytes frame(3 + kBlockSize, 0xFF);
  frame[0] = 0x01;
  frame[1] = 0x03;
  frame[2] = 0x03;
  std::ranges::copy(data.first(std::min(data.size(), kBlockSize)), frame.begin() + 3);
  return HexOf(frame);
}

}  // namespace test
}  // namespace velmo
