// Which terminals get the line redrawn in place, by TERM.
#include <gtest/gtest.h>

#include "TerminalType.h"

namespace velmo::cli {
namespace {

TEST(TerminalTypeTest, DumbOrUnnamedTerminalsGetPlainLines) {
  struct Case {
    const char* term;
    bool drawsEscapes;
  };
  const Case cases[] = {
      {"xterm-256color", true}, {"linux", true}, {"dumb", false}, {"", false}, {nullptr, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TermDrawsEscapes(c.term), c.drawsEscapes) << (c.term != nullptr ? c.term : "(not set)");
  }
}

}  // namespace
}  // namespace velmo::cli
