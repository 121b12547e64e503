// Writes that meet a file other programs hold, refuse or lose on the way, as
// Windows does and Wine does not: each case ends with the data in place or,
// when the system will not have it there, still on the disk.
#include <gtest/gtest.h>

#include <deque>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "AtomicFile.h"
#include "HeldFiles.h"
#include "TempDir.h"

namespace velmo::win32 {
namespace {

// Reads the whole file as raw bytes; binary mode keeps the line endings as they were written.
std::string Contents(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A script of `count` identical answers, e.g. Times(ERROR_SHARING_VIOLATION, 3) fails three calls
// before the real call runs.
std::deque<DWORD> Times(DWORD code, int count) { return std::deque<DWORD>(static_cast<std::size_t>(count), code); }

// The real calls, each answered first by its script of failures. Like
// Windows, it has moved the target out of the way before it answers 1176 or 1177.
struct FakeFiles {
  // Each queue is consumed from the front, one answer per call; once it is empty, the call goes to
  // the real file system.
  std::deque<DWORD> replaceAnswers, moveAnswers, openAnswers;
  // pause only counts, so the waits between tries cost no time and the cases can check how many
  // there were.
  int pauses = 0;

  FileCalls Calls() {
    const FileCalls real = RealFileCalls();
    FileCalls calls;
    // real is captured by value and this by pointer, so the FakeFiles must outlive the FileCalls
    // it returns.
    calls.replace = [this, real](const std::filesystem::path& target, const std::filesystem::path& replacement) {
      if (replaceAnswers.empty()) return real.replace(target, replacement);
      const DWORD answer = replaceAnswers.front();
      replaceAnswers.pop_front();
      // For 1176 and 1177 the old target is deleted before the answer, so the code under test
      // finds no target and must move the temporary file into place itself.
      if (answer == ERROR_UNABLE_TO_MOVE_REPLACEMENT || answer == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2)
        std::filesystem::remove(target);
      return answer;
    };
    calls.move = [this, real](const std::filesystem::path& from, const std::filesystem::path& to, bool replacing) {
      if (moveAnswers.empty()) return real.move(from, to, replacing);
      const DWORD answer = moveAnswers.front();
      moveAnswers.pop_front();
      return answer;
    };
    calls.openForAppend = [this, real](const std::filesystem::path& path, DWORD& error) {
      if (openAnswers.empty()) return real.openForAppend(path, error);
      error = openAnswers.front();
      openAnswers.pop_front();
      // A scripted open failure hands back no handle and leaves its code in error.
      return INVALID_HANDLE_VALUE;
    };
    calls.pause = [this](DWORD) { ++pauses; };
    return calls;
  }
};

// More failures than the retrying uses: the held-for-good cases expect Failed or TemporaryKept
// after 19 pauses, which holds only while the script outlasts the tries.
constexpr int kHeldForGood = 40;

TEST(HeldFilesTest, TheReplacePutsTheDataInPlaceOrKeepsIt) {
  struct Case {
    const char* name;
    bool targetExists;
    std::deque<DWORD> replaceAnswers, moveAnswers;
    ReplaceOutcome outcome;
    int pauses;
    DWORD error;
  };
  const Case cases[] = {
      {"held by a scanner for a moment", true, Times(ERROR_SHARING_VIOLATION, 3), {}, ReplaceOutcome::Replaced, 3, 0},
      {"access denied for a moment", true, Times(ERROR_ACCESS_DENIED, 2), {}, ReplaceOutcome::Replaced, 2, 0},
      {"held for good",
       true,
       Times(ERROR_SHARING_VIOLATION, kHeldForGood),
       {},
       ReplaceOutcome::Failed,
       19,
       ERROR_SHARING_VIOLATION},
      {"a failure that waiting does not mend",
       true,
       {ERROR_WRITE_FAULT},
       {},
       ReplaceOutcome::Failed,
       0,
       ERROR_WRITE_FAULT},
      {"1176: the target gone, the move puts the data there",
       true,
       {ERROR_UNABLE_TO_MOVE_REPLACEMENT},
       {},
       ReplaceOutcome::Replaced,
       0,
       0},
      {"1177: the same", true, {ERROR_UNABLE_TO_MOVE_REPLACEMENT_2}, {}, ReplaceOutcome::Replaced, 0, 0},
      {"1176, then the move held for a moment",
       true,
       {ERROR_UNABLE_TO_MOVE_REPLACEMENT},
       Times(ERROR_SHARING_VIOLATION, 2),
       ReplaceOutcome::Replaced,
       2,
       0},
      {"1176, then the move refused for good",
       true,
       {ERROR_UNABLE_TO_MOVE_REPLACEMENT},
       Times(ERROR_ACCESS_DENIED, kHeldForGood),
       ReplaceOutcome::TemporaryKept,
       19,
       ERROR_ACCESS_DENIED},
      {"the first write, no target yet", false, {}, {}, ReplaceOutcome::Replaced, 0, 0},
      {"the first write, held for a moment",
       false,
       {},
       Times(ERROR_SHARING_VIOLATION, 1),
       ReplaceOutcome::Replaced,
       1,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const test::TempDir dir;
    const std::filesystem::path target = dir.Path() / "CONFIG.INI";
    const std::filesystem::path temporary = dir.Write("CONFIG.INI.0001.tmp", "new");
    if (c.targetExists) dir.Write("CONFIG.INI", "old");
    // Designated initializers must name the members in declaration order; pauses starts at zero.
    FakeFiles files{.replaceAnswers = c.replaceAnswers, .moveAnswers = c.moveAnswers, .openAnswers = {}};

    std::error_code error;
    EXPECT_EQ(ReplaceWithNewFileUsing(files.Calls(), temporary, target, error), c.outcome);
    EXPECT_EQ(files.pauses, c.pauses);
    // When the outcome is not Replaced, the error holds the last scripted failure, e.g.
    // ERROR_ACCESS_DENIED once the move is refused for good; otherwise its value is 0.
    EXPECT_EQ(static_cast<DWORD>(error.value()), c.error);
    switch (c.outcome) {
      case ReplaceOutcome::Replaced:
        EXPECT_EQ(Contents(target), "new");
        EXPECT_FALSE(std::filesystem::exists(temporary));
        break;
      case ReplaceOutcome::Failed:  // the caller removes the temporary file; the old file stays
        EXPECT_EQ(Contents(target), "old");
        break;
      // The fake replace has already deleted CONFIG.INI, so the new data survives only in the
      // temporary file, which must stay on disk.
      case ReplaceOutcome::TemporaryKept: EXPECT_EQ(Contents(temporary), "new"); break;
    }
  }
}

TEST(HeldFilesTest, TheRecordAppendWaitsForAFileHeldForAMoment) {
  struct Case {
    const char* name;
    std::deque<DWORD> openAnswers;
    bool appended;
    int pauses;
  };
  const Case cases[] = {
      {"free", {}, true, 0},
      {"held for a moment", Times(ERROR_SHARING_VIOLATION, 3), true, 3},
      {"access denied for a moment", Times(ERROR_ACCESS_DENIED, 1), true, 1},
      {"held for good", Times(ERROR_SHARING_VIOLATION, kHeldForGood), false, 19},
      {"a failure that waiting does not mend", {ERROR_WRITE_FAULT}, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const test::TempDir dir;
    const std::filesystem::path records = dir.Write("UPGRADES.JSONL", "{\"unit\":1}\n");
    // Only the open is scripted; once it succeeds, the append goes through the real handle.
    FakeFiles files{.replaceAnswers = {}, .moveAnswers = {}, .openAnswers = c.openAnswers};

    const AppendResult result = AppendLineUsing(files.Calls(), records, "{\"unit\":2}\n");
    EXPECT_EQ(result.ok, c.appended) << result.reason;
    // reason is empty exactly when the append succeeded, and it is printed when the ok check
    // fails.
    EXPECT_EQ(result.reason.empty(), c.appended);
    EXPECT_EQ(files.pauses, c.pauses);
    // A failed append must leave the first line as it was and add nothing, not even part of the
    // second.
    EXPECT_EQ(Contents(records), c.appended ? "{\"unit\":1}\n{\"unit\":2}\n" : "{\"unit\":1}\n");
  }
}

TEST(HeldFilesTest, AFileNamedRelativelyIsReplacedToo) {
  const test::TempDir dir;
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(dir.Path());
  std::error_code error;
  // The first call creates velmo.ico and the second replaces it, both by a name relative to the
  // changed current folder.
  const bool first = WriteFileAtomically("velmo.ico", "old", error);
  const bool second = WriteFileAtomically("velmo.ico", "new", error);
  // Restored before dir is destroyed, since Windows will not remove a folder that is a process's
  // current directory.
  std::filesystem::current_path(before);
  EXPECT_TRUE(first);
  EXPECT_TRUE(second) << error.message();
  EXPECT_EQ(Contents(dir.Path() / "velmo.ico"), "new");
}

}  // namespace
}  // namespace velmo::win32
