// The resources that the suite shares with velmo.exe: icon 128 at the sizes
// the system asks for, shown by the window, and the version Explorer shows.
#include <string>
#include <vector>

#include <windows.h>

#include "BuildVersion.h"
#include "ResourceIds.h"
#include "WinWindowFixture.h"

namespace velmo::test {
namespace {

// What SizeOf reads from an icon: the colour bitmap's width and height, and hasAlpha when that
// bitmap has 32 bits per pixel; all zero and false when GetIconInfo fails, so an unreadable icon
// fails the size checks instead of crashing the test.
struct IconSize {
  int width = 0, height = 0;
  bool hasAlpha = false;
};

// GetIconInfo hands over copies of the colour and mask bitmaps that the caller must delete, so
// both are deleted once the colour bitmap's sizes have been read.
IconSize SizeOf(HICON icon) {
  ICONINFO info{};
  if (!GetIconInfo(icon, &info)) return {};
  BITMAP colour{};
  GetObjectW(info.hbmColor, sizeof colour, &colour);
  DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
  return {colour.bmWidth, colour.bmHeight, colour.bmBitsPixel == 32};
}

// GetModuleFileNameW returns the count of characters written, without the terminator, so the
// resize trims the buffer to the path; on failure it returns 0 and the path is empty.
std::wstring ProgramPath() {
  std::wstring path(MAX_PATH, L'\0');
  path.resize(GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())));
  return path;
}

using WinResourceTest = WinWindowFixture;

TEST_F(WinResourceTest, IconHasAnImageForEverySizeAsked) {
  const HINSTANCE program = GetModuleHandleW(nullptr);
  ASSERT_NE(LoadIconW(program, MAKEINTRESOURCEW(VELMO_ICON_ID)), nullptr);
  for (int side : {16, 24, 32, 48, 256}) {
    const auto icon =
        static_cast<HICON>(LoadImageW(program, MAKEINTRESOURCEW(VELMO_ICON_ID), IMAGE_ICON, side, side, 0));
    ASSERT_NE(icon, nullptr) << side;
    const IconSize size = SizeOf(icon);
    EXPECT_EQ(size.width, side);
    EXPECT_EQ(size.height, side);
    EXPECT_TRUE(size.hasAlpha) << side;
    // LoadImageW without LR_SHARED returns an icon the caller owns, so each size is destroyed
    // before the next one is loaded.
    DestroyIcon(icon);
  }
}

TEST_F(WinResourceTest, WindowShowsTheIconInItsCaptionAndTaskbarButton) {
  Open();
  const HWND main = window->Window();
  const auto big = reinterpret_cast<HICON>(SendMessageW(main, WM_GETICON, ICON_BIG, 0));
  const auto small = reinterpret_cast<HICON>(SendMessageW(main, WM_GETICON, ICON_SMALL, 0));
  ASSERT_NE(big, nullptr);
  ASSERT_NE(small, nullptr);
  EXPECT_EQ(SizeOf(big).width, GetSystemMetrics(SM_CXICON));
  EXPECT_EQ(SizeOf(small).width, GetSystemMetrics(SM_CXSMICON));
}

TEST_F(WinResourceTest, VersionIsTheRelease) {
  const std::wstring path = ProgramPath();
  DWORD unused = 0;
  std::vector<char> block(GetFileVersionInfoSizeW(path.c_str(), &unused));
  ASSERT_FALSE(block.empty());
  ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, static_cast<DWORD>(block.size()), block.data()));
  wchar_t* text = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(block.data(), L"\\StringFileInfo\\040904B0\\ProductVersion",
                             reinterpret_cast<void**>(&text), &length));
  const std::string release = ReleaseText();
  const std::string version(text, text + length - 1);  // the count takes the terminating zero
  // Only the part of ReleaseText before its first space is compared; with no space, find gives
  // npos and substr keeps the whole text.
  EXPECT_EQ(version, release.substr(0, release.find(' ')));
}

}  // namespace
}  // namespace velmo::test
