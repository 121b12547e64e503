// velmo-sim as the rehearsal script runs it: a link to wait for, a memory file
// that carries the unit's memories into the next run, and a clean stop.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

#include "MemoryFile.h"
#include "ModelRig.h"
#include "TempDir.h"
#include "ToolPort.h"

// Declared so that each spawned simulator receives the test process's environment.
extern char** environ;

namespace velmo::test {
namespace {

namespace fs = std::filesystem;

// Each test runs velmo-sim in its own temporary folder. pid_ is the one process that Stop,
// WaitForExit and TearDown act on; -1 means none.
class SimProgram : public testing::Test {
 protected:
  // Stops a simulator the test left running, so no process outlives the test or holds files in the
  // folder being removed.
  void TearDown() override {
    if (pid_ > 0) Stop();
  }

  fs::path Link() const { return dir_ / "scanner"; }
  fs::path MemoryPath() const { return dir_ / "scanner.mem"; }

  // Another velmo-sim; its stderr goes to `errName` in the test's folder.
  pid_t SpawnProcess(std::vector<std::string> arguments, const std::string& errName) {
    // The simulator's path goes first as argv[0]. The argv pointers point into the strings of
    // `arguments`, which live until this method returns.
    arguments.insert(arguments.begin(), VELMO_SIM_PROGRAM);
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard output goes to out.txt and standard error to the named file, both inside the test's
    // folder.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, (dir_ / "out.txt").c_str(), O_WRONLY | O_CREAT, 0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, (dir_ / errName).c_str(), O_WRONLY | O_CREAT, 0644);
    pid_t pid = -1;
    // A nonzero result is recorded as a failure. pid then stays -1 and is returned as such.
    EXPECT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    return pid;
  }
  void Spawn(std::vector<std::string> arguments) { pid_ = SpawnProcess(std::move(arguments), "err.txt"); }

