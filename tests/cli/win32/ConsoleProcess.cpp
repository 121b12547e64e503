/*
 * Starts a program in a console of its own, with stdin read from NUL and stdout and stderr written
 * to cli.out and cli.err in the given directory, which is also its working directory. The
 * constructor leaves the process handle null when a file or the process could not be opened, and
 * every method checks that first. Interrupt sends Ctrl-C by attaching this process to the child's
 * console only while sending. Wait closes the handle once the child has ended and then reads both
 * files, so after it Interrupt returns false and the destructor does nothing.
 */
#include "ConsoleProcess.h"

#include <fstream>
#include <sstream>

#include "CommandLineQuoting.h"

namespace velmo::test {
namespace {

std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  std::string text = bytes.str();
  // The binary read keeps carriage returns, and only the one before each line feed is removed:
  // "a\r\n\r\nb" becomes "a\n\nb", while a lone carriage return stays.
  for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at)) text.erase(at, 1);
  return text;
}

// Stands for the operator's keys: this process joins the child's console only
// to send the event, which the console then delivers to it as well.
BOOL WINAPI IgnoreConsoleEvent(DWORD event) { return event == CTRL_C_EVENT; }

HANDLE InheritableFile(const std::filesystem::path& path, DWORD access, DWORD disposition) {
  // Inheritable, so the child receives them through STARTF_USESTDHANDLES with handle inheritance
  // on.
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  return ::CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, disposition,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

ConsoleProcess::ConsoleProcess(const std::string& program, const std::vector<std::string>& args,
                               const std::filesystem::path& directory)
    : outPath_(directory / "cli.out"), errPath_(directory / "cli.err") {
  std::wstring commandLine = QuotedArgument(WideText(program));
  for (const std::string& arg : args) commandLine += L" " + QuotedArgument(WideText(arg));

  const HANDLE input = InheritableFile(L"NUL", GENERIC_READ, OPEN_EXISTING);
  const HANDLE output = InheritableFile(outPath_, GENERIC_WRITE, CREATE_ALWAYS);
  const HANDLE error = InheritableFile(errPath_, GENERIC_WRITE, CREATE_ALWAYS);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = input;
  startup.hStdOutput = output;
  startup.hStdError = error;
  PROCESS_INFORMATION info{};
  const bool opened = input != INVALID_HANDLE_VALUE && output != INVALID_HANDLE_VALUE && error != INVALID_HANDLE_VALUE;
  // Creation is attempted only when all three files opened; otherwise Started reports false.
  if (opened && ::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, CREATE_NEW_CONSOLE, nullptr,
                                 directory.c_str(), &startup, &info)) {
    ::CloseHandle(info.hThread);
    process_ = info.hProcess;
    id_ = info.dwProcessId;
  }
  // The parent's copies are closed whether or not creation succeeded; the child holds its own.
  for (HANDLE handle : {input, output, error})
    if (handle != INVALID_HANDLE_VALUE) ::CloseHandle(handle);
}

ConsoleProcess::~ConsoleProcess() {
  if (!process_) return;
  ::TerminateProcess(process_, 1);
  ::WaitForSingleObject(process_, INFINITE);
  ::CloseHandle(process_);
}

bool ConsoleProcess::Interrupt() const {
  if (!process_) return false;
  ::SetConsoleCtrlHandler(IgnoreConsoleEvent, TRUE);
  ::FreeConsole();
  if (!::AttachConsole(id_)) return false;
  const bool sent = ::GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0) != 0;
  ::FreeConsole();
  return sent;
}

std::optional<ConsoleResult> ConsoleProcess::Wait(std::chrono::milliseconds timeout) {
  if (!process_) return std::nullopt;
  // On timeout the handle stays open, so the destructor terminates the child.
  if (::WaitForSingleObject(process_, static_cast<DWORD>(timeout.count())) != WAIT_OBJECT_0) return std::nullopt;
  DWORD status = 0;
  ConsoleResult result;
  // status stays -1 when the exit code cannot be read.
  if (::GetExitCodeProcess(process_, &status)) result.status = static_cast<int>(status);
  ::CloseHandle(process_);
  process_ = nullptr;
  result.out = ReadText(outPath_);
  result.err = ReadText(errPath_);
  return result;
}

}  // namespace velmo::test
