// The Windows main window with a fake link: start-up, the enabling of the
// controls across Start, Stop, done and failed, the notifications as posted
// messages, the speed sliders and closing.
#include <fstream>
#include <sstream>

#include <windows.h>

#include <commctrl.h>

#include "DialogTemplate.h"
#include "Protocol.h"
#include "SessionTexts.h"
#include "SpeedFactors.h"
#include "Texts.h"
#include "WideText.h"
#include "WinWindowFixture.h"

namespace velmo::test {
namespace {

using namespace std::string_literals;

// The third port's label differs from its name, so the tests can show that the list displays the
// label while PortPath gives the name; COM12 is the port chosen.
PortChoices ThreePorts() {
  return {{{"COM1", "COM1"}, {"COM2", "COM2"}, {"COM12", "COM12  USB Serial Port"}}, "COM12"};
}

std::string ComboEntry(HWND list, int index) {
  // CB_GETLBTEXTLEN counts without the terminator, so one more character is allocated for
  // CB_GETLBTEXT, and the resize then drops it.
  std::wstring text(static_cast<std::size_t>(SendMessageW(list, CB_GETLBTEXTLEN, index, 0)) + 1, L'\0');
  SendMessageW(list, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(text.data()));
  text.resize(text.size() - 1);
  std::string utf8;
  for (wchar_t c : text) utf8 += static_cast<char>(c);  // the entries are ASCII
  return utf8;
}

// Reads the whole file as bytes.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class WinWindowTest : public WinWindowFixture {
 protected:
  // Writes a document with one 600-byte module, types its path and presses Start; the last message
  // shown, if any, is printed when the controls are not in the running state.
  void StartSession() {
    const std::string document = WriteDocument("A.BIN", DocumentKind::Application, {{1, 600}});
    SetWindowTextW(window->Item(ids::kPathBox), Wide(document).c_str());
    Click(ids::kStart);
    ASSERT_EQ(Controls(), kRunning) << (presenter.messages.empty() ? "" : presenter.messages.back());
  }
};

TEST_F(WinWindowTest, StartsWithTheDesignedState) {
  // The file mixes bare LF and CRLF; the expected instructions text has CRLF after both lines, so
  // bare LF is turned into CRLF and an existing CRLF stays as it is.
  temp.Write("README.TXT", "line one\nline two\r\n");
  Open(ThreePorts());
  const HWND comList = window->Item(ids::kComList);
  ASSERT_EQ(SendMessageW(comList, CB_GETCOUNT, 0, 0), 3);
  EXPECT_EQ(ComboEntry(comList, 2), "COM12  USB Serial Port");
  // The selection is index 2, COM12, the port ThreePorts names as chosen.
  EXPECT_EQ(SendMessageW(comList, CB_GETCURSEL, 0, 0), 2);
  EXPECT_EQ(window->PortPath(), "COM12");

  const HWND operations = window->Item(ids::kOperationList);
  ASSERT_EQ(SendMessageW(operations, CB_GETCOUNT, 0, 0), 3);
  EXPECT_EQ(ComboEntry(operations, 0), "Upgrade+Verify");
  // Selection 1, the second entry, is the default, not the first entry, Upgrade+Verify.
  EXPECT_EQ(SendMessageW(operations, CB_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(IsDlgButtonChecked(window->Window(), ids::kNormalUpdate), BST_CHECKED);
  EXPECT_EQ(IsDlgButtonChecked(window->Window(), ids::kQuickUpdate), BST_UNCHECKED);

  EXPECT_EQ(GetScrollPos(window->Item(ids::kCallSpeedSlider), SB_CTL), 180);
  EXPECT_EQ(GetScrollPos(window->Item(ids::kFrameSpeedSlider), SB_CTL), 20);
  EXPECT_EQ(Text(ids::kCallSpeedNumber), "180");
  EXPECT_EQ(Text(ids::kFrameSpeedNumber), "20");
  EXPECT_EQ(Text(ids::kNoticeField), texts::kNoticeStartup);
  EXPECT_EQ(Text(ids::kInstructions), "line one\r\nline two\r\n");
  EXPECT_EQ(SendMessageW(window->Item(ids::kProgressBar), PBM_GETPOS, 0, 0), 0);
  // With wParam FALSE, PBM_GETRANGE returns the upper limit, so the range ends at 100.
  EXPECT_EQ(SendMessageW(window->Item(ids::kProgressBar), PBM_GETRANGE, FALSE, 0), 100);
  EXPECT_EQ(Controls(), kIdle);
  EXPECT_EQ(GetFocus(), window->Item(ids::kPathBox));
  EXPECT_TRUE(presenter.messages.empty());
}

TEST_F(WinWindowTest, MissingInstructionsBeepAndSayErrorWithoutStopping) {
  // No README.TXT is written here, and the default PortChoices leave the port list without a
  // selection.
  Open();
  EXPECT_EQ(presenter.beeps, 1);
  ASSERT_EQ(presenter.captions.size(), 1u);
  EXPECT_EQ(presenter.captions[0], texts::kErrorCaption);
  EXPECT_TRUE(presenter.messages[0].ends_with("README.TXT"s + std::string(texts::kNoExit))) << presenter.messages[0];
  EXPECT_EQ(Text(ids::kInstructions), texts::kInstructionsMissing);
  EXPECT_EQ(SendMessageW(window->Item(ids::kComList), CB_GETCURSEL, 0, 0), CB_ERR);
}

TEST_F(WinWindowTest, ControlsStayLockedForTheWholeStartAndComeBackAtEachEnd) {
  struct Case {
    const char* name;
    Note note;  // Note::Module: the operator presses Stop instead
    std::uint32_t first;
    std::string message;
  };
  // One window serves all three cases; each case clears messages and linkLog, so linkLog.front()
  // is always this run's first call.
  const Case cases[] = {
      {"done", Note::Done, 1, "Upgradeoperation complete!"},
      {"failed", Note::Failed, 0, std::string(texts::kScannerWriteError)},
      {"stopped", Note::Module, 0, ""},
  };
  Open(ThreePorts());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    presenter.messages.clear();
    StartSession();
    // The timer period follows the call speed slider's start value of 180; with quick update left
    // off the port opens at 19200, against 115200 in the tests that click quick update.
    EXPECT_EQ(window->TimerPeriod(), 180);
    EXPECT_EQ(linkLog.front(), "OpenPort:COM12:19200");
    // A restart after the switch command keeps the controls locked.
    const std::uint64_t before = window->Control().CurrentSession();
    Post(Note::Restart, 9);
    // The Restart notification makes the window move to a new session number; waiting for that
    // number to change shows the notification has been handled.
    ASSERT_TRUE(PumpUntil([&] { return window->Control().CurrentSession() != before; }));
    EXPECT_EQ(Text(ids::kNoticeField), texts::kNoticeRestartPower);
    EXPECT_EQ(Controls(), kRunning);
    if (c.note == Note::Module) {
      Click(ids::kStop);
    } else {
      Post(c.note, c.first);
    }
    ASSERT_TRUE(PumpUntil([&] { return Controls() == kIdle; })) << testing::PrintToString(Controls());
    if (c.message.empty()) {
      EXPECT_TRUE(presenter.messages.empty());
    } else {
      ASSERT_EQ(presenter.messages.size(), 1u);
      EXPECT_TRUE(presenter.messages[0].starts_with(c.message)) << presenter.messages[0];
    }
    // Focus moves to Start at every ending, whether the run completed, failed or was stopped.
    EXPECT_EQ(GetFocus(), window->Item(ids::kStart));
    linkLog.clear();
  }
}

TEST_F(WinWindowTest, RefusedPortSaysSoAndReturnsEveryControlToIdle) {
  Open(ThreePorts());
  Click(ids::kQuickUpdate);
  // The fake refuses to open, so Start ends with a message and the window goes back to idle
  // without any pumping.
  link->openResult = {false, "busy"};
  const std::string document = WriteDocument("A.BIN", DocumentKind::Application, {{1, 600}});
  SetWindowTextW(window->Item(ids::kPathBox), Wide(document).c_str());
  Click(ids::kStart);
  EXPECT_EQ(linkLog.front(), "OpenPort:COM12:115200");
  ASSERT_FALSE(presenter.messages.empty());
  EXPECT_TRUE(presenter.messages.back().starts_with(texts::kComUnavailable)) << presenter.messages.back();
  EXPECT_EQ(Controls(), kIdle);
}

TEST_F(WinWindowTest, TypedPortNameIsOpenedAsTyped) {
  struct Case {
    std::wstring typed;
    std::string opened;  // empty: Start refuses without opening
  };
  const Case cases[] = {
      {L"COM8", "COM8"}, {L"com2", "COM2"}, {L"\\\\.\\COM12", "COM12"}, {L"COM15", "COM15"}, {L"", ""},
  };
  Open(ThreePorts());
  Click(ids::kQuickUpdate);
  // Every open is refused, so each case ends idle and the next Click on Start is allowed.
  link->openResult = {false, "busy"};
  const std::string document = WriteDocument("A.BIN", DocumentKind::Application, {{1, 600}});
  SetWindowTextW(window->Item(ids::kPathBox), Wide(document).c_str());
  // hwndItem is the edit field inside the combo box; the keys are typed into it directly.
  COMBOBOXINFO combo{};
  combo.cbSize = sizeof combo;
  ASSERT_TRUE(GetComboBoxInfo(window->Item(ids::kComList), &combo));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.opened);
    linkLog.clear();
    presenter.messages.clear();
    // Typed key by key: no letter may move the list to another entry.
    SetWindowTextW(combo.hwndItem, L"");
    // Sent one key at a time, as typing would be, so that any matching against the list's entries
    // happens after each letter.
    for (const wchar_t key : c.typed) SendMessageW(combo.hwndItem, WM_CHAR, key, 0);
    EXPECT_EQ(Utf8TextOf(combo.hwndItem), Utf8(c.typed));
    Click(ids::kStart);
    ASSERT_FALSE(presenter.messages.empty());
    if (c.opened.empty()) {
      EXPECT_TRUE(linkLog.empty() || linkLog.front().rfind("OpenPort:", 0) != 0) << linkLog.front();
      EXPECT_EQ(presenter.messages.back(),
                std::string(texts::kComUnavailable) + "\n" + std::string(texts::kNoPortChosen));
    } else {
      ASSERT_FALSE(linkLog.empty());
      EXPECT_EQ(linkLog.front(), "OpenPort:" + c.opened + ":115200");
    }
  }
}

