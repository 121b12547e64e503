#pragma once
// The layout of an .ico file, whose images the resource compiler embeds as the
// program's icon: each image uncompressed, 32 bits with its alpha, and the
// one-bit mask that systems without alpha go by.
#include <cstdint>
#include <vector>

namespace velmo {

struct IconImage {
  int side = 0;                       // square, 1 to 256 pixels
  std::vector<std::uint32_t> pixels;  // 0xAARRGGBB, rows top down; alpha 0 is transparent
};

std::vector<std::uint8_t> IconFileBytes(const std::vector<IconImage>& images);

}  // namespace velmo
