// The JSON events of one port: parsed back as a script would read them.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "JsonEventView.h"
#include "SessionLoop.h"
#include "TerminalView.h"
#include "Texts.h"

namespace velmo::cli {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

class JsonEventViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(out && err);
    SessionSetup setup;
    setup.modules = std::make_shared<const std::vector<ModuleEntry>>(modules);
    machine.HandOver(std::move(setup));
    view.Begin(RecordStart{"velmo-cli", "SCANNER.BIN", "/dev/ttyUSB1", "", "", Operation::Upgrade, 115200}, "upgrade");
  }
  void TearDown() override {
    std::fclose(out);
    std::fclose(err);
  }

  static std::string Text(std::FILE* file) {
    std::fflush(file);
    std::rewind(file);
    std::string text;
    for (int c; (c = std::fgetc(file)) != EOF;) text += static_cast<char>(c);
    return text;
  }

  std::vector<json> Events(std::string_view name = {}) {
    std::vector<json> events;
    std::string all = Text(out);
    for (std::size_t start = 0, end; (end = all.find('\n', start)) != std::string::npos; start = end + 1) {
      json event = json::parse(all.substr(start, end - start));
      EXPECT_EQ(event["port"], "/dev/ttyUSB1");
      if (name.empty() || event["event"] == name) events.push_back(std::move(event));
    }
    return events;
  }

  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  JsonEventView::Clock::time_point now{};
  std::vector<ModuleEntry> modules = {{1, 255, 0x40, 4096, 0x72300, "MAIN"}, {2, 17, 0x1040, 300, 0, "ENGINE"}};
  SessionMachine machine;
  SessionLoop loop;
  TerminalView terminal{loop, TerminalOutput{nullptr, err}, [] { return false; }};
  JsonLineWriter writer{out};
  JsonEventView view{terminal, writer,
                     [this](Ending ending) { return UnitRecordCollector::FailureOf(ending, machine); },
                     [this] { return now; }};
};

TEST_F(JsonEventViewTest, ProgressIsSampledAtMostTenTimesASecond) {
  view.OnModuleStarted(0, modules[0]);
  view.OnPhase(PhaseCode::Write);
  // A block every 10 ms for two seconds, with the handshake timer's ticks between.
  for (std::uint32_t block = 0; block <= 205; ++block) {
    now += 10ms;
    view.OnModuleProgress(0, block * 20, 4100);
    if (block % 18 == 0) view.SetStatusArrows(">>");
  }
  const std::vector<json> progress = Events("progress");
  ASSERT_GE(progress.size(), 19u);
  EXPECT_LE(progress.size(), 21u);
  for (std::size_t i = 1; i < progress.size(); ++i) {
    EXPECT_GE(progress[i]["elapsed_s"].get<double>() - progress[i - 1]["elapsed_s"].get<double>(), 0.1 - 1e-9);
  }
  EXPECT_EQ(progress.front()["phase"], "write");

  // The last figure was held back; the next tick after its turn sends it.
  const json last = progress.back();
  EXPECT_LT(last["bytes"], 4100);
  now += 100ms;
  view.SetStatusArrows(">>>");
  const json sent = Events("progress").back();
  EXPECT_EQ(sent["bytes"], 4100);
  EXPECT_EQ(sent["percent"], 100);
  EXPECT_EQ(sent["length"], 4100);
}

TEST_F(JsonEventViewTest, AModuleStartDropsTheHeldFigureOfTheModuleBefore) {
  view.OnModuleStarted(0, modules[0]);
  view.OnModuleProgress(0, 0, 4096);
  now += 20ms;
  view.OnModuleProgress(0, 4096, 4096);  // held: too soon after the first
  view.OnModuleStarted(1, modules[1]);
  now += 200ms;
  view.SetStatusArrows(">");

  const std::vector<json> progress = Events("progress");
  ASSERT_EQ(progress.size(), 1u);
  EXPECT_TRUE(progress[0]["phase"].is_null());  // a module's first figure comes before its first block
  const std::vector<json> started = Events("module");
  ASSERT_EQ(started.size(), 2u);
  EXPECT_EQ(started[1], (json{{"event", "module"},
                              {"port", "/dev/ttyUSB1"},
                              {"elapsed_s", 0.02},
                              {"index", 1},
                              {"id", 17},
                              {"name", "ENGINE"},
                              {"target", 2},
                              {"address", 0},
                              {"length", 300}}));
}

TEST_F(JsonEventViewTest, OneEndedEventWithTheEndingItsStatusAndMessage) {
  view.SetNotice(std::string(texts::kNoticeIdle), NoticeKind::Prompt);  // the window's prompt is no event
  view.SetNotice(std::string(texts::kNoticeRestartPower), NoticeKind::News);
  view.OnUnitRestarting(false);
  view.ShowMessage(std::string(texts::kComReadError));  // a box in the middle: not the ending's message
  view.OnEnding(Ending::ReadError, std::string(texts::kScannerReadError));
  view.ShowMessage(std::string(texts::kScannerReadError));
  view.OnSessionEnded(Ending::ReadError);
  view.Finish(Ending::Stopped);  // the command's own closing call: the session had ended already

  std::vector<std::string> names;
  for (const json& event : Events()) names.push_back(event["event"]);
  EXPECT_EQ(names, (std::vector<std::string>{"started", "notice", "restart", "ended"}));
  const json ended = Events("ended").at(0);
  EXPECT_EQ(ended["ending"], "read-error");
  EXPECT_EQ(ended["status"], 7);
  EXPECT_EQ(ended["message"], texts::kScannerReadError);
  // The machine saw no failed block: the failure is where the exchange stood, as in the record.
  EXPECT_EQ(ended["failure"]["place"], "handshake");
  // The complaint stays human, on stderr.
  EXPECT_EQ(Text(err), std::string(texts::kComReadError) + "\n" + std::string(texts::kScannerReadError) + "\n");
}

TEST_F(JsonEventViewTest, AStopOutsideAnEndingStillEndsTheStream) {
  view.ShowMessage(std::string(texts::kComWriteError));  // the last box, but not an ending's
  view.Finish(Ending::Stopped);
  const std::vector<json> ended = Events("ended");
  ASSERT_EQ(ended.size(), 1u);
  EXPECT_EQ(ended[0]["ending"], "stopped");
  EXPECT_EQ(ended[0]["status"], 130);
  EXPECT_EQ(ended[0]["message"], "");
}

TEST_F(JsonEventViewTest, SelectionOnlyWhenConfirmed) {
  ModuleListRequest request;
  request.modules = &modules;
  request.freeSelection = true;
  request.checked = {false, true};
  std::vector<std::uint8_t> chosen;
  ASSERT_TRUE(view.ChooseModules(request, chosen));
  terminal.RequestModules(std::vector<std::uint8_t>{0});
  request.freeSelection = false;  // --modules where none may be chosen: refused
  EXPECT_FALSE(view.ChooseModules(request, chosen));

  const std::vector<json> selections = Events("selection");
  ASSERT_EQ(selections.size(), 1u);
  EXPECT_EQ(selections[0]["modules"], json::array({1}));
  EXPECT_EQ(selections[0]["document_modules"], 2);
}

}  // namespace
}  // namespace velmo::cli
