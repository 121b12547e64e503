#include "PortChoices.h"

#include <cctype>

#include "SerialPortList.h"

namespace velmo {
namespace {

constexpr int kComCount = 9;          // the list is COM1..COM9
constexpr std::size_t kPortTail = 7;  // the number is looked for in the name's last characters

// The number in "... (COM3)" of the first USB port's name; 0 when there is none.
int DefaultPortNumber() {
  const auto port = FindDefaultPort();
  if (!port) return 0;
  const std::string& name = port->friendlyName;
  const std::string tail = name.size() > kPortTail ? name.substr(name.size() - kPortTail) : name;
  int number = 0;
  for (const char c : tail) {
    if (std::isdigit(static_cast<unsigned char>(c)) && number < 1000) number = number * 10 + (c - '0');
  }
  return number;
}

}  // namespace

PortChoices DiscoverPortChoices() {
  PortChoices choices;
  for (int n = 1; n <= kComCount; ++n) {
    const std::string name = "COM" + std::to_string(n);
    choices.entries.push_back({name, name});
  }
  const int number = DefaultPortNumber();
  if (number >= 1 && number <= kComCount) choices.defaultPath = "COM" + std::to_string(number);
  return choices;
}

}  // namespace velmo
