#pragma once
// A session told as newline-delimited JSON events, for scripts: one view per
// port, in front of the terminal's own view, which still takes the decisions
// (the module choice, the timer) and says complaints on stderr. Every event
// names its port, so the lines of several ports may share one stream.
#include <chrono>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "JsonLineWriter.h"
#include "Notification.h"
#include "FailurePlace.h"
#include "ForwardingView.h"
#include "UnitRecordCollector.h"

namespace velmo::cli {

class JsonEventView final : public ForwardingView {
 public:
  using Clock = std::chrono::steady_clock;
  // Progress is sampled: at most one event per spacing, ten a second.
  static constexpr std::chrono::milliseconds kProgressSpacing{100};

  // `failure`: where a session that ended so failed, or stood; asked once it has ended.
  using FailureSource = std::function<std::optional<FailurePlace>(Ending)>;
  JsonEventView(SessionView& inner, JsonLineWriter& writer, FailureSource failure,
                std::function<Clock::time_point()> now = Clock::now);

  // Before Start: the "started" event. `operation` names what the session does
  // ("upgrade", "verify", "upgrade-verify", "identify").
  void Begin(const RecordStart& start, std::string_view operation);
  // After the session: "ended" when the control reported no ending itself.
  void Finish(Ending ending);

  void OnEnding(Ending ending, const std::string& message) override;
  void SetNotice(const std::string& text, NoticeKind kind) override;
  void OnModuleStarted(std::size_t moduleIndex, const ModuleEntry& module) override;
  void OnPhase(PhaseCode code) override;
  void OnUnitRestarting(bool erased) override;
  void SetStatusArrows(const std::string& text) override;
  bool ChooseModules(const ModuleListRequest& request, std::vector<std::uint8_t>& chosen) override;
  void OnModuleProgress(std::size_t moduleIndex, std::uint32_t bytesDone, std::uint32_t length) override;
  void OnSessionEnded(Ending ending) override;
  void OnScannerIdentified(const ScannerInfoBlock& block) override;

 private:
  nlohmann::ordered_json Event(std::string_view name) const;
  void SendProgressIfDue();  // a held-back figure, once its turn has come

  JsonLineWriter& writer_;
  FailureSource failure_;
  std::function<Clock::time_point()> now_;
  std::string port_;
  Clock::time_point started_{};
  std::optional<std::string_view> phase_;  // of the current module's blocks, once known
  std::optional<Clock::time_point> lastProgress_;
  std::optional<nlohmann::ordered_json> heldProgress_;
  std::string message_;  // the ending's
  bool ended_ = false;
};

}  // namespace velmo::cli
