// velmo-sim as the rehearsal script runs it: a link to wait for, a memory file
// that carries the unit's memories into the next run, and a clean stop.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "MemoryFile.h"
#include "ModelRig.h"
#include "TempDir.h"
#include "ToolPort.h"

extern char** environ;

namespace velmo::test {
namespace {

namespace fs = std::filesystem;

class SimProgram : public testing::Test {
 protected:
  void TearDown() override {
    if (pid_ > 0) Stop();
  }

  fs::path Link() const { return dir_ / "scanner"; }
  fs::path MemoryPath() const { return dir_ / "scanner.mem"; }

  void Spawn(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), VELMO_SIM_PROGRAM);
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, (dir_ / "out.txt").c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_EQ(posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
  }
  int WaitForExit() {
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  void Start(std::vector<std::string> extra = {}) {
    std::vector<std::string> arguments = {"--link", Link().string(), "--memory", MemoryPath().string()};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    Spawn(arguments);
    // As the rehearsal script does: wait for the link, with a deadline.
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (!fs::exists(Link()) && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(20ms);
    ASSERT_TRUE(fs::exists(Link()));
  }
  int Stop() {
    kill(pid_, SIGTERM);
    return WaitForExit();
  }

  TempDir temp_;
  const fs::path dir_ = temp_.Path();
  pid_t pid_ = -1;
};

TEST_F(SimProgram, RehearsalGoesOnInASecondRun) {
  Start({"--line-rate", "115200"});
  {
    ToolPort port(Link().string(), kQuickBaud);
    EXPECT_EQ(port.Exchange(ToBytes("ZADUDUD"), 2), ToBytes("OK"));
    port.Exchange(ToBytes(frames::SelectTarget(2)), 3);
    port.Exchange(ToBytes(frames::SetAddress(0x200000)), 3);
    EXPECT_EQ(port.Exchange(ToBytes(frames::WriteBlock(Pattern(7))), 3), Accepted());
    EXPECT_EQ(port.Exchange(ToBytes(frames::EndWrite()), 3), Accepted());
  }
  EXPECT_EQ(Stop(), 0);
  EXPECT_FALSE(fs::exists(fs::symlink_status(Link()))) << "the link outlived the program";
  EXPECT_EQ(MemoryFile::Load(MemoryPath())[1].Read(0x200000, kBlockSize), PatternBytes(7));

  Start();
  ToolPort port(Link().string(), kQuickBaud);
  port.Exchange(ToBytes("ZADUDUD"), 2);
  port.Exchange(ToBytes(frames::SelectTarget(2)), 3);
  port.Exchange(ToBytes(frames::SetAddress(0x200000)), 3);
  const Bytes reply = port.Exchange(ToBytes(frames::ReadBlock()), kDataReply);
  EXPECT_EQ(Bytes(reply.begin() + kShortReply, reply.end()), PatternBytes(7));
}

TEST_F(SimProgram, SavesAfterEachSessionNotOnlyAtExit) {
  Start();
  ToolPort port(Link().string(), kQuickBaud);
  port.Exchange(ToBytes("ZADUDUD"), 2);
  port.Exchange(ToBytes(frames::SelectTarget(1)), 3);
  port.Exchange(ToBytes(frames::SetAddress(0)), 3);
  port.Exchange(ToBytes(frames::WriteBlock(Pattern(8))), 3);
  port.Exchange(ToBytes(frames::EndWrite()), 3);
  const auto end = std::chrono::steady_clock::now() + 10s;
  while (!fs::exists(MemoryPath()) && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(20ms);
  ASSERT_TRUE(fs::exists(MemoryPath()));
  EXPECT_EQ(MemoryFile::Load(MemoryPath())[0].Read(0, kBlockSize), PatternBytes(8));
}

TEST_F(SimProgram, DamagedMemoryFileIsNamedAndKept) {
  std::ofstream(MemoryPath()) << "not a memory file";
  Spawn({"--memory", MemoryPath().string()});
  EXPECT_EQ(WaitForExit(), 1);
  EXPECT_EQ(fs::file_size(MemoryPath()), 17u) << "the damaged file was overwritten";
}

TEST_F(SimProgram, RefusesToReplaceAFileWithItsLink) {
  std::ofstream(Link()) << "a file of the operator's";
  Spawn({"--link", Link().string()});
  EXPECT_EQ(WaitForExit(), 1);
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(Link())));
}

}  // namespace
}  // namespace velmo::test
