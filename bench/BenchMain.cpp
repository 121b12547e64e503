// velmo-bench: how fast the tool moves a module through the simulated scanner
// compared with a client that has no engine, what it costs while it waits for
// a scanner, and how much memory loading a large document takes.
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <thread>
#include <string>
#include <vector>

#include "DocumentBuilder.h"
#include "Figures.h"
#include "LoadPeak.h"
#include "PatternBytes.h"
#include "Protocol.h"
#include "PtyScannerServer.h"
#include "RawClient.h"
#include "ToolRun.h"

namespace velmo::bench {
namespace {

namespace fs = std::filesystem;

struct BenchOptions {
  std::size_t kib = 1024;     // module of the instant-line comparison
  std::size_t lineKib = 128;  // module of the comparison at 115200 bit/s
  int idleSeconds = 5;
  std::size_t loadMib = 64;
  std::size_t stationKib = 64;  // module of the station figure; 0 skips it
};

constexpr std::uint16_t kMainProgramId = 255;  // target 1, clear of the information sectors

// Builds a document with a single module of `bytes` pattern bytes (PatternBytes gets seed 7) under
// kMainProgramId, and returns whether WriteTo succeeded; callers pass a size in KiB shifted by 10,
// so 1024 KiB gives 1048576 bytes.
bool WriteApplicationDocument(const fs::path& path, std::size_t bytes) {
  DocumentBuilder builder;
  builder.SetKind(DocumentKind::Application).SetDate("2024.05.20").SetVersion("B1.00");
  builder.Add({kMainProgramId, "BENCH PROGRAM", PatternBytes(bytes, 7)});
  return builder.WriteTo(path);
}

// A document of 2 MiB modules, one to a bank of target 2, as large documents come.
bool WriteLargeDocument(const fs::path& path, std::size_t mib) {
  DocumentBuilder builder;
  builder.SetKind(DocumentKind::Application).SetDate("2024.05.20").SetVersion("B1.00");
  constexpr std::size_t kModuleMib = 2;
  // The module count is rounded up so the document holds at least `mib` MiB: 64 gives (64 + 1) / 2
  // = 32 modules, 65 gives 33.
  for (std::size_t i = 0; i < (mib + kModuleMib - 1) / kModuleMib; ++i) {
    // Ids count up from 1024, and each id is also PatternBytes' second argument.
    const auto id = static_cast<std::uint16_t>(1024 + i);
    // kModuleMib << 20 is 2097152 bytes per module.
    builder.Add({id, "BANK " + std::to_string(i), PatternBytes(kModuleMib << 20, id)});
  }
  return builder.WriteTo(path);
}

// Steady-state figures of the block frames: a cycle is the time from one block
// frame going out to the next, when nothing else (a pause, a closing frame) lies between.
struct BlockFigures {
  // Counts every sent block frame, while cycles only gets an entry for two block frames sent back
  // to back, so it holds fewer values than blocks.
  std::size_t blocks = 0;
  std::vector<double> cycles;
  std::vector<double> roundTrips;
  double MeanCycle() const {
    double sum = 0;
    for (double cycle : cycles) sum += cycle;
    return cycles.empty() ? 0 : sum / double(cycles.size());
  }
  double PerSecond() const { return 1.0 / MeanCycle(); }
};

// Only sent events move previousSent, so received events between two sends do not break a cycle,
// but any other sent frame between two block frames does.
BlockFigures BlocksOf(const std::vector<TracedEvent>& trace) {
  BlockFigures figures;
  const TracedEvent* previousSent = nullptr;
  for (std::size_t i = 0; i < trace.size(); ++i) {
    const TracedEvent& event = trace[i];
    if (event.direction != TraceDirection::Sent) continue;
    if (IsBlockFrame(event)) {
      ++figures.blocks;
      if (previousSent && IsBlockFrame(*previousSent)) figures.cycles.push_back(Seconds(event.at - previousSent->at));
      // A round trip is taken only when the very next traced event is a reception; a block frame
      // followed by another send gets none.
      if (i + 1 < trace.size() && trace[i + 1].direction == TraceDirection::Received)
        figures.roundTrips.push_back(Seconds(trace[i + 1].at - event.at));
    }
    previousSent = &event;
  }
  return figures;
}

// Whole microseconds: 0.0001234 s prints as "123 µs".
std::string Micro(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.0f µs", seconds * 1e6);
  return text;
}

// An empty optional means RunTool reached its limit before the session ended; any ending not named
// here prints as "failed".
const char* EndingName(const std::optional<Ending>& ending) {
  if (!ending) return "still running at the limit";
  switch (*ending) {
    case Ending::Completed: return "completed";
    case Ending::Interrupted: return "interrupted";
    case Ending::DataIncorrect: return "data incorrect";
    default: return "failed";
  }
}

// "Upgrade+Verify" of one module by the tool, then the same frames by the raw client.
bool CompareTransfer(const fs::path& document, std::size_t kib, int lineRate) {
  // Runs the tool against one simulator, then replays the frames that simulator heard through the
  // raw client against a second simulator with the same options; lineRate 0 is the instant line.
  std::printf("\n== Upgrade+Verify of a %zu KiB module, %s ==\n", kib,
              lineRate ? "line emulated at 115200 bit/s" : "instant line (no line-rate delay)");
  ScannerOptions options;
  options.lineRate = lineRate;

  PtyScannerServer toolSim(options);
  toolSim.Start();
  ToolRunOptions run;
  run.document = document.string();
  run.port = toolSim.DevicePath();
  const ToolRunResult tool = RunTool(run);
  // What this simulator heard becomes the raw client's script.
  const std::vector<ReceivedFrame> heard = toolSim.Received();
  toolSim.Stop();
  std::printf("tool:   session %.2f s, %s\n", Seconds(tool.elapsed), EndingName(tool.ending));
  // On any ending other than Completed, the tool's messages are printed and the client run is
  // skipped.
  if (tool.ending != Ending::Completed) {
    for (const std::string& message : tool.messages) std::printf("        message: %s\n", message.c_str());
    return false;
  }
  const BlockFigures toolBlocks = BlocksOf(tool.trace);

  PtyScannerServer clientSim(options);
  clientSim.Start();
  // StepsFrom keeps only the frames from the last handshake on, so the client replays the session
  // without what came before it.
  const std::vector<ExchangeStep> steps = StepsFrom(heard);
  // The client opens the port at kQuickBaud, which is also ToolRunOptions' default baud.
  const RawRunResult client = RunRawClient(clientSim.DevicePath(), kQuickBaud, steps);
  clientSim.Stop();
  if (!client.error.empty()) {
    std::printf("client: failed: %s\n", client.error.c_str());
    return false;
  }
  // Putting the client figures in a BlockFigures lets one loop print both rows; its block count is
  // its number of round trips.
  BlockFigures clientBlocks;
  clientBlocks.blocks = client.blockRoundTrips.size();
  clientBlocks.cycles = client.blockCycles;
  clientBlocks.roundTrips = client.blockRoundTrips;

  const double mib = 1024.0 * 1024.0;
  for (const auto& [name, figures] :
       {std::pair<const char*, const BlockFigures*>{"tool:  ", &toolBlocks}, {"client:", &clientBlocks}}) {
    // MiB/s is blocks per second times kBlockSize divided by 1048576.
    std::printf(
        "%s %zu block frames, %.0f blocks/s, %.2f MiB/s of block data; cycle median %s, p99 %s; "
        "round trip median %s, p99 %s\n",
        name, figures->blocks, figures->PerSecond(), figures->PerSecond() * kBlockSize / mib,
        Micro(Percentile(figures->cycles, 0.5)).c_str(), Micro(Percentile(figures->cycles, 0.99)).c_str(),
        Micro(Percentile(figures->roundTrips, 0.5)).c_str(), Micro(Percentile(figures->roundTrips, 0.99)).c_str());
  }
  // A positive difference means the tool takes longer per block than the raw client.
  const double added = toolBlocks.MeanCycle() - clientBlocks.MeanCycle();
  std::printf("ratio tool/client blocks/s: %.3f; the tool adds %s per block (mean cycle), %s (median cycle)\n",
              toolBlocks.PerSecond() / clientBlocks.PerSecond(), Micro(added).c_str(),
              Micro(Percentile(toolBlocks.cycles, 0.5) - Percentile(clientBlocks.cycles, 0.5)).c_str());
  std::printf("client's whole replay (from its handshake): %.3f s; %zu frames\n", Seconds(client.elapsed),
              steps.size());
  // The monitor's processor time is spread over the tool's block count.
  std::printf("tool's processor time: monitor %.3f s (%s per block), loop thread %.3f s\n", tool.monitorCpu,
              Micro(tool.monitorCpu / double(toolBlocks.blocks)).c_str(), tool.loopCpu);
  return true;
}

// Offers the handshake to a simulator that stays silent from its first frame, for `seconds` as the
// run limit; it succeeds only if the tool was still running at the limit, that is, when the ending
// is empty.
bool MeasureIdle(const fs::path& document, int seconds) {
  // Constructed before the heading so the heading can print the default call pause.
  ToolRunOptions run;
  std::printf("\n== Handshake offered to a scanner that never answers, %d s, call pause %d ms ==\n", seconds,
              run.callSpeed);
  ScannerOptions options;
  options.faults.silentAfterFrames = 0;
  PtyScannerServer silent(options);
  silent.Start();
  run.document = document.string();
  run.port = silent.DevicePath();
  run.limit = std::chrono::seconds(seconds);
  // The process clock also counts the simulator's threads in this process, unlike loopCpu and
  // monitorCpu, which cover only the tool's threads.
  const double processBefore = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
  const ToolRunResult tool = RunTool(run);
  const double process = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - processBefore;
  silent.Stop();
  std::size_t offers = 0;
  for (const TracedEvent& event : tool.trace) offers += IsHandshake(event);
  std::printf("handshakes offered: %zu; session %s\n", offers, EndingName(tool.ending));
  // Share of one core: 0.05 s of loop and monitor time over a 5 s session prints 1.000 %.
  std::printf(
      "tool's processor time: loop thread %.4f s, monitor %.4f s: %.3f %% of one core; "
      "whole process with the simulator %.4f s\n",
      tool.loopCpu, tool.monitorCpu, 100.0 * (tool.loopCpu + tool.monitorCpu) / Seconds(tool.elapsed), process);
  return !tool.ending.has_value();
}

// Several scanners at once, each session on its own loop thread as velmo-cli
// runs a station: how much longer N take than one, and what a block costs.
struct StationFigures {
  double wall = 0;  // seconds, first start to last end
  double cpu = 0;   // processor seconds of every loop and monitor thread
  std::size_t blocks = 0;
  bool completed = true;
};

// Starts every simulator first, then gives each scanner its own thread running an Upgrade through
// RunTool; the wall time runs from before the threads are created to after all of them are joined.
StationFigures RunStation(const fs::path& document, std::size_t scanners) {
  ScannerOptions options;
  options.lineRate = kQuickBaud;
  // Shorter restarts than the simulator's defaults keep the station run brief.
  options.switchRestart = std::chrono::milliseconds(50);
  options.eraseRestart = std::chrono::milliseconds(100);
  std::vector<std::unique_ptr<PtyScannerServer>> sims;
  for (std::size_t i = 0; i < scanners; ++i) {
    sims.push_back(std::make_unique<PtyScannerServer>(options));
    sims.back()->Start();
  }
  // Sized before any thread starts, so each thread writes only its own results[i] and the vector
  // never reallocates under them.
  std::vector<ToolRunResult> results(scanners);
  const Clock::time_point start = Clock::now();
  {
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < scanners; ++i) {
      // `i` is captured by value so each thread keeps its own index; everything else is shared by
      // reference.
      threads.emplace_back([&, i] {
        ToolRunOptions run;
        run.document = document.string();
        run.port = sims[i]->DevicePath();
        run.operation = Operation::Upgrade;
        results[i] = RunTool(run);
      });
    }
    for (std::thread& thread : threads) thread.join();
  }
  StationFigures figures;
  figures.wall = Seconds(Clock::now() - start);
  for (const ToolRunResult& result : results) {
    // A single session that did not complete marks the whole station as not completed.
    figures.completed = figures.completed && result.ending == Ending::Completed;
    figures.cpu += result.loopCpu + result.monitorCpu;
    figures.blocks += BlocksOf(result.trace).blocks;
  }
  return figures;
}

// Runs 1, 4 and 8 scanners in turn; the one-scanner wall time is the base of the ratio, so 3.0 s
// for 8 against 1.5 s for one prints 2.000 x one.
bool MeasureStation(const fs::path& document, std::size_t kib) {
  std::printf("\n== Station: an Upgrade of a %zu KiB module on 1, 4 and 8 scanners at once, 115200 bit/s ==\n", kib);
  std::optional<double> single;
  bool ok = true;
  for (const std::size_t scanners : {std::size_t{1}, std::size_t{4}, std::size_t{8}}) {
    const StationFigures figures = RunStation(document, scanners);
    // Set only on the first pass, which is the single scanner.
    if (!single) single = figures.wall;
    // For one scanner "%s" gets a space instead of "s", which keeps the columns aligned.
    std::printf("%zu scanner%s: %.2f s wall (%.3f x one), %zu block frames, processor %.3f s, %s per block%s\n",
                scanners, scanners == 1 ? " " : "s", figures.wall, figures.wall / *single, figures.blocks, figures.cpu,
                Micro(figures.blocks ? figures.cpu / double(figures.blocks) : 0).c_str(),
                figures.completed ? "" : "; NOT every session completed");
    ok = ok && figures.completed;
  }
  return ok;
}

// Writes LARGE.BIN into the work directory, has a child process load it, and removes it before the
// result is checked, so the file is removed on failure as well.
bool MeasureLoad(const fs::path& work, std::size_t mib) {
  std::printf("\n== Loading a %zu MiB document ==\n", mib);
  const fs::path document = work / "LARGE.BIN";
  if (!WriteLargeDocument(document, mib)) {
    std::printf("could not write %s\n", document.c_str());
    return false;
  }
  const LoadPeak peak = MeasureLoadPeak(document.string());
  fs::remove(document);
  if (!peak.error.empty()) {
    std::printf("%s\n", peak.error.c_str());
    return false;
  }
  // The growth is the child's peak minus its resident size before the load.
  std::printf("%zu modules loaded in %.3f s; resident before %llu KiB, peak %llu KiB (+%llu KiB)\n", peak.modules,
              peak.seconds, static_cast<unsigned long long>(peak.beforeKiB),
              static_cast<unsigned long long>(peak.peakKiB),
              static_cast<unsigned long long>(peak.peakKiB - peak.beforeKiB));
  return true;
}

// Accepts only a whole decimal number from 1 to 1048576 (1 << 20): "12k" fails on the trailing
// text, and "0" and "1048577" fail the range check.
bool ParseSize(const char* text, std::size_t& out) {
  char* end = nullptr;
  const unsigned long long value = std::strtoull(text, &end, 10);
  if (!end || *end || value == 0 || value > (1u << 20)) return false;
  out = static_cast<std::size_t>(value);
  return true;
}

// Exit code 2 keeps usage errors apart from failed measurements, which return 1.
int Usage() {
  std::fprintf(stderr,
               "usage: velmo-bench [--kib N] [--line-kib N] [--station-kib N] [--idle-seconds N] [--load-mib N]\n"
               "  --kib N         module size of the instant-line comparison (default 1024)\n"
               "  --line-kib N    module size of the comparison at 115200 bit/s (default 128; 0 skips it)\n"
               "  --station-kib N module size of the station figure: 1, 4, 8 scanners (default 64; 0 skips it)\n"
               "  --idle-seconds  how long the handshake is offered to a silent scanner (default 5)\n"
               "  --load-mib N    size of the document whose load is measured (default 64)\n");
  return 2;
}

int Run(int argc, char** argv) {
  // The child mode that MeasureLoadPeak starts: this same program, run with exactly "--load-peak
  // <path>".
  if (argc == 3 && std::strcmp(argv[1], "--load-peak") == 0) return LoadAndReport(argv[2]);
  BenchOptions options;
  // An option left with no value at the end fails through Usage.
  for (int i = 1; i < argc; i += 2) {  // every option takes a value
    const bool hasValue = i + 1 < argc;
    std::size_t value = 0;
    if (!hasValue) return Usage();
    const std::string name = argv[i];
    // The exact text "0" is checked before ParseSize, which rejects zero; only --line-kib and
    // --station-kib can skip their figure this way, so "--kib 0" is a usage error.
    if (name == "--line-kib" && std::strcmp(argv[i + 1], "0") == 0) {
      options.lineKib = 0;
    } else if (name == "--station-kib" && std::strcmp(argv[i + 1], "0") == 0) {
      options.stationKib = 0;
    } else if (!ParseSize(argv[i + 1], value)) {
      return Usage();
    } else if (name == "--kib") {
      options.kib = value;
    } else if (name == "--line-kib") {
      options.lineKib = value;
    } else if (name == "--station-kib") {
      options.stationKib = value;
    } else if (name == "--idle-seconds") {
      // ParseSize caps the value at 1 << 20, so it fits in an int.
      options.idleSeconds = static_cast<int>(value);
    } else if (name == "--load-mib") {
      options.loadMib = value;
    } else {
      return Usage();
    }
  }

  // mkdtemp replaces the XXXXXX in place, so the pattern has to be a writable array.
  char pattern[] = "/tmp/velmo-bench-XXXXXX";
  if (!mkdtemp(pattern)) {
    std::perror("velmo-bench: mkdtemp");
    return 1;
  }
  const fs::path work = pattern;
  const fs::path large = work / "BENCH.BIN";
  const fs::path small = work / "BENCHLINE.BIN";
  const fs::path station = work / "BENCHSTATION.BIN";
  bool ok = WriteApplicationDocument(large, options.kib << 10);
  // The short-circuit means a document whose figure is skipped is never written.
  ok = ok && (options.lineKib == 0 || WriteApplicationDocument(small, options.lineKib << 10));
  ok = ok && (options.stationKib == 0 || WriteApplicationDocument(station, options.stationKib << 10));
  if (!ok) {
    std::fprintf(stderr, "velmo-bench: cannot write the documents in %s\n", work.c_str());
    return 1;
  }
  // Default-constructed only to print the pace the bench runs the tool at.
  const ToolRunOptions pace;
  std::printf("velmo-bench: simulated scanner over a pseudo-terminal, frame pause %d ms, call pause %d ms\n",
              pace.frameSpeed, pace.callSpeed);
  // Other work on the machine shows in the tails of the figures: say how busy it was.
  double load[1] = {0};
  // getloadavg returns how many samples it filled, here at most one.
  if (getloadavg(load, 1) == 1) std::printf("load average at the start: %.2f\n", load[0]);
  // Each measurement after this one is called before `&& ok`, so a failure does not stop the later
  // figures from running.
  ok = CompareTransfer(large, options.kib, 0);
  if (options.lineKib) ok = CompareTransfer(small, options.lineKib, kQuickBaud) && ok;
  if (options.stationKib) ok = MeasureStation(station, options.stationKib) && ok;
  ok = MeasureIdle(large, options.idleSeconds) && ok;
  ok = MeasureLoad(work, options.loadMib) && ok;
  std::error_code ignored;
  // The error_code form keeps a failed cleanup from throwing, and the exit code does not depend on
  // it.
  fs::remove_all(work, ignored);
  return ok ? 0 : 1;
}

}  // namespace
}  // namespace velmo::bench

int main(int argc, char** argv) { return velmo::bench::Run(argc, argv); }