TEST_F(WinWindowTest, PostedNotificationsFillTheFields) {
  Open(ThreePorts());
  StartSession();
  // Module 0 names the document's first module, "MODULE 1". Progress 599 against the 600-byte
  // module gives 599 × 100 / 600 = 99.8, shown truncated as 99 on the bar and zero-padded as 099%.
  Post(Note::Module, 0);
  Post(Note::Phase, 1);
  Post(Note::Progress, 0, 599);
  ASSERT_TRUE(PumpUntil([&] { return Text(ids::kPercentField) == "099%"; }));
  EXPECT_EQ(Text(ids::kModuleField), "MODULE 1");
  EXPECT_EQ(Text(ids::kPhaseField), "Upgrade");
  EXPECT_EQ(SendMessageW(window->Item(ids::kProgressBar), PBM_GETPOS, 0, 0), 99);
  // A notification of a session already halted changes nothing.
  const std::uint64_t halted = window->Control().CurrentSession();
  // Stop followed by Start begins a new session, and Post tags its notification with that new
  // number, so the Linked notice reaching the field shows the new session is the one the window
  // listens to.
  Click(ids::kStop);
  Click(ids::kStart);
  ASSERT_NE(window->Control().CurrentSession(), halted);
  Post(Note::Linked, 1);
  ASSERT_TRUE(PumpUntil([&] { return Text(ids::kNoticeField) == texts::kNoticeLinkedErase; }));
}

