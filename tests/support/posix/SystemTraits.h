#pragma once
// What the tests may expect of this system's C library.

namespace velmo::test {

// A write to /dev/full fails at the flush, with ENOSPC as the reason.
constexpr bool kFullDeviceGivesTheReason = true;

}  // namespace velmo::test
