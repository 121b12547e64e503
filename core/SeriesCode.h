#pragma once
// Which series codes (version number - 100) belong to a scanner family.

namespace velmo {

constexpr int kFamily128 = 128;  // the only family this tool serves

bool IsSeriesCode(int family, int code);

}  // namespace velmo
