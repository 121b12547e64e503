/*
 * Builds one command line with each argument quoted, starts the program with standard error sent
 * to the file, waits for it without a time limit, and returns its exit code. It returns -1 when
 * the file or process cannot be created or the code cannot be read.
 */
#include "RunProgram.h"

#include <windows.h>

#include "CommandLineQuoting.h"

namespace velmo::test {

int RunProgram(const std::string& program, const std::vector<std::string>& args,
               const std::filesystem::path& errorFile) {
  std::wstring commandLine = QuotedArgument(WideText(program));
  for (const std::string& arg : args) commandLine += L" " + QuotedArgument(WideText(arg));

  // The handle must be inheritable, and CreateProcessW is called with inheritance on, so the child
  // receives it as its standard error.
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  // CREATE_ALWAYS truncates an existing file, and FILE_SHARE_READ lets it be read while it is
  // open.
  const HANDLE error = ::CreateFileW(errorFile.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                                     FILE_ATTRIBUTE_NORMAL, nullptr);
  if (error == INVALID_HANDLE_VALUE) return -1;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = ::GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = error;
  PROCESS_INFORMATION process{};
  // CreateProcessW may write into the command-line buffer, which is why it gets the string's
  // mutable data().
  const BOOL started =
      ::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process);
  ::CloseHandle(error);
  if (!started) return -1;
  ::WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 0;
  const bool exited = ::GetExitCodeProcess(process.hProcess, &status) != 0;
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  // The exit code is returned as it is, cast to int.
  return exited ? static_cast<int>(status) : -1;
}

}  // namespace velmo::test
