// The console as Wine cannot show it: one that draws escape sequences once
// asked, one that refuses them, and output that is not a console at all; and
// text in any script, however the runtime cuts it, reaching it whole.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "ConsoleKind.h"
#include "ConsoleWriter.h"

namespace velmo::cli {
namespace {

// The fake's functions ignore the handle; this value only has to be passed through.
const HANDLE kConsole = reinterpret_cast<HANDLE>(0x40);
// The mode a shell leaves on the console: processed output and wrapping, without virtual terminal
// processing.
constexpr DWORD kShellMode = ENABLE_PROCESSED_OUTPUT | ENABLE_WRAP_AT_EOL_OUTPUT;

// The lambdas from System capture this, so a ConsoleSystem must not be used after its FakeConsole
// is gone; each test keeps both in one scope.
struct FakeConsole {
  bool isConsole = true;
  DWORD mode = kShellMode;
  bool takesEscapes = true;
  std::vector<DWORD> modesSet;
  std::wstring shown;

  ConsoleSystem System() {
    ConsoleSystem system;
    system.getMode = [this](HANDLE, DWORD& found) {
      found = mode;
      return isConsole;
    };
    // Every request is recorded, refused ones too; a refusal happens only when virtual terminal
    // processing is asked of a console that does not take escapes, and it leaves mode unchanged.
    system.setMode = [this](HANDLE, DWORD wanted) {
      modesSet.push_back(wanted);
      if (!takesEscapes && (wanted & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0) return false;
      mode = wanted;
      return true;
    };
    // Writes accumulate and never fail, so shown is everything the writer sent, in order.
    system.write = [this](HANDLE, std::wstring_view text) {
      shown += text;
      return true;
    };
    return system;
  }
};

TEST(ConsoleOutputTest, EscapesOnlyWhereTheConsoleDrawsThem) {
  struct Case {
    const char* name;
    bool isConsole;
    DWORD modeFound;
    bool takesEscapes;
    ConsoleKind kind;
    std::optional<DWORD> modeAsked;  // what the console is asked for, if anything
  };
  const DWORD live = kShellMode | ENABLE_VIRTUAL_TERMINAL_PROCESSING;
  // The mode is set at most once: not at all when the bit is already on or the output is not a
  // console, otherwise once with the shell mode plus the bit, and a refused request yields
  // PlainConsole.
  const Case cases[] = {
      {"a console that takes escapes", true, kShellMode, true, ConsoleKind::LiveConsole, live},
      {"a console that draws them already", true, live, true, ConsoleKind::LiveConsole, std::nullopt},
      {"a console that refuses them", true, kShellMode, false, ConsoleKind::PlainConsole, live},
      {"a pipe or a file", false, 0, true, ConsoleKind::Redirected, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeConsole console;
    console.isConsole = c.isConsole;
    console.mode = c.modeFound;
    console.takesEscapes = c.takesEscapes;
    const ConsoleSetup setup = PrepareConsole(console.System(), kConsole);
    EXPECT_EQ(setup.kind, c.kind);
    EXPECT_EQ(setup.modeFound, c.modeFound);  // what the shell gets back at the end
    if (c.modeAsked) {
      EXPECT_EQ(console.modesSet, std::vector<DWORD>{*c.modeAsked});
    } else {
      EXPECT_TRUE(console.modesSet.empty());
    }
  }
}

TEST(ConsoleOutputTest, NamesInAnyScriptReachTheConsoleWholeWhereverTheBytesAreCut) {
  const std::string text = "Module 主程序 ✓ 𝄞 done\r\n";
  const std::wstring expected = L"Module \u4E3B\u7A0B\u5E8F \u2713 \U0001D11E done\r\n";
  // Every split point from 0 to the full length is tried, including those inside the three-byte
  // CJK sequences and the four-byte one for U+1D11E, which is a surrogate pair in the 16-bit wide
  // string; the writer must carry a partial sequence from one Write to the next.
  for (std::size_t cut = 0; cut <= text.size(); ++cut) {
    SCOPED_TRACE(cut);
    FakeConsole console;
    ConsoleWriter writer(console.System(), kConsole);
    EXPECT_TRUE(writer.Write(std::string_view(text).substr(0, cut)));
    EXPECT_TRUE(writer.Write(std::string_view(text).substr(cut)));
    EXPECT_TRUE(writer.Finish());
    EXPECT_EQ(console.shown, expected);
  }
}

TEST(ConsoleOutputTest, BytesThatAreNotUtf8ShowAsAMarkNotAsNothing) {
  struct Case {
    std::string bytes;
    std::wstring shown;
  };
  // An invalid byte becomes U+FFFD in place; an incomplete sequence left at the end becomes one
  // U+FFFD at Finish; ESC and carriage return pass through unchanged.
  const Case cases[] = {
      {"a\xFFz", L"a\uFFFDz"},
      {"cut at the end \xE4\xB8", L"cut at the end \uFFFD"},
      {"\x1b[K\r", L"\x1b[K\r"},
  };
  for (const Case& c : cases) {
    FakeConsole console;
    ConsoleWriter writer(console.System(), kConsole);
    writer.Write(c.bytes);
    writer.Finish();
    EXPECT_EQ(console.shown, c.shown);
  }
}

}  // namespace
}  // namespace velmo::cli
