/*
 * Starts a test program as a child process with posix_spawn, in a given directory, with stdin read
 * from /dev/null, stdout and stderr written to files there, and XDG_CONFIG_HOME pointed inside
 * that directory. Wait blocks on a pidfd until the child ends or a deadline passes, then reaps it
 * and reads both files into a CliResult. The destructor kills and reaps any child that Wait did
 * not reap. Signal and SignalTaken let a test interrupt a running child and watch its pending
 * signals through /proc. RunToEnd joins construction and Wait in one call and reports a failed
 * start or a timeout as test expectations.
 */
#include "CliProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

extern char** environ;

namespace velmo::test {
namespace {

// A file that cannot be opened yields an empty string, so a result's out or err is empty rather
// than an error.
std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Blocks until the process ends or the timeout passes, without polling in a loop.
bool WaitForExit(pid_t pid, std::chrono::milliseconds timeout) {
  // The pidfd must be opened before waitpid reaps the child. It becomes readable once the process
  // has ended, which lets a single poll call cover the whole timeout.
  const int fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  if (fd < 0) return true;  // no pidfd: waitpid blocks instead
  pollfd entry{fd, POLLIN, 0};
  int ready;
  // A signal that interrupts poll restarts it with the full timeout again, so the total wait can
  // be longer than `timeout`.
  do {
    ready = ::poll(&entry, 1, static_cast<int>(timeout.count()));
  } while (ready < 0 && errno == EINTR);
  ::close(fd);
  return ready > 0;
}

// This environment, with the user's folder moved into `directory`: a run never
// reads or writes the settings and records of whoever runs the tests.
std::vector<std::string> IsolatedEnvironment(const std::filesystem::path& directory) {
  constexpr std::string_view kConfigHome = "XDG_CONFIG_HOME=";
  std::vector<std::string> entries;
  // Every existing XDG_CONFIG_HOME entry is dropped before the new one is appended, so the child
  // sees exactly one.
  for (char** entry = environ; *entry != nullptr; ++entry) {
    if (!std::string_view(*entry).starts_with(kConfigHome)) entries.emplace_back(*entry);
  }
  // The parent of UserFolderOf(directory), that is directory/user-config.
  entries.push_back(std::string(kConfigHome) + UserFolderOf(directory).parent_path().string());
  return entries;
}

}  // namespace

CliProcess::CliProcess(const std::string& program, const std::vector<std::string>& args,
                       const std::filesystem::path& directory)
    : outPath_(directory / "cli.out"), errPath_(directory / "cli.err") {
  // argv and envp borrow pointers into strings that outlive the posix_spawn call. Both arrays end
  // with the null pointer that exec requires.
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  std::vector<std::string> environment = IsolatedEnvironment(directory);
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);

  // File actions run in the child, in the order added, before the program starts: first the change
  // of directory, then the replacement of descriptors 0, 1 and 2.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // A failed spawn leaves pid_ at -1, so Started is false and Signal, Wait and the destructor do
  // nothing.
  if (::posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
  posix_spawn_file_actions_destroy(&actions);
}

CliProcess::~CliProcess() {
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
}

void CliProcess::Signal(int signal) const {
  if (pid_ > 0) ::kill(pid_, signal);
}

bool CliProcess::SignalTaken(int signal, std::chrono::milliseconds timeout) const {
  // The process-wide pending set, as a hexadecimal mask with bit (signal - 1);
  // a process that the signal ended has taken it too.
  const auto pending = [&] {
    std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
    std::string line;
    while (std::getline(status, line)) {
      // A zombie's State line contains Z. It can take no more signals, so it counts as having
      // taken this one.
      if (line.starts_with("State:") && line.find('Z') != std::string::npos) return false;
      // The test is on bit (signal - 1). For SIGINT, which is 2, that is bit 1, which is set in a
      // mask ending in hex digit 2.
      if (line.starts_with("ShdPnd:")) return ((std::stoull(line.substr(7), nullptr, 16) >> (signal - 1)) & 1) != 0;
    }
    // With no ShdPnd line, or once /proc has no entry for the pid, nothing is pending and the wait
    // ends as taken.
    return false;
  };
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (pending()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

std::optional<CliResult> CliProcess::Wait(std::chrono::milliseconds timeout) {
  if (pid_ <= 0) return std::nullopt;
  if (!WaitForExit(pid_, timeout)) return std::nullopt;  // the destructor kills it
  int raw = 0;
  // Retried on EINTR so the child is reaped exactly once. pid_ becomes -1 right after, so the
  // destructor never signals a reused pid.
  while (::waitpid(pid_, &raw, 0) < 0 && errno == EINTR) {
  }
  pid_ = -1;
  CliResult result;
  // A normal exit gives its own code; a death by signal gives 128 plus the signal number, so
  // SIGINT yields 130 and SIGKILL 137.
  result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
  result.out = ReadAll(outPath_);
  result.err = ReadAll(errPath_);
  return result;
}

std::filesystem::path UserFolderOf(const std::filesystem::path& directory) {
  return directory / "user-config" / "velmo";
}

std::vector<std::string> AtQuickestPacing(std::vector<std::string> args) {
  // 0 and 150 are the lowest --frame-speed and --call-speed values the parser accepts, as its
  // range messages in CommandLineTest show.
  args.insert(args.end(), {"--frame-speed", "0", "--call-speed", "150"});
  return args;
}

CliResult RunToEnd(const std::string& program, const std::vector<std::string>& args,
                   const std::filesystem::path& directory, std::chrono::milliseconds timeout) {
  CliProcess process(program, args, directory);
  // EXPECT rather than ASSERT: a failed start or a timeout marks the test failed but still
  // returns, with an empty CliResult whose status is -1.
  EXPECT_TRUE(process.Started()) << program << " did not start";
  const auto result = process.Wait(timeout);
  EXPECT_TRUE(result) << program << " did not end";
  return result.value_or(CliResult{});
}

}  // namespace velmo::test
