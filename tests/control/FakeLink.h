/*
 * Records each call from session control as a text entry in a log the caller owns, and answers
 * with the open result, ticks and halt action the test has set.
 */
#pragma once
// A link without a port: records what control asks of it and answers as told.
#include <functional>
#include <string>
#include <vector>

#include "SerialLink.h"

namespace velmo::test {

class FakeLink : public SerialLink {
 public:
  // The log is held by reference, so it must outlive the link.
  explicit FakeLink(std::vector<std::string>& log) : log_(log) {}

  OpenResult OpenPort(const std::string& devicePath, int baud) override {
    log_.push_back("OpenPort:" + devicePath + ":" + std::to_string(baud));
    return openResult;
  }
  // Every started session id is kept in sessions, and starting always succeeds.
  bool StartMonitor(std::uint64_t session) override {
    log_.push_back("StartMonitor:" + std::to_string(session));
    sessions.push_back(session);
    return true;
  }
  void HaltMonitor() override {
    log_.push_back("HaltMonitor");
    // onHalt lets a test act at the moment the monitor is halted.
    if (onHalt) onHalt();
  }
  void RequestSend(const Frame& frame) override {
    log_.push_back("RequestSend");
    sent.push_back(frame);
  }
  void ClosePort() override { log_.push_back("ClosePort"); }
  // Counts up from the last reset, so the first tick after ResetTicks returns 1.
  std::uint32_t AddTick() override { return ++ticks; }
  void ResetTicks() override { ticks = 0; }

  OpenResult openResult{true, {}};
  std::function<void()> onHalt;
  std::vector<std::uint64_t> sessions;
  std::vector<Frame> sent;
  std::uint32_t ticks = 0;

 private:
  std::vector<std::string>& log_;
};

}  // namespace velmo::test
