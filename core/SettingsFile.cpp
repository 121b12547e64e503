#include "SettingsFile.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <optional>

#include "AtomicFile.h"
#include "DisplayText.h"
#include "RegularFile.h"

namespace velmo {
namespace {

constexpr std::size_t kLineBuffer = 100;  // the settings were always read with a 100-character buffer

// One line as a 100-character fgets delivers it: at most 99 characters, up to
// and including a line feed; nothing at the end of the file.
std::optional<std::string> ReadLine(std::FILE* file) {
  std::string line;
  while (line.size() < kLineBuffer - 1) {
    const int c = std::getc(file);
    if (c == EOF) break;
    line += static_cast<char>(c);
    if (c == '\n') break;
  }
  if (line.empty()) return std::nullopt;
  line.resize(std::strlen(line.c_str()));  // the line was a C string: it ends at a zero byte
  if (!line.empty() && line.back() == '\n') {
    line.pop_back();
    if (!line.empty() && line.back() == '\r') line.pop_back();
  }
  return line;
}

bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Leading white space, an optional sign, digits up to the first non-digit;
// no digits give 0. Out-of-range values saturate instead of overflowing.
int ToInteger(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && IsSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  long long value = 0;
  constexpr long long kLimit = static_cast<long long>(INT_MAX) + 1;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    if (value > kLimit) value = kLimit;
  }
  if (negative) return static_cast<int>(-value);
  return value > INT_MAX ? INT_MAX : static_cast<int>(value);
}

// Only the line's position counts, not the text before its colon.
int ValueOfLine(std::FILE* file, int fallback) {
  const std::optional<std::string> line = ReadLine(file);
  if (!line) return fallback;
  const std::size_t colon = line->find(':');
  if (colon == std::string::npos) return fallback;
  return ToInteger(std::string_view(*line).substr(colon + 1));
}

}  // namespace

Settings SettingsFile::LoadSettings(const std::filesystem::path& directory) {
  Settings settings;
  // A pipe or device of that name would hold up the start: only a regular file counts.
  std::FILE* file = OpenRegularFile(directory / kSettingsName).file;
  if (!file) return settings;
  settings.callSpeedFactor = ValueOfLine(file, settings.callSpeedFactor);
  settings.frameSpeedFactor = ValueOfLine(file, settings.frameSpeedFactor);
  std::fclose(file);
  return settings;
}

std::vector<SpeedCorrection> SettingsFile::KeepInRange(Settings& settings) {
  std::vector<SpeedCorrection> corrections;
  const auto keep = [&corrections](std::string_view setting, int& value, int used, int min, int max) {
    if (used != value) corrections.push_back({setting, value, used, min, max});
    value = used;
  };
  keep("call speed factor", settings.callSpeedFactor, SpeedFactors::CallInRange(settings.callSpeedFactor),
       SpeedFactors::kCallMin, SpeedFactors::kCallMax);
  keep("frame speed factor", settings.frameSpeedFactor, SpeedFactors::FrameInRange(settings.frameSpeedFactor),
       SpeedFactors::kFrameMin, SpeedFactors::kFrameMax);
  return corrections;
}

bool SettingsFile::SaveSettings(const std::filesystem::path& directory, const Settings& settings) {
  char text[96];
  const int length = std::snprintf(text, sizeof text, "Call speed factor:%i\r\nFrame speed factor:%i\r\n",
                                   settings.callSpeedFactor, settings.frameSpeedFactor);
  return WriteFileAtomically(directory / kSettingsName, std::string_view(text, static_cast<std::size_t>(length)));
}

Instructions SettingsFile::ReadInstructions(const std::filesystem::path& directory) {
  Instructions instructions;
  std::FILE* file = OpenRegularFile(directory / kInstructionsName).file;
  if (!file) return instructions;
  std::string raw(kInstructionsLimit, '\0');
  raw.resize(std::fread(raw.data(), 1, raw.size(), file));
  // A file that opens but cannot be read counts as missing.
  const bool failed = std::ferror(file) != 0;
  const bool cut = !failed && raw.size() == kInstructionsLimit && std::getc(file) != EOF;
  std::fclose(file);
  if (failed) return instructions;
  // The box always showed the text as a C string: a zero byte ends it.
  const std::size_t zero = raw.find('\0');
  if (zero != std::string::npos) raw.resize(zero);
  instructions.found = true;
  instructions.text = DisplayText(raw, cut && zero == std::string::npos ? TextEnd::MayBeCut : TextEnd::Complete);
  return instructions;
}

}  // namespace velmo
