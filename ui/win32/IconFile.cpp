/*
 * Writes an .ico in memory: a 6-byte header, one 16-byte directory entry per image, then each
 * image's bitmap header, colour rows and mask rows in the same order. Every integer is
 * little-endian, and each entry's offset is worked out ahead with ImageBytes, so the directory can
 * be written before the images.
 */
#include "IconFile.h"

#include <cstddef>

namespace velmo {
namespace {

constexpr std::uint16_t kIconResource = 1;  // the file's type: icons, not cursors
constexpr std::size_t kDirectorySize = 6, kEntrySize = 16, kBitmapHeaderSize = 40;
constexpr std::uint16_t kBitsPerPixel = 32;
constexpr int kLargestSide = 256;  // written as 0 in the entry's byte

void Put16(std::vector<std::uint8_t>& out, std::uint32_t value) {
  out.push_back(static_cast<std::uint8_t>(value));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}

// Mask rows are padded to whole 32-bit words: a 16-pixel side gives (16+31)/32*4 = 4 bytes, a
// 48-pixel side 8.
std::size_t MaskRowBytes(int side) { return (static_cast<std::size_t>(side) + 31) / 32 * 4; }

// For 16 pixels: 40 + 16*16*4 + 4*16 = 1128 bytes.
std::size_t ImageBytes(int side) {
  const auto s = static_cast<std::size_t>(side);
  return kBitmapHeaderSize + s * s * 4 + MaskRowBytes(side) * s;
}

// A bitmap as the icon resource holds it: the header gives twice the height
// (colour and mask stacked), and both are stored bottom row first.
void PutImage(std::vector<std::uint8_t>& out, const IconImage& image) {
  const auto side = static_cast<std::uint32_t>(image.side);
  Put32(out, kBitmapHeaderSize);
  Put32(out, side);
  Put32(out, side * 2);
  Put16(out, 1);  // planes
  Put16(out, kBitsPerPixel);
  Put32(out, 0);  // uncompressed
  Put32(out, static_cast<std::uint32_t>(ImageBytes(image.side) - kBitmapHeaderSize));
  for (int i = 0; i < 4; ++i) Put32(out, 0);  // resolution and palette: unused
  // Counts down from side-1 to 0 without an unsigned wrap, writing the bottom row first.
  for (std::size_t row = side; row-- > 0;) {
    for (std::size_t column = 0; column < side; ++column) Put32(out, image.pixels[row * side + column]);
  }
  for (std::size_t row = side; row-- > 0;) {
    std::vector<std::uint8_t> mask(MaskRowBytes(image.side), 0);
    for (std::size_t column = 0; column < side; ++column) {
      // A pixel with alpha 0 sets its mask bit, with the leftmost pixel of each byte in the high
      // bit.
      if ((image.pixels[row * side + column] >> 24) == 0)
        mask[column / 8] |= static_cast<std::uint8_t>(0x80 >> (column % 8));
    }
    out.insert(out.end(), mask.begin(), mask.end());
  }
}

}  // namespace

std::vector<std::uint8_t> IconFileBytes(const std::vector<IconImage>& images) {
  std::vector<std::uint8_t> out;
  Put16(out, 0);
  Put16(out, kIconResource);
  Put16(out, static_cast<std::uint32_t>(images.size()));
  // The first image starts right after the directory: with five images, 6 + 5*16 = 86.
  std::size_t offset = kDirectorySize + kEntrySize * images.size();
  for (const IconImage& image : images) {
    const std::uint8_t side = image.side == kLargestSide ? 0 : static_cast<std::uint8_t>(image.side);
    out.push_back(side);
    out.push_back(side);
    out.push_back(0);  // no palette
    out.push_back(0);
    Put16(out, 1);
    Put16(out, kBitsPerPixel);
    Put32(out, static_cast<std::uint32_t>(ImageBytes(image.side)));
    Put32(out, static_cast<std::uint32_t>(offset));
    offset += ImageBytes(image.side);
  }
  for (const IconImage& image : images) PutImage(out, image);
  return out;
}

}  // namespace velmo
