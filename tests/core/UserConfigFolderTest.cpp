// The user's configuration folder from the environment, as desktop sessions set it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "UserConfigFolder.h"

namespace velmo {
namespace {

// Sets or clears a variable for one test and puts the old value back.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    value ? setenv(name, value, 1) : unsetenv(name);
  }
  ~ScopedVariable() { old_ ? setenv(name_, old_->c_str(), 1) : unsetenv(name_); }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

struct EnvironmentCase {
  const char* name;
  const char* xdgConfigHome;
  const char* home;
  const char* folder;
};

class UserConfigFolderTest : public testing::TestWithParam<EnvironmentCase> {};

TEST_P(UserConfigFolderTest, FromTheEnvironment) {
  const EnvironmentCase& c = GetParam();
  ScopedVariable xdg("XDG_CONFIG_HOME", c.xdgConfigHome);
  ScopedVariable home("HOME", c.home);
  EXPECT_EQ(UserConfigFolder(), std::filesystem::path(c.folder));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UserConfigFolderTest,
    testing::Values(EnvironmentCase{"XdgFirst", "/x/config", "/home/tech", "/x/config/velmo"},
                    EnvironmentCase{"HomeWhenXdgUnset", nullptr, "/home/tech", "/home/tech/.config/velmo"},
                    EnvironmentCase{"HomeWhenXdgEmpty", "", "/home/tech", "/home/tech/.config/velmo"},
                    // A relative path would move with the working directory.
                    EnvironmentCase{"RelativeXdgIgnored", "config", "/home/tech", "/home/tech/.config/velmo"},
                    EnvironmentCase{"NeitherSet", nullptr, nullptr, ""}),
    [](const testing::TestParamInfo<EnvironmentCase>& param) { return param.param.name; });

}  // namespace
}  // namespace velmo
