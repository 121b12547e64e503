#include "ToolRun.h"

#include <algorithm>
#include <thread>

#include "BenchView.h"
#include "Protocol.h"
#include "SessionLoop.h"
#include "UpgradeSession.h"

namespace velmo::bench {
namespace {

// Collects the trace on the monitor threads without allocating per frame, and
// their processor time. Sessions run one after the other: a monitor is joined
// before the next starts, so no lock is needed.
class TraceCollector {
 public:
  TraceCollector() { events_.reserve(1 << 20); }

  TraceSink Sink() {
    return [this](TraceDirection direction, std::span<const std::uint8_t> bytes, int) {
      TracedEvent event{direction, Clock::now(), {}, bytes.size()};
      std::copy_n(bytes.begin(), std::min(bytes.size(), event.head.size()), event.head.begin());
      if (events_.size() < events_.capacity()) events_.push_back(event);
      if (std::this_thread::get_id() != thread_) {
        finishedCpu_ += threadCpu_;
        thread_ = std::this_thread::get_id();
      }
      threadCpu_ = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
    };
  }
  std::vector<TracedEvent> Take() { return std::move(events_); }
  double MonitorCpu() const { return finishedCpu_ + threadCpu_; }

 private:
  std::vector<TracedEvent> events_;
  std::thread::id thread_;
  double threadCpu_ = 0;
  double finishedCpu_ = 0;
};

}  // namespace

bool IsBlockFrame(const TracedEvent& event) {
  const auto command = static_cast<Command>(event.head[2]);
  return event.direction == TraceDirection::Sent && event.length >= 3 &&
         (command == Command::WriteBlock || command == Command::ReadBlock);
}

bool IsHandshake(const TracedEvent& event) {
  return event.direction == TraceDirection::Sent && event.length == sizeof kHandshakeWord - 1 &&
         event.head[0] == static_cast<std::uint8_t>(kHandshakeWord[0]);
}

ToolRunResult RunTool(const ToolRunOptions& options) {
  SessionLoop loop;
  BenchView view(loop);
  TraceCollector collector;
  UpgradeSession session(view, loop, RecordDestination{"velmo-bench", std::nullopt, {}},
                         SerialPortLink(collector.Sink()));
  session.Speeds().callSpeedFactor = options.callSpeed;
  session.Speeds().frameSpeedFactor = options.frameSpeed;
  loop.SetTickHandler([&session] { session.OnTimer(); });

  StartRequest request;
  request.documentPath = options.document;
  request.portPath = options.port;
  request.operation = options.operation;
  request.baud = options.baud;

  ToolRunResult result;
  const double loopCpuBefore = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
  const Clock::time_point start = Clock::now();
  session.Start(request);
  loop.RunUntil([&] { return view.ending.has_value(); }, start + options.limit);
  result.elapsed = Clock::now() - start;
  result.loopCpu = CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - loopCpuBefore;
  session.Close();  // stops a session at the limit and joins the monitor: its trace and clock are ours to read now
  result.ending = view.ending;
  if (result.ending == Ending::Stopped) result.ending.reset();  // stopped here, at the limit
  result.messages = view.messages;
  result.monitorCpu = collector.MonitorCpu();
  result.trace = collector.Take();
  return result;
}

}  // namespace velmo::bench
