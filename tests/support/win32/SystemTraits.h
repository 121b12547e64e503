#pragma once
// What the tests may expect of this system's C library.

namespace velmo::test {

// Under Wine /dev/full is reachable, but the C library writes to a device
// line by line, so the write fails before the flush and its reason is lost;
// the failure itself is still seen.
constexpr bool kFullDeviceGivesTheReason = false;

}  // namespace velmo::test
