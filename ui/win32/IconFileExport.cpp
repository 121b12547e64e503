// velmo-icon-file FILE.ico: the program's icon at the sizes Windows asks for,
// drawn by the window's own artwork. Run under Wine at build time; the
// resource script embeds the file as icon 128.
#include <cstdio>
#include <string_view>
#include <system_error>

#include <windows.h>

#include "AtomicFile.h"
#include "IconFile.h"
#include "WinArtwork.h"

namespace {

constexpr int kUsageError = 2;
// Small and large icons at 100 % and 150 % scaling, and Explorer's largest view.
constexpr int kSides[] = {16, 24, 32, 48, 256};

// The unit drawn over a plain background; rows top down, 0x00RRGGBB.
std::vector<std::uint32_t> DrawOver(int side, int stockBrush) {
  BITMAPINFO info{};
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), side, -side, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bitmap == nullptr) return {};
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ previous = SelectObject(dc, bitmap);
  const RECT whole{0, 0, side, side};
  FillRect(dc, &whole, static_cast<HBRUSH>(GetStockObject(stockBrush)));
  velmo::DrawScanner(dc, 0, 0, side);
  GdiFlush();
  const auto* first = static_cast<const std::uint32_t*>(bits);
  std::vector<std::uint32_t> pixels(first, first + side * side);
  SelectObject(dc, previous);
  DeleteDC(dc);
  DeleteObject(bitmap);
  for (std::uint32_t& pixel : pixels) pixel &= 0xFFFFFF;
  return pixels;
}

// The drawing has no blended edges: a pixel that comes out the same over black
// and over white belongs to the unit, any other is background.
velmo::IconImage Draw(int side) {
  const std::vector<std::uint32_t> overBlack = DrawOver(side, BLACK_BRUSH);
  const std::vector<std::uint32_t> overWhite = DrawOver(side, WHITE_BRUSH);
  velmo::IconImage image{side, {}};
  if (overBlack.empty() || overWhite.empty()) return image;
  image.pixels.resize(overBlack.size());
  for (std::size_t i = 0; i < overBlack.size(); ++i) {
    image.pixels[i] = overBlack[i] == overWhite[i] ? 0xFF000000 | overBlack[i] : 0;
  }
  return image;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("Usage: velmo-icon-file FILE.ico\n", stderr);
    return kUsageError;
  }
  std::vector<velmo::IconImage> images;
  for (int side : kSides) {
    images.push_back(Draw(side));
    if (images.back().pixels.empty()) {
      std::fprintf(stderr, "velmo-icon-file: the %dx%d image could not be drawn\n", side, side);
      return 1;
    }
  }
  const std::vector<std::uint8_t> bytes = velmo::IconFileBytes(images);
  // An interrupted build never leaves half an icon.
  std::error_code error;
  if (!velmo::WriteFileAtomically(argv[1], std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                                  error)) {
    std::fprintf(stderr, "velmo-icon-file: cannot write %s: %s\n", argv[1], error.message().c_str());
    return 1;
  }
  return 0;
}
