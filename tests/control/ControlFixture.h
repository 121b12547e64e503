#pragma once
// Session control over the real machine and loader, a fake link and a
// recording view; documents are written into a fresh folder per test.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "DocumentBuilder.h"
#include "DocumentLoader.h"
#include "FakeLink.h"
#include "LoggingView.h"
#include "PatternBytes.h"
#include "SessionControl.h"
#include "SessionMachine.h"
#include "SpeedFactors.h"
#include "TempDir.h"

namespace velmo::test {

class ControlFixture : public ::testing::Test {
 protected:
  // A document with modules of the given lengths (ids 0, 1, 2 ...).
  std::string WriteDocument(const std::string& name, DocumentKind kind,
                            std::vector<std::size_t> lengths = {1000, 300}) {
    DocumentBuilder builder;
    builder.SetKind(kind).SetDate("2024-05-01").SetVersion("V3.10");
    for (std::size_t i = 0; i < lengths.size(); ++i) {
      builder.Add({static_cast<std::uint16_t>(i), "Module " + std::to_string(i),
                   PatternBytes(lengths[i], static_cast<std::uint32_t>(i + 1))});
    }
    const std::filesystem::path path = dir / name;
    EXPECT_TRUE(builder.WriteTo(path));
    return path.string();
  }

  StartRequest Request(const std::string& document, Operation operation = Operation::Upgrade) {
    StartRequest request;
    request.documentPath = document;
    request.portPath = "/dev/ttyFAKE0";
    request.operation = operation;
    return request;
  }

  // Starts a session with a fresh host document and clears the records.
  void StartSession(Operation operation = Operation::Upgrade, DocumentKind kind = DocumentKind::Host) {
    ASSERT_TRUE(control.OnStart(Request(WriteDocument("doc.bin", kind), operation)));
    ClearRecords();
  }

  // The scanner answers the handshake word: as the monitor does with every
  // complete reply, the tick count starts again; the exchange leaves state 0.
  void AnswerHandshake() {
    const std::uint8_t ok[] = {'O', 'K'};
    link.ResetTicks();
    machine.HandleReply(ok);
    ASSERT_NE(machine.ProtocolState(), 0);
  }

  void Post(Note note, std::uint32_t first = 0, std::uint32_t second = 0) {
    control.OnNotification({control.CurrentSession(), {note, first, second}});
  }

  void Ticks(int count) {
    for (int i = 0; i < count; ++i) control.OnTimer();
  }

  void ClearRecords() {
    log.clear();
    view.messages.clear();
    view.arrows.clear();
    view.endings.clear();
  }

  // Position of the first log entry equal to `entry`; the log's size when absent.
  std::size_t At(const std::string& entry) const {
    return static_cast<std::size_t>(std::find(log.begin(), log.end(), entry) - log.begin());
  }
  bool Logged(const std::string& entry) const { return At(entry) < log.size(); }

  // The idle column of the enabling table.
  void ExpectIdleControls() {
    EXPECT_TRUE(view.enabled[ViewControl::Start]);
    EXPECT_FALSE(view.enabled[ViewControl::Stop]);
    EXPECT_TRUE(view.enabled[ViewControl::Operation]);
    EXPECT_TRUE(view.enabled[ViewControl::UpdateMode]);
    EXPECT_EQ(view.timerPeriod, 0);
    EXPECT_FALSE(control.Running());
  }

  TempDir temp;
  const std::filesystem::path dir = temp.Path();
  std::vector<std::string> log;
  LoggingView view{log};
  FakeLink link{log};
  SessionMachine machine;
  DocumentLoader loader;
  SpeedFactors speeds;
  SessionControl control{view, link, machine, loader, speeds};
};

}  // namespace velmo::test