  // The exit status, or none when the process still runs at the deadline (it is killed then).
  static std::optional<int> WaitForExitOf(pid_t pid, std::chrono::milliseconds deadline = 10s) {
    // A pidfd lets poll wait for the exit with a timeout. If pidfd_open fails (fd < 0), the
    // process is treated as ended and waitpid below blocks until it exits.
    const int fd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    pollfd entry{fd, POLLIN, 0};
    const bool ended = fd < 0 || poll(&entry, 1, static_cast<int>(deadline.count())) > 0;
    if (fd >= 0) close(fd);
    // On timeout the process is killed, then reaped by waitpid so that no zombie is left.
    if (!ended) kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!ended) return std::nullopt;
    // A death by signal is reported as 128 plus the signal number, as a shell does. For example,
    // an unhandled SIGTERM gives 143.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  // pid_ is cleared so that TearDown never signals a process already reaped. A timeout becomes -1.
  int WaitForExit() {
    const std::optional<int> status = WaitForExitOf(pid_);
    pid_ = -1;
    return status.value_or(-1);
  }
  std::string Errors(const std::string& errName = "err.txt") const {
    std::ifstream in(dir_ / errName);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // The link and the memory file are both placed in the test's folder, and any extra options
  // follow them. Start returns once the link exists.
  void Start(std::vector<std::string> extra = {}) {
    std::vector<std::string> arguments = {"--link", Link().string(), "--memory", MemoryPath().string()};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    Spawn(arguments);
    ASSERT_TRUE(LinkAppears());
  }
  // As the rehearsal script does: wait for the link, with a deadline.
  bool LinkAppears() const {
    // Polls every 20 ms until the link exists or 10 s have passed.
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (!fs::exists(Link()) && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(20ms);
    return fs::exists(Link());
  }
  int Stop() {
    // SIGTERM is the clean stop; the tests expect exit status 0 from it when nothing went wrong.
    kill(pid_, SIGTERM);
    return WaitForExit();
  }

  TempDir temp_;
  // dir_ is declared after temp_, so it is initialised from a folder that already exists.
  const fs::path dir_ = temp_.Path();
  pid_t pid_ = -1;
};

// The first run writes pattern 7 at 0x200000 on target 2 and is stopped. The link must be gone,
// and the block must be in the memory file, under index 1. The second run must read the same block
// back over the line.
TEST_F(SimProgram, RehearsalGoesOnInASecondRun) {
  Start({"--line-rate", "115200"});
  {
    ToolPort port(Link().string(), kQuickBaud);
    // The handshake answers with 2 bytes ("OK"); each command frame is answered with 3 bytes.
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
  // A data reply starts with kShortReply bytes of status, and the block follows them.
  EXPECT_EQ(Bytes(reply.begin() + kShortReply, reply.end()), PatternBytes(7));
}

// The memory file must appear after EndWrite while the simulator still runs, within 10 s, without
// any stop.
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
  // 17 is the length of "not a memory file", so an unchanged size shows the damaged file was left
  // in place.
  EXPECT_EQ(fs::file_size(MemoryPath()), 17u) << "the damaged file was overwritten";
}

TEST_F(SimProgram, RefusesToReplaceAFileWithItsLink) {
  std::ofstream(Link()) << "a file of the operator's";
  Spawn({"--link", Link().string()});
  EXPECT_EQ(WaitForExit(), 1);
  // symlink_status does not follow links, so this checks that the operator's plain file is still a
  // file and was not replaced by a link.
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(Link())));
}

TEST_F(SimProgram, UnusableMemoryFileIsNamedNeverAnAbort) {
  const fs::path fifo = dir_ / "fifo.mem";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  struct Case {
    fs::path memory;
    std::string cause;
  };
  // Opening a FIFO for reading blocks until a writer appears, so it must be refused from its type
  // alone.
  const Case cases[] = {
      {dir_, "is a folder"}, {fifo, "is not a regular file"},  // would block the start if it were opened
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.memory.string());
    Spawn({"--memory", c.memory.string()});
    EXPECT_EQ(WaitForExit(), 1);
    // The message form is "memory file PATH: cause".
    EXPECT_NE(Errors().find("memory file " + c.memory.string() + ": " + c.cause), std::string::npos) << Errors();
  }
}

TEST_F(SimProgram, MemoryFileThatCannotBeWrittenFailsTheRun) {
  // The parent folder does not exist. The run still starts and makes its link, and the failed save
  // shows up only as exit status 1 at the stop.
  const fs::path unwritable = dir_ / "no-such-folder" / "scanner.mem";
  Spawn({"--link", Link().string(), "--memory", unwritable.string()});
  ASSERT_TRUE(LinkAppears());
  EXPECT_EQ(Stop(), 1);
  EXPECT_NE(Errors().find("memory file " + unwritable.string() + ": cannot be written"), std::string::npos) << Errors();
}

// A live simulator keeps its link; a link left by a run that is gone is taken over.
TEST_F(SimProgram, SecondSimulatorLeavesALiveOnesLinkAlone) {
  Start();
  const fs::path device = fs::read_symlink(Link());
  // The second simulator's standard error goes to its own file, so its message is not mixed into
  // the first one's err.txt.
  const pid_t second = SpawnProcess({"--link", Link().string()}, "second.txt");
  EXPECT_EQ(WaitForExitOf(second), std::optional<int>(1)) << "the second simulator took the link";
  EXPECT_NE(Errors("second.txt")
                .find(Link().string() + " is the link of another velmo-sim (process " + std::to_string(pid_) + ")"),
            std::string::npos)
      << Errors("second.txt");
  // The link must still point at the first simulator's terminal, and that simulator must still
  // answer on it.
  EXPECT_EQ(fs::read_symlink(Link()), device);
  ToolPort port(Link().string(), kQuickBaud);
  EXPECT_EQ(port.Exchange(ToBytes("ZADUDUD"), 2), ToBytes("OK")) << "the first simulator is no longer reachable";
}

TEST_F(SimProgram, StaleLinkIsTakenOver) {
  // A terminal that now has the number of a killed simulator's: served, but not by a simulator.
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(unlockpt(master), 0);
  const fs::path reused = ptsname(master);
  for (const fs::path& target : {reused, dir_ / "pts-gone"}) {
    SCOPED_TRACE(target.string());
    fs::remove(Link());
    fs::create_symlink(target, Link());
    Spawn({"--link", Link().string()});
    const auto end = std::chrono::steady_clock::now() + 10s;
    // Waits up to 10 s for the new simulator to point the link somewhere else.
    while (fs::read_symlink(Link()) == target && std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(20ms);
    }
    EXPECT_NE(fs::read_symlink(Link()), target) << Errors();
    // Each pass spawns and stops its own simulator, so pid_ is reused for every target.
    EXPECT_EQ(Stop(), 0);
  }
  close(master);
}

}  // namespace
}  // namespace velmo::test
