#pragma once
// Runs the velmo-cli program as a technician would: its own process, its own
// working directory, stdout and stderr captured, an exit status at the end.
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace velmo::test {

struct CliResult {
  int status = -1;  // exit status; 128 + signal when killed by one
  std::string out;
  std::string err;
};

class CliProcess {
 public:
  // Starts `program args...` in `directory`; stdout and stderr go to files
  // there, and the user's folder of the run is UserFolderOf(directory).
  CliProcess(const std::string& program, const std::vector<std::string>& args, const std::filesystem::path& directory);
  ~CliProcess();  // kills a process that is still running
  CliProcess(const CliProcess&) = delete;
  CliProcess& operator=(const CliProcess&) = delete;

  bool Started() const { return pid_ > 0; }
  void Signal(int signal) const;
  // Waits until the process has taken `signal` (it is no longer pending).
  bool SignalTaken(int signal, std::chrono::milliseconds timeout) const;
  // Waits for the end; nullopt when the deadline passed first (the process is killed then).
  std::optional<CliResult> Wait(std::chrono::milliseconds timeout);

 private:
  pid_t pid_ = -1;
  std::filesystem::path outPath_, errPath_;
};

// The user's folder of a run in `directory`, apart from the real one.
std::filesystem::path UserFolderOf(const std::filesystem::path& directory);

// `args` with the pacing that makes a session against the simulator quickest.
std::vector<std::string> AtQuickestPacing(std::vector<std::string> args);

// Runs `program args...` in `directory` to its end; a start that fails or a
// run that outlives `timeout` fails the test (and gives an empty result).
CliResult RunToEnd(const std::string& program, const std::vector<std::string>& args,
                   const std::filesystem::path& directory, std::chrono::milliseconds timeout);

}  // namespace velmo::test
