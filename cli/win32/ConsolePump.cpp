#include "ConsolePump.h"

#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <span>
#include <utility>

#include "ConsoleWriter.h"

namespace velmo::cli {
namespace {

// How long the end of the process waits for the last text to reach the console.
constexpr DWORD kDrainMs = 2000;
constexpr DWORD kPipeBytes = 4096;

struct Pump {
  Pump(ConsoleSystem system, HANDLE console, HANDLE pipe, std::vector<int> fds)
      : writer(std::move(system), console), readEnd(pipe), descriptors(std::move(fds)) {}
  ConsoleWriter writer;
  HANDLE readEnd;
  std::vector<int> descriptors;
  HANDLE thread = nullptr;
};

// Set once by Start, before any other thread writes; read at the end.
Pump* gPump = nullptr;

// Unbuffered streams arrive a few bytes at a time: what is already queued
// behind them goes to the console in the same call, without waiting for more.
DWORD TakeQueued(HANDLE pipe, std::span<char> room) {
  DWORD queued = 0;
  if (room.empty() || !::PeekNamedPipe(pipe, nullptr, 0, nullptr, &queued, nullptr) || queued == 0) return 0;
  DWORD count = 0;
  const DWORD wanted = std::min(queued, static_cast<DWORD>(room.size()));
  return ::ReadFile(pipe, room.data(), wanted, &count, nullptr) ? count : 0;
}

DWORD WINAPI RunPump(void* parameter) {
  Pump& pump = *static_cast<Pump*>(parameter);
  std::array<char, kPipeBytes> buffer{};
  DWORD count = 0;
  while (::ReadFile(pump.readEnd, buffer.data(), kPipeBytes, &count, nullptr) && count > 0) {
    count += TakeQueued(pump.readEnd, std::span(buffer).subspan(count));
    pump.writer.Write({buffer.data(), count});
  }
  pump.writer.Finish();
  return 0;
}

std::FILE* StreamOf(int fd) { return fd == 2 ? stderr : stdout; }

}  // namespace

bool ConsolePump::Start(ConsoleSystem system, HANDLE console, const std::vector<int>& descriptors) {
  if (gPump != nullptr || descriptors.empty()) return false;
  HANDLE readEnd = nullptr;
  HANDLE writeEnd = nullptr;
  if (!::CreatePipe(&readEnd, &writeEnd, nullptr, kPipeBytes)) return false;
  // Text mode, as the runtime's own console descriptors: "\n" reaches the console as "\r\n".
  const int pipeFd = ::_open_osfhandle(reinterpret_cast<intptr_t>(writeEnd), _O_WRONLY | _O_TEXT);
  if (pipeFd < 0) {
    ::CloseHandle(readEnd);
    ::CloseHandle(writeEnd);
    return false;
  }
  auto* pump = new Pump(std::move(system), console, readEnd, descriptors);
  pump->thread = ::CreateThread(nullptr, 0, RunPump, pump, 0, nullptr);
  if (pump->thread == nullptr) {
    ::_close(pipeFd);
    ::CloseHandle(readEnd);
    delete pump;
    return false;
  }
  for (const int fd : descriptors) {
    std::fflush(StreamOf(fd));
    ::_dup2(pipeFd, fd);
    // Unbuffered, as a console's streams are: each printf shows at once, in
    // the order stdout and stderr were written.
    std::setvbuf(StreamOf(fd), nullptr, _IONBF, 0);
  }
  ::_close(pipeFd);
  gPump = pump;
  return true;
}

void ConsolePump::Drain() {
  if (gPump == nullptr) return;
  // Closing the last copies of the pipe's write end is the pump's end of file.
  for (const int fd : gPump->descriptors) {
    std::fflush(StreamOf(fd));
    ::_close(fd);
  }
  ::WaitForSingleObject(gPump->thread, kDrainMs);
}

}  // namespace velmo::cli
