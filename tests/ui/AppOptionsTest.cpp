// The window's command line: presets, the screenshot and what it refuses.
#include <gtest/gtest.h>

#include "AppOptions.h"

namespace velmo {
namespace {

// The program name is put in first, because the parser takes the first argument as the executable.
std::optional<AppOptions> Parse(QStringList arguments, QString& error) {
  arguments.prepend(QStringLiteral("velmo"));
  return AppOptions::Parse(arguments, error);
}

// Options and their values are given as separate arguments. With no options, start is off and
// port, document and screenshot are all empty.
TEST(AppOptionsTest, PresetsAndTheScreenshotAreTaken) {
  QString error;
  const auto options = Parse({"--port", "/tmp/scanner", "--document", "/tmp/SAMPLE.BIN", "--start", "--screenshot",
                              "shot.png", "--screenshot-after", "2500"},
                             error);
  ASSERT_TRUE(options) << error.toStdString();
  EXPECT_EQ(options->port, "/tmp/scanner");
  EXPECT_EQ(options->document, "/tmp/SAMPLE.BIN");
  EXPECT_TRUE(options->start);
  EXPECT_EQ(options->screenshot, "shot.png");
  EXPECT_EQ(options->screenshotAfterMs, 2500);
  EXPECT_TRUE(options->help.isEmpty());

  const auto plain = Parse({}, error);
  ASSERT_TRUE(plain);
  EXPECT_FALSE(plain->start);
  EXPECT_TRUE(plain->port.isEmpty() && plain->document.isEmpty() && plain->screenshot.isEmpty());
}

// --help fills the help text instead of opening a window. The text must list the program's own
// options and must not contain the generic placeholder.
TEST(AppOptionsTest, HelpGivesTheUsageInsteadOfAWindow) {
  QString error;
  const auto options = Parse({"--help"}, error);
  ASSERT_TRUE(options);
  EXPECT_TRUE(options->help.contains("--screenshot-after"));
  EXPECT_FALSE(options->help.contains("<executable_name>"));
}

// --help-all adds Qt's own options. Each Qt option in passedOn parses without error and leaves
// help empty. The --port after "-stylesheet dark.qss" must still be read, so the stylesheet
// consumes exactly one value.
TEST(AppOptionsTest, HelpAllAddsQtsOwnOptionsAndThoseAreTakenAsQtReadsThem) {
  QString error;
  const auto all = Parse({"--help-all"}, error);
  ASSERT_TRUE(all) << error.toStdString();
  EXPECT_TRUE(all->help.contains("--screenshot-after"));
  EXPECT_TRUE(all->help.contains("-stylesheet <FILE>"));

  const QStringList passedOn[] = {{"-style", "fusion"},
                                  {"-stylesheet", "dark.qss", "--port", "/tmp/scanner"},
                                  {"-platform", "offscreen"},
                                  {"-reverse"}};
  for (const QStringList& arguments : passedOn) {
    const auto options = Parse(arguments, error);
    ASSERT_TRUE(options) << arguments.join(' ').toStdString() << ": " << error.toStdString();
    EXPECT_TRUE(options->help.isEmpty());
  }
  EXPECT_EQ(Parse({"-stylesheet", "dark.qss", "--port", "/tmp/scanner"}, error)->port, "/tmp/scanner");
}

// Each row must be refused, with an error naming the offending part: a missing value, a bad speed,
// a stray word, a delay that is not a number or is negative, --screenshot-after without
// --screenshot, and an unknown single-dash option.
TEST(AppOptionsTest, UnusableOptionsAreRefusedWithTheReason) {
  const struct {
    QStringList arguments;
    QString reasonPart;
  } cases[] = {
      {{"--port"}, "port"},
      {{"--speed", "3"}, "speed"},
      {{"stray"}, "stray"},
      {{"--screenshot", "a.png", "--screenshot-after", "soon"}, "soon"},
      {{"--screenshot", "a.png", "--screenshot-after", "-5"}, "-5"},
      {{"--screenshot-after", "100"}, "--screenshot FILE"},
      {{"-bogus"}, "bogus"},
  };
  for (const auto& c : cases) {
    // A fresh error string for each row, so a message from one row cannot satisfy the next.
    QString error;
    EXPECT_FALSE(Parse(c.arguments, error)) << c.arguments.join(' ').toStdString();
    EXPECT_TRUE(error.contains(c.reasonPart)) << error.toStdString();
  }
}

}  // namespace
}  // namespace velmo
