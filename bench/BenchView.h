#pragma once
// The quietest front end: it drives the timer through the loop, takes every
// module, and remembers the messages and how the session ended.
#include <optional>
#include <string>
#include <vector>

#include "SessionLoop.h"
#include "SessionView.h"

namespace velmo::bench {

class BenchView : public SessionView {
 public:
  explicit BenchView(SessionLoop& loop) : loop_(loop) {}

  void ShowMessage(const std::string& text) override { messages.push_back(text); }
  void StartTimer(int periodMs) override { loop_.StartTimer(periodMs); }
  void KillTimer() override { loop_.KillTimer(); }
  bool ChooseModules(const ModuleListRequest& request, std::vector<std::uint8_t>& chosen) override;
  void OnSessionEnded(Ending how) override { ending = how; }

  std::vector<std::string> messages;
  std::optional<Ending> ending;

 private:
  SessionLoop& loop_;
};

}  // namespace velmo::bench
