/*
 * Checks IsSeriesCode against a table of family and code pairs; each row runs as its own test and
 * names its pair when it fails.
 */
#include <gtest/gtest.h>

#include "SeriesCode.h"

namespace velmo {
namespace {

struct SeriesCase {
  int family;
  int code;
  bool listed;
};

class SeriesCodes : public testing::TestWithParam<SeriesCase> {};

TEST_P(SeriesCodes, Listed) {
  const SeriesCase& c = GetParam();
  EXPECT_EQ(IsSeriesCode(c.family, c.code), c.listed) << "family " << c.family << " code " << c.code;
}

// Listed codes sit next to close unlisted ones, such as family 4 with 50 and 51. A code can be
// listed under one family and not another, as 28 is under 128 but not under 2.
INSTANTIATE_TEST_SUITE_P(Table, SeriesCodes,
                         testing::Values(SeriesCase{128, 28, true}, SeriesCase{128, 8, false}, SeriesCase{2, 28, false},
                                         SeriesCase{7, 0, false}, SeriesCase{2, 1, true}, SeriesCase{2, 27, true},
                                         SeriesCase{2, 20, false}, SeriesCase{3, 0, true}, SeriesCase{3, 37, true},
                                         SeriesCase{4, 50, true}, SeriesCase{4, 51, false}, SeriesCase{5, 80, true},
                                         SeriesCase{128, -100, false}));

}  // namespace
}  // namespace velmo
