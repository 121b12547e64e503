/*
 * Looks a family up in a fixed table of series codes; a family missing from the table accepts no
 * code, so IsSeriesCode is false for it whatever the code.
 */
#include "SeriesCode.h"

#include <algorithm>
#include <initializer_list>

namespace velmo {
namespace {

struct FamilyCodes {
  int family;
  std::initializer_list<int> codes;
};

const FamilyCodes kSeriesCodes[] = {
    {2, {1, 21, 22, 23, 24, 25, 26, 27}},
    {3, {0, 31, 32, 33, 34, 35, 36, 37}},
    {4, {50, 52, 53, 54, 55, 56, 57}},
    {5, {80}},
    {kFamily128, {28}},
};

}  // namespace

bool IsSeriesCode(int family, int code) {
  for (const auto& entry : kSeriesCodes) {
    if (entry.family == family) return std::ranges::find(entry.codes, code) != entry.codes.end();
  }
  return false;
}

}  // namespace velmo
