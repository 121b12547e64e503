#pragma once
// The first content of the unit's two information sectors, built from its
// identity and stored the way the unit keeps them: position-bit inverted.
#include "BlockCodec.h"
#include "ScannerInfoBlock.h"
#include "ScannerOptions.h"

namespace velmo {

class InfoSectors {
 public:
  struct Encoded {
    Block application;  // at 0x3FE00 of target 1
    Block host;         // at 0x3FF00 of target 1
  };

  static Encoded Build(const ScannerIdentity& identity);
  // The bytes the unit owns and no upgrade may change: a fixed pattern, so that
  // a tool which overwrites them is caught by comparing memories.
  static std::uint8_t OwnedByte(Sector sector, std::size_t position);
};

}  // namespace velmo
