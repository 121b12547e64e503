#pragma once
// One port's session as the terminal runs it: its own loop, view and session. A station runs several of these at once,
// each on a thread of its own.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "DocumentLoader.h"
#include "JsonEventView.h"
#include "JsonLineWriter.h"
#include "PortInfo.h"
#include "SessionLoop.h"
#include "SpeedFactors.h"
#include "TerminalView.h"
#include "UnitRecord.h"
#include "UpgradeSession.h"

namespace velmo::cli {

// What every port of one command line does alike.
struct SessionPlan {
  bool identify = false;  // read the identity only; else the request's operation
  StartRequest request;   // the port is each session's own
  int callSpeed = SpeedFactors::kCallDefault;
  int frameSpeed = SpeedFactors::kFrameDefault;
  std::optional<std::vector<std::uint8_t>> modules;  // --modules, as indices of the document
  // SELECTION.INI's choice for this very document: said, never applied, for a command line shows it to nobody.
  std::optional<std::vector<std::uint8_t>> lastChoice;
  bool trace = false;
  std::optional<std::filesystem::path> recordFile;  // none: keep no record
  std::FILE* err = stderr;                          // for trace lines and records that cannot be kept
  JsonLineWriter* json = nullptr;                   // --json: every port's events go here
};

class PortSession {
 public:
  // `label` leads the trace lines of a station's port; empty for one port.
  PortSession(const SessionPlan& plan, std::string port, std::optional<PortInfo> info, TerminalOutput output,
              std::string label = {});
  PortSession(const PortSession&) = delete;
  PortSession& operator=(const PortSession&) = delete;

  // Starts the session and runs its loop until it ends or Stop() is called;
  // the port is closed when it returns.
  void Run();
  // Any thread: makes Run stop the session at once.
  void Stop();

  // After Run.
  Ending SessionEnding() const { return view_.SessionEnding().value_or(Ending::Stopped); }
  const std::string& Port() const { return port_; }
  const std::string& LastMessage() const { return view_.LastMessage(); }
  // The identity read, when the session got that far.
  std::optional<RecordedIdentity> Identity() const;
  double Seconds() const { return seconds_; }
  const DocumentLoader& Loader() const { return session_.Loader(); }

 private:
  const SessionPlan& plan_;
  std::string port_;
  std::optional<PortInfo> info_;
  std::atomic<bool> stopped_{false};
  std::optional<RecordedIdentity> identified_;
  double seconds_ = 0;

  // The loop carries the session's notifications: it outlives the session's monitor.
  SessionLoop loop_;
  TerminalView view_;
  std::optional<JsonEventView> jsonView_;
  UpgradeSession session_;
};

}  // namespace velmo::cli
