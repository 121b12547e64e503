// The Windows window against the simulated scanner, which Wine shows as the
// COM port named by VELMO_SIM_PORT; each suite has a simulator of its own with
// the fault it needs (CMakeLists.txt). Driven as the operator drives it: clicks,
// the module list confirmed, messages recorded.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>

#include "DialogTemplate.h"
#include "MemoryFile.h"
#include "SampleDocuments.h"
#include "SimError.h"
#include "Texts.h"
#include "UpgradeDocument.h"
#include "Utf8Path.h"
#include "WindowTexts.h"
#include "WideText.h"
#include "WinWindowFixture.h"

namespace velmo::test {
namespace {

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// Dispatches one message at a time until `done` holds: a burst of progress
// notifications must not pass the awaited state unseen.
bool PumpEachUntil(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + kDeadline;
  while (!done()) {
    MSG message;
    if (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    } else if (std::chrono::steady_clock::now() >= deadline) {
      return false;
    } else {
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
    }
  }
  return true;
}

// Confirms every module list that opens, from within its modal loop.
class ModuleListConfirmer {
 public:
  ModuleListConfirmer() : timer_(SetTimer(nullptr, 0, kLookEveryMs, &Look)) { confirmed_ = 0; }
  ~ModuleListConfirmer() { KillTimer(nullptr, timer_); }
  static int Confirmed() { return confirmed_; }

 private:
  static constexpr UINT kLookEveryMs = 50;
  static void CALLBACK Look(HWND, UINT, UINT_PTR, DWORD) {
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM) -> BOOL {
          if (IsWindowVisible(window) && Utf8TextOf(window) == labels::kModuleListTitle) {
            ++confirmed_;
            SendMessageW(window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
          }
          return TRUE;
        },
        0);
  }
  static inline int confirmed_ = 0;
  UINT_PTR timer_;
};

class WinOnComPort : public WinWindowFixture {
 protected:
  void SetUp() override {
    port = Environment("VELMO_SIM_PORT");
    ASSERT_FALSE(port.empty()) << "VELMO_SIM_PORT names no simulator's port";
    ASSERT_TRUE(samples::WriteAll(dir));
    temp.Write("README.TXT", "Instructions");
    application = Utf8((dir / samples::kApplicationFile).wstring());
    Open({{{port, port}}, port}, true);
    // The quickest pacing: quick update, the shortest call speed, no frame pause.
    Click(ids::kQuickUpdate);
    Scroll(ids::kCallSpeedSlider, SB_LEFT);
    Scroll(ids::kFrameSpeedSlider, SB_LEFT);
  }
  void Scroll(int slider, int code) {
    SendMessageW(window->Window(), WM_HSCROLL, code, reinterpret_cast<LPARAM>(window->Item(slider)));
  }
  void ChooseOperation(Operation operation) {
    const HWND list = window->Item(ids::kOperationList);
    SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(operation), 0);
    SendMessageW(window->Window(), WM_COMMAND, MAKEWPARAM(ids::kOperationList, CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(list));
  }
  void Start(const std::string& document) {
    SetWindowTextW(window->Item(ids::kPathBox), Wide(document).c_str());
    Click(ids::kStart);
    ASSERT_EQ(Controls(), kRunning) << (presenter.messages.empty() ? "" : presenter.messages.back());
  }
  bool Said(std::string_view text) const {
    return std::ranges::any_of(presenter.messages, [&](const std::string& m) { return m.starts_with(text); });
  }

  std::string port, application;
};

// Simulator: no faults.
using WindowUpgrade = WinOnComPort;

TEST_F(WindowUpgrade, UpgradeVerifyClickedThroughEndsCompleteWithTheModulesInTheUnit) {
  ModuleListConfirmer confirmer;
  ChooseOperation(Operation::UpgradeVerify);
  Start(application);
  ASSERT_TRUE(PumpUntil([&] { return !presenter.messages.empty(); }));
  EXPECT_EQ(presenter.messages, std::vector<std::string>{"Upgrade+Verifyoperation complete!"});
  EXPECT_EQ(presenter.captions.back(), texts::kAppTitle);
  EXPECT_GE(ModuleListConfirmer::Confirmed(), 1);
  EXPECT_EQ(Controls(), kIdle);

  std::unique_ptr<UpgradeDocument> document;
  ASSERT_TRUE(UpgradeDocument::Open(application, document).Loaded());
  const std::string memoryFile = Environment("VELMO_SIM_MEMORY");
  std::string missing = "no memory file";
  // The simulator saves its memories once the session has ended on its side.
  EXPECT_TRUE(PumpUntil([&] {
    try {
      const TargetMemories memories = MemoryFile::Load(PathFromUtf8(memoryFile));
      missing.clear();
      for (const ModuleEntry& module : document->Modules()) {
        std::vector<std::uint8_t> data(module.length);
        if (!document->Seek(module.offset) || document->Read(data) != data.size()) return false;
        if (memories.at(module.target - 1u).Read(module.address, module.length) != data) {
          missing = module.name + " is not at its address";
        }
      }
    } catch (const SimError& error) {
      missing = error.what();
    }
    return missing.empty();
  })) << missing;
}

TEST_F(WindowUpgrade, StopMidTransferEndsQuietly) {
  ModuleListConfirmer confirmer;
  Start(application);
  // Where the run stood if it never showed the transfer under way.
  ASSERT_TRUE(PumpEachUntil([&] { return Text(ids::kPercentField) > "005%"; }))
      << "percent " << Text(ids::kPercentField) << ", message "
      << (presenter.messages.empty() ? "" : presenter.messages.back());
  Click(ids::kStop);
  EXPECT_EQ(Controls(), kIdle);
  EXPECT_EQ(Text(ids::kPercentField), "");
  EXPECT_TRUE(PumpUntil([] { return false; }, std::chrono::milliseconds(300)) == false);  // late notifications
  EXPECT_TRUE(presenter.messages.empty());
  EXPECT_EQ(Controls(), kIdle);
}

// Simulator: no faults, one for this suite alone.
using WindowClose = WinOnComPort;

TEST_F(WindowClose, CloseMidWriteAsksThenEndsTheRunAndKeepsTheSettings) {
  ModuleListConfirmer confirmer;
  Start(application);
  ASSERT_TRUE(PumpEachUntil([&] { return Text(ids::kPercentField) > "005%"; }));
  presenter.confirmAnswer = true;
  Click(ids::kCancel);
  EXPECT_EQ(presenter.questions.size(), 1u);
  EXPECT_TRUE(window->Ended());
  EXPECT_TRUE(std::filesystem::exists(dir / "CONFIG.INI"));
}

// Simulator: silent after the twelfth frame.
using WindowSilentScanner = WinOnComPort;

TEST_F(WindowSilentScanner, WatchdogEndsTheSessionAsInterrupted) {
  ModuleListConfirmer confirmer;
  Start(application);
  ASSERT_TRUE(PumpUntil([&] { return !presenter.messages.empty(); }));
  EXPECT_TRUE(Said(texts::kComInterrupted)) << presenter.messages.back();
  EXPECT_EQ(Controls(), kIdle);
}

}  // namespace
}  // namespace velmo::test