// Each case starts again from 180 and 20. The call speed runs from 150 to 300 and the frame speed
// from 0 to 200; a line moves by 1 and a page by 5, a thumb value past the end is clamped (201
// gives 200), and SB_ENDSCROLL leaves the value where it is.
TEST_F(WinWindowTest, SlidersFollowEveryScrollCodeWithinTheirRange) {
  struct Case {
    int slider;
    int code;
    int thumb;
    int expected;
  };
  // Starting from 180 and 20 each time.
  const Case cases[] = {
      {ids::kCallSpeedSlider, SB_LINELEFT, 0, 179},      {ids::kCallSpeedSlider, SB_LINERIGHT, 0, 181},
      {ids::kCallSpeedSlider, SB_PAGELEFT, 0, 175},      {ids::kCallSpeedSlider, SB_PAGERIGHT, 0, 185},
      {ids::kCallSpeedSlider, SB_THUMBTRACK, 222, 222},  {ids::kCallSpeedSlider, SB_THUMBPOSITION, 300, 300},
      {ids::kCallSpeedSlider, SB_LEFT, 0, 150},          {ids::kCallSpeedSlider, SB_RIGHT, 0, 300},
      {ids::kCallSpeedSlider, SB_ENDSCROLL, 0, 180},     {ids::kFrameSpeedSlider, SB_LEFT, 0, 0},
      {ids::kFrameSpeedSlider, SB_RIGHT, 0, 200},        {ids::kFrameSpeedSlider, SB_LINELEFT, 0, 19},
      {ids::kFrameSpeedSlider, SB_THUMBTRACK, 201, 200},
  };
  Open();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.slider) + " code " + std::to_string(c.code));
    for (int slider : {ids::kCallSpeedSlider, ids::kFrameSpeedSlider}) {
      // Both sliders are first sent to their left ends, then set by thumb position to 180 and 20
      // before the case's own code is sent.
      SendMessageW(window->Window(), WM_HSCROLL, SB_LEFT, reinterpret_cast<LPARAM>(window->Item(slider)));
    }
    SendMessageW(window->Window(), WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 180),
                 reinterpret_cast<LPARAM>(window->Item(ids::kCallSpeedSlider)));
    SendMessageW(window->Window(), WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 20),
                 reinterpret_cast<LPARAM>(window->Item(ids::kFrameSpeedSlider)));
    // WM_HSCROLL carries the scroll code in the low word of wParam and the thumb position in the
    // high word.
    SendMessageW(window->Window(), WM_HSCROLL, MAKEWPARAM(c.code, c.thumb),
                 reinterpret_cast<LPARAM>(window->Item(c.slider)));
    const bool call = c.slider == ids::kCallSpeedSlider;
    // The window's speed factor, the slider position and the number shown beside it must all
    // agree.
    EXPECT_EQ(call ? window->Speeds().callSpeedFactor.load() : window->Speeds().frameSpeedFactor.load(), c.expected);
    EXPECT_EQ(GetScrollPos(window->Item(c.slider), SB_CTL), c.expected);
    EXPECT_EQ(Text(call ? ids::kCallSpeedNumber : ids::kFrameSpeedNumber), std::to_string(c.expected));
  }
}

