// The terminal as a view: which modules it confirms, and what it writes when
// the output is not a terminal.
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "SessionLoop.h"
#include "SessionControl.h"
#include "TerminalView.h"
#include "Texts.h"

namespace velmo::cli {
namespace {

// Each test gets two fresh temporary files as the view's stdout and stderr, a session loop, and
// four default-constructed module entries that every request points at.
class TerminalViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    out = std::tmpfile();
    err = std::tmpfile();
    // An assertion in SetUp ends the test before any view is made when either file could not be
    // created.
    ASSERT_TRUE(out && err);
  }
  void TearDown() override {
    // Closing a std::tmpfile stream also removes its file; a test that replaces out must close the
    // old one itself, as TearDown only sees the current pointers.
    std::fclose(out);
    std::fclose(err);
  }

  TerminalView MakeView() {
    TerminalOutput output;
    output.out = out;
    output.err = err;
    return TerminalView(loop, output, [] { return true; });
  }

  // Flushes the view's buffered writes, then reads the whole file from its start; the position is
  // left at the end, so later writes continue after what was read.
  static std::string Text(std::FILE* file) {
    std::fflush(file);
    std::rewind(file);
    std::string text;
    for (int c; (c = std::fgetc(file)) != EOF;) text += static_cast<char>(c);
    return text;
  }

  ModuleListRequest Request(bool freeSelection, std::vector<std::uint8_t> previous) {
    ModuleListRequest request;
    request.modules = &modules;
    request.freeSelection = freeSelection;
    // The checked list comes from SessionControl::DefaultChoice over the four modules, so the view
    // is tested against the same default the session uses.
    request.checked = SessionControl::DefaultChoice(modules.size(), freeSelection, previous);
    return request;
  }

  SessionLoop loop;
  std::vector<ModuleEntry> modules = std::vector<ModuleEntry>(4);
  std::FILE* out = nullptr;
  std::FILE* err = nullptr;
};

// With free selection and no --modules the earlier choice {1, 3} stands; with free selection and
// --modules 2 it is {2}; without free selection and no request all four are taken; without free
// selection a request is refused.
TEST_F(TerminalViewTest, ModuleChoiceFollowsTheWindowsRule) {
  struct Case {
    bool freeSelection;
    std::optional<std::vector<std::uint8_t>> requested;
    bool confirmed;
    std::vector<std::uint8_t> chosen;
  };
  const std::vector<std::uint8_t> previous = {1, 3};
  const Case cases[] = {
      {true, std::nullopt, true, previous},  // what the list shows checked: a choice made earlier in this run
      {true, std::vector<std::uint8_t>{2}, true, {2}},
      {false, std::nullopt, true, {0, 1, 2, 3}},  // no choice: the whole document
      {false, std::vector<std::uint8_t>{2}, false, {}},
  };
  for (const Case& c : cases) {
    TerminalView view = MakeView();
    view.RequestModules(c.requested);
    // Seeded with 9, so expected results without it show that ChooseModules replaces the vector
    // rather than appending to it.
    std::vector<std::uint8_t> chosen = {9};
    EXPECT_EQ(view.ChooseModules(Request(c.freeSelection, previous), chosen), c.confirmed);
    // A refused choice leaves chosen unchecked; only the return value and the error text matter.
    if (c.confirmed) {
      EXPECT_EQ(chosen, c.chosen);
    }
  }
  // err is never replaced in this test, so the refusal text from the fourth case is searched for
  // once, after the loop.
  EXPECT_NE(Text(err).find("--modules: the modules can be chosen only for verify or a host document"),
            std::string::npos);
}

