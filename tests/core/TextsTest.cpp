/*
 * Pins the exact wording of the user-facing texts, including their missing spaces and full-width
 * exclamation marks, so any change to them fails here.
 */
#include <gtest/gtest.h>

#include "Texts.h"

namespace velmo {
namespace {

TEST(Texts, OtherVersionFollowsTheSeriesText) {
  EXPECT_EQ(texts::OtherVersion(125), "This is not <128> serial RQ scanner!This is <125>version ZEF auto scanner.！");
  EXPECT_EQ(texts::OtherVersion(355), "This is not <128> serial RQ scanner!This is <355>version ZEF auto scanner.！");
}

TEST(Texts, PercentHasThreeDigits) {
  // Percent pads with zeros to three digits.
  EXPECT_EQ(texts::Percent(0), "000%");
  EXPECT_EQ(texts::Percent(7), "007%");
  EXPECT_EQ(texts::Percent(100), "100%");
}

TEST(Texts, DocumentRefusals) {
  EXPECT_EQ(texts::UnableToOpen("D:\\A.BIN"), "Unable to open the document:D:\\A.BIN");
  EXPECT_EQ(texts::ForeignDocument("A.BIN"), "A.BIN It isn't <V2.7> ZEF RQ auto scanner <128> updating program！");
}

TEST(Texts, OperationNames) {
  // Indices 0 to 2 name the three operations; index 3 names none.
  EXPECT_EQ(texts::OperationComplete(0), "Upgrade+Verifyoperation complete!");
  EXPECT_EQ(texts::OperationComplete(1), "Upgradeoperation complete!");
  EXPECT_EQ(texts::OperationComplete(2), "Verifyoperation complete!");
  EXPECT_EQ(texts::OperationName(3), "");
}

}  // namespace
}  // namespace velmo