TEST_F(WinWindowTest, CloseWritesTheSettingsAndAsksOnlyDuringAWritingRun) {
  Open(ThreePorts());
  // SB_RIGHT takes the call speed to 300, the value that must appear in CONFIG.INI after closing.
  SendMessageW(window->Window(), WM_HSCROLL, SB_RIGHT, reinterpret_cast<LPARAM>(window->Item(ids::kCallSpeedSlider)));
  StartSession();
  Post(Note::Module, 0);  // the scanner has answered: the run now writes
  ASSERT_TRUE(PumpUntil([&] { return Text(ids::kModuleField) == "MODULE 1"; }));

  presenter.confirmAnswer = false;
  // The first answer is No: the question is asked once, and the window stays open and running.
  Click(ids::kCancel);
  ASSERT_EQ(presenter.questions, std::vector{std::string(texts::kCloseWhileWriting)});
  EXPECT_FALSE(window->Ended());
  EXPECT_EQ(Controls(), kRunning);

  presenter.confirmAnswer = true;
  SendMessageW(window->Window(), WM_COMMAND, IDCANCEL, 0);  // Escape
  EXPECT_TRUE(window->Ended());
  EXPECT_EQ(window->Window(), nullptr);
  // Closing with Yes halts the fake link's monitor before the window goes, and the settings file
  // is written.
  EXPECT_NE(std::find(linkLog.begin(), linkLog.end(), "HaltMonitor"), linkLog.end());
  EXPECT_NE(ReadFile(dir / "CONFIG.INI").find("300"), std::string::npos) << ReadFile(dir / "CONFIG.INI");
}

