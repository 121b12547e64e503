#pragma once
// Where an exchange failed or, when it was stopped or cut off, where it stood.
#include <cstdint>
#include <optional>

namespace velmo {

enum class ExchangePoint : std::uint8_t {
  Handshake,       // offering the handshake word, or switching the unit over
  Identification,  // reading the information sectors, or waiting for the module list
  ModuleBlock,     // a block of a module
  ClosingFrame,    // after the last module: the write-back and the closing frame
};

struct FailurePlace {
  ExchangePoint point = ExchangePoint::ModuleBlock;
  // The fields below describe a module block; for any other point they stay as they are.
  std::uint32_t moduleIndex = 0;
  std::uint32_t block = 0;                        // counted from 0 within the module
  std::uint32_t blocks = 1;                       // of the module; a module without data has one
  std::uint32_t address = 0;                      // scanner address of the block
  std::optional<std::uint32_t> differingAddress;  // the first byte that differed

  static FailurePlace At(ExchangePoint point) {
    FailurePlace place;
    place.point = point;
    return place;
  }
  static FailurePlace OfBlock(std::uint32_t moduleIndex, std::uint32_t block, std::uint32_t blocks,
                              std::uint32_t address, std::optional<std::uint32_t> differingAddress = std::nullopt) {
    return {ExchangePoint::ModuleBlock, moduleIndex, block, blocks, address, differingAddress};
  }

  // The block as people count it, from 1: what every text and the record show.
  std::uint32_t BlockNumber() const { return block + 1; }
  bool operator==(const FailurePlace&) const = default;
};

}  // namespace velmo
