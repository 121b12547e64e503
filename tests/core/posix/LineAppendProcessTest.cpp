/*
 * Forks two processes that each append a hundred JSON lines to one record file through AppendLine,
 * then reads the file back with ReadRecordFile. The parent reaps both children, then checks that
 * the file parses without warnings, holds exactly 200 records, and keeps each process's lines
 * whole and in that process's order.
 */
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <map>

#include "LineAppend.h"
#include "RecordFile.h"
#include "TempDir.h"

namespace velmo {
namespace {

// Two processes appending to one record file, as two velmo-cli runs would.
TEST(LineAppendProcessTest, TwoProcessesWriteWholeLines) {
  test::TempDir dir;
  const std::filesystem::path path = dir.Path() / "UPGRADES.JSONL";
  constexpr int kProcesses = 2, kLines = 100;
  std::vector<pid_t> children;
  for (int p = 0; p < kProcesses; ++p) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      bool ok = true;
      for (int i = 0; i < kLines; ++i) {
        // Each line carries a 5000-byte pad of 'k' or 'l', so bytes spliced in from the other
        // process would break the JSON or the pad.
        const nlohmann::json line = {{"process", p}, {"n", i}, {"pad", std::string(5000, static_cast<char>('k' + p))}};
        // ok collects every failure, not only the first; _exit passes it out as the exit status
        // without running the forked copy's exit handlers.
        ok = AppendLine(path, line.dump() + "\n").ok && ok;
      }
      ::_exit(ok ? 0 : 1);
    }
    children.push_back(child);
  }
  for (const pid_t child : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  const RecordReading reading = ReadRecordFile(path);
  EXPECT_TRUE(reading.warnings.empty());
  ASSERT_EQ(reading.records.size(), static_cast<std::size_t>(kProcesses * kLines));
  std::map<int, int> next;  // each process's lines stay in its own order
  for (const RecordEntry& entry : reading.records) {
    const int process = entry.object["process"];
    EXPECT_EQ(entry.object["n"], next[process]++);
    EXPECT_EQ(entry.object["pad"], std::string(5000, static_cast<char>('k' + process)));
  }
}

}  // namespace
}  // namespace velmo
