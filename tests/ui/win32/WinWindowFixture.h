#pragma once
// The Windows main window, modeless and hidden from no one (Wine's null
// display driver will do), in a fresh settings folder, with message boxes
// recorded and the link a fake unless a test names a real port.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../../control/FakeLink.h"
#include "Operation.h"
#include "TempDir.h"
#include "VelmoDlg.h"
#include "WinPresenter.h"

namespace velmo::test {

constexpr std::chrono::seconds kDeadline{20};

class RecordingWinPresenter final : public WinPresenter {
 public:
  void ShowMessage(HWND, const std::string& caption, const std::string& text) override {
    captions.push_back(caption);
    messages.push_back(text);
  }
  void Beep() override { ++beeps; }
  bool Confirm(HWND, const std::string&, const std::string& text) override {
    questions.push_back(text);
    asking = true;
    if (whileAsking) whileAsking();  // what happens while the question is open
    asking = false;
    return confirmAnswer && !withdrawn;
  }
  void WithdrawQuestion(HWND) override {
    if (asking) withdrawn = true;
  }
  std::string ChooseFile(HWND) override { return chosenFile; }

  std::vector<std::string> captions, messages, questions;
  int beeps = 0;
  bool confirmAnswer = false;
  std::function<void()> whileAsking;
  bool asking = false;
  bool withdrawn = false;
  std::string chosenFile;  // empty: the operator cancels
};

// Which controls the operator can use, and whether the handshake timer runs.
struct Enabling {
  bool start, stop, operation, updateMode, timer;
  bool operator==(const Enabling&) const = default;
};
constexpr Enabling kIdle{true, false, true, true, false};
constexpr Enabling kRunning{false, true, false, false, true};
void PrintTo(const Enabling& e, std::ostream* out);

// Dispatches the thread's messages until `done` holds or the deadline passes.
bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = kDeadline);
// Dispatches what is queued now, and what that queues in turn.
void PumpPending();
std::wstring TextOf(HWND window);
std::string Utf8TextOf(HWND window);

class WinWindowFixture : public ::testing::Test {
 protected:
  // Builds the window with the fake link, or the serial port when `realPort`.
  CVelmoDlg& Open(PortChoices ports = {}, bool realPort = false);
  void TearDown() override;

  std::string WriteDocument(const std::string& name, DocumentKind kind,
                            const std::vector<std::pair<std::uint16_t, std::size_t>>& modules) const;
  std::string Text(int id) const { return Utf8TextOf(window->Item(id)); }
  void Click(int id);  // as a mouse click does, refused on a disabled control
  Enabling Controls() const;
  // A notification of the running session, posted as the link posts it.
  void Post(Note note, std::uint32_t first = 0, std::uint32_t second = 0);

  TempDir temp;
  const std::filesystem::path dir = temp.Path();
  RecordingWinPresenter presenter;
  std::vector<std::string> linkLog;
  FakeLink* link = nullptr;   // the window's, while the fake is in use
  NotificationSink linkSink;  // where the window has the fake link post
  std::unique_ptr<CVelmoDlg> window;
};

}  // namespace velmo::test
