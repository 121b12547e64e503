/*
 * Checks the strict UTF-8 test IsValidUtf8 and DisplayText, which turns raw text bytes into
 * something a window can show. Valid UTF-8 passes through unchanged. Anything else is decoded as
 * GB18030, and each byte that has no meaning becomes one U+FFFD. When the end is
 * TextEnd::MayBeCut, a character split at the end is dropped instead of replaced. Every output is
 * also checked to be valid UTF-8, down to a sweep of all two-byte inputs.
 */
#include <gtest/gtest.h>

#include <string>

#include "DisplayText.h"
#include "Gb18030.h"

namespace velmo {
namespace {

const std::string kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// One row of the validity table. name becomes the test's name through the lambda at the end of the
// instantiation, so it must stay a valid gtest name: letters, digits and underscores only.
struct Utf8Case {
  const char* name;
  std::string bytes;
  bool valid;
};

class Utf8Validity : public testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8Validity, Strict) { EXPECT_EQ(IsValidUtf8(GetParam().bytes), GetParam().valid); }

// The invalid rows cover the rules of UTF-8: code points above the highest, overlong forms of each
// length, surrogates, stray or missing continuation bytes, and a byte never used.
// LeadWithoutContinuation splits its literal in two because a hex escape takes every following hex
// digit, and 'a' is one.
INSTANTIATE_TEST_SUITE_P(Table, Utf8Validity,
                         testing::Values(Utf8Case{"Empty", "", true}, Utf8Case{"Ascii", "MAIN PROGRAM", true},
                                         Utf8Case{"TwoThreeAndFourBytes", "ö中\xF0\x9F\x98\x80", true},
                                         Utf8Case{"HighestCodePoint", "\xF4\x8F\xBF\xBF", true},
                                         Utf8Case{"AboveHighestCodePoint", "\xF4\x90\x80\x80", false},
                                         Utf8Case{"OverlongTwoBytes", "\xC0\xAF", false},
                                         Utf8Case{"OverlongThreeBytes", "\xE0\x80\xAF", false},
                                         Utf8Case{"OverlongFourBytes", "\xF0\x80\x80\xAF", false},
                                         Utf8Case{"Surrogate", "\xED\xA0\x80", false},
                                         Utf8Case{"LoneContinuation", "a\x80", false},
                                         Utf8Case{"CutCharacter", "a\xE4\xB8", false},
                                         Utf8Case{"LeadWithoutContinuation",
                                                  "\xE4"
                                                  "a",
                                                  false},
                                         Utf8Case{"ByteFF", "\xFF", false}),
                         [](const auto& testCase) { return testCase.param.name; });

// raw is the input bytes, end says whether raw may have been cut at a byte limit, and shown is the
// expected UTF-8.
struct DecodeCase {
  const char* name;
  std::string raw;
  TextEnd end;
  std::string shown;
};

class DisplayDecoding : public testing::TestWithParam<DecodeCase> {};

// The second check means every row's output, replacements included, must itself be valid UTF-8.
TEST_P(DisplayDecoding, ValidUtf8AsItIsOtherwiseGb18030) {
  const DecodeCase& c = GetParam();
  const std::string shown = DisplayText(c.raw, c.end);
  EXPECT_EQ(shown, c.shown);
  EXPECT_TRUE(IsValidUtf8(shown));
}

constexpr auto Complete = TextEnd::Complete;
constexpr auto MayBeCut = TextEnd::MayBeCut;

// Rows pair up to show what end changes. The same three GB18030 bytes give a replacement when
// Complete and are dropped when MayBeCut. The cut UTF-8 tail is dropped when MayBeCut, but when
// Complete it makes the whole text invalid UTF-8, so the text is read as GB18030. The last row
// shows that only the split last character is dropped, while the bad first byte still becomes a
// replacement. Literals are split wherever the next character is a hex digit.
INSTANTIATE_TEST_SUITE_P(
    Table, DisplayDecoding,
    testing::Values(DecodeCase{"Empty", "", Complete, ""}, DecodeCase{"Ascii", "V3.12", Complete, "V3.12"},
                    DecodeCase{"Utf8KeptAsItIs", "发动机 ö", Complete, "发动机 ö"},
                    DecodeCase{"Gb18030TwoByte", "\xD6\xD0\xCE\xC4", Complete, "中文"},
                    DecodeCase{"Gb18030MixedWithAscii", "V1.0 \xB7\xA2\xB6\xAF\xBB\xFA", Complete, "V1.0 发动机"},
                    // Bytes that happen to look like broken UTF-8 are a GB18030 text.
                    DecodeCase{"OverlongIsGb18030", "\xC0\xAF", Complete, "蜡"},
                    DecodeCase{"ByteWithoutMeaningIsReplaced",
                               "A\xFF"
                               "B",
                               Complete, "A" + kReplacement + "B"},
                    DecodeCase{"LoneGbLeadAtTheEndIsReplaced", "\xD6\xD0\xCE", Complete, "中" + kReplacement},
                    // A text cut at a byte limit loses only its split last character.
                    DecodeCase{"CutUtf8TailDropped", "ab\xE4\xB8", MayBeCut, "ab"},
                    DecodeCase{"CutGb18030TailDropped", "\xD6\xD0\xCE", MayBeCut, "中"},
                    DecodeCase{"CutGb18030FourByteTailDropped", "\xD6\xD0\x81\x30\x81", MayBeCut, "中"},
                    DecodeCase{"UncutUtf8TailIsGb18030", "ab\xE4\xB8", Complete, "ab涓"},
                    DecodeCase{"CutDoesNotHideAnEarlierFault",
                               "\xFF"
                               "a\xD6",
                               MayBeCut, kReplacement + "a"}),
    [](const auto& testCase) { return testCase.param.name; });

// A four-byte character is decoded where the system's converter knows it, and
// is otherwise one replacement, never four bytes of noise.
TEST(DisplayText, FourByteGb18030IsOneCharacter) {
  // The literal is split so that b is not read as part of the last hex escape.
  const std::string shown = DisplayText(
      "a\x81\x30\x81\x30"
      "b",
      TextEnd::Complete);
  // The expected text depends on DecodesFourByteGb18030, since the result rests on the system's
  // converter.
  EXPECT_EQ(shown, DecodesFourByteGb18030() ? "a\xC2\x80"
                                              "b"
                                            : "a" + kReplacement + "b");
}

// Whatever a document's name field holds, the window gets valid UTF-8.
TEST(DisplayText, EveryTwoByteTextGivesValidUtf8) {
  // Covers all 65536 byte pairs with both ends, 131072 calls in all. ASSERT stops at the first
  // failure, and its message gives the two bytes in hex.
  for (int first = 0; first < 256; ++first) {
    for (int second = 0; second < 256; ++second) {
      const std::string raw{static_cast<char>(first), static_cast<char>(second)};
      for (TextEnd end : {TextEnd::Complete, TextEnd::MayBeCut}) {
        ASSERT_TRUE(IsValidUtf8(DisplayText(raw, end))) << std::hex << first << " " << second;
      }
    }
  }
}

}  // namespace
}  // namespace velmo