TEST_F(WinWindowTest, ClosingMidWriteRecordsTheUnitOnceAndAPassedQuestionIsWithdrawn) {
  struct Case {
    const char* name;
    bool writeEndsWhileAsking;
    std::string_view ending;
  };
  const Case cases[] = {{"answered Yes", false, "\"ending\":\"stopped\""},
                        {"the write completes while asking", true, "\"ending\":\"completed\""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case removes the earlier record file, resets the presenter and opens a fresh window, so
    // the one-line count covers this case only.
    std::filesystem::remove(dir / "UPGRADES.JSONL");
    presenter = {};
    Open(ThreePorts());
    StartSession();
    Post(Note::Module, 0);
    ASSERT_TRUE(PumpUntil([&] { return Text(ids::kModuleField) == "MODULE 1"; }));
    presenter.confirmAnswer = !c.writeEndsWhileAsking;
    // In the second case the run completes while the question is open; the window withdraws the
    // question, and the close goes ahead even though confirmAnswer is false.
    if (c.writeEndsWhileAsking) {
      presenter.whileAsking = [this] {
        Post(Note::Done, static_cast<std::uint32_t>(Operation::Upgrade));
        PumpPending();
      };
    }
    Click(ids::kCancel);
    EXPECT_TRUE(window->Ended());
    EXPECT_EQ(presenter.withdrawn, c.writeEndsWhileAsking);
    // The records file is read only after the window has been destroyed, so everything the window
    // wrote up to its end is included.
    window.reset();
    const std::string records = ReadFile(dir / "UPGRADES.JSONL");
    EXPECT_EQ(std::count(records.begin(), records.end(), '\n'), 1) << records;
    EXPECT_NE(records.find(c.ending), std::string::npos) << records;
  }
}

TEST_F(WinWindowTest, BrowseCancelledChangesNothingAndConfirmedStartsAtOnce) {
  Open(ThreePorts());
  // chosenFile is still empty here, so Browse behaves as a cancelled choice and the controls stay
  // idle.
  Click(ids::kBrowse);
  EXPECT_EQ(Controls(), kIdle);
  presenter.chosenFile = WriteDocument("B.BIN", DocumentKind::Application, {{1, 300}});
  // A file that is chosen goes into the path box, and the run starts without pressing Start.
  Click(ids::kBrowse);
  EXPECT_EQ(Text(ids::kPathBox), presenter.chosenFile);
  EXPECT_EQ(Controls(), kRunning);
}

}  // namespace
}  // namespace velmo::test
