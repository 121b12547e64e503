#include "SimProgram.h"

#include <pthread.h>
#include <signal.h>

#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <system_error>

#include "DeviceLink.h"
#include "FrameTrace.h"
#include "MemoryFile.h"
#include "PtyScannerServer.h"
#include "SimError.h"

namespace velmo {
namespace {

constexpr int kFailed = 1;

// Sent by the server thread to the main thread when it stopped by itself.
constexpr int kServerStopped = SIGUSR1;

void Report(const std::string& text) { std::fprintf(stderr, "velmo-sim: %s\n", text.c_str()); }

sigset_t BlockStopSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  for (int signal : {SIGINT, SIGTERM, SIGHUP, kServerStopped}) sigaddset(&signals, signal);
  // Before any thread starts, so that every thread inherits the mask and only sigwait() sees them.
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  return signals;
}

std::optional<TargetMemories> LoadIfPresent(const std::optional<std::filesystem::path>& file) {
  std::error_code error;
  if (!file || !std::filesystem::exists(*file, error)) return std::nullopt;
  return MemoryFile::Load(*file);
}

// A failed save is reported and the unit serves on: the memories stay in this
// process until the save at exit, whose failure is the program's.
bool SaveReported(const std::filesystem::path& file, const PtyScannerServer& server) {
  try {
    MemoryFile::Save(file, server.MemorySnapshot());
    return true;
  } catch (const SimError& error) {
    Report(error.what());
    return false;
  }
}

int Serve(const SimSettings& settings, const sigset_t& stopSignals) {
  const std::optional<TargetMemories> loaded = LoadIfPresent(settings.memoryFile);
  const SimTime started = SimClock::now();
  const PtyScannerServer* serverForHooks = nullptr;  // set before the server thread starts

  ServerHooks hooks;
  if (settings.trace) {
    hooks.onFrame = [started](const ReceivedFrame& frame) {
      std::fputs((FrameTrace::Line(frame, started) + "\n").c_str(), stderr);
    };
  }
  if (settings.memoryFile) {
    hooks.onSessionEnded = [&] { SaveReported(*settings.memoryFile, *serverForHooks); };
  }
  hooks.keepFrameLog = false;
  hooks.onStopped = [mainThread = pthread_self()] { pthread_kill(mainThread, kServerStopped); };

  PtyScannerServer server(settings.scanner, std::move(hooks));
  serverForHooks = &server;
  if (loaded) server.LoadMemory(*loaded);
  server.Start();
  std::optional<DeviceLink> link;
  if (settings.link) link.emplace(*settings.link, server.DevicePath());

  std::printf("%s\n", server.DevicePath().c_str());
  std::fflush(stdout);
  Report("serving a simulated scanner on " + server.DevicePath() +
         (settings.link ? " (link " + settings.link->string() + ")" : std::string()) + "; stop it with Ctrl-C");

  int signal = 0;
  sigwait(&stopSignals, &signal);
  server.Stop();
  link.reset();
  const bool saved = !settings.memoryFile || SaveReported(*settings.memoryFile, server);

  if (const std::string failure = server.Failure(); !failure.empty()) {
    Report(failure);
    return kFailed;
  }
  if (!saved) return kFailed;
  if (signal == kServerStopped) Report("the line was hung up, as --hang-up-after asked");
  return 0;
}

}  // namespace

int RunSimulator(const SimSettings& settings) {
  const sigset_t stopSignals = BlockStopSignals();
  try {
    return Serve(settings, stopSignals);
  } catch (const std::exception& error) {
    // A file the system will not read as asked ends up here too, never as an abort.
    Report(error.what());
    return kFailed;
  }
}

}  // namespace velmo
