// Names that are not regular files (a pipe without a writer, a device, a file
// the user may not read) are refused at once with the reason; none blocks.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "TempDir.h"
#include "SettingsFile.h"
#include "TestDocuments.h"
#include "Texts.h"
#include "UpgradeDocument.h"

namespace velmo {
namespace {

using namespace std::chrono_literals;

// Runs `call` with a deadline. Should it block in opening the FIFO at `fifo`,
// a writer is attached so that the call returns and the test can fail.
template <typename Result>
std::optional<Result> WithinDeadline(const std::function<Result()>& call, const std::string& fifo) {
  std::future<Result> result = std::async(std::launch::async, call);
  if (result.wait_for(10s) == std::future_status::ready) return result.get();
  // A writer that comes and goes: the open returns, and reads find the end.
  const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
  if (writer >= 0) ::close(writer);
  result.wait();
  return std::nullopt;
}

class NonRegularFile : public testing::Test {
 protected:
  std::string Fifo(const std::string& name) {
    const std::string path = (dir.Path() / name).string();
    EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
    return path;
  }

  test::TempDir dir;
};

TEST_F(NonRegularFile, DocumentThatIsNoRegularFileIsRefusedWithTheReason) {
  const std::string fifo = Fifo("PIPE.BIN");
  const std::string unreadable = dir.Write("LOCKED.BIN", test::Document(DocumentKind::Application, {255}).Build());
  ::chmod(unreadable.c_str(), 0);
  struct Case {
    std::string path;
    std::string reason;
  };
  std::vector<Case> cases = {
      {fifo, "It is a pipe (FIFO), not a regular file"},
      {"/dev/null", "It is a device, not a regular file"},
  };
  if (::geteuid() != 0) cases.push_back({unreadable, "Permission denied"});  // root reads it anyway
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const auto message = WithinDeadline<std::string>(
        [&] {
          std::unique_ptr<UpgradeDocument> doc;
          return UpgradeDocument::Open(c.path, doc).message;
        },
        fifo);
    ASSERT_TRUE(message) << "the open blocked";
    EXPECT_EQ(*message, texts::UnableToOpen(c.path) + "\n" + c.reason);
  }
}

// A pipe in place of CONFIG.INI or README.TXT counts as a missing file.
TEST_F(NonRegularFile, SettingsAndInstructionsAreReadOnlyFromRegularFiles) {
  const std::string settings = Fifo(SettingsFile::kSettingsName);
  const auto loaded = WithinDeadline<Settings>([&] { return SettingsFile::LoadSettings(dir.Path()); }, settings);
  ASSERT_TRUE(loaded) << "reading the settings blocked";
  EXPECT_EQ(loaded->callSpeedFactor, Settings{}.callSpeedFactor);
  EXPECT_EQ(loaded->frameSpeedFactor, Settings{}.frameSpeedFactor);

  const std::string instructions = Fifo(SettingsFile::kInstructionsName);
  const auto read =
      WithinDeadline<Instructions>([&] { return SettingsFile::ReadInstructions(dir.Path()); }, instructions);
  ASSERT_TRUE(read) << "reading the instructions blocked";
  EXPECT_FALSE(read->found);
}

}  // namespace
}  // namespace velmo