// A remembered choice is named for the operator to repeat, never applied.
TEST_F(TerminalViewTest, LastChoiceIsNamedNotApplied) {
  struct Case {
    std::optional<std::vector<std::uint8_t>> requested;
    std::optional<std::vector<std::uint8_t>> last;
    std::string said;
  };
  const std::vector<std::uint8_t> all = {0, 1, 2, 3};
  // A remembered choice equal to all four modules, or none at all, adds nothing; an explicit
  // --modules 2 is reported as 1 of 4 and the remembered 1, 3 is not named.
  const Case cases[] = {
      {std::nullopt, std::vector<std::uint8_t>{1, 3},
       "Modules: 0, 1, 2, 3 (all 4); the last choice for this document was 1, 3: --modules 1,3\n"},
      {std::nullopt, all, "Modules: 0, 1, 2, 3 (all 4)\n"},
      {std::nullopt, std::nullopt, "Modules: 0, 1, 2, 3 (all 4)\n"},
      {std::vector<std::uint8_t>{2}, std::vector<std::uint8_t>{1, 3}, "Modules: 2 (1 of 4)\n"},
  };
  for (const Case& c : cases) {
    // out is replaced for each case, so Text(out) holds only this case's line, while err keeps
    // accumulating.
    std::fclose(out);
    out = std::tmpfile();
    ASSERT_TRUE(out);
    TerminalView view = MakeView();
    view.RequestModules(c.requested);
    view.MentionLastChoice(c.last);
    std::vector<std::uint8_t> chosen;
    // No previous choice is given, so chosen is either the request or all four, never the
    // remembered one.
    ASSERT_TRUE(view.ChooseModules(Request(true, {}), chosen));
    EXPECT_EQ(chosen, c.requested.value_or(all));
    EXPECT_EQ(Text(out), c.said);
  }
}

TEST_F(TerminalViewTest, PlainOutputHasRecordsAndNoControlCharacters) {
  TerminalView view = MakeView();
  view.SetNotice(std::string(texts::kNoticeIdle), NoticeKind::Prompt);  // the window's prompt is not for the terminal
  view.SetNotice(std::string(texts::kNoticeRestartPower), NoticeKind::News);
  view.SetModuleName("Main");
  view.OnModuleProgress(0, 0, 1000);
  view.SetPhaseText("Verify");
  // Twenty updates of 50 bytes each, from 5% to 100%.
  for (std::uint32_t done = 50; done <= 1000; done += 50) view.OnModuleProgress(0, done, 1000);
  view.OnEnding(Ending::Completed, texts::OperationComplete(static_cast<unsigned>(Operation::Verify)));
  view.ShowMessage(texts::OperationComplete(static_cast<unsigned>(Operation::Verify)));
  view.Finish();

  const std::string text = Text(out);
  EXPECT_EQ(text.find(texts::kNoticeIdle), std::string::npos);
  EXPECT_NE(text.find(std::string(texts::kNoticeRestartPower) + "\n"), std::string::npos);
  EXPECT_NE(text.find("Verify  Main  000%  0 B/1000 B\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Verify  Main  100%  1000 B/1000 B\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("Verify  Main  005%"), std::string::npos);  // one record per tenth, not per block
  // The completion text is the last thing written to out and ends with a newline.
  EXPECT_TRUE(text.ends_with("Verifyoperation complete!\n")) << text;
  EXPECT_EQ(text.find('\r'), std::string::npos);
  EXPECT_EQ(text.find('\x1b'), std::string::npos);
  EXPECT_EQ(Text(err), "");  // the completion is the result, not a complaint
}

TEST_F(TerminalViewTest, ANoticeRepeatedUnchangedIsSaidOnce) {
  TerminalView view = MakeView();
  const std::string power(texts::kNoticeRestartPower), erasing(texts::kNoticeErasing), idle(texts::kNoticeIdle);
  // Start; the restart after the switch command; the erase; its restart; a message; a new Start.
  const std::pair<std::string, NoticeKind> notices[] = {
      {power, NoticeKind::News},  {idle, NoticeKind::Prompt}, {power, NoticeKind::Repeat}, {erasing, NoticeKind::News},
      {idle, NoticeKind::Prompt}, {power, NoticeKind::News},  {idle, NoticeKind::Prompt},
  };
  // Of the seven notices, the prompts and the Repeat of the unchanged power notice write nothing;
  // the first power notice, the erasing notice and the power notice that follows it are written.
  for (const auto& [notice, kind] : notices) view.SetNotice(notice, kind);
  // The message does not appear on out; after it, the same power notice sent as News is written
  // again.
  view.ShowMessage(texts::OldBoard(100));
  view.SetNotice(power, NoticeKind::News);
  EXPECT_EQ(Text(out), power + "\n" + erasing + "\n" + power + "\n" + power + "\n");
}

TEST_F(TerminalViewTest, FailuresGoToStderr) {
  TerminalView view = MakeView();
  // The failure text goes to err alone, followed by a newline.
  view.ShowMessage(std::string(texts::kScannerWriteError));
  EXPECT_EQ(Text(err), std::string(texts::kScannerWriteError) + "\n");
}

}  // namespace
}  // namespace velmo::cli
