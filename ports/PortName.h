#pragma once
// Port names the operator's way: the spellings of one port compare equal.
#include <string>

namespace velmo {

// Whether `a` and `b` name the same port. Decided from the names alone (and,
// where the system has them, the links that lead from one to the other): the
// device itself is never opened or stat'ed for it.
bool SamePort(const std::string& a, const std::string& b);

}  // namespace velmo
