#pragma once
// Runs velmo-cli.exe as a technician's console would: a console of its own
// (so that Ctrl-C can be sent to it alone), its own working directory, stdout
// and stderr captured in files, an exit status at the end.
#include <windows.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace velmo::test {

struct ConsoleResult {
  int status = -1;
  std::string out;  // line ends as "\n": the console's "\r\n" of text mode undone
  std::string err;
};

class ConsoleProcess {
 public:
  ConsoleProcess(const std::string& program, const std::vector<std::string>& args,
                 const std::filesystem::path& directory);
  ~ConsoleProcess();  // ends a process that is still running
  ConsoleProcess(const ConsoleProcess&) = delete;
  ConsoleProcess& operator=(const ConsoleProcess&) = delete;

  bool Started() const { return process_ != nullptr; }
  // Ctrl-C on the process's console, as the keys would send it; false when
  // the system refused. (Wine delivers no Ctrl-Break event, to a group or to
  // the whole console, so that key cannot be pressed here.)
  bool Interrupt() const;
  // Waits for the end; nullopt when the deadline passed first.
  std::optional<ConsoleResult> Wait(std::chrono::milliseconds timeout);

 private:
  HANDLE process_ = nullptr;
  DWORD id_ = 0;
  std::filesystem::path outPath_, errPath_;
};

}  // namespace velmo::test
